/*
 * Shows a document's pages in one column on a graphics scene and tracks the current page and the
 * zoom. setPages() lays out the items, and each calls the given painter only when the view needs
 * it drawn. Every zoom change runs through applyZoom(), which returns to the current page by
 * setCurrentPage(), while scrolling by the person reaches pageFromView(). moving_ is set around
 * the code's own scrolling so that it is not mistaken for the person's. Scene units are points;
 * pages count from 1 outside and from 0 in the items and the painter.
 */
#include "reports/PageView.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Paper sizes and the page painter use twips: 12240 by 15840 becomes 612 by 792 points.
constexpr double kTwipsPerPoint = 20;
constexpr double kGap = 12;      // points between pages and around them
constexpr double kShadow = 3;    // points

}   // namespace

// One page: its place on the desk, painted when in view.
class PageView::PageItem : public QGraphicsItem {
public:
    PageItem(PageView& owner, int page, QSizeF size) : owner_(owner), page_(page), size_(size)
    {
        setCacheMode(NoCache);
    }
    // Includes the shadow, since an item must not paint outside its bounding rectangle.
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_ + QSizeF(kShadow, kShadow)); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF paper(QPointF(0, 0), size_);
        p->fillRect(paper.translated(kShadow, kShadow), QColor(0, 0, 0, 70));
        p->fillRect(paper, Qt::white);
        if (owner_.paint_) {
            // Clip and scale hold only for the page's content; the border below is drawn in points
            // again.
            p->save();
            p->setClipRect(paper);
            p->scale(1 / kTwipsPerPoint, 1 / kTwipsPerPoint);
            owner_.paint_(*p, page_);
            p->restore();
        }
        // A pen of width 0 stays one pixel wide at every zoom.
        p->setPen(QPen(Qt::black, 0));
        p->setBrush(Qt::NoBrush);
        p->drawRect(paper);
        ++owner_.painted_;
        // The index fits because setPages() removes the old items before it resizes seen_.
        owner_.seen_[size_t(page_)] = true;
    }
    int page() const { return page_; }

private:
    PageView& owner_;
    int page_;
    QSizeF size_;
};

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    scene_ = new QGraphicsScene(this);
    scene_->setBackgroundBrush(Qt::gray);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("pageDesk"));
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    view_->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view_->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    view_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(view_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Resizes are watched on the viewport, whose size is the room the pages really have.
    view_->viewport()->installEventFilter(this);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageView::pageFromView);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PageView::pageFromView);
}

PageView::~PageView()
{
    // The desk goes while this is still a page view: its scroll bars move as
    // the pages go, and nothing may call back into a half-destroyed one.
    view_->viewport()->removeEventFilter(this);
    view_->verticalScrollBar()->disconnect(this);
    view_->horizontalScrollBar()->disconnect(this);
    // Deleted here rather than as a child in the QWidget destructor, when the members its items
    // refer to would be gone.
    delete scene_;
}

void PageView::setPages(int count, QSizeF paper, PagePainter paint)
{
    // The old items go first: they refer to paint_ and seen_, which are replaced next.
    scene_->clear();
    paint_ = std::move(paint);
    count_ = std::max(0, count);
    paper_ = paper / kTwipsPerPoint;
    painted_ = 0;
    seen_.assign(size_t(count_), false);
    // For pages 792 points high the tops lie at 12, 816 and 1620; after the loop y includes the
    // gap below the last page.
    double y = kGap;
    for (int i = 0; i < count_; ++i) {
        auto* item = new PageItem(*this, i, paper_);
        item->setPos(kGap, y);
        scene_->addItem(item);
        y += paper_.height() + kGap;
    }
    scene_->setSceneRect(count_ ? QRectF(0, 0, paper_.width() + 2 * kGap, y) : QRectF());
    // Set before applyZoom(), which scrolls to this page.
    current_ = count_ ? 1 : 0;
    applyZoom();
    if (count_) {
        moving_ = true;
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->minimum());
        view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
        moving_ = false;
    }
    emit previewChanged();
}

QPageLayout::Orientation PageView::orientation() const
{
    return paper_.width() > paper_.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Takes a page number from 1; one out of range gives false.
bool PageView::wasPainted(int page) const
{
    return page >= 1 && page <= count_ && seen_[size_t(page - 1)];
}

void PageView::setCurrentPage(int page)
{
    if (page < 1 || page > count_)
        return;
    current_ = page;
    // The page's top at the top of the view (its middle in the middle when
    // the whole page shows).
    const double top = kGap + (page - 1) * (paper_.height() + kGap);
    moving_ = true;
    // The transform only scales, so a mapped scene y is also the scroll bar's value. Half a gap
    // stays visible above the page: for page 3 above, 1620 - 6 = 1614 points, which is 2152 pixels
    // at a scale of 4/3.
    if (mode_ == FitInView)
        view_->centerOn(QPointF(kGap + paper_.width() / 2, top + paper_.height() / 2));
    else
        view_->verticalScrollBar()->setValue(int(view_->transform().map(QPointF(0, top - kGap / 2)).y()));
    moving_ = false;
    emit previewChanged();
}

// After a scroll by the person: the page that fills most of the view.
void PageView::pageFromView()
{
    if (moving_ || count_ == 0)
        return;
    const QRect viewRect = view_->viewport()->rect();
    int best = current_;
    // Below any real area, so the first page found replaces the current one even with no overlap.
    int bestArea = -1;
    for (QGraphicsItem* item : view_->items(viewRect)) {
        auto* page = dynamic_cast<PageItem*>(item);
        if (!page)
            continue;
        const QRect overlap = view_->mapFromScene(page->sceneBoundingRect()).boundingRect() & viewRect;
        const int area = overlap.width() * overlap.height();
        // Of two pages showing equally much the lower number wins, whatever order the view lists
        // them in.
        if (area > bestArea || (area == bestArea && page->page() + 1 < best)) {
            bestArea = area;
            best = page->page() + 1;
        }
    }
    if (best != current_) {
        current_ = best;
        emit previewChanged();
    }
}

// Pixels per point: 96 dpi gives 4/3, so zoom 1 shows the paper at its nominal size.
double PageView::screenScale() const { return logicalDpiX() / 72.0; }

void PageView::setZoomFactor(qreal factor)
{
    mode_ = CustomZoom;
    zoom_ = std::clamp(factor, 0.05, 20.0);
    applyZoom();
    emit previewChanged();
}

// Both steps start from the zoom in effect, a fitted one too, and end the fitting because
// setZoomFactor() switches to CustomZoom.
void PageView::zoomIn(qreal factor) { setZoomFactor(zoom_ * factor); }
void PageView::zoomOut(qreal factor) { setZoomFactor(zoom_ / factor); }

void PageView::fitToWidth()
{
    mode_ = FitToWidth;
    applyZoom();
    emit previewChanged();
}

void PageView::fitInView()
{
    mode_ = FitInView;
    applyZoom();
    emit previewChanged();
}

// Works out the zoom for a fitting mode and sets the transform. With a page to show it also emits
// previewChanged through setCurrentPage(), which is how a resize gets reported.
void PageView::applyZoom()
{
    if (paper_.isEmpty()) {
        view_->resetTransform();
        return;
    }
    const QSize room = view_->viewport()->size();
    const double s = screenScale();
    // One pixel is kept back from the room. Paper 612 points wide needs 612 + 24 + 3 = 639 points,
    // or 852 pixels at 96 dpi, so a view 853 wide gives zoom 1. Fitting the whole page takes the
    // smaller of the two ratios.
    if (mode_ == FitToWidth)
        zoom_ = std::max(0.05, (room.width() - 1) / ((paper_.width() + 2 * kGap + kShadow) * s));
    else if (mode_ == FitInView)
        zoom_ = std::max(0.05, std::min((room.width() - 1) / ((paper_.width() + 2 * kGap + kShadow) * s),
                                         (room.height() - 1) / ((paper_.height() + 2 * kGap + kShadow) * s)));
    // Scaling can move the scroll bars, so the page is remembered and moving_ keeps pageFromView()
    // from choosing another.
    const int page = current_;
    moving_ = true;
    view_->setTransform(QTransform::fromScale(zoom_ * s, zoom_ * s));
    moving_ = false;
    // The current page stays in view.
    if (page >= 1) {
        current_ = 0;
        setCurrentPage(page);
    }
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    // A fitting zoom follows the room the pages have.
    if (watched == view_->viewport() && event->type() == QEvent::Resize && mode_ != CustomZoom)
        applyZoom();
    // The event is passed on, so the view still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
