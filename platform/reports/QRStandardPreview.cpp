/*
 * Runs the window that previews a report's pages. Buttons and keys call the same methods, wrapped
 * in guarded(); paging goes through goToPage() and the fitted zooms through applyZoom(). Pages
 * from the constructor or from a file enter by setPages(), which gives them to the PreviewPage,
 * works out the zoom again and refreshes the status bar and paging buttons. Printing uses the
 * report's printer and asks the report to print, unless the pages came from a file, which are
 * printed as they stand.
 */
#include "platform/reports/QRStandardPreview.h"

#include "platform/forms/Guard.h"
#include "platform/reports/PreviewGlyphs.h"
#include "platform/reports/PreviewPage.h"
#include "platform/reports/QuickRep.h"
#include "platform/reports/ReportFile.h"
#include "platform/reports/ReportPrinter.h"
#include "platform/text/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <functional>

namespace plat {

namespace {

const QString FileFilter = QStringLiteral("QuickReport file (*.QRP)");

// A printer that can take the pages: a file name for PDF output, or a printer by name.
bool printerChosen(const QPrinter& printer) {
    // PDF output needs no installed printer, so the file name alone decides.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && printer.isValid();
}

} // namespace

TQRStandardPreview::TQRStandardPreview(TQuickRep* report, std::shared_ptr<const ReportPages> pages,
                                       QWidget* parent)
    : QMainWindow(parent), m_report(report) {
    setObjectName(QStringLiteral("QRStandardPreview"));
    setWindowTitle(QStringLiteral("Visualizar impressão"));

    // addButton() finds this bar with findChild(), so it must exist before the first button is
    // added.
    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The default context menu of a main window could hide the tool bar.
    setContextMenuPolicy(Qt::NoContextMenu);
    bar->setIconSize(QSize(16, 16));

    ZoomToFit = addButton(int(PreviewGlyph::ZoomToFit), QStringLiteral("Ajustar ao tamanho"),
                          &TQRStandardPreview::zoomToFit);
    ZoomTo100 =
        addButton(int(PreviewGlyph::ZoomTo100), QStringLiteral("100%"), &TQRStandardPreview::zoomTo100);
    ZoomToWidth = addButton(int(PreviewGlyph::ZoomToWidth), QStringLiteral("Ajustar à largura"),
                            &TQRStandardPreview::zoomToWidth);
    // The group is exclusive: checking one zoom button unchecks the others.
    auto* zooms = new QActionGroup(this);
    for (QAction* zoom : {ZoomToFit, ZoomTo100, ZoomToWidth}) {
        zoom->setCheckable(true);
        zooms->addAction(zoom);
    }
    // setChecked() does not emit triggered, so this marks the button without running
    // zoomToWidth().
    ZoomToWidth->setChecked(true);
    bar->addSeparator();
    FirstPage = addButton(int(PreviewGlyph::FirstPage), QStringLiteral("Primeira página"),
                          &TQRStandardPreview::firstPage);
    PrevPage = addButton(int(PreviewGlyph::PrevPage), QStringLiteral("Página anterior"),
                         &TQRStandardPreview::prevPage);
    NextPage = addButton(int(PreviewGlyph::NextPage), QStringLiteral("Próxima página"),
                         &TQRStandardPreview::nextPage);
    LastPage = addButton(int(PreviewGlyph::LastPage), QStringLiteral("Última página"),
                         &TQRStandardPreview::lastPage);
    bar->addSeparator();
    PrintSetup = addButton(int(PreviewGlyph::PrintSetup), QStringLiteral("Configurar impressão"),
                           &TQRStandardPreview::printSetup);
    Print = addButton(int(PreviewGlyph::Print), QStringLiteral("Imprimir"), &TQRStandardPreview::print);
    bar->addSeparator();
    SaveReport = addButton(int(PreviewGlyph::SaveReport), QStringLiteral("Salvar relatório"),
                           &TQRStandardPreview::saveReport);
    LoadReport = addButton(int(PreviewGlyph::LoadReport), QStringLiteral("Recuperar relatório"),
                           &TQRStandardPreview::loadReport);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_page = new PreviewPage;
    // The scroll area takes ownership of the page. It is not told to resize its widget, so the
    // page keeps the size it gives itself for the zoom.
    m_scroll->setWidget(m_page);
    setCentralWidget(m_scroll);
    m_scroll->setFocus();

    ProgressPanel = new QLabel(QStringLiteral("0%"), this);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    // Wide enough for the longest percentage, so the page text beside it does not shift as the
    // number grows.
    ProgressPanel->setFixedWidth(ProgressPanel->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 16);
    PagePanel = new QLabel(QStringLiteral("Página"), this);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(ProgressPanel);
    statusBar()->addWidget(PagePanel, 1);

    const auto key = [this](const QKeySequence& sequence, std::function<void()> action) {
        auto* shortcut = new QShortcut(sequence, this);
        // The action is captured by copy because the shortcut outlives this constructor.
        connect(shortcut, &QShortcut::activated, this, [action] { guarded(action); });
    };
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });
    key(QKeySequence(Qt::Key_PageUp), [this] { prevPage(); });
    key(QKeySequence(Qt::Key_PageDown), [this] { nextPage(); });
    key(QKeySequence(Qt::Key_Home), [this] { firstPage(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { firstPage(); });
    key(QKeySequence(Qt::Key_End), [this] { lastPage(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { lastPage(); });
    // Comes last because it reaches into the page, the scroll area, the buttons and both panels.
    setPages(std::move(pages));
}

TQRStandardPreview::~TQRStandardPreview() = default;

// Adds a button that runs `slot` inside guarded(). `hint` serves as both the action's text and its
// tool tip.
QAction* TQRStandardPreview::addButton(int glyph, const QString& hint, void (TQRStandardPreview::*slot)()) {
    QAction* action = findChild<QToolBar*>()->addAction(previewGlyph(PreviewGlyph(glyph)), hint);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, slot] {
        guarded([&] { (this->*slot)(); });
        // The keys come back here once a dialog of the button has closed.
        if (isVisible() && !m_closed)
            activateWindow();
    });
    return action;
}

int TQRStandardPreview::pageNumber() const {
    // PreviewPage counts from 0 and this window from 1; goToPage() takes the one off again.
    return m_page->page() + 1;
}

double TQRStandardPreview::zoom() const {
    return m_page->zoom();
}

void TQRStandardPreview::setPages(std::shared_ptr<const ReportPages> pages) {
    m_pages = std::move(pages);
    m_page->setPages(m_pages);
    // PreviewPage keeps its old zoom for the new pages, and their paper may have another size.
    applyZoom();
    updateStatus();
}

void TQRStandardPreview::updateStatus() {
    PagePanel->setText(QStringLiteral("Page %1 of %2").arg(pageNumber()).arg(pageCount()));
    // On page 1 of 3 the two backward buttons are off; on page 1 with a count of 0 or 1 all four
    // are.
    FirstPage->setEnabled(pageNumber() > 1);
    PrevPage->setEnabled(pageNumber() > 1);
    NextPage->setEnabled(pageNumber() < pageCount());
    LastPage->setEnabled(pageNumber() < pageCount());
}

void TQRStandardPreview::goToPage(int number) {
    // The keys call in without checking the ends: Page Up on page 1 asks for 0 and gets 1. qMax
    // keeps the upper bound from falling below the lower one when there are no pages.
    const int clamped = qBound(1, number, qMax(1, pageCount()));
    if (clamped != pageNumber()) {
        m_page->setPage(clamped - 1);
        // Another page starts at its top; asking for the page already shown leaves the scroll
        // position alone.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateStatus();
}

void TQRStandardPreview::firstPage() {
    goToPage(1);
}
void TQRStandardPreview::prevPage() {
    goToPage(pageNumber() - 1);
}
void TQRStandardPreview::nextPage() {
    goToPage(pageNumber() + 1);
}
void TQRStandardPreview::lastPage() {
    goToPage(pageCount());
}

void TQRStandardPreview::zoomToFit() {
    m_zoomMode = ZoomMode::Fit;
    applyZoom();
}

void TQRStandardPreview::zoomTo100() {
    m_zoomMode = ZoomMode::Fixed;
    m_page->setZoom(1);
}

void TQRStandardPreview::zoomToWidth() {
    m_zoomMode = ZoomMode::Width;
    applyZoom();
}

// Works out the zoom for the current mode from the paper's size at 100 % and the room in the
// window, both without the surround of 10 pixels on each side.
void TQRStandardPreview::applyZoom() {
    const QSize at100 = m_page->sizeAt(1) - QSize(2, 2) * PreviewPage::Surround;
    // maximumViewportSize() is the viewport as if no scroll bars were shown, so the zoom does not
    // flip back and forth as a bar appears and goes.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2, 2) * PreviewPage::Surround;
    // A window not yet laid out may have no room; the zoom is left as it is, and showEvent() tries
    // again.
    if (at100.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return;
    // Leaves space for the vertical scroll bar. With a room of 980, a bar of 16 and paper 794
    // wide, the zoom is 964 / 794, about 1.21.
    const double widthZoom =
        double(room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / at100.width();
    switch (m_zoomMode) {
    case ZoomMode::Fixed:
        m_page->setZoom(m_page->zoom());
        break;
    case ZoomMode::Fit:
        // The tighter direction decides: paper of 794 by 1123 in a room of 980 by 700 gives about
        // 0.62, from the height.
        m_page->setZoom(qMin(double(room.width()) / at100.width(), double(room.height()) / at100.height()));
        break;
    case ZoomMode::Width:
        // The floor keeps the zoom positive when the room is narrower than the scroll bar.
        m_page->setZoom(qMax(0.1, widthZoom));
        break;
    }
}

void TQRStandardPreview::printSetup() {
    if (!m_report)
        throw Exception(QStringLiteral("The report of this preview no longer exists"));
    m_report->printerSetup(this, pageCount());
}

void TQRStandardPreview::print() {
    // Loaded pages need the report too, since the printer belongs to it.
    if (!m_report)
        throw Exception(QStringLiteral("The report of this preview no longer exists"));
    QPrinter& printer = m_report->printer();
    // The setup dialog comes up here when no usable printer is chosen yet; a false result from it
    // ends the print.
    if (!printerChosen(printer) && !m_report->printerSetup(this, pageCount()))
        return;
    // Pages from a file are not what the report would produce, so they go to the printer directly.
    if (m_loaded) {
        printPages(*m_pages, printer);
        return;
    }
    setProducing(true);
    // Turns the buttons on again even if print() throws. They are off meanwhile because the
    // printing handles messages between pages, and a second click could start another run inside
    // the first.
    const auto done = qScopeGuard([this] { setProducing(false); });
    m_report->print();
}

void TQRStandardPreview::setProducing(bool on) {
    PrintSetup->setEnabled(!on);
    Print->setEnabled(!on);
}

void TQRStandardPreview::saveReport() {
    QFileDialog dialog(this, QStringLiteral("Save report"), QString(), FileFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "sales" becomes "sales.QRP".
    dialog.setDefaultSuffix(QStringLiteral("QRP"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveTo(dialog.selectedFiles().constFirst());
}

void TQRStandardPreview::loadReport() {
    QFileDialog dialog(this, QStringLiteral("Load report"), QString(), FileFilter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist, so loadReportFile() is where a missing file
    // shows up.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("QRP"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    loadFrom(dialog.selectedFiles().constFirst());
}

void TQRStandardPreview::saveTo(const QString& path) const {
    // Writes the whole set of pages held now, whichever page or zoom is on screen.
    saveReportFile(*m_pages, path);
}

void TQRStandardPreview::loadFrom(const QString& path) {
    // Loading comes before any member changes, so if it throws, the window keeps its old pages and
    // still prints through the report.
    auto pages = std::make_shared<const ReportPages>(loadReportFile(path));
    m_loaded = true;
    setPages(std::move(pages));
}

void TQRStandardPreview::closeEvent(QCloseEvent* event) {
    // Tells the button handler in addButton() not to activate a window that was closed while its
    // action ran.
    m_closed = true;
    QMainWindow::closeEvent(event);
}

void TQRStandardPreview::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The constructor chose a zoom before the window had its final size, so it is worked out again
    // here.
    applyZoom();
    updateStatus();
}

void TQRStandardPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Fit and Width follow the window's size; a fixed zoom does not depend on it.
    if (m_zoomMode != ZoomMode::Fixed)
        applyZoom();
}

} // namespace plat
