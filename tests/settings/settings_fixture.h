#pragma once
#include "../mainwin/mainwin_fixture.h"
#include "input.h"

#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "settings/SettingsCommands.h"
#include "settings/form_Settings.h"
#include "store/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

// The main window fixture with the first run's settings, the Settings
// command installed and the main window shown; dialogs open over it.
class SettingsDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const auto& [key, value] : sc::firstRunDefaults(appDir()))
            m->Settings.save(key, value);
        sc::InstallSettingsCommands(*m, *f);
        f->updateCommandStates();
        f->resize(900, 600);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        platform::Dialogs::clearShown();
    }
    void TearDown() override
    {
        d.reset();
        MainWindowTest::TearDown();
    }

    // The dialog made as the Settings command makes it, shown without its
    // own event loop.
    form_Settings* open()
    {
        d = std::make_unique<form_Settings>(*m, *f);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d.get();
    }

    QTreeWidgetItem* node(const QString& key) const
    {
        for (QTreeWidgetItemIterator it(d->tvw_Main); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    // Clicks a node of the page tree where a person sees it.
    void clickNode(const QString& key)
    {
        QTreeWidgetItem* n = node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        d->tvw_Main->scrollToItem(n);
        const QRect r = d->tvw_Main->visualItemRect(n);
        QTest::mouseClick(d->tvw_Main->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A toolbar button of the dialog by its key.
    void press(QToolBar* bar, const QString& key)
    {
        QAction* a = form_Settings::button(bar, key);
        ASSERT_NE(a, nullptr) << key.toStdString();
        input::click(bar, a);
    }
    // Clicks a row of one of the dialog's lists.
    static void clickRow(ListView* list, qsizetype row, Qt::KeyboardModifiers mods = {})
    {
        list->scrollTo(list->model()->index(int(row), 0));
        const QRect r = list->visualRect(list->model()->index(int(row), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
    }
    static void doubleClickRow(ListView* list, qsizetype row)
    {
        clickRow(list, row);
        const QRect r = list->visualRect(list->model()->index(int(row), 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void clickItem(QListWidget* list, const QString& text, Qt::KeyboardModifiers mods = {})
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(found.first()).center());
    }
    // Picks an entry of a drop-down list with the arrow keys, as a person
    // does from the keyboard.
    static void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    static void doubleClickItem(QListWidget* list, const QString& text)
    {
        clickItem(list, text);
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    // Clicks a check box or option button on its box, where a person aims.
    static void tick(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
    }
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static QStringList rowTexts(const ListView* list, int column = 0)
    {
        QStringList out;
        for (qsizetype r = 0; r < list->count(); ++r)
            out << list->text(r, column);
        return out;
    }
    static QStringList itemTexts(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The texts of a menu's items that show (a slot may be empty).
    static QStringList shownItems(const std::vector<QAction*>& menu)
    {
        QStringList shown;
        for (QAction* a : menu)
            if (a && a->isVisible())
                shown << a->text();
        return shown;
    }
    QString setting(const QString& key) const { return m->Settings.get(key); }

    std::unique_ptr<form_Settings> d;
};
