/*
 * Prints the chosen pages one by one while a progress form offers cancelling. Range and copies are
 * resolved first into a list of zero-based page indices, which the drawing loop then walks. A
 * failure to start or to advance throws; cancelling returns false.
 */
#include "platform/reports/ReportPrinter.h"

#include "platform/forms/Application.h"
#include "platform/reports/PagePainter.h"
#include "platform/reports/QRProgressForm.h"
#include "platform/text/Exceptions.h"

#include <QPainter>
#include <QPrinter>
#include <vector>

namespace plat {

namespace {

// The pages to print, in order, copies included where the printer does not make them.
std::vector<int> printOrder(const QPrinter& printer, int pageCount) {
    int from = 1;
    int to = pageCount;
    // A first page of 0 means no range was given. Of 5 pages, 3 to 9 becomes 3 to 5, while 7 to 9
    // leaves the order empty and printPages returns without starting a job.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    // A printer that makes the copies itself gets each page once, or they would multiply.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    std::vector<int> order;
    // Two copies of pages 1 and 2 give 0, 1, 0, 1 collated and 0, 0, 1, 1 otherwise.
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            for (int page = from; page <= to; ++page)
                order.push_back(page - 1);
    } else {
        for (int page = from; page <= to; ++page)
            for (int copy = 0; copy < copies; ++copy)
                order.push_back(page - 1);
    }
    return order;
}

} // namespace

bool printPages(const ReportPages& pages, QPrinter& printer) {
    const std::vector<int> order = printOrder(printer, pages.pageCount());
    if (order.empty())
        return true;
    TQRProgressForm progress;
    progress.show();
    Application::processMessages();

    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Printing on \"%1\" could not start").arg(target));
    const PagePainter pagePainter(pages);
    for (size_t i = 0; i < order.size(); ++i) {
        // begin() has already opened the first page, so only later ones need newPage().
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw Exception(QStringLiteral("Printing on \"%1\" failed").arg(target));
        }
        pagePainter.draw(painter, order[i]);
        // Lets a click on cancel arrive before the test below.
        Application::processMessages();
        if (progress.cancelled()) {
            printer.abort();
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace plat
