#pragma once
#include <QEvent>
#include <QHash>
#include <QKeyEvent>

namespace platform {

// For a window that serves the keys released anywhere inside it from an
// application-wide event filter. A key event travels from the focused
// control up through its parents; when serving the key moved the focus (a
// dialog it opened has closed, and the window is not active again yet),
// a parent would look like the focused control and serve the same key a
// second time. This remembers the release just served until the next key
// is pressed.
//
// It also remembers the modifiers held when each key went down: a chord
// whose Ctrl is let go before its letter still is Ctrl plus that letter.
class KeyOnce {
public:
    // False for the release that was just served, met again on its way up.
    // The key counts too: the release of another key may come in the same
    // place in memory (Ctrl let go, then the letter).
    bool fresh(const QEvent* release) const { return release != served_ || keyOf(release) != servedKey_; }
    // Call after serving a release (after any dialog it opened has closed).
    void served(const QEvent* release)
    {
        served_ = release;
        servedKey_ = keyOf(release);
        held_.remove(servedKey_);
    }
    // Call for every key press: a new key begins.
    void pressed(const QKeyEvent* press)
    {
        served_ = nullptr;
        held_.insert(press->key(), press->modifiers());
    }
    // The modifiers of a release's key as they were when it went down; the
    // release's own when its press was not seen here.
    Qt::KeyboardModifiers modifiers(const QKeyEvent* release) const
    {
        return held_.value(release->key(), release->modifiers());
    }

private:
    static int keyOf(const QEvent* e)
    {
        return e && (e->type() == QEvent::KeyRelease || e->type() == QEvent::KeyPress)
                   ? static_cast<const QKeyEvent*>(e)->key()
                   : 0;
    }

    const QEvent* served_ = nullptr;
    int servedKey_ = 0;
    QHash<int, Qt::KeyboardModifiers> held_;
};

} // namespace platform
