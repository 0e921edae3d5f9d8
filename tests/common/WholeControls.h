#pragma once
// A window as a person sees it at any scale factor: on the screen, and every
// control it shows standing whole inside the control that holds it, at least
// as large as its text needs, and no toolbar button pushed into an overflow.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

namespace input {

// skip: controls (and their children) that are meant to be clipped.
inline void expectControlsWhole(QWidget* window, const std::function<bool(const QWidget*)>& skip = {})
{
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(QStringLiteral("%1 at scale %2, %3 x %4")
                     .arg(window->objectName(), qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                     .arg(window->width())
                     .arg(window->height())
                     .toStdString());
    if (QScreen* screen = window->screen()) {
        EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()))
            << "window does not fit the screen";
    }
    const auto skipped = [&](const QWidget* w) {
        for (const QWidget* p = w; p && p != window; p = p->parentWidget())
            if (skip && skip(p))
                return true;
        return false;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || skipped(w))
            continue;
        QWidget* parent = w->parentWidget();
        QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                  : w->objectName();
        if (parent && !parent->objectName().isEmpty())
            name += QStringLiteral(" in ") + parent->objectName();
        if (parent && !qobject_cast<QTabWidget*>(parent) && !parent->inherits("QStackedWidget")) {
            EXPECT_TRUE(parent->rect().contains(w->geometry()))
                << name.toStdString() << " sticks out of " << parent->objectName().toStdString();
        }
        const bool wantsText = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                               (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->wordWrap() &&
                                !static_cast<QLabel*>(w)->text().isEmpty());
        if (wantsText) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString() << " is cut";
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name.toStdString() << " is cut";
        }
        if (auto* bar = qobject_cast<QToolBar*>(w))
            for (QAction* a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                QWidget* b = bar->widgetForAction(a);
                EXPECT_TRUE(b && b->isVisible()) << name.toStdString() << ": " << a->objectName().toStdString();
            }
    }
}

} // namespace input
