/*
 * Turns the bands of a report into finished pages and hands these to a preview window or to the
 * printer. prepare() is the single path to pages: preview() and print() both call it, so each
 * starts a fresh walk over the datasets. The printer object is made on first use and kept, so
 * settings chosen in the dialog reach a later print().
 */
#include "platform/reports/QuickRep.h"

#include "platform/data/Dataset.h"
#include "platform/forms/Application.h"
#include "platform/reports/PageBuilder.h"
#include "platform/reports/QRStandardPreview.h"
#include "platform/reports/ReportPrinter.h"
#include "platform/text/Exceptions.h"

#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace plat {

namespace {

// Set while a production runs: the walk and the band handlers' state belong to it.
bool s_producing = false;

// A scope guard. A nested production throws in the constructor, and as the destructor then does
// not run, the outer production's flag stays set. An exception during a production still clears
// it.
class Production {
public:
    Production() {
        if (s_producing)
            throw Exception(QStringLiteral("A report is already being produced"));
        s_producing = true;
    }
    ~Production() { s_producing = false; }
    Production(const Production&) = delete;
    Production& operator=(const Production&) = delete;
};

void printSubDetail(PageBuilder& builder, TQRSubDetail& band) {
    TDataSet* dataSet = band.dataSet();
    if (dataSet)
        dataSet->first();
    // Read right after first(), so it tells whether there are rows at all; a band without a
    // dataset counts as empty.
    const bool empty = !dataSet || dataSet->eof();
    if (empty && !band.printIfEmpty())
        return;
    if (TQRBand* header = band.headerBand())
        builder.printBand(*header);
    if (empty) {
        builder.printBand(band);
    } else {
        // Lives for the loop alone, so the controls are released before the footer prints.
        TDataSet::ControlsDisabled suspended(*dataSet);
        while (!dataSet->eof()) {
            builder.printBand(band);
            dataSet->next();
        }
    }
    if (TQRBand* footer = band.footerBand())
        builder.printBand(*footer);
}

} // namespace

TQuickRep::TQuickRep(QObject* parent) : QObject(parent) {}

TQuickRep::~TQuickRep() = default;

TQRBand& TQuickRep::addBand(const QString& name, TQRBandType type) {
    // Sub-details must come through addSubDetail: prepare() walks m_subDetails, which this method
    // does not fill.
    Q_ASSERT(type != TQRBandType::SubDetail);
    m_bands.push_back(std::make_unique<TQRBand>(name, type));
    return *m_bands.back();
}

TQRSubDetail& TQuickRep::addSubDetail(const QString& name) {
    auto band = std::make_unique<TQRSubDetail>(name);
    // Taken before the move empties `band`. The object keeps its heap address, so m_subDetails can
    // hold plain pointers while m_bands owns it.
    TQRSubDetail& added = *band;
    m_bands.push_back(std::move(band));
    m_subDetails.push_back(&added);
    return added;
}

// The first band added of a type wins; null when there is none.
TQRBand* TQuickRep::bandOfType(TQRBandType type) const {
    for (const auto& band : m_bands) {
        if (band->bandType() == type)
            return band.get();
    }
    return nullptr;
}

ReportPages TQuickRep::prepare() {
    Production production;
    ReportPages pages;
    pages.paperSize = paperSize();
    PageBuilder builder(pages, margins(), bandOfType(TQRBandType::PageHeader));
    builder.begin();
    if (TQRBand* title = bandOfType(TQRBandType::Title))
        builder.printBand(*title);
    for (TQRSubDetail* band : m_subDetails)
        printSubDetail(builder, *band);
    if (TQRBand* summary = bandOfType(TQRBandType::Summary))
        builder.printBand(*summary);
    return pages;
}

void TQuickRep::preview() {
    // prepare() has released its guard before the loop runs, so a production can start from the
    // window. The QPointer turns null if the window is deleted while messages are handled, which
    // ends the loop and makes the delete below harmless.
    QPointer<TQRStandardPreview> window =
        new TQRStandardPreview(this, std::make_shared<const ReportPages>(prepare()));
    // Filling the screen first keeps it full where no window manager maximizes windows.
    if (const QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    window->raise();
    window->activateWindow();
    const Application* app = Application::instance();
    while (window && !window->closed() && !(app && app->terminated()))
        Application::handleMessage();
    delete window.data();
}

void TQuickRep::print() {
    const ReportPages pages = prepare();
    printPages(pages, printer());
}

bool TQuickRep::printerSetup(QWidget* parent, int pageCount) {
    QPrintDialog dialog(&printer(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, qMax(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

QPrinter& TQuickRep::printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        // Puts the origin at the paper's corner, from which the page items are measured.
        m_printer->setFullPage(true);
        m_printer->setCopyCount(1);
        m_printer->setDuplex(QPrinter::DuplexNone);
        m_printer->setPrintRange(QPrinter::AllPages);
        m_printer->setPaperSource(QPrinter::Auto);
    }
    return *m_printer;
}

} // namespace plat
