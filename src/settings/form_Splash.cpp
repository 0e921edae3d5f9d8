#include "settings/form_Splash.h"

#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"

#include <QFont>
#include <QGuiApplication>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRadialGradient>
#include <QRawFont>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The drawing: a clapperboard with its stick opened, standing a little
// askew. One description serves the window's outline and the picture, so
// the two cannot part: a point (x, y) is the corner where pixel (x, y)
// begins, and the region counts a pixel in when that corner lies inside.

// The opened stick. Its rounded upper corner and cut end are outline
// vertices; its underside is the long edge of small polygon 2.
constexpr QPoint kStickTopLeft(148, 107);
constexpr QPoint kStickCornerTop(415, 14);
constexpr QPoint kStickEndTop(434, 27);
constexpr QPoint kStickEndBend(438, 52);
constexpr QPoint kStickEndLow(438, 56);
constexpr QPoint kStickHingeSide(156, 146); // on the stick's left end, just above the bar
// The fixed bar under it, with a rounded upper right corner.
constexpr QPoint kGapTip(204, 141);         // the gap between stick and bar closes here
constexpr QPoint kBarTop(213, 140);         // the bar's top comes out of the gap
constexpr QPoint kBarTopLeft(153, 147);
constexpr QPoint kBarRise(423, 116);
constexpr QPoint kBarCorner(432, 116);
constexpr QPoint kBarTopRight(443, 119);
constexpr QPoint kBarBottomRight(443, 160);
constexpr QPoint kBarBottomLeft(153, 188);
// The slate: a slanted foot, its lower left corner cut off.
constexpr QPoint kSlateTopLeft(155, 190);
constexpr QPoint kSlateTopRight(441, 162);
constexpr QPoint kSlateBottomRight(441, 340);
constexpr QPoint kSlateFootLeft(172, 373);
constexpr QPoint kSlateFootEnd(167, 373);
constexpr QPoint kSlateCutTop(157, 368);

// The outline, clockwise from the top of the stick's corner. A node with
// pieces > 1 starts a straight edge traced by pieces - 1 more vertices; the
// rest are placed by hand where the pixels need them (the foot, one vertex
// per row, misses a few pixels of its staircase on purpose: the touch-up
// rectangles after the outline fill them).
struct OutlineNode {
    QPoint p;
    int pieces = 1;
};

constexpr OutlineNode kOutline[] = {
    {kStickCornerTop}, {{419, 14}}, {{420, 15}}, {{423, 15}}, {{424, 16}}, {{429, 17}}, {{432, 18}}, {{433, 18}},
    {kStickEndTop}, {kStickEndBend}, {kStickEndLow, 61},
    {{204, 139}}, {kGapTip}, {kBarTop, 13}, {kBarRise}, {kBarCorner}, {kBarTopRight}, {kBarBottomRight},
    {{442, 161}}, {{441, 162}}, {kSlateBottomRight},
    {{433, 340}}, {{432, 341}}, {{423, 342}}, {{414, 343}}, {{404, 344}}, {{395, 345}}, {{385, 346}},
    {{383, 347}}, {{369, 348}}, {{366, 349}}, {{353, 350}}, {{350, 351}}, {{337, 352}}, {{334, 353}},
    {{321, 354}}, {{318, 355}}, {{311, 356}}, {{301, 357}}, {{292, 358}}, {{283, 359}}, {{275, 360}},
    {{266, 361}}, {{257, 362}}, {{248, 363}}, {{239, 364}}, {{236, 365}}, {{223, 366}}, {{220, 367}},
    {{207, 368}}, {{204, 369}}, {{191, 370}}, {{188, 371}}, {{175, 372}}, {kSlateFootLeft},
    {kSlateFootEnd}, {{166, 372}}, {{161, 371}}, {{160, 370}}, {{157, 369}}, {kSlateCutTop, 6},
    {kSlateTopLeft}, {{156, 189}}, {kBarBottomLeft}, {kBarTopLeft}, {kStickHingeSide, 4},
    {{151, 121}}, {{150, 120}}, {{150, 112}}, {{149, 111}}, {{149, 109}}, {{148, 108}}, {kStickTopLeft, 88},
    {{402, 19}}, {{407, 17}}, {{410, 16}}, {{413, 15}},
};

constexpr int outlineCount()
{
    int n = 0;
    for (const OutlineNode& node : kOutline)
        n += node.pieces;
    return n;
}
static_assert(outlineCount() == 244);

// a / b rounded up, b > 0.
constexpr int ceilDiv(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// Every node, and on a traced edge one vertex on each of pieces - 1 rows
// spread evenly between its nodes, at the first whole x on or right of the
// edge: on that row the trace then covers the pixels the straight edge does.
const std::vector<QPoint>& outline()
{
    static const std::vector<QPoint> vertices = [] {
        std::vector<QPoint> v;
        v.reserve(outlineCount());
        const int nodes = int(std::size(kOutline));
        for (int i = 0; i < nodes; ++i) {
            const QPoint a = kOutline[i].p, b = kOutline[(i + 1) % nodes].p;
            const int pieces = kOutline[i].pieces;
            v.push_back(a);
            for (int k = 1; k < pieces; ++k) {
                const int dy = b.y() - a.y(), sign = dy < 0 ? -1 : 1;
                const int y = a.y() + int(std::lround(double(dy) * k / pieces));
                v.emplace_back(a.x() + ceilDiv(sign * (b.x() - a.x()) * (y - a.y()), sign * dy), y);
            }
        }
        return v;
    }();
    return vertices;
}

// The small polygons.
constexpr QPoint kGP1[] = {{438, 58}};
constexpr QPoint kGP2[] = {{438, 57}, {186, 146}, {198, 139}, {438, 56}};
constexpr QPoint kGP3[] = {{213, 140}, {212, 142}};

using Step = form_Splash::RegionStep;
constexpr Step rect(int l, int t, int r, int b, Step::Operation op = Step::Union)
{
    return {0, qint16(l), qint16(t), qint16(r), qint16(b), op};
}
constexpr Step cut(int l, int t, int r, int b) { return rect(l, t, r, b, Step::Difference); }
constexpr Step poly(int n) { return {n, 0, 0, 0, 0, Step::Union}; }

// The shapes after the outline, in the order they are applied: several take
// away what an earlier one added, so the order matters.
constexpr Step kSteps[] = {
    rect(443, 119, 444, 161), rect(442, 161, 443, 162), rect(441, 162, 442, 340), rect(433, 340, 441, 341),
    rect(414, 343, 415, 344), rect(404, 344, 407, 345), rect(395, 345, 399, 346), rect(385, 346, 391, 347),
    rect(369, 348, 374, 349), rect(353, 350, 358, 351), rect(337, 352, 342, 353), rect(321, 354, 326, 355),
    rect(292, 358, 293, 359), rect(283, 359, 285, 360), rect(275, 360, 277, 361), rect(266, 361, 269, 362),
    rect(257, 362, 261, 363), rect(248, 363, 253, 364), rect(239, 364, 245, 365), rect(223, 366, 228, 367),
    rect(207, 368, 212, 369), rect(191, 370, 196, 371), rect(175, 372, 180, 373), cut(431, 341, 432, 343),
    cut(309, 357, 310, 358), cut(309, 356, 311, 357), rect(155, 189, 156, 190), rect(167, 373, 174, 374),
    rect(164, 372, 166, 373), rect(159, 370, 160, 371), cut(167, 373, 175, 374), cut(164, 372, 166, 373),
    cut(161, 371, 163, 372), cut(159, 370, 161, 371), cut(157, 369, 159, 370), rect(165, 372, 166, 373),
    rect(167, 373, 172, 374), cut(440, 340, 441, 341), rect(430, 115, 431, 116), rect(431, 115, 432, 116),
    poly(1), poly(2), poly(3), rect(212, 140, 213, 141), cut(150, 120, 151, 121), rect(149, 113, 150, 114),
    rect(149, 112, 150, 113), rect(438, 52, 439, 57), rect(434, 26, 435, 28), rect(424, 16, 426, 17),
};
static_assert(std::size(kSteps) == 50);

using Table = qint16 (*)(int);

QRegion polygonRegion(Table xs, Table ys, int count, float scaleX, float scaleY, qint16 offsetX, qint16 offsetY,
                      double tppX, double tppY)
{
    // Fewer than three points enclose nothing.
    if (count < 3)
        return QRegion();
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly.setPoint(i, form_Splash::DeviceCoordinate(xs(i), scaleX, tppX, offsetX),
                      form_Splash::DeviceCoordinate(ys(i), scaleY, tppY, offsetY));
    return QRegion(poly, Qt::OddEvenFill);
}

// ---- The picture ----

const QColor kRim(0x16, 0x17, 0x1b);
const QColor kChalk(0xec, 0xee, 0xf0);

QPointF toF(QPoint p) { return QPointF(p); }

// Where the line through a and b meets the line through c and d.
QPointF meet(QPointF a, QPointF b, QPointF c, QPointF d)
{
    QPointF at;
    QLineF(a, b).intersects(QLineF(c, d), &at);
    return at;
}

QPolygonF stickShape()
{
    // The rounded corner: the outline's last four nodes and its first eight.
    QPolygonF s;
    s << toF(kStickTopLeft);
    for (size_t i = std::size(kOutline) - 4; i < std::size(kOutline); ++i)
        s << toF(kOutline[i].p);
    for (size_t i = 0; i < 8; ++i)
        s << toF(kOutline[i].p);
    const QPointF underRight = toF(kGP2[0]), underLeft = toF(kGP2[1]);
    s << toF(kStickEndTop) << toF(kStickEndBend) << underRight
      << meet(underRight, underLeft, toF(kStickTopLeft), toF(kStickHingeSide));
    return s;
}

QPolygonF barShape()
{
    return QPolygonF({toF(kBarTopLeft), toF(kBarRise), toF(kBarCorner), toF(kBarTopRight),
                      toF(kBarBottomRight), toF(kBarBottomLeft)});
}

QPolygonF slateShape()
{
    return QPolygonF({toF(kSlateTopLeft), toF(kSlateTopRight), toF(kSlateBottomRight), toF(kSlateFootLeft),
                      toF(kSlateFootEnd), toF(kSlateCutTop)});
}

// Black and white bars along a band of the given length and depth (local
// coordinates, band from y = 0 to depth), leaning by `lean`.
void drawBars(QPainter& p, double length, double depth, double lean)
{
    p.fillRect(QRectF(-60, -10, length + 120, depth + 20), QColor(0x1f, 0x21, 0x26));
    p.setBrush(QColor(0xf1, 0xf0, 0xea));
    for (double x = -60; x < length + 60; x += 52)
        p.drawPolygon(QPolygonF({QPointF(x, -10), QPointF(x + 26, -10), QPointF(x + 26 + lean, depth + 10),
                                 QPointF(x + lean, depth + 10)}));
    // A soft sheen across the painted wood.
    QLinearGradient sheen(0, 0, 0, depth);
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(QRectF(-60, -10, length + 120, depth + 20), sheen);
}

// Paints `shape` with bars running from `from` towards `to`.
void drawStriped(QPainter& p, const QPolygonF& shape, QPointF from, QPointF to, double depth, double lean)
{
    p.save();
    QPainterPath clip;
    clip.addPolygon(shape);
    p.setClipPath(clip, Qt::IntersectClip);
    const QLineF axis(from, to);
    p.translate(from);
    p.rotate(-axis.angle());
    drawBars(p, axis.length(), depth, lean);
    p.restore();
}

void drawTape(QPainter& p, QPointF c)
{
    p.drawRoundedRect(QRectF(c.x() - 27, c.y() - 16, 54, 32), 3, 3);
    p.drawRect(QRectF(c.x() - 16, c.y() - 8, 32, 11));
    p.drawEllipse(QPointF(c.x() - 9, c.y() - 2.5), 3.5, 3.5);
    p.drawEllipse(QPointF(c.x() + 9, c.y() - 2.5), 3.5, 3.5);
    p.drawLine(QPointF(c.x() - 13, c.y() + 16), QPointF(c.x() - 9, c.y() + 10));
    p.drawLine(QPointF(c.x() - 9, c.y() + 10), QPointF(c.x() + 9, c.y() + 10));
    p.drawLine(QPointF(c.x() + 9, c.y() + 10), QPointF(c.x() + 13, c.y() + 16));
}

void drawDisc(QPainter& p, QPointF c, double r)
{
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.22, r * 0.22);
    QPen faint = p.pen();
    faint.setColor(QColor(0xec, 0xee, 0xf0, 90));
    p.save();
    p.setPen(faint);
    p.drawEllipse(c, r * 0.42, r * 0.42);
    p.drawArc(QRectF(c.x() - r * 0.72, c.y() - r * 0.72, r * 1.44, r * 1.44), 30 * 16, 60 * 16);
    p.restore();
}

// Text under the slate's perspective is filled from the glyphs' outlines.
// Qt's FreeType engine reads those from the face all sizes of a font share,
// and that face keeps the sub-pixel offset of the last glyph rendered upright
// anywhere in the process: the lettering would shift by a fraction and change
// by a shade with what was drawn before. An engine made for another size sets
// the face's transform afresh, without the offset, so the lettering is always
// as a fresh process draws it.
void setOutlineFont(QPainter& p, const QFont& font)
{
    QRawFont fresh = QRawFont::fromFont(font);
    if (fresh.isValid())
        fresh.setPixelSize(fresh.pixelSize() + 1);
    p.setFont(font);
}

// The slate's face, laid out flat on 270 x 160 and then fitted to the slate.
void drawSlateFace(QPainter& p)
{
    constexpr double W = 270, H = 160;
    const QPolygonF face({toF(kSlateTopLeft) + QPointF(7, 7), toF(kSlateTopRight) + QPointF(-7, 7),
                          toF(kSlateBottomRight) + QPointF(-7, -7),
                          meet(toF(kSlateTopLeft), toF(kSlateCutTop), toF(kSlateBottomRight), toF(kSlateFootLeft)) +
                              QPointF(9, -9)});
    QTransform fit;
    const QPolygonF flat({QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)});
    if (!QTransform::quadToQuad(flat, face, fit))
        return;
    p.save();
    p.setTransform(fit, true);

    QFont maker(QStringLiteral("DejaVu Sans"));
    maker.setPixelSize(12);
    maker.setBold(true);
    maker.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    setOutlineFont(p, maker);
    p.setPen(QColor(0xe0, 0xb6, 0x5a));
    p.drawText(QRectF(0, 4, W, 18), Qt::AlignCenter, QStringLiteral("KORVEL"));

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(40);
    name.setBold(true);
    setOutlineFont(p, name);
    p.setPen(QColor(0xf6, 0xf6, 0xf4));
    p.drawText(QRectF(0, 20, W, 48), Qt::AlignCenter, QStringLiteral("Scenecase"));

    // Chalk lines dividing the slate into three fields, one per medium.
    QPen chalk(kChalk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(chalk);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(6, 74), QPointF(W - 6, 74));
    p.drawLine(QPointF(W / 3, 74), QPointF(W / 3, H - 2));
    p.drawLine(QPointF(2 * W / 3, 74), QPointF(2 * W / 3, H - 2));

    const double iconY = 106;
    drawTape(p, QPointF(W / 6, iconY));
    drawDisc(p, QPointF(W / 2, iconY), 24);
    drawDisc(p, QPointF(5 * W / 6, iconY), 17);

    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(10);
    label.setBold(true);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    setOutlineFont(p, label);
    p.setPen(QColor(0xc4, 0xc9, 0xd0));
    const QString media[] = {QStringLiteral("TAPE"), QStringLiteral("LASERDISC"), QStringLiteral("DVD")};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRectF(i * W / 3, 136, W / 3, 16), Qt::AlignCenter, media[i]);
    p.restore();
}

void drawHinge(QPainter& p)
{
    // A steel plate over the joint of stick and bar, with two rivets.
    p.save();
    p.translate(toF(kBarTopLeft) + QPointF(14, -2));
    p.rotate(-8);
    QLinearGradient steel(-10, -24, 12, 24);
    steel.setColorAt(0, QColor(0xdd, 0xe1, 0xe6));
    steel.setColorAt(1, QColor(0x7b, 0x82, 0x8c));
    p.setPen(QPen(kRim, 1.5));
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(-9, -22, 18, 44), 4, 4);
    for (double y : {-12.0, 12.0}) {
        QRadialGradient rivet(QPointF(-1, y - 1), 5);
        rivet.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
        rivet.setColorAt(1, QColor(0x6a, 0x70, 0x7a));
        p.setBrush(rivet);
        p.drawEllipse(QPointF(0, y), 3.5, 3.5);
    }
    p.restore();
}

} // namespace

int form_Splash::GP0Count() { return int(outline().size()); }
qint16 form_Splash::GP0X(int index) { return qint16(outline()[size_t(index)].x()); }
qint16 form_Splash::GP0Y(int index) { return qint16(outline()[size_t(index)].y()); }
int form_Splash::GP1Count() { return int(std::size(kGP1)); }
qint16 form_Splash::GP1X(int index) { return qint16(kGP1[index].x()); }
qint16 form_Splash::GP1Y(int index) { return qint16(kGP1[index].y()); }
int form_Splash::GP2Count() { return int(std::size(kGP2)); }
qint16 form_Splash::GP2X(int index) { return qint16(kGP2[index].x()); }
qint16 form_Splash::GP2Y(int index) { return qint16(kGP2[index].y()); }
int form_Splash::GP3Count() { return int(std::size(kGP3)); }
qint16 form_Splash::GP3X(int index) { return qint16(kGP3[index].x()); }
qint16 form_Splash::GP3Y(int index) { return qint16(kGP3[index].y()); }

std::span<const form_Splash::RegionStep> form_Splash::RegionSteps() { return kSteps; }

int form_Splash::DeviceCoordinate(qint16 v, float scale, double twipsPerPixel, qint16 offset)
{
    // rint rounds an exact half to the even neighbour.
    return int(std::rint(double(v) * double(scale) * 15.0 / twipsPerPixel + double(offset)));
}

QRegion form_Splash::CreateFormRegion(float scaleX, float scaleY, qint16 offsetX, qint16 offsetY,
                                      double twipsPerPixelX, double twipsPerPixelY)
{
    platform::ErrorTrap::Scope trace("form_Splash", "CreateFormRegion");
    auto polygon = [&](Table xs, Table ys, int count) {
        return polygonRegion(xs, ys, count, scaleX, scaleY, offsetX, offsetY, twipsPerPixelX, twipsPerPixelY);
    };
    QRegion result = polygon(&GP0X, &GP0Y, GP0Count());
    for (const RegionStep& s : kSteps) {
        QRegion shape;
        switch (s.polygon) {
        case 1: shape = polygon(&GP1X, &GP1Y, GP1Count()); break;
        case 2: shape = polygon(&GP2X, &GP2Y, GP2Count()); break;
        case 3: shape = polygon(&GP3X, &GP3Y, GP3Count()); break;
        default: {
            const int left = DeviceCoordinate(s.left, scaleX, twipsPerPixelX, offsetX);
            const int top = DeviceCoordinate(s.top, scaleY, twipsPerPixelY, offsetY);
            const int right = DeviceCoordinate(s.right, scaleX, twipsPerPixelX, offsetX);
            const int bottom = DeviceCoordinate(s.bottom, scaleY, twipsPerPixelY, offsetY);
            // Right and bottom are exclusive; a rectangle scaled to nothing stays empty.
            if (right > left && bottom > top)
                shape = QRegion(left, top, right - left, bottom - top);
        }
        }
        result = s.operation == RegionStep::Union ? result.united(shape) : result.subtracted(shape);
    }
    return result;
}

QImage form_Splash::Picture(qreal devicePixelRatio)
{
    const QSize size = (QSizeF(DesignWidth, DesignHeight) * devicePixelRatio).toSize();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(devicePixelRatio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The window region is the drawing's edge: everything inside it is
    // painted, first in the colour of the outline.
    p.setClipRegion(CreateFormRegion(1, 1, 0, 0));
    p.fillRect(QRect(0, 0, DesignWidth, DesignHeight), kRim);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Outline points are pixel corners; the painter's are pixel edges.
    p.translate(0.5, 0.5);
    p.setPen(Qt::NoPen);

    const QPen edge(kRim, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    const QPolygonF stick = stickShape();
    drawStriped(p, stick, toF(kStickTopLeft), toF(kStickCornerTop), 52, -16);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(stick);
    p.setPen(Qt::NoPen);

    const QPolygonF slate = slateShape();
    QLinearGradient board(0, kSlateTopRight.y(), 0, kSlateFootLeft.y());
    board.setColorAt(0, QColor(0x33, 0x37, 0x3e));
    board.setColorAt(1, QColor(0x22, 0x25, 0x2a));
    p.setBrush(board);
    p.drawPolygon(slate);
    drawSlateFace(p);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(slate);
    p.setPen(Qt::NoPen);

    const QPolygonF bar = barShape();
    drawStriped(p, bar, toF(kBarTopLeft), toF(kBarRise), 44, 16);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(bar);

    drawHinge(p);
    return img;
}

form_Splash::form_Splash(sc::Module& m, QWidget* parent)
    // A splash-type window has no frame and no task-bar entry.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_(m)
{
    platform::ErrorTrap::Scope trace("form_Splash", "Form_Load");
    setObjectName(QStringLiteral("form_Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(DesignWidth, DesignHeight);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    setMask(CreateFormRegion(1, 1, 0, 0));

    tim_Splash = new QTimer(this);
    tim_Splash->setObjectName(QStringLiteral("tim_Splash"));
    tim_Splash->setInterval(300);
    connect(tim_Splash, &QTimer::timeout, this, &form_Splash::tim_Splash_Timer);
    tim_Splash->start();
}

void form_Splash::paintEvent(QPaintEvent* event)
{
    // Drawn for the screen's pixels, so a high-resolution screen shows it sharp.
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio)
        picture_ = Picture(ratio);
    QPainter p(this);
    // At a fractional scale the region's edge pixels are partly painted; the
    // rest reads as outline.
    p.fillRect(event->rect(), kRim);
    p.drawImage(0, 0, picture_);
    // On the screen now: the main window's controls are built in the time
    // the timer waits anyway.
    if (!mainRequested_) {
        mainRequested_ = true;
        QTimer::singleShot(0, this, &form_Splash::buildMainWindow);
    }
}

void form_Splash::buildMainWindow()
{
    if (main_)
        return;
    form_Main::Options o;
    o.load = false;
    main_ = new form_Main(m_, o);
}

void form_Splash::tim_Splash_Timer()
{
    platform::ErrorTrap::Scope trace("form_Splash", "tim_Splash_Timer");
    // Stopped first: the main window's load may take longer than a tick.
    tim_Splash->stop();
    platform::BusyCursor busy;
    buildMainWindow();
    main_->Form_Load();
    main_->show();
    close();
}
