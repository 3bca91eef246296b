#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace testsupport {

// A word of a PDF as poppler reads it back, its box in millimetres from the page's
// top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};

struct PdfPage {
    double width = 0; // millimetres
    double height = 0;
    QList<PdfWord> words;

    // The words in reading order, joined by blanks.
    QString text() const;
    // The first word equal to `text`, or nullptr.
    const PdfWord* find(const QString& text) const;
    // Every word equal to `text`.
    QList<PdfWord> findAll(const QString& text) const;
    // The words whose box lies in the band from `top` to `bottom` (mm), left to right.
    QStringList wordsBetween(double top, double bottom) const;
};

// Runs poppler's `pdftotext -bbox` on the file; fails the calling test when it cannot.
QList<PdfPage> readPdf(const QString& path);

} // namespace testsupport
