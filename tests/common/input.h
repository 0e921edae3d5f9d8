#pragma once
// Input as a person gives it: mouse clicks on a control, clicks on a list
// row, toolbar buttons pressed by their faces, keys pressed and released at
// the control that has the focus. Everything goes through the application's
// event delivery (filters, propagation), never straight to a handler. Each
// helper adds a test failure and returns false when the control cannot be
// reached the way a person would reach it (hidden, disabled, scrolled away).

#include "modal_guard.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <Qt>
#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QMenu;
class QObject;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace input {

// Processes events until pred holds or ms have passed; pred's last answer.
bool waitFor(const std::function<bool()>& pred, int ms = 5000);

// Shows a top-level window and makes it the active one, so keys reach it.
bool showActive(QWidget* window);

// A click (press and release) at pos, the widget's centre by default.
bool click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {},
           QPoint pos = QPoint(-1, -1));
bool doubleClick(QWidget* w, QPoint pos = QPoint(-1, -1));
// A press alone, and a release alone (faces that change while held).
bool press(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint pos = QPoint(-1, -1));
bool release(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint pos = QPoint(-1, -1));

// The button of a toolbar action: clicked only when it is shown inside the
// toolbar (not in the overflow) and enabled.
bool click(QToolBar* bar, QAction* action);

// A click on row (column 0) of a list or tree at the centre of its visual
// rectangle in the viewport; the row is scrolled into view first, as a
// person scrolls to it.
bool clickRow(QAbstractItemView* view, int row, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers mods = {});
bool doubleClickRow(QAbstractItemView* view, int row);
// The same on the row that holds key, in a list that finds its rows by key.
template <class List>
bool clickKey(List* list, const QString& key, Qt::KeyboardModifiers mods = {})
{
    return clickRow(list, list ? int(list->row(key)) : -1, Qt::LeftButton, mods);
}
template <class List>
bool doubleClickKey(List* list, const QString& key)
{
    return doubleClickRow(list, list ? int(list->row(key)) : -1);
}
// A click on a column header (0-based section).
bool clickHeader(QAbstractItemView* view, int section);
// A click on the tab of page index; true when that page is shown then.
bool clickTab(QTabWidget* tabs, int index);

// The button of a toolbar action by the action's object name; fails unless
// it is shown inside the toolbar (not in the overflow) and enabled.
QToolButton* toolButton(QToolBar* bar, const QString& actionName);
bool pressToolButton(QToolBar* bar, const QString& actionName);
// The drop-down arrow of a button with a menu: opens the menu.
bool pressToolButtonArrow(QToolBar* bar, const QString& actionName);

// Triggers an action found by object name below root, only when it is
// enabled and visible, as a person can only choose such an item.
bool triggerAction(QObject* root, const QString& name);
// Clicks an item of a menu that is shown (popup or exec).
bool clickMenuItem(QMenu* menu, QAction* item);
// Clicks through a menu that pops up: each name is an item's or a submenu's
// object name, the last one the item to choose.
bool choose(QMenu* menu, const QStringList& path);
// The popup menu shown now, if any.
QMenu* shownMenu();

// Types text into w (it gets the focus first).
bool type(QWidget* w, const QString& text);

// A key pressed and released at the widget that has the focus (the active
// window when none has it).
bool key(int key, Qt::KeyboardModifiers mods = {});
// The same at a given widget, which is given the focus first.
bool keyAt(QWidget* w, int key, Qt::KeyboardModifiers mods = {});
// A key pressed and released at a control, sent to it whether or not it has
// the focus (the keys a window's filter sees).
bool key(QWidget* w, int key, Qt::KeyboardModifiers mods = {});
// A chord as a person types it: the modifier keys go down, then the key;
// then either the key is let go before the modifiers, or (fast typing) the
// modifiers before the key, whose release then carries none.
enum class Release { KeyFirst, ModifiersFirst };
bool chord(int key, Qt::KeyboardModifiers mods, Release order);

// Runs action on the event loop once a widget of the given name (object
// name or class) is the active modal window or a shown popup menu, then
// stops looking. For answering a dialog or menu that a click opens with
// its own event loop.
void whenShown(const QString& name, std::function<void(QWidget*)> action, int ms = 5000);

// Runs act on the modal dialog of class T once it is shown and has the
// focus (a command that opens one waits in it); the dialog is expected
// meanwhile, and a failure is added when it never shows.
template <class T>
void whenModal(std::function<void(T*)> act, int ms = 5000)
{
    const QString name = QString::fromLatin1(T::staticMetaObject.className());
    auto expected = std::make_shared<modal_guard::ExpectModal>(name);
    whenShown(
        name,
        [act, expected](QWidget* w) {
            if (T* dialog = qobject_cast<T*>(w))
                act(dialog);
        },
        ms);
}

// While it lives, runs action on each modal window of the given object name
// that shows (once a window), after making it the active window; for a
// command that may open the same dialog again. Counts the runs.
class WhenModal {
public:
    WhenModal(QString name, std::function<void(QWidget*)> action);
    int count() const { return count_; }

private:
    QString name_;
    std::function<void(QWidget*)> action_;
    modal_guard::ExpectModal expected_;
    QTimer timer_;
    QPointer<QWidget> last_;
    int count_ = 0;
};

} // namespace input
