#include "settings/form_Splash.h"

#include "mainwin/form_Main.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorTrap.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <QtMath>
#include <cmath>
#include <iterator>

namespace {

// The picture's geometry; the outline tables below trace it.
constexpr QPointF kReelCentre(152, 176);
constexpr double kReelRadius = 140;
constexpr QRectF kBoard(228, 128, 356, 164);   // the clapperboard, corners rounded by 14
constexpr double kBoardCorner = 14;
constexpr QPointF kHinge(232, 126);             // lower end of the stick's hinge side
constexpr double kStickAngle = 12;              // degrees the stick stands open
constexpr double kStickLength = 352;
constexpr double kStickThickness = 28;
constexpr QRect kHingePlate(224, 118, 16, 18);
constexpr QRect kStrip(150, 304, 442, 64);
constexpr int kHoleWidth = 7, kHoleHeight = 5, kHolePitch = 16;

// The reel: 96 points on its rim, clockwise from the top.
constexpr qint16 kGP0X[] = {
    152, 161, 170, 179, 188, 197, 206, 214, 222, 230, 237, 244, 251, 257, 263, 268, 273, 278, 281, 285,
    287, 289, 291, 292, 292, 292, 291, 289, 287, 285, 281, 278, 273, 268, 263, 257, 251, 244, 237, 230,
    222, 214, 206, 197, 188, 179, 170, 161, 152, 143, 134, 125, 116, 107, 98,  90,  82,  74,  67,  60,
    53,  47,  41,  36,  31,  26,  23,  19,  17,  15,  13,  12,  12,  12,  13,  15,  17,  19,  23,  26,
    31,  36,  41,  47,  53,  60,  67,  74,  82,  90,  98,  107, 116, 125, 134, 143};
constexpr qint16 kGP0Y[] = {
    36,  36,  37,  39,  41,  43,  47,  50,  55,  60,  65,  71,  77,  84,  91,  98,  106, 114, 122, 131,
    140, 149, 158, 167, 176, 185, 194, 203, 212, 221, 230, 238, 246, 254, 261, 268, 275, 281, 287, 292,
    297, 302, 305, 309, 311, 313, 315, 316, 316, 316, 315, 313, 311, 309, 305, 302, 297, 292, 287, 281,
    275, 268, 261, 254, 246, 238, 230, 221, 212, 203, 194, 185, 176, 167, 158, 149, 140, 131, 122, 114,
    106, 98,  91,  84,  77,  71,  65,  60,  55,  50,  47,  43,  41,  39,  37,  36};

// The board: a rectangle with rounded corners, clockwise from the top left.
constexpr qint16 kGP1X[] = {228, 228, 230, 232, 235, 238, 242, 570, 574, 577, 580, 582, 584, 584,
                            584, 584, 582, 580, 577, 574, 570, 242, 238, 235, 232, 230, 228, 228};
constexpr qint16 kGP1Y[] = {142, 138, 135, 132, 130, 128, 128, 128, 128, 130, 132, 135, 138, 142,
                            278, 282, 285, 288, 290, 292, 292, 292, 292, 290, 288, 285, 282, 278};

// The opened stick.
constexpr qint16 kGP2X[] = {226, 570, 576, 232};
constexpr qint16 kGP2Y[] = {99, 25, 53, 126};

static_assert(std::size(kGP0X) == std::size(kGP0Y));
static_assert(std::size(kGP1X) == std::size(kGP1Y));
static_assert(std::size(kGP2X) == std::size(kGP2Y));

// What follows the reel's outline, in this order: the board and the stick
// are added, then the hinge plate and the strip of film, and last the
// strip's perforations are cut out (those the reel hides stay closed).
struct Shape {
    enum Kind { Rect, Polygon } kind;
    enum Op { Union, Difference } op;
    int table = 0;                      // polygon: 1 = GP1, 2 = GP2
    int left = 0, top = 0, right = 0, bottom = 0;   // rectangle, right and bottom exclusive
    int repeat = 1, step = 0;           // a row of equal rectangles, step apart
};

constexpr Shape kShapes[] = {
    {Shape::Polygon, Shape::Union, 1},
    {Shape::Polygon, Shape::Union, 2},
    {Shape::Rect, Shape::Union, 0, kHingePlate.left(), kHingePlate.top(), kHingePlate.right() + 1, kHingePlate.bottom() + 1},
    {Shape::Rect, Shape::Union, 0, kStrip.left(), kStrip.top(), kStrip.right() + 1, kStrip.bottom() + 1},
    {Shape::Rect, Shape::Difference, 0, 208, 309, 208 + kHoleWidth, 309 + kHoleHeight, 24, kHolePitch},
    {Shape::Rect, Shape::Difference, 0, 160, 358, 160 + kHoleWidth, 358 + kHoleHeight, 27, kHolePitch},
};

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

QPolygonF stickPolygon()
{
    const double a = qDegreesToRadians(kStickAngle);
    const QPointF along(std::cos(a) * kStickLength, -std::sin(a) * kStickLength);
    const QPointF up(-std::sin(a) * kStickThickness, -std::cos(a) * kStickThickness);
    return QPolygonF({kHinge + up, kHinge + along + up, kHinge + along, kHinge});
}

// Black and white bars across a band of width x height (local coordinates,
// band from y = -height to 0), slanted by `slant`.
void drawStripes(QPainter& p, double width, double height, double slant)
{
    p.fillRect(QRectF(0, -height, width, height), QColor(0x15, 0x16, 0x18));
    p.setBrush(QColor(0xf1, 0xf0, 0xeb));
    for (double x = -44; x < width + 44; x += 44)
        p.drawPolygon(QPolygonF({QPointF(x, 0), QPointF(x + 22, 0), QPointF(x + 22 + slant, -height),
                                 QPointF(x + slant, -height)}));
}

void drawStrip(QPainter& p)
{
    p.fillRect(kStrip, QColor(0x2b, 0x1e, 0x14));
    // The frames: warm, each a little different, as if a scene went by; the
    // last one runs off the cut end.
    p.save();
    p.setClipRect(kStrip);
    for (int k = 0, x = 212; x <= kStrip.right(); ++k, x += 56) {
        const QRectF frame(x, 318, 46, 36);
        QLinearGradient g(frame.topLeft(), frame.bottomRight());
        g.setColorAt(0, QColor::fromHsv(32 + 3 * (k % 4), 150, 245));
        g.setColorAt(1, QColor::fromHsv(18 + 2 * (k % 3), 200, 170));
        p.setBrush(g);
        p.drawRoundedRect(frame, 3, 3);
    }
    p.restore();
    // The perforations are holes in the window as well.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const Shape& s : kShapes)
        if (s.kind == Shape::Rect && s.op == Shape::Difference)
            for (int i = 0; i < s.repeat; ++i)
                p.fillRect(QRect(QPoint(s.left + i * s.step, s.top), QPoint(s.right + i * s.step - 1, s.bottom - 1)),
                           Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawReel(QPainter& p)
{
    const QPointF c = kReelCentre;
    p.setBrush(QColor(0x3b, 0x3f, 0x46));
    p.drawEllipse(c, kReelRadius, kReelRadius);
    QLinearGradient face(c - QPointF(110, 110), c + QPointF(110, 110));
    face.setColorAt(0, QColor(0xe3, 0xe6, 0xea));
    face.setColorAt(0.55, QColor(0xb4, 0xb9, 0xc1));
    face.setColorAt(1, QColor(0x86, 0x8c, 0x96));
    p.setBrush(face);
    p.drawEllipse(c, kReelRadius - 9, kReelRadius - 9);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8e, 0x94, 0x9d), 1.5));
    p.drawEllipse(c, 118.0, 118.0);
    p.setPen(Qt::NoPen);

    for (int k = 0; k < 5; ++k) {
        const double a = qDegreesToRadians(-90.0 + 72.0 * k);
        const QPointF h = c + QPointF(std::cos(a), std::sin(a)) * 78;
        QRadialGradient g(h - QPointF(8, 8), 40);
        g.setColorAt(0, QColor(0x2c, 0x2f, 0x35));
        g.setColorAt(1, QColor(0x12, 0x13, 0x16));
        p.setBrush(g);
        p.drawEllipse(h, 31.0, 31.0);
    }

    QRadialGradient hub(c - QPointF(6, 6), 30);
    hub.setColorAt(0, QColor(0xd8, 0xdc, 0xe1));
    hub.setColorAt(1, QColor(0x6d, 0x73, 0x7c));
    p.setBrush(hub);
    p.drawEllipse(c, 24.0, 24.0);
    p.setBrush(QColor(0x15, 0x16, 0x18));
    p.drawEllipse(c, 7.0, 7.0);
}

void drawBoard(QPainter& p)
{
    QPainterPath board;
    board.addRoundedRect(kBoard, kBoardCorner, kBoardCorner);
    QLinearGradient g(kBoard.topLeft(), kBoard.bottomLeft());
    g.setColorAt(0, QColor(0x2e, 0x32, 0x38));
    g.setColorAt(1, QColor(0x1b, 0x1d, 0x21));
    p.fillPath(board, g);

    // The fixed bar under the stick.
    p.save();
    p.setClipPath(board);
    p.translate(kBoard.left(), kBoard.top() + 24);
    drawStripes(p, kBoard.width(), 24, -18);
    p.restore();

    const double x = kBoard.left(), w = kBoard.width();
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(15);
    small.setBold(true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(small);
    p.setPen(QColor(0xd2, 0xaa, 0x5a));
    p.drawText(QRectF(x, 164, w, 22), Qt::AlignCenter, QStringLiteral("KORVEL"));

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(50);
    big.setBold(true);
    p.setFont(big);
    p.setPen(QColor(0xf4, 0xf4, 0xf2));
    p.drawText(QRectF(x, 188, w, 62), Qt::AlignCenter, QStringLiteral("Scenecase"));

    p.setPen(QPen(QColor(0xd2, 0xaa, 0x5a), 1.5));
    p.drawLine(QPointF(x + 78, 254), QPointF(x + w - 78, 254));

    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(0xa9, 0xb0, 0xba));
    p.drawText(QRectF(x, 260, w, 20), Qt::AlignCenter, QStringLiteral("Film Collection Organizer"));
    p.setPen(Qt::NoPen);
}

void drawStick(QPainter& p)
{
    const QPolygonF stick = stickPolygon();
    QPainterPath clip;
    clip.addPolygon(stick);
    p.save();
    p.setClipPath(clip);
    p.translate(kHinge);
    p.rotate(-kStickAngle);
    drawStripes(p, kStickLength, kStickThickness, 18);
    p.restore();

    p.setBrush(QColor(0x45, 0x49, 0x50));
    p.drawRoundedRect(QRectF(kHingePlate), 3, 3);
    p.setBrush(QColor(0xc4, 0xc9, 0xd0));
    p.drawEllipse(QRectF(kHingePlate).center(), 3.0, 3.0);
}

} // namespace

int form_Splash::GP0Count() { return int(std::size(kGP0X)); }
qint16 form_Splash::GP0X(int index) { return kGP0X[index]; }
qint16 form_Splash::GP0Y(int index) { return kGP0Y[index]; }
int form_Splash::GP1Count() { return int(std::size(kGP1X)); }
qint16 form_Splash::GP1X(int index) { return kGP1X[index]; }
qint16 form_Splash::GP1Y(int index) { return kGP1Y[index]; }
int form_Splash::GP2Count() { return int(std::size(kGP2X)); }
qint16 form_Splash::GP2X(int index) { return kGP2X[index]; }
qint16 form_Splash::GP2Y(int index) { return kGP2Y[index]; }

int form_Splash::DeviceCoordinate(qint16 v, float scale, double twipsPerPixel, qint16 offset)
{
    // rint rounds an exact half to the even neighbour.
    return int(std::rint(double(v) * double(scale) * 15.0 / twipsPerPixel + double(offset)));
}

QRegion form_Splash::CreateFormRegion(float scaleX, float scaleY, qint16 offsetX, qint16 offsetY,
                                      double twipsPerPixelX, double twipsPerPixelY)
{
    platform::ErrorTrap::Scope trace("form_Splash", "CreateFormRegion");
    QRegion result = polygonRegion(&GP0X, &GP0Y, GP0Count(), scaleX, scaleY, offsetX, offsetY, twipsPerPixelX,
                                   twipsPerPixelY);
    for (const Shape& s : kShapes) {
        for (int i = 0; i < s.repeat; ++i) {
            QRegion shape;
            if (s.kind == Shape::Polygon) {
                if (s.table == 1)
                    shape = polygonRegion(&GP1X, &GP1Y, GP1Count(), scaleX, scaleY, offsetX, offsetY,
                                          twipsPerPixelX, twipsPerPixelY);
                else
                    shape = polygonRegion(&GP2X, &GP2Y, GP2Count(), scaleX, scaleY, offsetX, offsetY,
                                          twipsPerPixelX, twipsPerPixelY);
            } else {
                const int shift = i * s.step;
                const QPoint topLeft(DeviceCoordinate(qint16(s.left + shift), scaleX, twipsPerPixelX, offsetX),
                                     DeviceCoordinate(qint16(s.top), scaleY, twipsPerPixelY, offsetY));
                const QPoint bottomRight(DeviceCoordinate(qint16(s.right + shift), scaleX, twipsPerPixelX, offsetX),
                                         DeviceCoordinate(qint16(s.bottom), scaleY, twipsPerPixelY, offsetY));
                // Right and bottom are exclusive.
                shape = QRegion(QRect(topLeft, bottomRight - QPoint(1, 1)));
            }
            result = s.op == Shape::Union ? result.united(shape) : result.subtracted(shape);
        }
    }
    return result;
}

QImage form_Splash::Picture()
{
    QImage img(DesignWidth, DesignHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    drawStrip(p);
    drawReel(p);
    drawBoard(p);
    drawStick(p);
    return img;
}

form_Splash::form_Splash(sc::Module& m, QWidget* parent)
    // A splash-type window has no frame and no task-bar entry.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_(m), picture_(Picture())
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
    QPainter p(this);
    // Edge pixels the drawing leaves open inside the region read as outline.
    p.fillRect(event->rect(), QColor(0x15, 0x16, 0x18));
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
