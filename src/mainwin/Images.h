#pragma once
#include <QIcon>
#include <QList>
#include <QPixmap>

// The main window's pictures, drawn by the program itself.
namespace mainwin::images {

// The title lists' row icons, 16 x 16: Tape, LaserDisc, DVD, the same three
// lent (with a small arrow), customer.
QList<QIcon> listIcons();
// Half stars of the rating display, full and "ghost" (not reached).
QPixmap starHalf(bool left, bool ghost);
// The two faces of the menu button.
QPixmap menuFace(bool down);
QIcon windowIcon();

} // namespace mainwin::images
