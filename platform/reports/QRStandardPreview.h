#pragma once

#include "platform/reports/ReportPages.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;

namespace plat {

class PreviewPage;
class TQuickRep;

// The preview window of a report: caption "Visualizar impressão", a tool bar (zoom, page
// moves, print set-up and printing, saving and loading), the page and a status bar with
// the production's progress and "Page N of M". Not modal; closing it (close box or Esc)
// ends the report's wait, which then frees it.
class TQRStandardPreview : public QMainWindow {
    Q_OBJECT

public:
    TQRStandardPreview(TQuickRep* report, std::shared_ptr<const ReportPages> pages,
                       QWidget* parent = nullptr);
    ~TQRStandardPreview() override;

    bool closed() const { return m_closed; }
    const ReportPages& pages() const { return *m_pages; }
    // Whether the pages shown come from a file rather than from the report.
    bool pagesLoaded() const { return m_loaded; }
    int pageNumber() const; // 1-based
    int pageCount() const { return m_pages->pageCount(); }
    double zoom() const;

    void goToPage(int number);
    void firstPage();
    void prevPage();
    void nextPage();
    void lastPage();
    void zoomToFit();
    void zoomTo100();
    void zoomToWidth();
    // "Configurar impressão": the system's print dialog for the report's printer.
    void printSetup();
    // "Imprimir": produces the report again for the printer, or prints the loaded pages.
    void print();
    // "Salvar relatório" and "Recuperar relatório": ask for a file, then save or load.
    void saveReport();
    void loadReport();
    void saveTo(const QString& path) const;
    // Shows the pages of the file; a file that cannot be loaded changes nothing.
    void loadFrom(const QString& path);
    // While on, "Configurar impressão" and "Imprimir" are disabled.
    void setProducing(bool on);

    // The tool-bar buttons, in their order.
    QAction* ZoomToFit;
    QAction* ZoomTo100;
    QAction* ZoomToWidth;
    QAction* FirstPage;
    QAction* PrevPage;
    QAction* NextPage;
    QAction* LastPage;
    QAction* PrintSetup;
    QAction* Print;
    QAction* SaveReport;
    QAction* LoadReport;
    // Status bar panels: the production's progress, the page shown.
    QLabel* ProgressPanel;
    QLabel* PagePanel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class ZoomMode { Fixed, Fit, Width };
    void applyZoom();
    void setPages(std::shared_ptr<const ReportPages> pages);
    void updateStatus();
    QAction* addButton(int glyph, const QString& hint, void (TQRStandardPreview::*slot)());

    QPointer<TQuickRep> m_report;
    std::shared_ptr<const ReportPages> m_pages;
    bool m_loaded = false;
    bool m_closed = false;
    ZoomMode m_zoomMode = ZoomMode::Fixed;
    QScrollArea* m_scroll;
    PreviewPage* m_page;
};

} // namespace plat
