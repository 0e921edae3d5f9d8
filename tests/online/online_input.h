#pragma once
// Input as a person gives it, for the online windows' tests: clicks at a
// control or at a list row's face, toolbar buttons by their faces, typed
// text and keys at the focused control, all through the event delivery.
// A control that is hidden or disabled fails the test.

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QAbstractItemView;
class QToolBar;
class QWidget;

namespace online_input {

bool waitFor(const std::function<bool()>& pred, int ms = 5000);
bool click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {},
           QPoint pos = QPoint(-1, -1));
bool clickRow(QAbstractItemView* view, int row, Qt::MouseButton button = Qt::LeftButton);
bool doubleClickRow(QAbstractItemView* view, int row);
bool clickHeader(QAbstractItemView* view, int section);
bool pressToolButton(QToolBar* bar, const QString& actionName);
bool type(QWidget* w, const QString& text);
bool keyAt(QWidget* w, int key, Qt::KeyboardModifiers mods = {});

} // namespace online_input
