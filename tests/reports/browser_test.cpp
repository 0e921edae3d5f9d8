// The browser control, offscreen: a filled report shown, read back and
// printed to PDF; navigation kept to local pages.
#include "core/Shell.h"
#include "platform/Browser.h"
#include "core/dao.h"
#include "reports/Report.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {

// The web engine reads these when it starts: as root it needs the sandbox
// off, and headless it has no GPU. Set before main() creates the application.
const bool kWebEngineEnvironment = [] {
    // A value already set in the environment wins over this default.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // The value itself is of no use; it gives the constant an initializer, which is what runs the
    // code above at start-up.
    return true;
}();

// Gives each test a visible browser and collects in a list the addresses that would go to the
// desktop.
class BrowserTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Records the address instead of starting a desktop browser, and returns true as if it had
        // been opened. The function holds this fixture's pointer, so TearDown has to take it out
        // again.
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
        browser = std::make_unique<platform::Browser>();
        browser->resize(800, 600);
        browser->show();
    }
    void TearDown() override
    {
        // The browser goes first, while the recording function is still in place for anything it
        // does on its way out.
        browser.reset();
        platform::setUrlOpener({});
        TempHome::TearDown();
    }
    static void spin(int ms)
    {
        // A nested event loop rather than a sleep: the view gets its loads, titles and link
        // requests through events, which a sleeping thread would not handle.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void runInPage(const QString& js)
    {
        // Scripts of the page are off; the program's own world still runs.
        QEventLoop loop;
        // The script's result is ignored; the call-back only ends the loop, so the script has run
        // on return unless the ten seconds below ran out first.
        browser->view()->page()->runJavaScript(js, QWebEngineScript::ApplicationWorld,
                                               [&](const QVariant&) { loop.quit(); });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The view passes its input to an inner widget, its focus proxy. The events go straight to
        // that widget, as the page would not see them if they were sent to the view.
        QWidget* target = browser->view()->focusProxy();
        ASSERT_NE(target, nullptr);
        const QPointF global = target->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, mods);
        // On release the button that changed is still the left one, but the set of buttons held
        // down is empty.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }

    std::unique_ptr<platform::Browser> browser;
    QList<QUrl> opened;
};

} // namespace

TEST_F(BrowserTest, ShowsFilledReportAndPrintsItToPdf)
{
    sc::Module m;
    m.AppDir = appDir();
    sc::SeedProgramFolder(appDir(), shareDir());
    sc::PrepareProgramFolder(appDir());
    m.CollectionDatabase = dao::Database::create(path("c.twdb"), sc::schema::collectionConnect("quibbel"));
    sc::schema::createCollection(*m.CollectionDatabase);
    m.DVDRecordset = m.CollectionDatabase->openRecordset("DVD");
    m.DVDRecordset->addNew();
    m.DVDRecordset->setField("ID", 1);
    // The ampersand and the angle brackets show whether the value is escaped on its way into the
    // page.
    m.DVDRecordset->setField("Title", "Night & <Day>");
    m.DVDRecordset->setField("Notes", "First line\r\nSecond line");
    m.DVDRecordset->update();

    std::vector<int> progress;
    QObject::connect(browser.get(), &platform::Browser::loadProgress, [&](int p) { progress.push_back(p); });
    sc::ReportContext ctx;
    ctx.reportName = "Standard Cast & Crew Details";
    ctx.mainPage = 2;
    ctx.currentKey = "D1";
    // RefreshReport shows the finished page through this function, so the test's own browser loads
    // it.
    ctx.navigate = [&](const QString& f) { EXPECT_TRUE(browser->navigate(f)); };
    ASSERT_TRUE(sc::RefreshReport(m, ctx));
    ASSERT_TRUE(browser->waitForLoad());
    // The test never sets reportFolder; it reads the folder from the context after the refresh.
    EXPECT_EQ(browser->url(), QUrl::fromLocalFile(ctx.reportFolder + "Temp.html"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    bool ok = false;
    const QString html = browser->htmlSync(10000, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(html.contains("Night &amp; &lt;Day&gt;"));
    // The fill turns the line feed into a break and keeps the carriage return, which the HTML
    // parser then reads as a line feed; hence the "\n" before the break. The form without it is
    // accepted too.
    EXPECT_TRUE(html.contains("First line\n<br>Second line") || html.contains("First line<br>Second line"));

    const QString pdf = path("report.pdf");
    ASSERT_TRUE(browser->printToPdfSync(pdf));
    const QByteArray bytes = readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects: "/Type /Page" matches, while "/Type /Pages", the node of the page tree,
    // is ruled out by the (?!s).
    EXPECT_GE(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page(?!s)")), 1);
}

TEST_F(BrowserTest, OnlyLocalPagesInsideTheView)
{
    EXPECT_FALSE(browser->navigate(QString("http://example.com/")));
    EXPECT_FALSE(browser->navigate(QUrl("https://example.com/")));
    EXPECT_FALSE(browser->navigate(QUrl("ftp://example.com/x")));
    // A refused address is dropped, not passed on to the desktop; that happens only for links
    // followed in the page.
    EXPECT_TRUE(opened.isEmpty());

    const QString page = path("links.html");
    // The new-window link covers the top left 300 by 200 pixels, so a mouse click at (100, 100)
    // hits it. The other links are clicked by script and need no known place.
    writeAll(page, "<html><body>"
                   "<a id='web' href='https://example.com/title?id=1'>web</a>"
                   "<a id='new' target='_blank' href='http://example.org/new'"
                   " style='position:absolute;left:0;top:0;width:300px;height:200px;display:block'>new</a>"
                   "<a id='file' href='second.html'>local</a>"
                   "<a id='other' href='ftp://example.com/x'>ftp</a>"
                   "<script>document.title = 'script ran';</script>"
                   "</body></html>");
    writeAll(path("second.html"), "<html><head><title>Second</title></head><body>two</body></html>");
    ASSERT_TRUE(browser->navigate(page));
    ASSERT_TRUE(browser->waitForLoad());
    EXPECT_NE(browser->view()->title(), "script ran");   // JavaScript is off

    // An outside link goes to the desktop, the page stays.
    runInPage("document.getElementById('web').click()");
    // The click only starts a request that is decided later in the event loop, so the list is read
    // after a wait.
    spin(300);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://example.com/title?id=1"));
    EXPECT_EQ(browser->url(), QUrl::fromLocalFile(page));

    // A link that asks for a new window too, clicked by a person.
    click(QPoint(100, 100));
    // Polls for up to two seconds and stops as soon as the second address arrives.
    for (int i = 0; i < 20 && opened.size() < 2; ++i)
        spin(100);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl("http://example.org/new"));

    // Other schemes go nowhere.
    runInPage("document.getElementById('other').click()");
    // Nothing is expected to happen, so there is no state to poll for; a fixed wait gives a wrong
    // navigation time to show.
    spin(300);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(browser->url(), QUrl::fromLocalFile(page));

    // A local link is followed inside the view.
    runInPage("document.getElementById('file').click()");
    for (int i = 0; i < 50 && browser->view()->title() != "Second"; ++i)
        spin(100);
    EXPECT_EQ(browser->view()->title(), "Second");
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(BrowserTest, RefreshToOutsideAddressGoesNowhere)
{
    const QString page = path("refresh.html");
    // A delay of 0 makes the page leave for the web address by itself right after loading, without
    // a click.
    writeAll(page, "<html><head><meta http-equiv='refresh' content='0; url=http://example.com/'>"
                   "<title>Here</title></head><body>x</body></html>");
    ASSERT_TRUE(browser->navigate(page));
    ASSERT_TRUE(browser->waitForLoad());
    spin(500);
    // Unlike a clicked web link, a refresh is not handed to the desktop either.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(browser->url(), QUrl::fromLocalFile(page));
}

// A file: link is local: clicked in any way, it is shown inside the view or
// goes nowhere, and never reaches the desktop; only the web link after them
// does.
TEST_F(BrowserTest, ClickedFileLinksAreNeverHandedToTheDesktop)
{
    const QString target = path("target.html");
    writeAll(target, "<html><head><title>Target</title></head><body>target</body></html>");
    const QString fileUrl = QUrl::fromLocalFile(target).toString();
    const QString box = " style='position:absolute;left:0;top:0;width:300px;height:200px;display:block'";
    const struct {
        const char* what;
        QString link;
        Qt::KeyboardModifiers mods;
        // False means that the click leads nowhere and the page with the link stays.
        bool showsTarget;
    } cases[] = {
        {"plain", "<a href='" + fileUrl + "'" + box + ">x</a>", Qt::NoModifier, true},
        {"new window", "<a target='_blank' href='" + fileUrl + "'" + box + ">x</a>", Qt::NoModifier, false},
        {"Ctrl held", "<a href='" + fileUrl + "'" + box + ">x</a>", Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString page = path("links.html");
        writeAll(page, ("<html><head><title>Links</title></head><body>" + c.link + "</body></html>").toUtf8());
        ASSERT_TRUE(browser->navigate(page));
        ASSERT_TRUE(browser->waitForLoad());
        click(QPoint(100, 100), c.mods);
        const QString shown = c.showsTarget ? "Target" : "Links";
        // For the cases that stay on "Links" the title is right from the start and this loop ends
        // at once; the fixed wait after it is what would reveal a late navigation or a late call
        // of the opener.
        for (int i = 0; i < 20 && (opened.isEmpty() && browser->view()->title() != shown); ++i)
            spin(100);
        spin(500);
        EXPECT_EQ(browser->view()->title(), shown);
        EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
        // Keeps an address from a failed case from failing the next ones as well.
        opened.clear();
    }

    // The same clicks reach the desktop with a web address.
    writeAll(path("links.html"), ("<html><body><a target='_blank' href='https://example.com/x'" + box +
                                  ">x</a></body></html>").toUtf8());
    ASSERT_TRUE(browser->navigate(path("links.html")));
    ASSERT_TRUE(browser->waitForLoad());
    click(QPoint(100, 100));
    for (int i = 0; i < 30 && opened.isEmpty(); ++i)
        spin(100);
    // This also proves that the simulated click reaches a link at that spot; without it, the empty
    // lists above could mean that no click arrived.
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/x")});
}
