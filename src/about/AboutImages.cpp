/*
 * Paints the window's pictures with QPainter at run time, so no image files are loaded. Each
 * public function takes a filled pixmap from canvas, paints it from back to front in window pixels
 * and returns it by value; nothing is kept between calls. The reel and the film strip are shared
 * helpers that scale with the radius or width they get. The credits text stands at fixed heights
 * instead, and form_Main places its link labels to match them.
 */
#include "about/AboutImages.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace about::images {

namespace {

// Allocates size times the screen's ratio in device pixels, then sets that ratio so that painting
// still uses window pixels: 32 x 32 at ratio 2 gives a 64 x 64 pixmap. The fill is needed because
// a new QPixmap has undefined contents.
QPixmap canvas(QSize size, const QColor& fill = Qt::transparent)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap p(size * ratio);
    p.setDevicePixelRatio(ratio);
    p.fill(fill);
    return p;
}

// A film reel: a disc with five round windows and a hub.
void drawReel(QPainter& p, QPointF c, double r, const QColor& body, const QColor& rim, const QColor& window)
{
    p.setPen(QPen(rim, r * 0.05));
    // The gradient's centre sits up and to the left, so the flat disc looks lit from there.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, body.lighter(140));
    g.setColorAt(1, body);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(window);
    for (int i = 0; i < 5; ++i) {
        // Starting a quarter turn back puts the first window at the top. The windows reach from
        // 0.33 r to 0.77 r, clear of the hub at 0.14 r.
        const double a = i * 2 * std::numbers::pi / 5 - std::numbers::pi / 2;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * r * 0.55, r * 0.22, r * 0.22);
    }
    p.setBrush(rim);
    p.drawEllipse(c, r * 0.14, r * 0.14);
    p.setBrush(window);
    p.drawEllipse(c, r * 0.06, r * 0.06);
}

// A strip of film with its holes, from a to b, w wide.
void drawStrip(QPainter& p, QPointF a, QPointF b, double w, const QColor& film, const QColor& hole)
{
    const QLineF line(a, b);
    p.save();
    p.translate(a);
    // QLineF counts angles anticlockwise and QPainter clockwise, hence the minus. From here on the
    // strip lies along the x axis with its middle at y = 0.
    p.rotate(-line.angle());
    p.setPen(Qt::NoPen);
    p.setBrush(film);
    p.drawRect(QRectF(0, -w / 2, line.length(), w));
    p.setBrush(hole);
    const double step = w * 0.45;
    // A hole is drawn only if it ends before the strip does. The step comes from w, so w must be
    // above zero or x would not advance. With w = 100 the holes are 22.5 long and 45 apart, in
    // rows from -42 to -28 and from 28 to 42.
    for (double x = step * 0.3; x + step * 0.5 < line.length(); x += step) {
        p.drawRect(QRectF(x, -w / 2 + w * 0.08, step * 0.5, w * 0.14));
        p.drawRect(QRectF(x, w / 2 - w * 0.22, step * 0.5, w * 0.14));
    }
    p.restore();
}

} // namespace

QPixmap logo(QSize size, bool night)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, night ? QColor(0x12, 0x0a, 0x24) : QColor(0xe8, 0xf0, 0xfa));
    sky.setColorAt(1, night ? QColor(0x3a, 0x0c, 0x1c) : QColor(0xb8, 0xcc, 0xe8));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, w, h), 10, 10);

    const QPointF c(w * 0.42, h * 0.38);
    const double r = std::min(w, h) * 0.3;
    // The glow is painted before the strip and the reel, so it shows only around them, and it
    // fades to nothing at 1.6 r.
    if (night) {
        QRadialGradient glow(c, r * 1.6);
        glow.setColorAt(0, QColor(0xff, 0x60, 0x20, 160));
        glow.setColorAt(1, QColor(0xff, 0x60, 0x20, 0));
        p.setBrush(glow);
        p.drawEllipse(c, r * 1.6, r * 1.6);
        // Stars over the reel.
        p.setBrush(QColor(0xff, 0xf4, 0xc0));
        for (const QPointF& s : {QPointF(0.1, 0.1), QPointF(0.85, 0.12), QPointF(0.75, 0.3), QPointF(0.15, 0.7),
                                 QPointF(0.9, 0.6)})
            p.drawEllipse(QPointF(s.x() * w, s.y() * h), 1.6, 1.6);
    }
    // The strip comes before the reel, so the disc covers its start, whose middle lies 0.92 r from
    // the centre, and the film seems to run off the reel.
    drawStrip(p, c + QPointF(r * 0.2, r * 0.9), QPointF(w * 0.95, h * 0.82), r * 0.5,
              night ? QColor(0x20, 0x10, 0x10) : QColor(0x30, 0x30, 0x36),
              night ? QColor(0xff, 0x9a, 0x3c) : QColor(0xf0, 0xf0, 0xf0));
    drawReel(p, c, r, night ? QColor(0x80, 0x18, 0x18) : QColor(0x4a, 0x6a, 0x9a),
             night ? QColor(0x30, 0x06, 0x06) : QColor(0x22, 0x2e, 0x44),
             night ? QColor(0xff, 0xb0, 0x40) : QColor(0xe8, 0xf0, 0xfa));

    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(h * 0.09));
    p.setFont(f);
    p.setPen(night ? QColor(0xff, 0xc0, 0x60) : QColor(0x22, 0x2e, 0x44));
    p.drawText(QRectF(0, h * 0.86, w, h * 0.12), Qt::AlignCenter, QStringLiteral("KORVEL"));
    return pm;
}

QPixmap product(QSize size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    drawStrip(p, QPointF(0, h * 0.78), QPointF(w, h * 0.78), h * 0.34, QColor(0x30, 0x30, 0x36),
              QColor(0xf0, 0xf0, 0xf0));
    QFont f = p.font();
    f.setBold(true);
    f.setItalic(true);
    f.setPixelSize(int(h * 0.5));
    p.setFont(f);
    p.setPen(QColor(0x1c, 0x3c, 0x78));
    p.drawText(QRectF(0, 0, w, h * 0.62), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Scenecase"));
    return pm;
}

QPixmap icon(QSize size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(size.width(), size.height());
    // 0.46 leaves room for the rim's pen: at 32 pixels the radius is 14.72 and the outline ends
    // near 15.1, inside the half width of 16.
    drawReel(p, QPointF(s / 2, s / 2), s * 0.46, QColor(0x4a, 0x6a, 0x9a), QColor(0x22, 0x2e, 0x44),
             QColor(0xe8, 0xf0, 0xfa));
    return pm;
}

QPixmap credits(QSize size)
{
    QPixmap pm = canvas(size, Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    QFont heading = p.font();
    heading.setBold(true);
    heading.setPixelSize(12);
    QFont body = p.font();
    body.setPixelSize(11);
    auto line = [&](double y, const QString& text, bool bold) {
        p.setFont(bold ? heading : body);
        p.setPen(bold ? QColor(0x1c, 0x3c, 0x78) : QColor(0x30, 0x30, 0x30));
        p.drawText(QRectF(0, y, w, 18), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    line(20, QStringLiteral("Scenecase 3.0"), true);
    line(38, QStringLiteral("by Korvel Software"), false);
    line(90, QStringLiteral("Design and Programming"), true);
    line(108, QStringLiteral("The Korvel Team"), false);
    line(160, QStringLiteral("Pictures"), true);
    line(178, QStringLiteral("drawn for Scenecase"), false);
    line(230, QStringLiteral("Testing"), true);
    line(248, QStringLiteral("the collectors who tried"), false);
    line(264, QStringLiteral("every version first"), false);
    // The gaps after these lines hold form_Main's link labels, whose tops are at 370, 419, 583 and
    // 634. Moving a line here means changing the label's twips there too, where 370 is written as
    // 5550.
    line(340, QStringLiteral("Built with"), true);
    line(398, QStringLiteral("and"), false);
    line(555, QStringLiteral("Made on"), true);
    line(612, QStringLiteral("Meet us"), true);
    line(700, QStringLiteral("Thank you for keeping"), false);
    line(716, QStringLiteral("your films with Scenecase!"), false);
    // A small reel to close the credits.
    drawReel(p, QPointF(w / 2, 790), 18, QColor(0x4a, 0x6a, 0x9a), QColor(0x22, 0x2e, 0x44), Qt::white);
    return pm;
}

QPixmap cue(QSize size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const double r = std::min(size.width(), size.height()) / 2.0;
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(0xff, 0xf8, 0xc0));
    g.setColorAt(0.4, QColor(0xff, 0x90, 0x20));
    // Zero alpha at the rim lets the spark fade out with no hard edge.
    g.setColorAt(1, QColor(0xff, 0x40, 0x00, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    return pm;
}

QPixmap dragIcon()
{
    QPixmap pm = canvas(QSize(24, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * std::numbers::pi / 5 - std::numbers::pi / 2;
        // Even points are the tips and odd ones the notches: i = 0 lands at (12, 1) and i = 5 at
        // (12, 16.5).
        const double r = i % 2 ? 4.5 : 11;
        const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x50, 0x00), 1));
    p.setBrush(QColor(0xff, 0xc8, 0x30));
    p.drawPath(star);
    return pm;
}

} // namespace about::images
