/*
 * Sends simulated mouse and key events to widgets once a shared guard has found the target
 * present, shown and enabled. A refused input records a test failure and returns false, so the
 * calling test carries on unless it looks at the result. The row helpers share one step that
 * scrolls to the row and picks a point on it, while the header and toolbar helpers first find the
 * widget that really takes the click.
 */
#include "online_input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace online_input {

namespace {

// The null test has to come first, because the later messages read the widget's name.
bool reachable(QWidget* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << what << ": no such control";
        return false;
    }
    const std::string name = w->objectName().toStdString();
    if (!w->isVisible()) {
        ADD_FAILURE() << what << ": " << name << " is not shown";
        return false;
    }
    if (!w->isEnabled()) {
        ADD_FAILURE() << what << ": " << name << " is disabled";
        return false;
    }
    return true;
}

// The centre of a row's face in the viewport, scrolled into view first.
bool rowPoint(QAbstractItemView* view, int row, QPoint* at)
{
    if (!reachable(view, "row"))
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    if (!index.isValid()) {
        ADD_FAILURE() << view->objectName().toStdString() << " has no row " << row;
        return false;
    }
    view->scrollTo(index);
    // Clipping keeps the point inside the visible part: a row 600 wide in a viewport 200 wide
    // would otherwise be clicked near x 300, outside the viewport.
    const QRect r = view->visualRect(index).intersected(view->viewport()->rect());
    if (r.isEmpty()) {
        ADD_FAILURE() << "row " << row << " of " << view->objectName().toStdString() << " is not in view";
        return false;
    }
    *at = r.center();
    return true;
}

} // namespace

// Events are processed while it polls, so timers and network replies can make pred true. Running
// out of time returns false and records no failure.
bool waitFor(const std::function<bool()>& pred, int ms) { return QTest::qWaitFor(pred, ms); }

bool click(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    if (!reachable(w, "click"))
        return false;
    QTest::mouseClick(w, button, mods, pos == QPoint(-1, -1) ? w->rect().center() : pos);
    return true;
}

bool clickRow(QAbstractItemView* view, int row, Qt::MouseButton button)
{
    QPoint at;
    if (!rowPoint(view, row, &at))
        return false;
    // The point is in viewport coordinates, so the click goes to the viewport and not to the view.
    QTest::mouseClick(view->viewport(), button, {}, at);
    return true;
}

bool doubleClickRow(QAbstractItemView* view, int row)
{
    QPoint at;
    if (!rowPoint(view, row, &at))
        return false;
    // A person's double-click starts with a click that selects the row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

bool clickHeader(QAbstractItemView* view, int section)
{
    auto* tree = qobject_cast<QTreeView*>(view);
    QHeaderView* header = tree ? tree->header() : nullptr;
    if (!reachable(header, "header"))
        return false;
    // Aims at the middle of the section: one that starts at 100 and is 80 wide is clicked at x
    // 140.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    return true;
}

bool pressToolButton(QToolBar* bar, const QString& actionName)
{
    QAction* action = bar ? bar->findChild<QAction*>(actionName) : nullptr;
    if (!action) {
        ADD_FAILURE() << "no toolbar action " << actionName.toStdString();
        return false;
    }
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!reachable(button, "toolbar button"))
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

bool type(QWidget* w, const QString& text)
{
    if (!reachable(w, "type"))
        return false;
    w->setFocus();
    QTest::keyClicks(w, text);
    return true;
}

bool keyAt(QWidget* w, int key, Qt::KeyboardModifiers mods)
{
    if (!reachable(w, "key"))
        return false;
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key), mods);
    return true;
}

} // namespace online_input
