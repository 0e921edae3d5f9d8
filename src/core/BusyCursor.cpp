/*
 * Counts the live objects in one shared counter: the first sets the wait pointer, and the last to
 * go removes every override cursor, even ones set by others.
 */
#include "core/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {
int g_depth = 0;
}

BusyCursor::BusyCursor()
{
    if (g_depth++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (--g_depth == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

int BusyCursor::depth() { return g_depth; }

} // namespace platform
