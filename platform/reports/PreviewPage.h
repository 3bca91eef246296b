#pragma once

#include "platform/reports/PagePainter.h"
#include "platform/reports/ReportPages.h"

#include <QWidget>
#include <memory>

namespace plat {

// One page of a report drawn at a zoom, on a grey surround with a shadow.
class PreviewPage : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPage(QWidget* parent = nullptr);

    void setPages(std::shared_ptr<const ReportPages> pages);
    void setPage(int index);
    int page() const { return m_page; }
    // 1 is 100 %: a millimetre of paper as a millimetre of screen.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The size the page needs at `zoom`, surround included.
    QSize sizeAt(double zoom) const;
    static constexpr int Surround = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerMm() const;

    std::shared_ptr<const ReportPages> m_pages;
    std::unique_ptr<PagePainter> m_painter;
    int m_page = 0;
    double m_zoom = 1;
};

} // namespace plat
