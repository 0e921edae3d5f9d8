#pragma once
// The pages of a print on screen: one under the other on a grey desk, with
// zoom, fit to width, whole page and a current page. A page is painted only
// while it is in view, by the function it was given, and nothing of it is
// kept afterwards: a list of thousands of pages shows its first page as soon
// as it is laid out and costs no memory per page.

#include <QPageLayout>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QPainter;

class PageView : public QWidget {
    Q_OBJECT
public:
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };
    // Paints page `page` (from 0); the painter's unit is the twip, origin
    // the paper's top left corner.
    using PagePainter = std::function<void(QPainter& painter, int page)>;

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // Shows `count` pages of `paper` (twips); the view goes to page 1.
    void setPages(int count, QSizeF paper, PagePainter paint);
    int pageCount() const { return count_; }
    int currentPage() const { return current_; }   // from 1; 0 without pages
    void setCurrentPage(int page);
    QPageLayout::Orientation orientation() const;

    qreal zoomFactor() const { return zoom_; }   // 1: the paper's own size
    ZoomMode zoomMode() const { return mode_; }
    void setZoomFactor(qreal factor);
    void zoomIn(qreal factor = 1.125);
    void zoomOut(qreal factor = 1.125);
    void fitToWidth();
    void fitInView();

    QGraphicsView* view() const { return view_; }
    // Pages painted since setPages, counting every repaint (for tests and
    // benchmarks: what was in view).
    qint64 paintedPages() const { return painted_; }
    bool wasPainted(int page) const;   // page from 1

signals:
    // The current page or the zoom changed.
    void previewChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PageItem;
    void applyZoom();
    void pageFromView();
    double screenScale() const;   // view pixels per point at zoom 1

    QGraphicsView* view_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    PagePainter paint_;
    QSizeF paper_;   // points
    int count_ = 0, current_ = 0;
    qreal zoom_ = 1;
    ZoomMode mode_ = FitToWidth;
    bool moving_ = false;
    qint64 painted_ = 0;
    std::vector<bool> seen_;
};
