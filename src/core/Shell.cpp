/*
 * Passes a URL to the opener held in g_opener, or to the desktop when that function is empty.
 */
#include "core/Shell.h"

#include <QDesktopServices>

namespace platform {
namespace {
std::function<bool(const QUrl&)> g_opener;
}

void setUrlOpener(std::function<bool(const QUrl&)> opener) { g_opener = std::move(opener); }

bool openUrl(const QUrl& url)
{
    if (g_opener)
        return g_opener(url);
    return QDesktopServices::openUrl(url);
}

} // namespace platform
