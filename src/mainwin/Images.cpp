/*
 * Paints the main window's pictures in code, so no image files are loaded. The small draw
 * functions all work on a 16-unit square and are layered: a base picture first, then a mark such
 * as the plus or the lent arrow over it. listIcons and menuFace paint at one fixed size,
 * programIcon scales the grid to the size asked for, and toolbarIcon passes a painting function to
 * drawn, which runs it once for each of two scales. Later strokes cover earlier ones, so the order
 * of the calls is part of each picture.
 */
#include "mainwin/Images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <numbers>

namespace mainwin::images {

namespace {

QPixmap canvas(int w = 16, int h = 16)
{
    // A new pixmap holds undefined pixels, so it must be filled before anything is painted on it.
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
    // The gradient starts up and to the left of the centre, at (6, 6), which puts the highlight
    // there. Its radius is 1.4 times the disc's, for instance 6.2 * 1.4 = 8.68, so the darkest
    // colour is reached about at the lower right rim.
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
    // The tip touches the right edge of the canvas at x = 16. The arrow stays within the lower
    // right quarter, leaving most of the picture under it visible.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x20, 0x20));
    p.drawPolygon(QPolygonF({QPointF(9, 11), QPointF(13, 11), QPointF(13, 8.5), QPointF(16, 12.5),
                             QPointF(13, 16), QPointF(13, 14), QPointF(9, 14)}));
}

void drawCustomer(QPainter& p)
{
    // The shoulders are one curve that does not reach its control points: its top lies at y =
    // 10.875, clear of the head, which ends at y = 8.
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

// Kinds 0, 1 and 2 are tape, LaserDisc and DVD; other values give the customer. The lent arrow is
// painted last, over the medium.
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
    // The painter must let go of the pixmap before the icon takes a copy of it.
    p.end();
    return QIcon(pm);
}

} // namespace

// Rows are tied to these pictures by position, so the order must not change. A lent picture stands
// three places after its plain one: the DVD is at 2 and the lent DVD at 5.
QList<QIcon> listIcons()
{
    return {make(0, false), make(1, false), make(2, false), make(0, true), make(1, true), make(2, true),
            make(3, false)};
}

QPixmap menuFace(bool down)
{
    // The outline below is inset by half a pixel, so its one-pixel pen falls on whole pixels and
    // is not cut off at the edge.
    QPixmap pm = canvas(28, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x44, 0x48, 0x50));
    QLinearGradient g(0, 0, 0, 16);
    // The pressed face runs from dark to light and the raised one from light to dark, which makes
    // the button look sunk or raised.
    g.setColorAt(0, down ? QColor(0xb8, 0xbe, 0xc8) : QColor(0xf6, 0xf7, 0xf9));
    g.setColorAt(1, down ? QColor(0xe0, 0xe4, 0xea) : QColor(0xc8, 0xcd, 0xd5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
    p.setPen(QPen(QColor(0x30, 0x34, 0x3a), 1.6));
    // The bars lie at y = 4.5, 8 and 11.5; pressed, they move down one pixel to 5.5, 9 and 12.5.
    const double dy = down ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 4.5 + dy + i * 3.5), QPointF(21, 4.5 + dy + i * 3.5));
    p.end();
    return pm;
}

// Paints on a QImage because a QPixmap needs a running application. The size must be positive, as
// there is nothing to paint on otherwise.
QImage programIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid, like the list icons.
    p.scale(size / 16.0, size / 16.0);
    drawDisc(p, false);
    p.end();
    return img;
}

// Unlike programIcon, this needs the application object, since it makes a pixmap.
QIcon windowIcon() { return QIcon(QPixmap::fromImage(programIcon(32))); }

namespace {

// Several pictures share these colours: the green is used for the plus, the Rent arrow and the
// printer's lamp, the red for both crosses. A change here shows in all of them.
const QColor kInk(0x30, 0x36, 0x40);
const QColor kGreen(0x2f, 0x8a, 0x3c);
const QColor kBlue(0x2a, 0x62, 0xb8);
const QColor kRed(0xc0, 0x2a, 0x2a);
const QColor kFolder(0xe8, 0xb8, 0x48);

// A 16 x 16 picture drawn for both the normal and the doubled scale.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    // The painting function runs twice, so it must give the same picture each time and leave
    // nothing behind. It draws in 16 units at both scales.
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pm(16 * ratio, 16 * ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        draw(p);
        p.end();
        // Set only after painting. Set earlier, the painter would apply the ratio by itself on top
        // of the scale above, and the doubled picture would come out four times as large.
        pm.setDevicePixelRatio(ratio);
        icon.addPixmap(pm);
    }
    return icon;
}

// A green plus in the lower right corner: "new".
void drawPlus(QPainter& p)
{
    // The white disc covers x and y from 8 to 16 and separates the plus from whatever is beneath,
    // so this must be drawn after the base picture. Flat caps end the arms exactly at 9 and 15;
    // the default caps would lengthen them by half the pen's width.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 4, 4);
    p.setPen(QPen(kGreen, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(12, 9), QPointF(12, 15));
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
}

// The left arrow is the right one mirrored about the middle, each x becoming 16 - x: the tip at 15
// goes to 1, the tail at 5 to 11.
void drawArrow(QPainter& p, bool right, const QColor& c)
{
    QPolygonF a;
    if (right)
        a << QPointF(5, 9) << QPointF(10, 9) << QPointF(10, 6.5) << QPointF(15, 11) << QPointF(10, 15.5)
          << QPointF(10, 13) << QPointF(5, 13);
    else
        a << QPointF(11, 9) << QPointF(6, 9) << QPointF(6, 6.5) << QPointF(1, 11) << QPointF(6, 15.5)
          << QPointF(6, 13) << QPointF(11, 13);
    p.setPen(QPen(c.darker(150), 0.8));
    p.setBrush(c);
    p.drawPolygon(a);
}

// The path closes with a straight line across the top at y = 3.5. The lid, centred on that same
// height, is painted afterwards and hides it.
void drawDatabase(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xc8, 0xd6, 0xea));
    QPainterPath drum;
    drum.moveTo(1.5, 3.5);
    drum.lineTo(1.5, 12.5);
    drum.cubicTo(1.5, 15, 12.5, 15, 12.5, 12.5);
    drum.lineTo(12.5, 3.5);
    drum.closeSubpath();
    p.drawPath(drum);
    p.setBrush(QColor(0xe6, 0xee, 0xf8));
    p.drawEllipse(QRectF(1.5, 1.5, 11, 4));
}

} // namespace

// Keys are compared exactly, with case. Each branch returns at once, and a key that matches none
// falls through to the empty icon at the end.
QIcon toolbarIcon(const QString& key)
{
    if (key == QLatin1String("New"))
        return drawn([](QPainter& p) {
            drawDatabase(p);
            drawPlus(p);
        });
    if (key == QLatin1String("Open"))
        return drawn([](QPainter& p) {
            // The back of the folder goes first, in a darker shade, so that the slanted front can
            // overlap it.
            QPainterPath back;
            back.moveTo(1.5, 3.5);
            back.lineTo(6, 3.5);
            back.lineTo(7.5, 5);
            back.lineTo(13.5, 5);
            back.lineTo(13.5, 13.5);
            back.lineTo(1.5, 13.5);
            back.closeSubpath();
            p.setPen(QPen(kFolder.darker(170), 1));
            p.setBrush(kFolder.darker(115));
            p.drawPath(back);
            QPolygonF front;
            front << QPointF(1.5, 13.5) << QPointF(4, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5);
            p.setBrush(kFolder);
            p.drawPolygon(front);
        });
    if (key == QLatin1String("Delete"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        });
    if (key == QLatin1String("Edit"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kInk, 0.8));
            p.setBrush(QColor(0xf2, 0xc2, 0x3a));
            // The pencil is three polygons that share corners: the tip reuses (3, 11) and (5, 13)
            // of the shaft, the eraser (11, 3) and (13, 5). Moving one of these means moving its
            // twin, or a gap opens.
            QPolygonF body;
            body << QPointF(3, 11) << QPointF(11, 3) << QPointF(13, 5) << QPointF(5, 13);
            p.drawPolygon(body);
            p.setBrush(QColor(0xf0, 0xd8, 0xb0));
            QPolygonF tip;
            tip << QPointF(3, 11) << QPointF(5, 13) << QPointF(1.5, 14.5);
            p.drawPolygon(tip);
            p.setBrush(QColor(0xe0, 0x80, 0x90));
            QPolygonF end;
            end << QPointF(11, 3) << QPointF(12.5, 1.5) << QPointF(14.5, 3.5) << QPointF(13, 5);
            p.drawPolygon(end);
        });
    if (key == QLatin1String("NewTape"))
        return drawn([](QPainter& p) {
            drawTape(p);
            drawPlus(p);
        });
    if (key == QLatin1String("NewDVD") || key == QLatin1String("NewLD")) {
        const bool laser = key == QLatin1String("NewLD");
        return drawn([laser](QPainter& p) {
            drawDisc(p, laser);
            drawPlus(p);
        });
    }
    if (key == QLatin1String("Rent"))
        return drawn([](QPainter& p) {
            // The disc shrinks to 0.8, which puts its centre at (6.4, 6.4) and leaves the lower
            // right for the arrow. Restoring brings back the full grid before the arrow is drawn.
            p.save();
            p.scale(0.8, 0.8);
            drawDisc(p, false);
            p.restore();
            drawArrow(p, true, kGreen);
        });
    if (key == QLatin1String("Return"))
        return drawn([](QPainter& p) {
            p.save();
            // The shift must come before the scaling. As it stands the centre lands at x = 3.2 + 8
            // * 0.8 = 9.6; the other way round the shift itself would shrink to 2.56.
            p.translate(3.2, 0);
            p.scale(0.8, 0.8);
            drawDisc(p, false);
            p.restore();
            drawArrow(p, false, kBlue);
        });
    if (key == QLatin1String("Shopping"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // An open path is still filled as if it were closed, so the brush is off while the
            // cart's frame is drawn.
            p.setBrush(Qt::NoBrush);
            QPainterPath cart;
            cart.moveTo(0.8, 2.5);
            cart.lineTo(3, 2.5);
            cart.lineTo(5, 10.5);
            cart.lineTo(13, 10.5);
            p.drawPath(cart);
            p.setBrush(QColor(0xc8, 0xd6, 0xea));
            QPolygonF basket;
            basket << QPointF(3.6, 4.5) << QPointF(15, 4.5) << QPointF(13.5, 8.8) << QPointF(4.6, 8.8);
            p.drawPolygon(basket);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(6, 13.3), 1.3, 1.3);
            p.drawEllipse(QPointF(12, 13.3), 1.3, 1.3);
        });
    if (key == QLatin1String("Print"))
        return drawn([](QPainter& p) {
            // The sheet going in is painted before the printer's body, which hides its lower end;
            // the sheet coming out is painted after, so it lies in front.
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(0xa8, 0xb0, 0xbc));
            p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.2, 1.2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
            p.setPen(QPen(kInk, 0.7));
            p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
            p.drawLine(QPointF(6, 13), QPointF(10, 13));
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(12.5, 7.5), 0.8, 0.8);
        });
    if (key == QLatin1String("Settings"))
        return drawn([](QPainter& p) {
            const QPointF c(8, 8);
            QPolygonF gear;
            // The 32 points are 11.25 degrees apart and change radius in pairs: i = 0 and 1 lie at
            // 7, 2 and 3 at 5, 4 and 5 at 7 again. Four points make one tooth and gap, so the
            // wheel has eight teeth.
            for (int i = 0; i < 32; ++i) {
                const double a = i * std::numbers::pi / 16;
                const double r = (i / 2) % 2 ? 5.0 : 7.0;
                gear << c + QPointF(r * std::cos(a), r * std::sin(a));
            }
            p.setPen(QPen(kInk, 0.8));
            p.setBrush(QColor(0x8c, 0x96, 0xa4));
            p.drawPolygon(gear);
            p.setBrush(Qt::white);
            p.drawEllipse(c, 2.2, 2.2);
        });
    if (key == QLatin1String("Help"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kBlue.darker(140), 1));
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            QFont f = p.font();
            // A size in pixels follows the 16-unit grid, whereas one in points would vary with the
            // screen's resolution and could outgrow the circle.
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        });
    if (key == QLatin1String("Search"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kInk, 1.6));
            p.setBrush(QColor(0xdd, 0xea, 0xf8));
            p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
            p.setPen(QPen(kInk, 2.8, Qt::SolidLine, Qt::RoundCap));
            // The handle starts just outside the lens, whose rim crosses the diagonal at about
            // 9.7.
            p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        });
    if (key == QLatin1String("NewCustomer") || key == QLatin1String("EditCustomer")) {
        const bool edit = key == QLatin1String("EditCustomer");
        return drawn([edit](QPainter& p) {
            drawCustomer(p);
            // Both keys share the figure; a new customer gets the plus and is done, an edited one
            // goes on to the pencil.
            if (!edit) {
                drawPlus(p);
                return;
            }
            p.setPen(QPen(kInk, 0.7));
            p.setBrush(QColor(0xf2, 0xc2, 0x3a));
            QPolygonF pencil;
            pencil << QPointF(8, 15) << QPointF(14, 9) << QPointF(15.5, 10.5) << QPointF(9.5, 16);
            p.drawPolygon(pencil);
        });
    }
    if (key == QLatin1String("NewSearch"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kInk, 1.4));
            p.setBrush(QColor(0xdd, 0xea, 0xf8));
            // The lens is smaller than in the Search picture to make room for the plus, whose
            // white disc covers the end of the handle.
            p.drawEllipse(QPointF(6, 6), 4, 4);
            p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 9), QPointF(11, 11));
            drawPlus(p);
        });
    if (key == QLatin1String("RemoveSearch"))
        return drawn([](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 10, 11));
            p.setPen(QPen(kInk, 0.8));
            // The four text lines lie at y = 5, 7.3, 9.6 and 11.9, inside the sheet that ends at
            // 13.5. The cross comes last so that it lies over them.
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(3.5, 5 + 2.3 * i), QPointF(9.5, 5 + 2.3 * i));
            p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
            p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
        });
    return QIcon();
}

} // namespace mainwin::images
