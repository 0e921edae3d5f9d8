/*
 * Checks that an exception leaving an event handler is caught, logged, shown as a message and
 * recorded, while the window stays usable. The fixture owns a window with one button whose click
 * counts a run and then calls a replaceable function. The tests throw from that function or from a
 * timer and compare the shown dialogs, the caught list and, for the button, the lines of
 * Error.log.
 */
#include "testutil.h"

#include "input.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/ErrorTrap.h"
#include "platform/GuardedApplication.h"

#include <QDate>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using platform::Dialogs;
using platform::GuardedApplication;

// A window whose button runs what the test gives it.
class GuardTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        platform::ErrorTrap::setLogFolder(appDir());
        window = std::make_unique<QWidget>();
        // Both object names matter: the expected place "form_Test.cmd_Run" in the messages is
        // built from them.
        window->setObjectName("form_Test");
        button = new QPushButton("Run", window.get());
        button->setObjectName("cmd_Run");
        new QVBoxLayout(window.get());
        window->layout()->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] {
            // Counted before the body is called, so a run that throws still counts.
            ++runs;
            if (body)
                body();
        });
        window->show();
    }
    void TearDown() override
    {
        // Deletes the button and the layout too, as the window is their parent; the raw button
        // pointer dangles from here on.
        window.reset();
        TempHome::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    std::function<void()> body;
    int runs = 0;
};

TEST_F(GuardTest, AnExceptionLeavingAHandlerIsLoggedShownAndTheWindowGoesOn)
{
    const struct {
        const char* name;
        std::function<void()> thrower;
        QString text;
    } cases[] = {
        {"program error", [] { throw platform::Error("Disk or network error."); }, "Disk or network error."},
        {"two-line text", [] { throw platform::Error("Not stored.\n\nLocked."); }, "Not stored.\n\nLocked."},
        {"library error", [] { throw std::runtime_error("vector too long"); }, "vector too long"},
        {"anything else", [] { throw 42; }, "Unknown error."},
    };
    int expectedRuns = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs::clearShown();
        body = c.thrower;
        input::click(button);
        ++expectedRuns;
        EXPECT_EQ(runs, expectedRuns);
        ASSERT_EQ(Dialogs::shown().size(), 1u);
        // The event in brackets is the mouse release because a button emits clicked while it
        // handles that event.
        EXPECT_EQ(Dialogs::shown()[0].text,
                  "An error occurred in form_Test.cmd_Run (MouseButtonRelease):\n" + c.text);
        EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Critical);
        EXPECT_EQ(Dialogs::shown()[0].buttons, Dialogs::Buttons::Ok);
        // One entry is expected for every case in turn, so reading the list must also empty it.
        EXPECT_EQ(GuardedApplication::takeCaught(),
                  QStringList{"form_Test.cmd_Run (MouseButtonRelease): " + c.text});

        // The button is not left pressed and works again.
        body = nullptr;
        EXPECT_FALSE(button->isDown());
        input::click(button);
        ++expectedRuns;
        EXPECT_EQ(runs, expectedRuns);
    }
    const QString log = QString::fromUtf8(readAll(appDir() + "Error.log"));
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    // One line an error.
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    // Four cases give four lines although the second text holds two line feeds: "Not
    // stored.\n\nLocked." is logged as "Not stored. Locked."
    ASSERT_EQ(lines.size(), 4) << log.toStdString();
    EXPECT_EQ(lines[0], today + ": Disk or network error. @ form_Test.cmd_Run (MouseButtonRelease)");
    EXPECT_EQ(lines[1], today + ": Not stored. Locked. @ form_Test.cmd_Run (MouseButtonRelease)");
}

TEST_F(GuardTest, ATimersHandlerIsGuardedAndTheLoopGoesOn)
{
    bool later = false;
    QTimer::singleShot(0, window.get(), [] { throw platform::Error("From a timer."); });
    // Fires after the throwing timer, so the flag can turn true only if the loop survived the
    // exception.
    QTimer::singleShot(5, window.get(), [&later] { later = true; });
    EXPECT_TRUE(QTest::qWaitFor([&later] { return later; }, 2000));
    const QStringList caught = GuardedApplication::takeCaught();
    ASSERT_EQ(caught.size(), 1);
    EXPECT_TRUE(caught[0].endsWith(": From a timer.")) << caught[0].toStdString();
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
}
