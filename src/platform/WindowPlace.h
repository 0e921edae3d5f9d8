#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// Keeps a top-level window on the screen: shrinks it to the available area
// of the screen it is on (the primary screen when it is on none), never
// below its minimum size, and moves it so that its frame lies inside that
// area. A place stored on a larger screen or at another scale factor thus
// opens where a person can reach every edge.
void fitOnScreen(QWidget* window);

// The window's outer rectangle (frame included) fitted into available;
// frame is what surrounds the window's own area, minimum its least size.
QRect fittedFrame(const QRect& outer, const QRect& available, const QSize& minimum, const QMargins& frame);

} // namespace platform
