/*
 * Draws the toolbar icons and the half stars with QPainter, so no picture files are loaded.
 * toolIcon clears a 16 x 16 pixmap, picks a drawing by its key and wraps the result in an icon;
 * the page, arrow and sign helpers hold shapes that more than one key uses. A helper leaves its
 * pen and brush set in the painter, so a branch that draws on after it sets its own first.
 * starHalf works alone on an 8 x 15 pixmap.
 */
#include "editorparts/EditorImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace editors::images {

namespace {

constexpr int kSize = 16;

const QColor kInk(0x30, 0x36, 0x40);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kBlue(0x2a, 0x62, 0xb8);
const QColor kGreen(0x2f, 0x8a, 0x3c);
const QColor kRed(0xc0, 0x2a, 0x2a);
const QColor kFolder(0xe8, 0xb8, 0x48);

void page(QPainter& p)
{
    // The corners lie on half pixels so that a pen one pixel wide, centred on the outline, covers
    // whole pixels and stays sharp under antialiasing.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

void arrow(QPainter& p, bool right, const QColor& c)
{
    // The triangle fills x 4 to 12 and y 3 to 13 either way; only the side of its tip changes.
    QPolygonF a;
    if (right)
        a << QPointF(4, 3) << QPointF(12, 8) << QPointF(4, 13);
    else
        a << QPointF(12, 3) << QPointF(4, 8) << QPointF(12, 13);
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPolygon(a);
}

void sign(QPainter& p, bool plus)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    if (plus)
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
}

} // namespace

QIcon toolIcon(const QString& key)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // Keys must match exactly, case included: "new" falls through to the last branch.
    if (key == QLatin1String("New")) {
        page(p);
        p.setPen(QPen(kGreen, 1.6));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawLine(QPointF(5.5, 9.5), QPointF(10.5, 9.5));
    } else if (key == QLatin1String("Standards")) {
        page(p);
        p.setPen(QPen(kBlue, 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5, 6.5 + 2 * i), QPointF(11, 6.5 + 2 * i));
    } else if (key == QLatin1String("Download")) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0xd8, 0xdc, 0xe2));
        p.drawRect(QRectF(1.5, 10.5, 13, 4));
        QPolygonF a;
        a << QPointF(6, 1) << QPointF(10, 1) << QPointF(10, 6) << QPointF(13, 6) << QPointF(8, 11)
          << QPointF(3, 6) << QPointF(6, 6);
        p.setPen(QPen(kGreen.darker(140), 1));
        p.setBrush(kGreen);
        p.drawPolygon(a);
    } else if (key == QLatin1String("UPCSearch")) {
        p.fillRect(QRectF(1, 2, 14, 12), kPaper);
        const int bars[] = {1, 2, 1, 1, 3, 1, 2, 1, 1, 2};
        double x = 2;
        // Even entries are inked bars, odd ones gaps, and x moves on after both. The first bar
        // covers x 2 to 3; then 1.3 for it and 2.2 for the gap put the next bar at 5.5.
        for (int i = 0; i < 10; ++i) {
            if (i % 2 == 0)
                p.fillRect(QRectF(x, 3, bars[i], 10), kInk);
            x += bars[i] * 0.9 + 0.4;
        }
    } else if (key == QLatin1String("StepBack")) {
        arrow(p, false, kBlue);
    } else if (key == QLatin1String("StepForward")) {
        arrow(p, true, kBlue);
    } else if (key == QLatin1String("Less")) {
        sign(p, false);
    } else if (key == QLatin1String("More")) {
        sign(p, true);
    } else if (key == QLatin1String("Browse")) {
        QPainterPath folder;
        folder.moveTo(1.5, 4.5);
        folder.lineTo(6, 4.5);
        folder.lineTo(7.5, 6);
        folder.lineTo(14.5, 6);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.setPen(QPen(kFolder.darker(160), 1));
        p.setBrush(kFolder);
        p.drawPath(folder);
    } else if (key == QLatin1String("Remove")) {
        p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (key == QLatin1String("URL")) {
        p.setPen(QPen(kBlue.darker(130), 1));
        p.setBrush(QColor(0xcf, 0xe2, 0xf8));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    } else {
        p.end();
        return QIcon();
    }
    // Painting ends before the pixmap is handed over, so the icon takes a finished picture.
    p.end();
    return QIcon(pm);
}

QPixmap starHalf(bool left, bool ghost)
{
    QPixmap pm(8, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A five-pointed star of 15 pixels, cut at its middle.
    QPolygonF star;
    // Ten corners, 36 degrees apart, start at the top: even ones are tips 7.3 from the centre, odd
    // ones notches at 3.0. Corner 0 lies at (7.5, 0.5).
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2) ? 3.0 : 7.3;
        star << QPointF(7.5 + r * std::cos(a), 7.8 + r * std::sin(a));
    }
    // The left half shows star columns 0 to 7 and the right half, moved by 7, columns 7 to 14, so
    // the middle column is in both.
    if (!left)
        p.translate(-7, 0);
    p.setPen(ghost ? QColor(0xb0, 0xb0, 0xb0) : QColor(0xa0, 0x6c, 0x00));
    p.setBrush(ghost ? QColor(0xe6, 0xe6, 0xe6) : QColor(0xff, 0xc8, 0x2a));
    p.drawPolygon(star);
    p.end();
    return pm;
}

} // namespace editors::images
