/*
 * Fits a window into the free area of its screen. fitOnScreen() gathers the screen, the frame
 * margins and the current place, lets fittedFrame() do the arithmetic on outer rectangles, and
 * applies only what changed.
 */
#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

// The size is settled first because the position depends on it. The minimum is applied last and so
// wins over the available area.
QRect fittedFrame(const QRect& outer, const QRect& available, const QSize& minimum, const QMargins& frame)
{
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    const int w = std::max(minimum.width() + fw, std::min(outer.width(), available.width()));
    const int h = std::max(minimum.height() + fh, std::min(outer.height(), available.height()));
    // right() is left + width - 1, hence the + 1. On an area 1920 wide, a window 800 wide at x
    // 1800 moves to 1919 + 1 - 800 = 1120. The outer max keeps the left edge visible when the
    // window is too wide.
    const int x = std::max(available.left(), std::min(outer.x(), available.right() + 1 - w));
    const int y = std::max(available.top(), std::min(outer.y(), available.bottom() + 1 - h));
    return QRect(x, y, w, h);
}

void fitOnScreen(QWidget* window)
{
    if (!window || window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return;
    QScreen* screen = QGuiApplication::screenAt(window->pos() + window->rect().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known once the window is shown; before, allow for a caption.
    QMargins frame;
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = window->isVisible() && outer != inner
                    ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom())
                    : QMargins(4, 30, 4, 4);
    }
    const QRect outer(window->pos(), window->size().grownBy(frame));
    const QRect fitted = fittedFrame(outer, screen->availableGeometry(), window->minimumSize(), frame);
    // resize() takes the size without the frame, while move() places the frame's corner.
    const QSize inner = fitted.size().shrunkBy(frame);
    if (inner != window->size())
        window->resize(inner);
    if (fitted.topLeft() != window->pos())
        window->move(fitted.topLeft());
}

} // namespace platform
