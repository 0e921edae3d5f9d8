#pragma once
#include "editorparts/EditorImages.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

// The main window's pictures, drawn by the program itself.
namespace mainwin::images {

// The title lists' row icons, 16 x 16: Tape, LaserDisc, DVD, the same three
// lent (with a small arrow), customer.
QList<QIcon> listIcons();
// Half stars of the rating display, drawn as the editors draw them.
using editors::images::starHalf;
// The two faces of the menu button.
QPixmap menuFace(bool down);
QIcon windowIcon();
// The program's picture at size x size pixels: the window icon, and the icon
// installed for the desktop's menus. Needs no running application.
QImage programIcon(int size);
// The main toolbar's pictures by button key ("New", "Open", "Delete", "Edit",
// "NewTape", "NewDVD", "NewLD", "Rent", "Return", "Shopping", "Print",
// "Settings", "Help", "Search") and of the page toolbars ("NewCustomer",
// "EditCustomer", "NewSearch", "RemoveSearch"), 16 x 16 and sharp at twice
// the scale; an unknown key gives an empty icon.
QIcon toolbarIcon(const QString& key);

} // namespace mainwin::images
