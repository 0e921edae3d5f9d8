/*
 * Draws small pixmaps and icons with QPainter, apart from the medium icons, which come from the
 * main window's list. Each drawing function starts from a transparent canvas, and the larger
 * pictures are put together from shared helpers for a database cylinder, a ruled page and an
 * arrow. Nothing is cached: a call paints anew and hands the result back by value. QPixmap needs a
 * running QGuiApplication, so call these functions only after the application object exists.
 */
#include "exchange/ExchangeImages.h"

#include "mainwin/Images.h"

#include <QPainter>
#include <QPolygonF>

namespace sc::exchange::images {

namespace {

const QColor kInk(0x30, 0x34, 0x3c);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kBlue(0x2c, 0x5c, 0xb0);
const QColor kGreen(0x2e, 0x8b, 0x3e);

QPixmap canvas(int w, int h)
{
    // A new QPixmap has undefined contents, so the fill must come before any painting.
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

void drawDatabase(QPainter& p, const QRectF& r)
{
    const double cap = r.height() / 5;
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xd6, 0xe2, 0xf4));
    // The body starts and ends half a cap inside the box, so the side lines meet the ellipses at
    // their widest points. The bottom cap then covers the body's lower edge, and the lighter top
    // cap must come last to cover the upper one.
    p.drawRect(QRectF(r.left(), r.top() + cap / 2, r.width(), r.height() - cap));
    p.drawEllipse(QRectF(r.left(), r.bottom() - cap, r.width(), cap));
    p.setBrush(QColor(0xee, 0xf3, 0xfb));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

void drawPage(QPainter& p, const QRectF& r, int lines)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(kBlue, 1));
    // Two units stay free above and below the lines: a height of 13 with 3 lines gives (13 - 4) /
    // 4 = 2.25 between them.
    const double step = (r.height() - 4) / (lines + 1);
    for (int i = 1; i <= lines; ++i)
        p.drawLine(QPointF(r.left() + 2.5, r.top() + 2 + i * step), QPointF(r.right() - 2.5, r.top() + 2 + i * step));
}

// An arrow in a 16 x 16 box pointing along (dx, dy).
void drawArrow(QPainter& p, int dx, int dy)
{
    QPolygonF a;
    a << QPointF(2, 6) << QPointF(8, 6) << QPointF(8, 2) << QPointF(14, 8) << QPointF(8, 14) << QPointF(8, 10)
      << QPointF(2, 10);
    QTransform t;
    t.translate(8, 8);
    // The polygon points right. Qt's y axis runs down, so 90 degrees turns it down and 270 up; a
    // nonzero dx wins over dy. The translations make it turn about the box's centre (8, 8).
    t.rotate(dx > 0 ? 0 : dx < 0 ? 180 : dy < 0 ? 270 : 90);
    t.translate(-8, -8);
    p.setPen(QPen(kGreen.darker(140), 1));
    p.setBrush(kGreen);
    p.drawPolygon(t.map(a));
}

} // namespace

QPixmap header(bool import)
{
    QPixmap pm = canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawDatabase(p, QRectF(1.5, 4.5, 16, 22));
    drawPage(p, QRectF(21.5, 10.5, 9, 13), 3);
    p.save();
    // Scaled by 0.6, the export arrow runs from x = 12.2 to 19.4 and so crosses the database's
    // right edge at 17.5.
    p.translate(import ? 24 : 11, 4);
    p.scale(0.6, 0.6);
    drawArrow(p, import ? -1 : 1, 0);
    p.restore();
    return pm;
}

QPixmap target(bool text)
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (text)
        drawPage(p, QRectF(2.5, 1.5, 11, 13), 4);
    else
        drawDatabase(p, QRectF(2.5, 1.5, 11, 13));
    return pm;
}

QPixmap style(bool table)
{
    QPixmap pm = canvas(48, 36);
    QPainter p(&pm);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 0.5, 47, 35));
    if (table) {
        p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1));
        for (int x : {16, 32})
            p.drawLine(QPointF(x + 0.5, 3), QPointF(x + 0.5, 33));
        for (int y = 0; y < 5; ++y) {
            p.setPen(QPen(y == 0 ? kInk : kBlue, 2));
            // Cells are 16 apart and their bars 10, 8 or 6 long, to look like text: row 1, column
            // 1 runs from 19 to 25.
            for (int c = 0; c < 3; ++c)
                p.drawLine(QPointF(3 + 16 * c, 6 + 6 * y), QPointF(13 + 16 * c - (y + c) % 3 * 2, 6 + 6 * y));
        }
    } else {
        for (int y = 0; y < 5; ++y) {
            if (y == 3)
                continue;   // the gap between two titles
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(4, 6 + 6 * y), QPointF(16, 6 + 6 * y));
            p.setPen(QPen(kBlue, 2));
            p.drawLine(QPointF(20, 6 + 6 * y), QPointF(42 - y % 3 * 5, 6 + 6 * y));
        }
    }
    return pm;
}

QList<QIcon> media()
{
    const QList<QIcon> all = mainwin::images::listIcons();   // 0 Tape, 1 LaserDisc, 2 DVD
    // value() gives an empty icon instead of failing if the list is shorter.
    return {all.value(0), all.value(2), all.value(1)};
}

QIcon column(const QString& key)
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // An unknown key matches no branch and leaves the icon fully transparent.
    if (key == QLatin1String("Add"))
        drawArrow(p, 1, 0);
    else if (key == QLatin1String("Remove"))
        drawArrow(p, -1, 0);
    else if (key == QLatin1String("Up"))
        drawArrow(p, 0, -1);
    else if (key == QLatin1String("Down"))
        drawArrow(p, 0, 1);
    return QIcon(pm);
}

QIcon browse()
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x1c), 1));
    p.setBrush(QColor(0xf0, 0xc8, 0x5a));
    QPolygonF back;
    back << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(13.5, 5) << QPointF(13.5, 13.5)
         << QPointF(1.5, 13.5);
    p.drawPolygon(back);
    p.setBrush(QColor(0xf8, 0xdc, 0x84));
    QPolygonF front;
    // The front flap shares the back's bottom corners and is painted over it, which makes the
    // folder look open.
    front << QPointF(3.5, 7.5) << QPointF(15, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    p.drawPolygon(front);
    return QIcon(pm);
}

} // namespace sc::exchange::images
