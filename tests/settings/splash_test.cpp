#include "input.h"
#include "testutil.h"

#include "core/BusyCursor.h"
#include "settings/form_Splash.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <set>
#include <vector>

class SplashTest : public TempHome {};

namespace {

int visibleTopLevels(const char* name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->objectName() == QLatin1String(name) && w->isVisible();
    return n;
}

QWidget* visibleTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The steps that build the start screen's window region after its outline,
// written out here apart from the program's own tables: each adds (R, P) or
// takes away (D) a rectangle or one of the small polygons.
struct ScreenStep {
    int polygon; // 0 rectangle, else small polygon 1..3
    int left, top, right, bottom;
    bool unite;
};
constexpr ScreenStep R(int l, int t, int r, int b) { return {0, l, t, r, b, true}; }
constexpr ScreenStep D(int l, int t, int r, int b) { return {0, l, t, r, b, false}; }
constexpr ScreenStep P(int n) { return {n, 0, 0, 0, 0, true}; }

const ScreenStep kScreenSteps[] = {
    R(443, 119, 444, 161), R(442, 161, 443, 162), R(441, 162, 442, 340), R(433, 340, 441, 341),
    R(414, 343, 415, 344), R(404, 344, 407, 345), R(395, 345, 399, 346), R(385, 346, 391, 347),
    R(369, 348, 374, 349), R(353, 350, 358, 351), R(337, 352, 342, 353), R(321, 354, 326, 355),
    R(292, 358, 293, 359), R(283, 359, 285, 360), R(275, 360, 277, 361), R(266, 361, 269, 362),
    R(257, 362, 261, 363), R(248, 363, 253, 364), R(239, 364, 245, 365), R(223, 366, 228, 367),
    R(207, 368, 212, 369), R(191, 370, 196, 371), R(175, 372, 180, 373), D(431, 341, 432, 343),
    D(309, 357, 310, 358), D(309, 356, 311, 357), R(155, 189, 156, 190), R(167, 373, 174, 374),
    R(164, 372, 166, 373), R(159, 370, 160, 371), D(167, 373, 175, 374), D(164, 372, 166, 373),
    D(161, 371, 163, 372), D(159, 370, 161, 371), D(157, 369, 159, 370), R(165, 372, 166, 373),
    R(167, 373, 172, 374), D(440, 340, 441, 341), R(430, 115, 431, 116), R(431, 115, 432, 116),
    P(1), P(2), P(3), R(212, 140, 213, 141), D(150, 120, 151, 121), R(149, 113, 150, 114),
    R(149, 112, 150, 113), R(438, 52, 439, 57), R(434, 26, 435, 28), R(424, 16, 426, 17),
};
// The small polygons that touch up the outline's edge (none is number 0).
const std::vector<QPoint> kScreenPolygons[] = {
    {},
    {{438, 58}},
    {{438, 57}, {186, 146}, {198, 139}, {438, 56}},
    {{213, 140}, {212, 142}},
};

std::vector<QPoint> outline()
{
    std::vector<QPoint> v;
    for (int i = 0; i < form_Splash::GP0Count(); ++i)
        v.emplace_back(form_Splash::GP0X(i), form_Splash::GP0Y(i));
    return v;
}

// Design pixels to device pixels, as CreateFormRegion is called.
struct Mapping {
    float scaleX = 1, scaleY = 1;
    qint16 offsetX = 0, offsetY = 0;
    double twipsX = 15, twipsY = 15;
    int x(int v) const { return form_Splash::DeviceCoordinate(qint16(v), scaleX, twipsX, offsetX); }
    int y(int v) const { return form_Splash::DeviceCoordinate(qint16(v), scaleY, twipsY, offsetY); }
    QRegion region() const
    {
        return form_Splash::CreateFormRegion(scaleX, scaleY, offsetX, offsetY, twipsX, twipsY);
    }
};

// The test's own picture of a region: one flag per pixel.
class Pixels {
public:
    explicit Pixels(QSize size) : size_(size), on_(size_t(size.width() * size.height()), false) {}
    QSize size() const { return size_; }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < size_.width() && y < size_.height() && on_[index(x, y)];
    }
    void set(int x, int y, bool on)
    {
        if (x >= 0 && y >= 0 && x < size_.width() && y < size_.height())
            on_[index(x, y)] = on;
    }

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(size_.width()) + size_t(x); }
    QSize size_;
    std::vector<bool> on_;
};

// The pixels of a polygon with the alternate rule, found without Qt: a pixel
// is in when its top-left corner is, a corner on a left or top edge counting
// as inside and one on a right or bottom edge as outside.
std::vector<QPoint> polygonPixels(const std::vector<QPoint>& poly, QSize size)
{
    std::vector<QPoint> in;
    if (poly.size() < 3)
        return in;
    for (int y = 0; y < size.height(); ++y) {
        // Each edge crossing the row flips inside/outside at the first whole
        // x at or right of the crossing.
        std::vector<int> flips;
        for (size_t i = 0; i < poly.size(); ++i) {
            QPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            if (a.y() == b.y())
                continue;
            if (a.y() > b.y())
                std::swap(a, b);
            if (y < a.y() || y >= b.y())
                continue;
            const long long num = (long long)(y - a.y()) * (b.x() - a.x()) + (long long)a.x() * (b.y() - a.y());
            const long long den = b.y() - a.y();
            const long long fl = num >= 0 ? num / den : -((-num + den - 1) / den);
            flips.push_back(int(fl * den == num ? fl : fl + 1));
        }
        std::sort(flips.begin(), flips.end());
        for (size_t k = 0; k + 1 < flips.size(); k += 2)
            for (int x = std::max(flips[k], 0); x < std::min(flips[k + 1], size.width()); ++x)
                in.emplace_back(x, y);
    }
    return in;
}

std::vector<QPoint> mapped(const std::vector<QPoint>& poly, const Mapping& m)
{
    std::vector<QPoint> out;
    for (QPoint p : poly)
        out.emplace_back(m.x(p.x()), m.y(p.y()));
    return out;
}

// What one step of the table did to the model.
struct Change {
    std::vector<QPoint> added, removed;
};

// Builds the region from the outline and the steps above on the test's own
// pixels, one step after the other, and says what each step changed.
Pixels buildModel(const Mapping& m, QSize size, std::vector<Change>* changes = nullptr)
{
    Pixels px(size);
    for (QPoint p : polygonPixels(mapped(outline(), m), size))
        px.set(p.x(), p.y(), true);
    for (const ScreenStep& s : kScreenSteps) {
        std::vector<QPoint> shape;
        if (s.polygon)
            shape = polygonPixels(mapped(kScreenPolygons[s.polygon], m), size);
        else
            for (int y = m.y(s.top); y < m.y(s.bottom); ++y)
                for (int x = m.x(s.left); x < m.x(s.right); ++x)
                    shape.emplace_back(x, y);
        Change c;
        for (QPoint p : shape)
            if (px.at(p.x(), p.y()) != s.unite) {
                px.set(p.x(), p.y(), s.unite);
                (s.unite ? c.added : c.removed).push_back(p);
            }
        if (changes)
            changes->push_back(std::move(c));
    }
    return px;
}

// Pixels where the region and the model disagree, with the first few named.
QString differences(const QRegion& region, const Pixels& model)
{
    int n = 0;
    QString first;
    for (int y = 0; y < model.size().height(); ++y)
        for (int x = 0; x < model.size().width(); ++x)
            if (region.contains(QPoint(x, y)) != model.at(x, y) && n++ < 5)
                first += QStringLiteral(" (%1,%2)").arg(x).arg(y);
    return n ? QStringLiteral("%1 pixels differ:%2").arg(n).arg(first) : QString();
}

// Bold text of the slate's font drawn upright, as a list or a dialog draws
// it, its last letter `offset` pixels past a whole pixel. Each call takes a
// size of its own, so its glyphs are rendered afresh rather than found cached.
void drawBoldUpright(qreal offset)
{
    static int size = 20;
    QImage scratch(600, 120, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::white);
    QPainter p(&scratch);
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setPixelSize(++size);
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QPointF(4, 50), QStringLiteral("KORVEL Scenecase"));
    p.drawText(QPointF(4 + offset, 100), QStringLiteral("S"));
}

} // namespace

TEST_F(SplashTest, ShapedBorderlessWindowOfTheDesignSize)
{
    sc::Module m;
    form_Splash splash(m);
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.tim_Splash->stop();

    EXPECT_EQ(splash.size(), QSize(597, 382));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen) << "no task-bar entry";

    const QRegion mask = splash.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(splash.rect().contains(mask.boundingRect()));
    EXPECT_EQ(mask, form_Splash::CreateFormRegion(1, 1, 0, 0));
}

TEST_F(SplashTest, TablesHoldTheStartScreensOutlineAndSteps)
{
    const std::vector<QPoint> v = outline();
    ASSERT_EQ(v.size(), 244u);
    const std::vector<QPoint> first = {{415, 14}, {419, 14}, {420, 15}, {423, 15}, {424, 16},
                                       {429, 17}, {432, 18}, {433, 18}, {434, 27}};
    const std::vector<QPoint> last = {{402, 19}, {407, 17}, {410, 16}, {413, 15}};
    EXPECT_TRUE(std::equal(first.begin(), first.end(), v.begin()));
    EXPECT_TRUE(std::equal(last.begin(), last.end(), v.end() - 4));

    // The extremes: exactly the listed vertices, next to each other in the
    // listed order.
    const struct {
        const char* side;
        bool (*on)(QPoint);
        QPoint a, b;
    } extremes[] = {
        {"leftmost", [](QPoint p) { return p.x() <= 148; }, {148, 108}, {148, 107}},
        {"rightmost", [](QPoint p) { return p.x() >= 443; }, {443, 119}, {443, 160}},
        {"topmost", [](QPoint p) { return p.y() <= 14; }, {415, 14}, {419, 14}},
        {"bottommost", [](QPoint p) { return p.y() >= 373; }, {172, 373}, {167, 373}},
    };
    for (const auto& e : extremes) {
        std::vector<size_t> at;
        for (size_t i = 0; i < v.size(); ++i)
            if (e.on(v[i]))
                at.push_back(i);
        ASSERT_EQ(at.size(), 2u) << e.side;
        EXPECT_EQ(v[at[0]], e.a) << e.side;
        EXPECT_EQ(v[at[1]], e.b) << e.side;
        EXPECT_EQ(at[1], at[0] + 1) << e.side;
    }

    // Clockwise on the screen (y downward), and never crossing itself, so
    // the alternate fill leaves no holes.
    long long twiceArea = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const QPoint a = v[i], b = v[(i + 1) % v.size()];
        twiceArea += (long long)a.x() * b.y() - (long long)b.x() * a.y();
    }
    EXPECT_GT(twiceArea, 0) << "clockwise";
    auto side = [](QPoint o, QPoint a, QPoint b) {
        const long long c =
            (long long)(a.x() - o.x()) * (b.y() - o.y()) - (long long)(a.y() - o.y()) * (b.x() - o.x());
        return (c > 0) - (c < 0);
    };
    auto within = [](QPoint a, QPoint b, QPoint p) {
        return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
               std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y());
    };
    auto meet = [&](QPoint a, QPoint b, QPoint c, QPoint d) {
        const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
        if (d1 * d2 < 0 && d3 * d4 < 0)
            return true;
        return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
               (d4 == 0 && within(a, b, d));
    };
    int crossings = 0;
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 2; j < v.size(); ++j)
            if (!(i == 0 && j == v.size() - 1)) // neighbours through the closing edge
                crossings += meet(v[i], v[(i + 1) % v.size()], v[j], v[(j + 1) % v.size()]);
    EXPECT_EQ(crossings, 0);

    // The small polygons and the shapes after the outline.
    const struct {
        int count;
        qint16 (*x)(int);
        qint16 (*y)(int);
    } small[] = {{form_Splash::GP1Count(), &form_Splash::GP1X, &form_Splash::GP1Y},
                 {form_Splash::GP2Count(), &form_Splash::GP2X, &form_Splash::GP2Y},
                 {form_Splash::GP3Count(), &form_Splash::GP3X, &form_Splash::GP3Y}};
    for (int n = 1; n <= 3; ++n) {
        std::vector<QPoint> table;
        for (int i = 0; i < small[n - 1].count; ++i)
            table.emplace_back(small[n - 1].x(i), small[n - 1].y(i));
        EXPECT_EQ(table, kScreenPolygons[n]) << "small polygon " << n;
    }
    const auto steps = form_Splash::RegionSteps();
    ASSERT_EQ(steps.size(), std::size(kScreenSteps));
    for (size_t i = 0; i < steps.size(); ++i) {
        const ScreenStep& want = kScreenSteps[i];
        const form_Splash::RegionStep& s = steps[i];
        EXPECT_EQ(s.polygon, want.polygon) << "step " << i + 1;
        EXPECT_EQ(s.operation == form_Splash::RegionStep::Union, want.unite) << "step " << i + 1;
        if (!want.polygon) {
            EXPECT_EQ(QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)),
                      QRect(QPoint(want.left, want.top), QPoint(want.right, want.bottom)))
                << "step " << i + 1;
        }
    }
}

// At 15 twips per pixel the region is the tables pixel for pixel: every step
// of the table, applied in order to the test's own pixels, touches up the
// edge of the drawing, and the result is the window's region.
TEST_F(SplashTest, RegionIsTheTablesStepByStep)
{
    const QSize window(form_Splash::DesignWidth, form_Splash::DesignHeight);
    std::vector<Change> changes;
    const Pixels model = buildModel(Mapping(), window, &changes);
    ASSERT_EQ(changes.size(), 50u);

    // Step 1 adds the single pixel column x = 443 from y = 119 to 160.
    std::vector<QPoint> column;
    for (int y = 119; y <= 160; ++y)
        column.emplace_back(443, y);
    EXPECT_EQ(changes[0].added, column);
    EXPECT_TRUE(changes[0].removed.empty());
    // Steps 28 to 37 take away much of what the steps before them added, so
    // their order matters: the foot ends in five pixels on its last row.
    EXPECT_EQ(changes[27].added.size(), 7u);
    EXPECT_EQ(changes[30].removed.size(), 7u);
    EXPECT_EQ(changes[36].added.size(), 5u);
    for (int x = 160; x < 180; ++x)
        EXPECT_EQ(model.at(x, 373), x >= 167 && x <= 171) << x;

    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        const int step = int(i) + 1;
        // The small polygons of one and two vertices change nothing; so does
        // step 25, whose pixel the foot of the outline never covered. Every
        // other step does some of the work.
        if (step == 41 || step == 43 || step == 25)
            EXPECT_TRUE(c.added.empty() && c.removed.empty()) << "step " << step;
        else
            EXPECT_FALSE(c.added.empty() && c.removed.empty()) << "step " << step << " does nothing";

        // What a step adds and stays is an edge pixel of the drawing (a side
        // neighbour is outside); what it takes away and stays out touches it.
        for (QPoint p : c.added) {
            if (model.at(p.x(), p.y())) {
                EXPECT_FALSE(model.at(p.x() - 1, p.y()) && model.at(p.x() + 1, p.y()) &&
                             model.at(p.x(), p.y() - 1) && model.at(p.x(), p.y() + 1))
                    << "step " << step << " adds (" << p.x() << "," << p.y() << ") inside the drawing";
            }
        }
        for (QPoint p : c.removed)
            if (!model.at(p.x(), p.y())) {
                bool touches = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        touches |= model.at(p.x() + dx, p.y() + dy);
                EXPECT_TRUE(touches) << "step " << step << " cuts (" << p.x() << "," << p.y() << ") off the edge";
            }
    }

    const QRegion region = form_Splash::CreateFormRegion(1, 1, 0, 0);
    EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(region.boundingRect()));
    EXPECT_EQ(differences(region, model), QString());
    EXPECT_EQ(region.boundingRect(), QRect(QPoint(148, 14), QPoint(443, 373)));
}

TEST_F(SplashTest, RegionScalesWithTwipsPerPixelScaleAndOffset)
{
    // At 12 twips per pixel every coordinate grows by 1.25: design x 443 is
    // 554, 442 is 552 (552.5 to the even neighbour).
    Mapping twelve;
    twelve.twipsX = twelve.twipsY = 12;
    const QRegion large = twelve.region();
    EXPECT_TRUE(large.contains(QPoint(554, 149)) && large.contains(QPoint(554, 200))) << "step 1's column";
    EXPECT_FALSE(large.contains(QPoint(555, 170)));
    EXPECT_TRUE(large.contains(QPoint(551, 300)));
    EXPECT_FALSE(large.contains(QPoint(552, 300))) << "step 3's column ends before design x 442";

    Mapping doubled;
    doubled.scaleX = doubled.scaleY = 2;
    doubled.offsetX = 7;
    doubled.offsetY = -3;
    Mapping thin;
    thin.scaleX = 0.5f;
    thin.twipsY = 20;
    for (const Mapping& m : {twelve, doubled, thin}) {
        const QSize size(m.x(form_Splash::DesignWidth) + 1, m.y(form_Splash::DesignHeight) + 1);
        const QRegion region = m.region();
        EXPECT_EQ(differences(region, buildModel(m, size)), QString())
            << m.scaleX << " x " << m.scaleY << " at " << m.twipsX << " / " << m.twipsY;
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(region.boundingRect()));
    }
    EXPECT_EQ(doubled.region().boundingRect(), QRect(QPoint(303, 25), QPoint(894, 744)));

    const QRegion design = form_Splash::CreateFormRegion(1, 1, 0, 0);
    EXPECT_EQ(form_Splash::CreateFormRegion(1, 1, 7, -3), design.translated(7, -3));
}

TEST_F(SplashTest, DeviceCoordinatesRoundHalvesToEven)
{
    const struct {
        qint16 v;
        float scale;
        double tpp;
        qint16 offset;
        int device;
    } cases[] = {
        {443, 1, 15, 0, 443}, {443, 1, 12, 0, 554}, {442, 1, 12, 0, 552}, {441, 1, 12, 0, 551},
        {1, 0.5f, 15, 0, 0},  {3, 0.5f, 15, 0, 2},  {10, 2, 15, 5, 25},   {100, 1, 20, -4, 71},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form_Splash::DeviceCoordinate(c.v, c.scale, c.tpp, c.offset), c.device)
            << c.v << " x " << c.scale << " at " << c.tpp << " + " << c.offset;
}

// The picture covers the region exactly: no pixel of the window shows
// anything but the drawing, and nothing is drawn where the window is cut.
TEST_F(SplashTest, PictureFillsTheRegionExactly)
{
    const QRegion region = form_Splash::CreateFormRegion(1, 1, 0, 0);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage picture = form_Splash::Picture(ratio);
        ASSERT_EQ(picture.size(), QSize(597, 382) * ratio);
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        long inside = 0, open = 0, spilled = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int alpha = qAlpha(picture.pixel(x, y));
                if (region.contains(QPoint(int(x / ratio), int(y / ratio)))) {
                    ++inside;
                    open += alpha != 255;
                } else {
                    spilled += alpha != 0;
                }
            }
        EXPECT_GT(inside, 70000 * ratio * ratio);
        EXPECT_EQ(open, 0) << "at " << ratio;
        EXPECT_EQ(spilled, 0) << "at " << ratio;
    }
}

// The window as it is shown paints the picture over its whole region, and
// the picture is the same whatever the process drew before: the lettering
// on the slate is filled from outlines of the bold font, which other windows
// draw upright (at sub-pixel offsets the font engine remembers) before the
// window paints and between its paint and this test's own drawing.
TEST_F(SplashTest, ShownWindowPaintsTheDrawingAcrossItsRegion)
{
    sc::Module m;
    form_Splash splash(m);
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.tim_Splash->stop();
    drawBoldUpright(0.25);
    splash.show();
    QDeadlineTimer guard(10000);
    while (!(splash.windowHandle() && splash.windowHandle()->isExposed()) && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(splash.windowHandle() && splash.windowHandle()->isExposed());

    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    drawBoldUpright(0.5);
    const QImage picture = form_Splash::Picture(splash.devicePixelRatioF()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), picture.size());
    long differ = 0;
    QString first;   // where, and the colours shown and drawn, so a failure says which pixels
    QRect spread;    // and over what part of the drawing: its edge, or the lettering on the slate
    for (const QRect& r : splash.mask())
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shown.pixel(x, y) != picture.pixel(x, y)) {
                    spread |= QRect(x, y, 1, 1);
                    if (differ++ < 8)
                        first += QStringLiteral(" (%1,%2) %3/%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(picture.pixel(x, y), 8, 16, QLatin1Char('0'));
                }
    EXPECT_EQ(differ, 0) << first.toStdString() << " within " << spread.x() << "," << spread.y() << " "
                         << spread.width() << "x" << spread.height();
}

TEST_F(SplashTest, TimerShowsTheMainWindowOnceAndCloses)
{
    sc::Module m;
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->tim_Splash->interval(), 300);
    EXPECT_TRUE(splash->tim_Splash->isActive());
    EXPECT_EQ(visibleTopLevels("form_Main"), 0);

    // A guard against a hang, not a measured time.
    QDeadlineTimer guard(20000);
    while (!visibleTopLevel("form_Main") && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    EXPECT_EQ(visibleTopLevels("form_Main"), 1);
    EXPECT_TRUE(splash.isNull()) << "the start screen is closed for good";
    EXPECT_EQ(visibleTopLevels("form_Splash"), 0);
    EXPECT_EQ(platform::BusyCursor::depth(), 0);

    if (QWidget* main = visibleTopLevel("form_Main"))
        main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start screen offers nothing to click or type: a click or a key
// neither closes it nor opens anything; only its timer goes on.
TEST_F(SplashTest, ClicksAndKeysChangeNothing)
{
    sc::Module m;
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    splash->tim_Splash->stop();   // held, so the test sees the screen alone
    ASSERT_TRUE(input::showActive(splash));
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        ASSERT_TRUE(input::click(splash, b, {}, QPoint(190, 220)));
    ASSERT_TRUE(input::doubleClick(splash, QPoint(190, 220)));
    for (int k : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_F4)})
        ASSERT_TRUE(input::key(k));
    QCoreApplication::processEvents();
    EXPECT_TRUE(splash && splash->isVisible());
    EXPECT_EQ(visibleTopLevels("form_Main"), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main window it built waits hidden for the timer that never fires:
    // it goes with this test's module, so no later test finds it.
    delete m.MainWindow;
}
