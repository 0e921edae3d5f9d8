#pragma once
#include <QIcon>
#include <QString>

// The editors' toolbar pictures, drawn by the program itself.
namespace editors::images {

// Keys: "New", "Standards", "Download", "UPCSearch", "StepBack",
// "StepForward", "Less", "More", "Browse", "Remove", "URL". An unknown key
// gives an empty icon.
QIcon toolIcon(const QString& key);

} // namespace editors::images
