#pragma once
#include <QUrl>
#include <functional>

namespace platform {

// Opens a document or an address with the program the desktop associates
// with it. False when nothing could open it.
bool openUrl(const QUrl& url);

// Test seam: when set, called instead of the desktop, so a test records
// what would have been opened; an empty function restores the desktop.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

} // namespace platform
