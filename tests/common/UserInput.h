#pragma once
// Input as a person gives it: clicks and keys go through the application's
// event delivery to the control, never straight to a handler.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace input {

// Clicks a button that a person can see and press.
inline void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the toolbar button of an action.
inline void click(QToolBar* bar, QAction* action)
{
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(action, nullptr);
    auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action));
    click(button);
}

// Presses and releases a key at the widget that has the focus.
inline void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k, mods);
}

// Clicks through a popped-up menu: each name is an item's or a submenu's
// object name, the last one the item to choose.
inline void choose(QMenu* menu, const QStringList& path)
{
    for (const QString& name : path) {
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << name.toStdString();
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name))
                item = a;
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(item->isEnabled()) << name.toStdString();
        QMenu* sub = item->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        menu = sub;
    }
}

// Runs `act` on the modal dialog of type T once it is shown (a command that
// opens one waits in it); gives up after a few seconds.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && ++*ticks < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

} // namespace input
