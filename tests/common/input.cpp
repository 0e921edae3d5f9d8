/*
 * Sends simulated mouse and key events to widgets, first checking in most helpers that a user
 * could reach the target; a control that fails the check adds a non-fatal test failure. Rows,
 * headers, tabs and menu items are turned into a point in the visible part of their widget before
 * the click. Keys sent without a named widget follow the focus, which is looked up again between
 * press and release because a handler may move it. whenShown and WhenModal work from timers, so
 * they are set up before the call that opens a dialog or menu: that call may not return until the
 * window is answered.
 */
#include "input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace input {

namespace {

// Takes null as well, so a failure message can name a widget that may be missing.
QString describe(const QObject* o)
{
    if (!o)
        return QStringLiteral("(none)");
    const QString name = o->objectName();
    return name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name;
}

// A person can reach a control only while it is shown and enabled.
bool reachable(QWidget* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << what << ": no such control";
        return false;
    }
    // isVisible() is also false when an ancestor is hidden, as on a tab page that is not current.
    // It does not tell whether the control is scrolled away; the row, header and tab helpers test
    // that themselves.
    if (!w->isVisible()) {
        ADD_FAILURE() << what << ": " << describe(w).toStdString() << " is not shown";
        return false;
    }
    if (!w->isEnabled()) {
        ADD_FAILURE() << what << ": " << describe(w).toStdString() << " is disabled";
        return false;
    }
    return true;
}

// (-1, -1) stands for "no position given" and becomes the centre: (49, 9) in a widget of 100 x 20.
QPoint at(QWidget* w, QPoint pos) { return pos == QPoint(-1, -1) ? w->rect().center() : pos; }

} // namespace

bool waitFor(const std::function<bool()>& pred, int ms)
{
    // The predicate is tried before any waiting, so a condition that already holds returns at
    // once. Otherwise events run meanwhile, and timers and handlers may change or delete widgets.
    return QTest::qWaitFor(pred, ms);
}

bool showActive(QWidget* window)
{
    // window must not be null. It is shown before it is raised and activated, since a window
    // system activates only a window that is on the screen.
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowExposed(window)) {
        ADD_FAILURE() << describe(window).toStdString() << " was not shown";
        return false;
    }
    // Activation arrives as a later event, so it is waited for; a timeout shows only in the
    // result.
    return waitFor([window] { return QApplication::activeWindow() == window; }, 2000);
}

bool click(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    if (!reachable(w, "click"))
        return false;
    // True means the click was sent, not that it had an effect. If a handler opens a modal dialog,
    // this call returns only after that dialog closes.
    QTest::mouseClick(w, button, mods, at(w, pos));
    return true;
}

bool doubleClick(QWidget* w, QPoint pos)
{
    if (!reachable(w, "double-click"))
        return false;
    QTest::mouseDClick(w, Qt::LeftButton, {}, at(w, pos));
    return true;
}

bool press(QWidget* w, Qt::MouseButton button, QPoint pos)
{
    if (!reachable(w, "press"))
        return false;
    QTest::mousePress(w, button, {}, at(w, pos));
    return true;
}

bool release(QWidget* w, Qt::MouseButton button, QPoint pos)
{
    // Only null is refused: a control that was hidden or disabled while held still gets its
    // release.
    if (!w) {
        ADD_FAILURE() << "release: no such control";
        return false;
    }
    QTest::mouseRelease(w, button, {}, at(w, pos));
    return true;
}

namespace {

// Success is reported through ok, because the empty point returned on failure is (0, 0), which is
// also a valid position.
QPoint rowPoint(QAbstractItemView* view, int row, bool* ok)
{
    *ok = false;
    if (!reachable(view, "row click"))
        return {};
    // No parent index is given, so only top-level rows of a tree can be reached. A row of -1 or
    // past the end gives an invalid index.
    const QModelIndex index = view->model()->index(row, 0);
    if (!index.isValid()) {
        ADD_FAILURE() << describe(view).toStdString() << " has no row " << row;
        return {};
    }
    // Scrolling comes first, because visualRect() depends on the scroll position.
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    if (!view->viewport()->rect().intersects(r)) {
        ADD_FAILURE() << "row " << row << " of " << describe(view).toStdString() << " is not in view";
        return {};
    }
    *ok = true;
    // A row may show only in part. In a viewport 100 high, a row from y 90 to 129 has its centre
    // at 109, outside; the visible part, 90 to 99, gives 94.
    return r.intersected(view->viewport()->rect()).center();
}

} // namespace

bool clickRow(QAbstractItemView* view, int row, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    bool ok = false;
    const QPoint p = rowPoint(view, row, &ok);
    // The point is in viewport coordinates, and an item view takes its mouse events through the
    // viewport.
    if (ok)
        QTest::mouseClick(view->viewport(), button, mods, p);
    return ok;
}

bool doubleClickRow(QAbstractItemView* view, int row)
{
    bool ok = false;
    // Computed once, so both clicks land on the same spot even if the first one moves the rows.
    const QPoint p = rowPoint(view, row, &ok);
    if (ok) {
        // A double click is a click and a second press recognised as a double.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    return ok;
}

bool clickHeader(QAbstractItemView* view, int section)
{
    QHeaderView* header = nullptr;
    // The base view class has no accessor for a header, so it is looked up as a child widget. A
    // view without one leaves null, which reachable reports; view itself must not be null.
    if (auto* tree = view->findChild<QHeaderView*>())
        header = tree;
    if (!reachable(header, "header click"))
        return false;
    // The middle of the section at the current scroll position: one that starts at 100 and is 60
    // wide gives 130. One that starts at -80 and is 100 wide gives -30 and is refused, though its
    // right end shows.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    if (header->isSectionHidden(section) || x < 0 || x >= header->viewport()->width()) {
        ADD_FAILURE() << "header " << section << " of " << describe(view).toStdString() << " is not in view";
        return false;
    }
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    return true;
}

bool clickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs ? tabs->tabBar() : nullptr;
    if (!reachable(bar, "tab click"))
        return false;
    const QRect r = bar->tabRect(index);
    if (!bar->isTabVisible(index) || !bar->rect().intersects(r)) {
        ADD_FAILURE() << "tab " << index << " of " << describe(tabs).toStdString() << " is not in view";
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.intersected(bar->rect()).center());
    // Reports the page shown after the click, so a tab that was already current gives true, and
    // one whose click changed nothing gives false.
    return tabs->currentIndex() == index;
}

namespace {

// The button of action on bar, when a person can press it.
QToolButton* reachableButton(QToolBar* bar, QAction* action, const QString& label)
{
    // bar and action must not be null; the callers check both. An action that is not on this bar,
    // or whose widget is not a tool button, gives null here and is reported as not shown.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    // Buttons that do not fit are hidden behind the toolbar's overflow.
    if (!button || !button->isVisible() || !bar->rect().contains(button->geometry())) {
        ADD_FAILURE() << "button " << label.toStdString() << " of " << describe(bar).toStdString()
                      << " is not shown on the toolbar";
        return nullptr;
    }
    if (!button->isEnabled()) {
        ADD_FAILURE() << "button " << label.toStdString() << " of " << describe(bar).toStdString()
                      << " is disabled";
        return nullptr;
    }
    return button;
}

} // namespace

QToolButton* toolButton(QToolBar* bar, const QString& actionName)
{
    if (!reachable(bar, "toolbar")) {
        return nullptr;
    }
    // Object names are expected to be unique on the bar; among duplicates the last one is taken.
    QAction* action = nullptr;
    for (QAction* a : bar->actions())
        if (a->objectName() == actionName)
            action = a;
    if (!action) {
        ADD_FAILURE() << describe(bar).toStdString() << " has no button " << actionName.toStdString();
        return nullptr;
    }
    return reachableButton(bar, action, actionName);
}

bool click(QToolBar* bar, QAction* action)
{
    if (!reachable(bar, "toolbar"))
        return false;
    if (!action) {
        ADD_FAILURE() << describe(bar).toStdString() << ": no such action";
        return false;
    }
    QToolButton* button = reachableButton(bar, action, describe(action));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool pressToolButton(QToolBar* bar, const QString& actionName)
{
    QToolButton* button = toolButton(bar, actionName);
    if (!button)
        return false;
    // The face, away from a drop-down arrow.
    QPoint p = button->rect().center();
    // With a menu arrow at the right edge, the point moves left by the button's height: a 60 x 30
    // button is clicked at x 15 instead of 29.
    if (button->popupMode() == QToolButton::MenuButtonPopup)
        p.setX(button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, p);
    return true;
}

bool pressToolButtonArrow(QToolBar* bar, const QString& actionName)
{
    QToolButton* button = toolButton(bar, actionName);
    if (!button)
        return false;
    // Three pixels in from the right edge, inside the arrow part. The menu may run its own event
    // loop within this click, so whatever answers it is set up beforehand.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    return true;
}

bool triggerAction(QObject* root, const QString& name)
{
    // Searches all levels below root and takes the first match; root itself is not considered.
    auto* action = root ? root->findChild<QAction*>(name) : nullptr;
    if (!action) {
        ADD_FAILURE() << "no action " << name.toStdString();
        return false;
    }
    if (!action->isEnabled() || !action->isVisible()) {
        ADD_FAILURE() << "action " << name.toStdString() << " is " << (action->isEnabled() ? "hidden" : "disabled");
        return false;
    }
    // No mouse event is involved: the connected handlers run directly, before this returns.
    action->trigger();
    return true;
}

bool clickMenuItem(QMenu* menu, QAction* item)
{
    if (!reachable(menu, "menu") || !item)
        return false;
    // The geometry is empty for an item that is not laid out in this menu, so a foreign or hidden
    // item is refused before a click could land elsewhere.
    const QRect r = menu->actionGeometry(item);
    if (r.isEmpty() || !item->isVisible()) {
        ADD_FAILURE() << "item " << item->text().toStdString() << " is not shown in the menu";
        return false;
    }
    if (!item->isEnabled()) {
        ADD_FAILURE() << "item " << item->text().toStdString() << " is disabled";
        return false;
    }
    // The pointer comes to the item before the press, as it would by hand.
    QTest::mouseMove(menu, r.center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
    return true;
}

bool choose(QMenu* menu, const QStringList& path)
{
    for (const QString& name : path) {
        // Each level is waited for, since a submenu may open with a delay. A name that follows an
        // item without a submenu finds menu null and fails here.
        if (!menu || !waitFor([menu] { return menu->isVisible(); }, 2000)) {
            ADD_FAILURE() << "no menu shown for " << name.toStdString();
            return false;
        }
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
                item = a;
        if (!item) {
            ADD_FAILURE() << describe(menu).toStdString() << " has no item " << name.toStdString();
            return false;
        }
        // Taken before the click, because the item's handlers may delete it.
        QMenu* sub = item->menu();
        if (!clickMenuItem(menu, item))
            return false;
        menu = sub;
    }
    return true;
}

QMenu* shownMenu()
{
    // The popup may be something other than a menu, such as a combo box list; the cast then gives
    // null.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

bool type(QWidget* w, const QString& text)
{
    if (!reachable(w, "typing"))
        return false;
    w->setFocus(Qt::OtherFocusReason);
    // Each character goes to w itself, even if a handler moves the focus midway.
    QTest::keyClicks(w, text);
    return true;
}

bool key(int k, Qt::KeyboardModifiers mods)
{
    // The focus widget comes first, then an open popup, then the active window.
    QWidget* to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeWindow();
    if (!to) {
        ADD_FAILURE() << "no window takes the key";
        return false;
    }
    // The press may delete its target, as when Escape closes a dialog; the guarded pointer shows
    // that afterwards.
    QPointer<QWidget> target = to;
    QTest::keyPress(to, Qt::Key(k), mods);
    // The release goes where the focus is now, as the keyboard sends it.
    QWidget* now = QApplication::focusWidget();
    if (!now)
        now = target ? target.data() : QApplication::activeWindow();
    // When the press closed the last window, nobody is left to take the release, and the key still
    // counts as sent.
    if (now)
        QTest::keyRelease(now, Qt::Key(k), mods);
    return true;
}

bool chord(int k, Qt::KeyboardModifiers mods, Release order)
{
    // Modifiers go down in this order and come up in the same order; other bits in mods are passed
    // over.
    const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
        {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
    // Asked again for each event, because an earlier one may have moved the focus or closed a
    // window.
    auto target = [] {
        QWidget* to = QApplication::focusWidget();
        return to ? to : QApplication::activeWindow();
    };
    if (!target()) {
        ADD_FAILURE() << "no window takes the chord";
        return false;
    }
    // The modifiers down so far, sent with each event. For Ctrl+Shift+S, the Ctrl press carries
    // Ctrl, the Shift press and the S press carry both.
    Qt::KeyboardModifiers held;
    for (const auto& [mod, modKey] : modifierKeys) {
        if (!(mods & mod))
            continue;
        held |= mod;
        QTest::keyPress(target(), modKey, held);
    }
    QTest::keyPress(target(), Qt::Key(k), held);
    auto releaseModifiers = [&] {
        for (const auto& [mod, modKey] : modifierKeys) {
            if (!(held & mod))
                continue;
            // Cleared before the release is sent, so held is empty once all are up. A key released
            // after that carries no modifiers, and the second call below finds nothing to do.
            held &= ~mod;
            if (QWidget* to = target())
                QTest::keyRelease(to, modKey, held);
        }
    };
    if (order == Release::ModifiersFirst)
        releaseModifiers();
    if (QWidget* to = target())
        QTest::keyRelease(to, Qt::Key(k), held);
    releaseModifiers();
    return true;
}

bool keyAt(QWidget* w, int k, Qt::KeyboardModifiers mods)
{
    if (!reachable(w, "key"))
        return false;
    // The key follows the application's focus, so w receives it only if its window is active;
    // showActive sees to that.
    w->setFocus(Qt::OtherFocusReason);
    return key(k, mods);
}

bool key(QWidget* w, int k, Qt::KeyboardModifiers mods)
{
    if (!w) {
        ADD_FAILURE() << "key: no such control";
        return false;
    }
    // No check for visibility, enabled state or focus: press and release are both addressed to w.
    QTest::keyClick(w, Qt::Key(k), mods);
    return true;
}

// expected_ is built from name_, not from the moved-from parameter; this relies on name_ being
// declared before it in the class.
WhenModal::WhenModal(QString name, std::function<void(QWidget*)> action)
    : name_(std::move(name)), action_(std::move(action)), expected_(name_)
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* w = QApplication::activeModalWidget();
        // last_ keeps one window from being answered on every tick. It becomes null when that
        // window is destroyed, so a new dialog counts even at the same address.
        if (!w || w->objectName() != name_ || !w->isVisible() || w == last_)
            return;
        // Noted before the window is activated and answered: both can process events, and a tick
        // in between would otherwise run the action again.
        last_ = w;
        ++count_;
        showActive(w);
        action_(w);
    });
    timer_.start();
}

void whenShown(const QString& name, std::function<void(QWidget*)> action, int ms)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The limit counts ticks, not clock time: 5000 ms gives 1000 looks. Ticks spent waiting for
    // the focus are counted apart in seen and do not use it up.
    auto left = std::make_shared<int>(ms / 5);
    auto seen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, action, left, seen] {
        // The popup is looked at first, since a menu can be open above a modal dialog.
        QWidget* candidates[] = {QApplication::activePopupWidget(), QApplication::activeModalWidget()};
        for (QWidget* w : candidates) {
            if (w && w->isVisible() && (w->objectName() == name || w->inherits(name.toLatin1().constData()))) {
                // The window system makes a new window the focus window by a
                // queued event. Answered before that event arrives, the
                // window is closed when it arrives and becomes the active
                // window all the same: keys then go to a closed window. So
                // the answer waits for it (a second at most, for a window
                // system that never gives a popup the focus).
                if (QGuiApplication::focusWindow() != w->windowHandle() && ++*seen < 200)
                    return;
                // Stopped before the action, which may run an event loop where the timer would
                // fire again.
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
        if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << name.toStdString() << " was never shown";
        }
    });
    timer->start();
}

} // namespace input
