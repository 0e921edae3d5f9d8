#pragma once
#include <QEvent>

namespace platform {

// For a window that serves the keys released anywhere inside it from an
// application-wide event filter. A key event travels from the focused
// control up through its parents; when serving the key moved the focus (a
// dialog it opened has closed, and the window is not active again yet),
// a parent would look like the focused control and serve the same key a
// second time. This remembers the release just served until the next key
// is pressed.
class KeyOnce {
public:
    // False for the release that was just served, met again on its way up.
    bool fresh(const QEvent* release) const { return release != served_; }
    // Call after serving a release (after any dialog it opened has closed).
    void served(const QEvent* release) { served_ = release; }
    // Call for every key press: a new key begins.
    void pressed() { served_ = nullptr; }

private:
    const QEvent* served_ = nullptr;
};

} // namespace platform
