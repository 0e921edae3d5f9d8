#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The editors' toolbar pictures, drawn by the program itself.
namespace editors::images {

// Keys: "New", "Standards", "Download", "UPCSearch", "StepBack",
// "StepForward", "Less", "More", "Browse", "Remove", "URL". An unknown key
// gives an empty icon.
QIcon toolIcon(const QString& key);

// Half stars of the rating display, full and "ghost" (not reached), 8 x 15.
QPixmap starHalf(bool left, bool ghost);

} // namespace editors::images
