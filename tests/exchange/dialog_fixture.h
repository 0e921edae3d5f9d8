/*
 * Starts the program in a temporary home, fills its collection and shows the main window, so that
 * dialog tests work on a live window with known titles. SetUp fixes the order: the module first,
 * then the titles and the command registration, and the window last. The helpers send mouse events
 * to list and tree viewports and measure whether controls fit their window. Derived fixtures share
 * the module, the window and the collection path, and may write further titles into a collection
 * file.
 */
#pragma once
#include "testutil.h"

#include "input.h"
#include "exchange/ExportImportCommands.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QToolButton>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>
#include <QAction>
#include <QTimer>

// The program after its first run with the main window shown over the home
// collection, which holds titles of all three media, and the export and
// import commands registered as the program registers them.
class ExchangeWindowTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
        fillHome();
        // Registered before the window is built, so that its creation can run the extension. The
        // cast is unchecked and relies on the hook being handed the main window.
        m->MainWindowExtensions.push_back(
            [this](QWidget* w) { sc::InstallExportImportCommands(*m, *static_cast<form_Main*>(w)); });
        openMainWindow();
    }
    void TearDown() override
    {
        // The window was built on *m, so it goes first, then the module, and the home folder last.
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Runs before the window exists, so an override may use m and home but not f. Tests count on
    // these four titles: two tapes, one LD, one DVD.
    virtual void fillHome()
    {
        add("Tape", 1, {{"Title", "Alien"}, {"Year", "1979"}, {"Genre", "Science Fiction"}});
        add("Tape", 2, {{"Title", "Heat"}, {"Year", "1995"}});
        add("LD", 1, {{"Title", "The Matrix"}, {"Year", "1999"}});
        add("DVD", 1, {{"Title", "Amélie"}, {"Year", "2001"}});
    }

    void openMainWindow()
    {
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->show();
        QApplication::setActiveWindow(f.get());
        f->lst_All->setFocus();
        // Drops dialogs recorded during the start, so that a test can compare the recorded list
        // exactly.
        platform::Dialogs::clearShown();
    }

    void add(const QString& table, qint64 id, const QMap<QString, QString>& fields, const QString& file = QString())
    {
        // An empty file name means the home collection.
        auto db = dao::Database::open(file.isEmpty() ? home : file, sc::schema::collectionConnect(m->Settings));
        auto rs = db->openRecordset(table);
        rs->addNew();
        rs->setField("ID", id);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            rs->setField(it.key(), it.value());
        rs->update();
    }

    // Database, then the item, through the main menu as a person opens it.
    void chooseDatabaseItem(const char* item)
    {
        input::click(f->pic_Menu);
        input::choose(f->mnu_PopMenu, {"mnu_MenuDatabase", QString::fromLatin1(item)});
    }

    static void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ASSERT_LT(row, list->count());
        // The item rectangle is in viewport coordinates, so the row is scrolled into view first
        // and the click goes to the viewport, not to the list.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(list->item(row)).center());
    }
    static void doubleClickRow(QListWidget* list, int row)
    {
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void clickRow(QTreeWidget* tree, int row)
    {
        QTreeWidgetItem* it = tree->topLevelItem(row);
        // topLevelItem gives null for a row that does not exist. The assertion leaves this helper,
        // not the calling test.
        ASSERT_NE(it, nullptr);
        tree->scrollToItem(it);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
    }
    static void doubleClickRow(QTreeWidget* tree, int row)
    {
        QTreeWidgetItem* it = tree->topLevelItem(row);
        tree->scrollToItem(it);
        const QPoint at = tree->visualItemRect(it).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    // Every control a person should see lies whole inside its window and is
    // at least as large as it needs to be.
    static void expectNothingCutOff(QWidget* window)
    {
        SCOPED_TRACE(QStringLiteral("scale %1, window %2 x %3")
                         .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                         .arg(window->width())
                         .arg(window->height())
                         .toStdString());
        const QRect inside = window->rect();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Controls on a tab page that is not in front do not count as visible here, so a
            // caller has to turn to each page and call again. Names with qt_ are Qt's own inner
            // widgets, and menus are windows of their own.
            if (!w->isVisibleTo(window) || w->objectName().startsWith("qt_") || qobject_cast<QMenu*>(w))
                continue;
            const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
            // Nested widgets have positions relative to their parent; mapTo brings them into the
            // window's coordinates, the same as those of inside.
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r)) << name.toStdString();
            // No toolbar button pushed into the bar's overflow.
            if (auto* bar = qobject_cast<QToolBar*>(w))
                for (QAction* a : bar->actions()) {
                    if (!a->isSeparator()) {
                        // Buttons in the overflow are hidden. isVisible also needs the window
                        // itself to be on screen, so call this after show().
                        EXPECT_TRUE(bar->widgetForAction(a) && bar->widgetForAction(a)->isVisible())
                            << a->objectName().toStdString();
                    }
                }
            // A control inside a scroll area or a page strip is the area's business.
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QComboBox*>(w)) {
                const QSize need = w->minimumSizeHint();
                EXPECT_GE(w->width(), need.width()) << name.toStdString();
                EXPECT_GE(w->height(), need.height()) << name.toStdString();
            }
        }
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home;
};
