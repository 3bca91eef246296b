#pragma once

#include "platform/reports/QRBand.h"
#include "platform/reports/QRSubDetail.h"
#include "platform/reports/ReportPages.h"

#include <QMarginsF>
#include <QObject>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace plat {

// A band report on A4 portrait paper with 10 mm margins, laid out in millimetres. Its
// bands print in this order: the page header (at the top of every page), the title, each
// sub-detail in the order added (its header band, one band per row of its dataset, its
// footer band), the summary.
class TQuickRep : public QObject {
    Q_OBJECT

public:
    explicit TQuickRep(QObject* parent = nullptr);
    ~TQuickRep() override;

    TQRBand& addBand(const QString& name, TQRBandType type);
    TQRSubDetail& addSubDetail(const QString& name);

    static QSizeF paperSize() { return {210, 297}; }
    static QMarginsF margins() { return {10, 10, 10, 10}; }

    // Produces the pages, running every band's events anew. Each sub-detail's dataset is
    // moved to its first row (which completes a change pending there) and walked to its
    // end, its controls suspended meanwhile. No messages are handled while a production
    // runs, and a production never starts while another is running.
    ReportPages prepare();
    // Produces the pages, shows them in a preview window and returns once that window
    // has closed or the program is ending; the application's messages are handled
    // meanwhile.
    void preview();
    // Produces the pages again and prints them with this report's printer settings.
    void print();
    // The system's print dialog for this report's printer; false when cancelled.
    bool printerSetup(QWidget* parent, int pageCount);
    // This report's printer settings: A4 portrait, 1 copy, no duplex, all pages, the
    // automatic paper bin, until the print dialog changes them.
    QPrinter& printer();

private:
    TQRBand* bandOfType(TQRBandType type) const;

    std::vector<std::unique_ptr<TQRBand>> m_bands;
    std::vector<TQRSubDetail*> m_subDetails;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace plat
