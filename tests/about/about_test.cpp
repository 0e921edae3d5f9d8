// The About program: its window, the credits scroll, the links, the hidden
// label, and one running program per user.

#include "testutil.h"
#include "input.h"
#include "WholeControls.h"

#include "about/About.h"
#include "about/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "store/Module.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QLocalServer>
#include <QMimeData>
#include <QProcess>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

using platform::Dialogs;

namespace {

// Tests the About program at two levels: most cases build its window inside the test process with
// start() and drive the real widgets, while the last ones run the built program as separate
// processes. The fixture holds the module with its settings, the single-instance object and the
// window, and the window is made from the other two. Settings are therefore saved before start(),
// and a test that opens the window again first drops the old window and makes a fresh instance.
// Credits tests stop the real timer and call its handler themselves, so that positions can be
// checked tick by tick.
class AboutTest : public TempHome {
protected:
    // The base class runs first, so the module and its settings are made once the temporary home
    // is in place.
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->Settings.save("Email", "help@example.org");
        m->Settings.save("PageURL", "https://example.org/scenecase/");
        instance = std::make_unique<about::SingleInstance>();
    }
    void TearDown() override
    {
        // The window goes before the instance, because about::Main was given that instance by
        // reference when it made the window.
        w.reset();
        instance.reset();
        // The opener installed by the links test holds references to that test's local variables,
        // which are gone by now, so an empty one takes its place.
        platform::setUrlOpener({});
        TempHome::TearDown();
    }

    // Opens the window through the program's own entry point and waits until it is on screen. The
    // fixture keeps ownership and the returned pointer is only borrowed; it is null when
    // about::Main makes no window, as with an empty argument list. about::Main runs before the
    // assignment frees a previous window, so a caller that starts twice resets w first.
    about::form_Main* start(const QStringList& arguments)
    {
        w = about::Main(*m, arguments, *instance);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
        return w.get();
    }

    // Moves the credits on, tick by tick, until a label on them is inside
    // the box, where a person can click it.
    void scrollIntoView(QWidget* label)
    {
        // From here the credits move only by the calls below. The timer is not started again, so
        // the label stays where the loop leaves it.
        w->tim_Thanks->stop();
        // By the figures in the scroll test a pass takes about a thousand ticks, so 2000 cover
        // more than one whole pass from any starting point.
        for (int i = 0; i < 2000; ++i) {
            // The centre is measured in the box's coordinates, so it changes as the picture moves.
            // The margin of 10 pixels at top and bottom keeps a click on the centre off the
            // clipped edge.
            const QPoint centre = label->mapTo(w->frm_Thanks, label->rect().center());
            if (centre.y() > 10 && centre.y() < w->frm_Thanks->height() - 10)
                return;
            w->tim_Thanks_Timer();
        }
        ADD_FAILURE() << "never in view: " << label->objectName().toStdString();
    }

    static QString program() { return QStringLiteral(SCENECASE_TEST_BIN_DIR) + "/Scenecase01"; }
    static QProcessEnvironment environment()
    {
        // The child starts from this process's environment, so it sees the same variables as the
        // test; only the platform plugin is forced, which lets it run without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Members are destroyed in reverse order, so the window still goes first and the module last
    // if TearDown has not released them.
    std::unique_ptr<sc::Module> m;
    std::unique_ptr<about::SingleInstance> instance;
    std::unique_ptr<about::form_Main> w;
};

} // namespace

TEST(AboutPages, TheArgumentSelectsThePage)
{
    // Spaces around the number are ignored, and whatever is not a valid page, be it text, nothing,
    // 7 or -1, falls back to page 0.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {" 1 ", 1}, {"x", 0}, {"7", 0}, {"-1", 0}, {"", 0}};
    for (const auto& [argument, page] : cases)
        EXPECT_EQ(about::PageOf(QString::fromLatin1(argument)), page) << argument;
}

TEST_F(AboutTest, TheWindowOpensOnThePageItsArgumentSelects)
{
    for (const auto& [argument, page] : {std::pair<QString, int>{"1", 1}, {"0", 0}, {"x", 0}}) {
        SCOPED_TRACE(argument.toStdString());
        ASSERT_NE(start({argument}), nullptr);
        EXPECT_EQ(w->windowTitle(), "About Korvel Scenecase");
        EXPECT_EQ(w->tab_Main->currentIndex(), page);
        EXPECT_EQ(w->tab_Main->tabText(0), "About ");
        EXPECT_EQ(w->tab_Main->tabText(1), "Contacting Us ");
        EXPECT_EQ(w->lab_Email->text(), "help@example.org");
        EXPECT_EQ(w->lab_PageLink->toolTip(), "https://example.org/scenecase/");
        EXPECT_TRUE(w->img_Logo->isVisible());
        EXPECT_FALSE(w->img_LogoEvil->isVisible());
        // The window is dropped and the instance replaced, so the next pass claims afresh instead
        // of meeting the claim of the last one.
        w.reset();
        instance = std::make_unique<about::SingleInstance>();
    }
    // Without an argument the program ends at once.
    EXPECT_EQ(start({}), nullptr);
}

TEST_F(AboutTest, AMissingEmailLeavesTheLinkWithoutCaption)
{
    m->Settings.remove("Email");
    ASSERT_NE(start({"1"}), nullptr);
    EXPECT_EQ(w->lab_Email->text(), "");
}

TEST_F(AboutTest, CloseAndEscapeEndTheProgram)
{
    for (const bool escape : {false, true}) {
        ASSERT_NE(start({"0"}), nullptr);
        // The spy is set up before the key or click, and the count of exactly one also catches a
        // close that reports itself twice.
        QSignalSpy finished(w.get(), &QDialog::finished);
        if (escape)
            input::key(w.get(), Qt::Key_Escape);
        else
            input::click(w->cmd_Close);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(w->isVisible());
        w.reset();
        instance = std::make_unique<about::SingleInstance>();
    }
}

TEST_F(AboutTest, TheCreditsScrollOnTheTimerAfterAPause)
{
    ASSERT_NE(start({"0"}), nullptr);
    // At 70 ms a tick the pause of 20 ticks lasts about 1.4 seconds and tick 60 comes after about
    // 4.2, so the waits of 10 and 20 seconds below leave room for a slow machine.
    EXPECT_EQ(w->tim_Thanks->interval(), 70);
    EXPECT_TRUE(w->tim_Thanks->isActive());
    EXPECT_EQ(w->thanksTop(), 15);
    // The real timer: still for 20 ticks, then moving.
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->thanksTop() < 15; }, 10000));
    // At least 21 rather than exactly 21, since further ticks may pass before the wait looks
    // again.
    EXPECT_GE(w->ThanksTick, 21);
    EXPECT_EQ(w->pic_Thanks->y(), w->thanksTop() / 15);
    // Many ticks on: 15 twips, one pixel, a tick since the pause ended.
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->ThanksTick >= 60; }, 20000));
    // Stopped before the checks so that tick and position belong together. The wait may end later
    // than tick 60, hence the sum from the real count: at tick 60, moving is 40, the top is 15 -
    // 600 = -585 and y is -39.
    w->tim_Thanks->stop();
    const int moving = w->ThanksTick - 20;
    EXPECT_EQ(w->thanksTop(), 15 - 15 * moving);
    EXPECT_EQ(w->pic_Thanks->y(), 1 - moving);
}

TEST_F(AboutTest, EachTickMovesTheCreditsFlashesTheCueAndWrapsAround)
{
    ASSERT_NE(start({"1"}), nullptr);   // the scroll runs whatever page is shown
    w->tim_Thanks->stop();
    // On a busy machine the real timer may have ticked while the window came
    // up: the pause goes on from where it stands.
    ASSERT_LE(w->ThanksTick, 20);
    // If the timer had already reached tick 3, this runs ticks 4 to 20, so the count is 20 in
    // every case and the next call is the first that moves.
    for (int tick = w->ThanksTick + 1; tick <= 20; ++tick)
        w->tim_Thanks_Timer();
    EXPECT_EQ(w->thanksTop(), 15);
    w->tim_Thanks_Timer();
    EXPECT_EQ(w->thanksTop(), 0);
    EXPECT_EQ(w->ThanksDelay, 21);

    std::vector<int> cueShown;
    int wrappedAt = 0;
    // The loop's own count goes on from 22 and gives the tick of the wrap; the limit of 1200 ends
    // it if the wrap never comes.
    for (int tick = 22; tick <= 1200 && !wrappedAt; ++tick) {
        w->tim_Thanks_Timer();
        // isVisibleTo asks whether the cue would show if the box did. Plain isVisible would be
        // false throughout, because the other page is in front.
        if (w->pic_ThanksCigBurn->isVisibleTo(w->frm_Thanks))
            cueShown.push_back(w->ThanksTick);
        // The wrap sets the count to -51, which keeps it in step with the position. Tick 471 finds
        // the top at 15 - 15 * 451 = -6750 in the first pass, and 522 ticks after the wrap it is
        // 1080 - 15 * 522 = -6750 again, so the cue falls on the same spot.
        if (w->ThanksTick == -51)
            wrappedAt = tick;
        // One pixel a tick all the way up, where the box shows it.
        else if (tick % 100 == 0) {
            EXPECT_EQ(w->thanksTop(), 15 - 15 * (tick - 20)) << tick;
            EXPECT_EQ(w->pic_Thanks->y(), 1 - (tick - 20)) << tick;
        }
    }
    // The cue shows twice in the pass, for three ticks each time, and the list would also reveal a
    // flash at a wrong tick.
    EXPECT_EQ(cueShown, (std::vector<int>{471, 472, 473, 501, 502, 503}));
    // 15 twips a tick from tick 21: the top passes -14010 at tick 956.
    EXPECT_EQ(wrappedAt, 956);
    EXPECT_EQ(w->thanksTop(), 1080);
    EXPECT_EQ(w->pic_Thanks->y(), 72);
    EXPECT_TRUE(w->pic_Thanks->isVisibleTo(w->frm_Thanks));
    // After the wrap it goes on moving, and flashes again later in the pass.
    w->tim_Thanks_Timer();
    EXPECT_EQ(w->thanksTop(), 1065);
    EXPECT_EQ(w->ThanksTick, -50);
}

TEST_F(AboutTest, LinksOpenTheirAddressesAndAFailureIsReported)
{
    QList<QUrl> opened;
    bool works = true;
    // Stands in for the desktop's opener: it records the address and returns works. Both are
    // captured by reference, so changing works further down changes the result of later clicks.
    platform::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return works;
    });
    ASSERT_NE(start({"1"}), nullptr);
    QTest::mouseClick(w->lab_Email, Qt::LeftButton);
    QTest::mouseClick(w->lab_PageLink, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("mailto:help@example.org"));
    EXPECT_EQ(opened[1], QUrl("https://example.org/scenecase/"));

    // The credits links, each to its own web address, clicked as they pass.
    w->tab_Main->setCurrentIndex(0);
    opened.clear();
    const struct {
        QLabel* link;
        const char* caption;
        const char* address;
    } credits[] = {
        {w->lab_ThanksLink2, "The Qt framework", "https://www.qt.io/"},
        {w->lab_ThanksLink1, "SQLite", "https://www.sqlite.org/"},
        {w->lab_ThanksLink3, "Debian GNU/Linux", "https://www.debian.org/"},
        {w->lab_ThanksLink4, "Our team", "https://www.example.com/scenecase/team.jpg"},
    };
    for (const auto& c : credits) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.link->text(), c.caption);
        scrollIntoView(c.link);
        // Cleared after the scrolling, so the comparison below demands exactly one address, from
        // this click alone.
        opened.clear();
        QTest::mouseClick(c.link, Qt::LeftButton, {}, c.link->rect().center());
        EXPECT_EQ(opened, QList<QUrl>{QUrl(c.address)});
    }

    // No program for the address: said so, the window stays.
    w->tab_Main->setCurrentIndex(1);
    works = false;
    Dialogs::clearShown();
    QTest::mouseClick(w->lab_PageLink, Qt::LeftButton);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Internet Connection could not be established."});
    // Stops the test here when no dialog was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(w->isVisible());

    // A stored address that is no web address is not opened.
    works = true;
    opened.clear();
    Dialogs::clearShown();
    // Saved while the window is open, so the check holds only if the click reads the setting anew
    // instead of using the address from the start.
    m->Settings.save("PageURL", "file:///etc/passwd");
    QTest::mouseClick(w->lab_PageLink, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    // The opener would have succeeded this time, so the one message comes from the refusal of the
    // address itself.
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
}

TEST_F(AboutTest, HoveringALinkUnderlinesItAndTheStripTakesTheUnderlineOff)
{
    ASSERT_NE(start({"1"}), nullptr);
    QWidget* page = w->tab_Main->widget(1);
    EXPECT_FALSE(w->lab_Email->font().underline());
    // Hover events arrive through the event loop, so each move is followed by a wait that keeps it
    // running until the font changes.
    QTest::mouseMove(w->lab_Email, w->lab_Email->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->lab_Email->font().underline(); }, 2000));
    QTest::mouseMove(w->lab_PageLink, w->lab_PageLink->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->lab_PageLink->font().underline(); }, 2000));
    // The bottom right corner of the page, 3 pixels in, lies off both links, so the pointer leaves
    // the last one without entering another.
    QTest::mouseMove(page, QPoint(page->width() - 3, page->height() - 3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w->lab_PageLink->font().underline(); }, 2000));
    EXPECT_FALSE(w->lab_Email->font().underline());
}

TEST_F(AboutTest, DroppingTheHiddenLabelOnTheLogoSwapsTheLogoForGood)
{
    ASSERT_NE(start({"0"}), nullptr);
    // The hidden label, once the credits bring it into the box, starts a
    // drag of its own when pressed: it carries its caption, which is empty.
    scrollIntoView(w->lab_EasterEgg);
    QTest::mousePress(w->lab_EasterEgg, Qt::LeftButton, {}, w->lab_EasterEgg->rect().center());
    auto* drag = w->lab_EasterEgg->findChild<QDrag*>();   // the test platform ends it at once
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->mimeData()->hasFormat(about::form_Main::dragFormat()));
    EXPECT_EQ(drag->mimeData()->data(about::form_Main::dragFormat()), QByteArray());
    EXPECT_FALSE(drag->pixmap().isNull());
    QTest::mouseRelease(w->lab_EasterEgg, Qt::LeftButton, {}, w->lab_EasterEgg->rect().center());

    // Plays the platform's part in a drag: the enter event comes first, and the drop is sent only
    // when the enter was accepted. True means that the logo accepted both.
    auto dropOnLogo = [this](QMimeData& data) {
        const QPoint at = w->img_Logo->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->img_Logo, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->img_Logo, &drop);
        return drop.isAccepted();
    };
    // Text or a label of another caption does nothing.
    QMimeData text;
    text.setText("");
    EXPECT_FALSE(dropOnLogo(text));
    QMimeData other;
    // This one has the right format, so it is the caption that must turn it away; the plain text
    // above already fails on the format.
    other.setData(about::form_Main::dragFormat(), "Close");
    EXPECT_FALSE(dropOnLogo(other));
    EXPECT_TRUE(w->img_Logo->isVisible());

    QMimeData label;
    label.setData(about::form_Main::dragFormat(), QByteArray());
    EXPECT_TRUE(dropOnLogo(label));
    EXPECT_FALSE(w->img_Logo->isVisible());
    EXPECT_TRUE(w->img_LogoEvil->isVisible());
    EXPECT_EQ(w->img_LogoEvil->toolTip(), "Yeah, it's kinda lame... but it looks definately cool.");
    EXPECT_FALSE(w->img_LogoEvil->pixmap().isNull());
}

TEST_F(AboutTest, EveryControlIsShownWhole)
{
    ASSERT_NE(start({"0"}), nullptr);
    // Keeps the credits still while the controls are measured.
    w->tim_Thanks->stop();
    // The credits picture and its labels are clipped by their box on purpose.
    const auto credits = [this](const QWidget* c) { return c == w->pic_Thanks; };
    for (int page = 0; page < 2; ++page) {
        QTabBar* bar = w->tab_Main->tabBar();
        // The page is changed by a click on its tab, so each page is laid out and in front when
        // its controls are measured.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        SCOPED_TRACE(page);
        input::expectControlsWhole(w.get(), credits);
    }
    // At 15 twips a pixel the smallest size allowed is 484 by 284 pixels.
    EXPECT_GE(w->width(), 7260 / 15);
    EXPECT_GE(w->height(), 4260 / 15);
}

// ------------------------------------------------------------------ one running program

TEST_F(AboutTest, TheRunningOneAnswersOnlyTheRequestToComeForward)
{
    // The process id in the key keeps test runs at the same time apart, and away from the key the
    // program itself uses.
    const QString key = QStringLiteral("ScenecaseTest-%1").arg(QCoreApplication::applicationPid());
    about::SingleInstance first(key);
    QSignalSpy asked(&first, &about::SingleInstance::activationRequested);
    ASSERT_TRUE(first.claim());
    // A second claim finds it running.
    auto send = [&](const QByteArray& line) {
        QLocalSocket s;
        s.connectToServer(key);
        EXPECT_TRUE(s.waitForConnected(2000));
        s.write(line);
        s.flush();
        QByteArray answer;
        // Server and client share this process, so the wait must run the event loop for the server
        // to accept and answer. It ends on a full line or when the other side hangs up, which is
        // how a refused request ends.
        const bool ended = QTest::qWaitFor(
            [&] {
                answer += s.readAll();
                return answer.endsWith('\n') || s.state() != QLocalSocket::ConnectedState;
            },
            3000);
        EXPECT_TRUE(ended);
        return answer + s.readAll();
    };
    EXPECT_EQ(send("activate\n"), "ok\n");
    EXPECT_EQ(asked.count(), 1);
    // Any other line gets no answer and raises no signal, so the count stays at one.
    EXPECT_EQ(send("open /etc/passwd\n"), "");
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(AboutTest, ASocketLeftBehindDoesNotStopTheNextStart)
{
    const QString key = QStringLiteral("ScenecaseTest-stale-%1").arg(QCoreApplication::applicationPid());
    {
        // A server whose socket file stays when it is gone without closing.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(server.listen(key));
        // The path is read while the server listens, because closing forgets it.
        const QString file = server.fullServerName();
        server.close();
        // Closing removed the socket file, so an ordinary file is put at the same path to play the
        // leftover.
        writeAll(file, "left behind");
        ASSERT_TRUE(QFile::exists(file));
    }
    about::SingleInstance next(key);
    // With nobody behind the path the request cannot be handed over, and the claim must then
    // succeed although the name is taken on disk.
    EXPECT_FALSE(next.handOver(200));
    EXPECT_TRUE(next.claim());
}

TEST_F(AboutTest, TheSecondRealProcessBringsTheFirstToTheFrontAndEnds)
{
    // This test's window is the first program; the second is the real one.
    ASSERT_NE(start({"0"}), nullptr);
    QSignalSpy asked(instance.get(), &about::SingleInstance::activationRequested);
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(program(), {"1"});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The first program is this very process, so its event loop has to run to answer the second
    // one. A blocking waitForFinished would leave the request unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
        << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(w->isVisible());
    // The second start asked for page 1, yet the first window stays on page 0: the request only
    // brings it forward.
    EXPECT_EQ(w->tab_Main->currentIndex(), 0);
}

TEST_F(AboutTest, TwoRealProcessesOnlyTheFirstStays)
{
    QProcess first, second, bare;
    for (QProcess* p : {&first, &second, &bare})
        p->setProcessEnvironment(environment());
    first.start(program(), {"0"});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first one listens once its window is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket s;
            // Connecting is enough to show that the first one listens; no line is sent, so nothing
            // is asked of it.
            s.connectToServer(about::SingleInstance::defaultKey());
            return s.waitForConnected(100);
        },
        15000));
    second.start(program(), {"1"});
    // Blocking is fine here, because the process that answers is not this one.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    // Waits until the first one is really gone, so the bare start below meets no running program.
    first.waitForFinished(5000);

    // Nothing running and no argument: the program ends at once.
    bare.start(program(), {});
    ASSERT_TRUE(bare.waitForFinished(15000));
    EXPECT_EQ(bare.exitCode(), 0);
}
