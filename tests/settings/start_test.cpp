/*
 * Starts the program through sc::Main with a callback that makes the start screen, then pumps the
 * event loop by hand until the main window turns up. One test lets the start screen's timer run
 * and checks what is left afterwards. The other stops the timer, looks at the hidden main window
 * before anything is loaded, and starts the timer again. Both close the main window and flush
 * deferred deletes while their sc::Module is still alive.
 */
#include "testutil.h"

#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/dao.h"
#include "core/BusyCursor.h"
#include "settings/form_Splash.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

class StartTest : public TempHome {};

namespace {
// Gives the first match that is visible, or null, so a window that exists but is still hidden
// counts as absent here.
QWidget* visibleTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

TEST_F(StartTest, TheStartScreenOpensTheMainWindowAndCloses)
{
    sc::Module m;
    // A QPointer turns null when its widget is deleted, which lets the test see the start screen
    // go without holding a dangling pointer.
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->tim_Splash->interval(), 300);
    EXPECT_TRUE(splash->tim_Splash->isActive());
    EXPECT_EQ(visibleTopLevel("form_Main"), nullptr) << "the main window waits for the timer";

    // A guard against a hang, not a measured time.
    QDeadlineTimer guard(20000);
    QWidget* main = nullptr;
    while (!(main = visibleTopLevel("form_Main")) && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_NE(main, nullptr);
    // processEvents alone can leave objects waiting on deleteLater, so those deletes are delivered
    // here before the splash pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The caption names the collection the load opened.
    EXPECT_TRUE(main->windowTitle().startsWith("Korvel Scenecase")) << main->windowTitle().toStdString();
    EXPECT_EQ(m.MainWindow, main);
    EXPECT_TRUE(splash.isNull()) << "the start screen is gone";
    EXPECT_EQ(visibleTopLevel("form_Splash"), nullptr);
    EXPECT_EQ(platform::BusyCursor::depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m.AppDir, appDir());

    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m.MainWindow, nullptr);
}

TEST_F(StartTest, TheMainWindowIsBuiltWhileTheStartScreenShowsAndLoadsWhenTheTimerFires)
{
    sc::Module m;
    QPointer<form_Splash> splash;
    sc::Main(m, [&] {
        splash = new form_Splash(m);
        splash->show();
    });
    ASSERT_TRUE(splash);
    splash->tim_Splash->stop();   // fired below, when the test has looked

    // Once the start screen is painted, the main window's controls are made,
    // hidden and without the load. A guard against a hang, not a measured time.
    QDeadlineTimer guard(20000);
    form_Main* main = nullptr;
    while (!main && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The window is still hidden at this stage, so visibleTopLevel would miss it; this search
        // goes by object name alone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("form_Main"))
                main = static_cast<form_Main*>(w);
    }
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(m.MainWindow, main);
    EXPECT_FALSE(m.CollectionDatabase) << "the collection waits for the timer";
    EXPECT_EQ(main->lst_All->headerCount(), 0);
    EXPECT_TRUE(splash->isVisible());

    // The timer's work loads that same window, shows it and closes the start screen.
    splash->tim_Splash->start();
    // The guard is the one set before the first wait, so both waits share its 20 seconds. If it
    // runs out, the checks below fail instead of the test hanging.
    while (!main->isVisible() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(visibleTopLevel("form_Main"), main);
    ASSERT_TRUE(m.CollectionDatabase);
    EXPECT_TRUE(m.CollectionDatabase->isOpen());
    EXPECT_GT(main->lst_All->headerCount(), 0);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(platform::BusyCursor::depth(), 0);

    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
