#include "mainwin/Images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace mainwin::images {

namespace {

QPixmap canvas(int w = 16, int h = 16)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// A video cassette: dark shell, label, two spools.
void drawTape(QPainter& p)
{
    p.setPen(QColor(0x20, 0x22, 0x26));
    p.setBrush(QColor(0x3a, 0x3e, 0x46));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xe6, 0xc8));
    p.drawRect(QRectF(3, 4.5, 10, 2.5));
    p.setBrush(QColor(0xd8, 0xdb, 0xe0));
    p.drawEllipse(QPointF(5.5, 9.5), 1.6, 1.6);
    p.drawEllipse(QPointF(10.5, 9.5), 1.6, 1.6);
}

// A disc with a hole; LaserDiscs are drawn larger and golden, DVDs silver
// with a blue sheen.
void drawDisc(QPainter& p, bool laser)
{
    const QPointF c(8, 8);
    const double r = laser ? 7.2 : 6.2;
    QRadialGradient g(c - QPointF(2, 2), r * 1.4);
    if (laser) {
        g.setColorAt(0, QColor(0xff, 0xf1, 0xb8));
        g.setColorAt(1, QColor(0xc8, 0x98, 0x2c));
    } else {
        g.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
        g.setColorAt(0.6, QColor(0xa8, 0xc4, 0xe8));
        g.setColorAt(1, QColor(0x6a, 0x7e, 0xa0));
    }
    p.setPen(QColor(0x55, 0x5a, 0x64));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 1.6, 1.6);
}

// The lent mark: a small red arrow leaving the bottom right corner.
void drawLent(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x20, 0x20));
    p.drawPolygon(QPolygonF({QPointF(9, 11), QPointF(13, 11), QPointF(13, 8.5), QPointF(16, 12.5),
                             QPointF(13, 16), QPointF(13, 14), QPointF(9, 14)}));
}

void drawCustomer(QPainter& p)
{
    p.setPen(QColor(0x2a, 0x3c, 0x5a));
    p.setBrush(QColor(0xf0, 0xc8, 0x9c));
    p.drawEllipse(QPointF(8, 5), 3, 3);
    p.setBrush(QColor(0x3c, 0x6e, 0xb4));
    QPainterPath body;
    body.moveTo(2.5, 15);
    body.cubicTo(2.5, 9.5, 13.5, 9.5, 13.5, 15);
    body.closeSubpath();
    p.drawPath(body);
}

QIcon make(int kind, bool lent)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0: drawTape(p); break;
    case 1: drawDisc(p, true); break;
    case 2: drawDisc(p, false); break;
    default: drawCustomer(p); break;
    }
    if (lent)
        drawLent(p);
    p.end();
    return QIcon(pm);
}

} // namespace

QList<QIcon> listIcons()
{
    return {make(0, false), make(1, false), make(2, false), make(0, true), make(1, true), make(2, true),
            make(3, false)};
}

QPixmap starHalf(bool left, bool ghost)
{
    QPixmap pm = canvas(8, 15);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A five-pointed star of 15 pixels, cut at its middle.
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2) ? 3.0 : 7.3;
        star << QPointF(7.5 + r * std::cos(a), 7.8 + r * std::sin(a));
    }
    if (!left)
        p.translate(-7, 0);
    p.setPen(ghost ? QColor(0xb0, 0xb0, 0xb0) : QColor(0xa0, 0x6c, 0x00));
    p.setBrush(ghost ? QColor(0xe6, 0xe6, 0xe6) : QColor(0xff, 0xc8, 0x2a));
    p.drawPolygon(star);
    p.end();
    return pm;
}

QPixmap menuFace(bool down)
{
    QPixmap pm = canvas(28, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x44, 0x48, 0x50));
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, down ? QColor(0xb8, 0xbe, 0xc8) : QColor(0xf6, 0xf7, 0xf9));
    g.setColorAt(1, down ? QColor(0xe0, 0xe4, 0xea) : QColor(0xc8, 0xcd, 0xd5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
    p.setPen(QPen(QColor(0x30, 0x34, 0x3a), 1.6));
    const double dy = down ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 4.5 + dy + i * 3.5), QPointF(21, 4.5 + dy + i * 3.5));
    p.end();
    return pm;
}

QIcon windowIcon()
{
    QPixmap pm = canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    drawDisc(p, false);
    p.end();
    return QIcon(pm);
}

} // namespace mainwin::images
