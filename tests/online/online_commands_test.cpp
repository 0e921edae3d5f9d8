#include "modal_guard.h"
#include "input.h"
#include "../editors/editor_fixture.h"
#include "LoopbackServer.h"
#include "online/OnlineCommands.h"
#include "input.h"
#include "core/Shell.h"
#include "platform/Browser.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

// The main window's web links, Visit URL and the shopping page over a
// small collection; every address a link opens is recorded at the shell.
class OnlineCommands : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto& s = m->Settings;
        s.save("HostIMDb", "http://imdb.test");
        s.save("HostIE", "http://ie.test/imagesite/");
        s.save("HostDVDE", "http://dvde.test/");
        s.save("HostDVDExpress", "http://express.test/");
        s.save("HostDVDTown", "http://town.test/");
        s.save("HostAmazon", "http://amazon.test/");
        s.save("HostBigStar", "http://bigstar.test/");
        s.save("PartnerAmazon", "tag-20");
        s.save("PartnerBigStar", "aff");
        addTitle('D', 1, "Abyss, The", {{"Studio", "Fox Home"}, {"URL", "http://"}});
        addTitle('T', 2, "Brazil");
        addTitle('L', 3, "Casablanca", {{"URL", "http://casablanca.test/rick"}});
        fillLists();
        online::InstallOnlineCommands(*m, *f);
        f->updateCommandStates();
        f->show();
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u.toString(QUrl::FullyEncoded);
            return true;
        });
    }

    void TearDown() override
    {
        platform::setUrlOpener({});
        EditorTest::TearDown();
    }

    // Shows a page and selects the row of a key there (none for "").
    void select(int page, const QString& key)
    {
        f->tab_Main->setCurrentIndex(page);
        ListView* list = page == form_Main::PageRent ? f->lst_Rent : f->pageList(page);
        if (!list)
            return;
        list->clearRowSelection();
        if (!key.isEmpty()) {
            ASSERT_GE(list->row(key), 0) << key.toStdString();
            input::clickRow(list, int(list->row(key)));
        }
    }

    // The Online menu's item, as chosen from the main menu.
    void choose(QAction* item)
    {
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
    }

    QStringList opened;
};

TEST_F(OnlineCommands, SiteLinksTakeTheSelectedRowOfThePagesTheyRead)
{
    // A title beyond Latin-1 keeps its letters, as UTF-8 in percent form.
    addTitle('D', 4, "Łódź", {{"Studio", "Żubr"}});
    fillLists();
    // Search results hold the DVD; the rented-titles page is left on its
    // Customers tab.
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    sc::AddTitle(*m, *f, "D", 1);
    f->tab_Rent->setCurrentIndex(form_Main::RentCustomers);

    struct Case {
        int page;
        const char* key;
        QAction* item;
        const char* url;       // "" when nothing opens
        const char* message;   // "" when none
    };
    const Case cases[] = {
        {form_Main::PageDVD, "D1", f->mnu_FeaturesOnlineDVDTown,
         "http://town.test/dvdspec.asp?title=Abyss%2C%20The&studio=Fox%20Home", ""},
        {form_Main::PageDVD, "D4", f->mnu_FeaturesOnlineDVDTown,
         "http://town.test/dvdspec.asp?title=%C5%81%C3%B3d%C5%BA&studio=%C5%BBubr", ""},
        {form_Main::PageAll, "D4", f->mnu_FeaturesOnlineIMDb, "http://imdb.test/Tsearch?%C5%81%C3%B3d%C5%BA", ""},
        {form_Main::PageDVD, "D1", f->mnu_FeaturesOnlineDVDExpress,
         "http://express.test/consumer/Catalog_Frame.asp?q2=Abyss&pagename=splash_main", ""},
        {form_Main::PageTape, "T2", f->mnu_FeaturesOnlineAmazon,
         "http://amazon.test/exec/obidos/external-search?mode=video&Search=Search&tag=tag-20&keyword=Brazil", ""},
        {form_Main::PageAll, "L3", f->mnu_FeaturesOnlineAmazon, "",
         "The Amazon Shop can only be visited if you have selected a Tape or DVD Title."},
        {form_Main::PageLD, "L3", f->mnu_FeaturesOnlineIMDb, "http://imdb.test/Tsearch?Casablanca", ""},
        // A page a site does not read gives no title.
        {form_Main::PageTape, "T2", f->mnu_FeaturesOnlineIE, "", ""},
        {form_Main::PageLD, "L3", f->mnu_FeaturesOnlineDVDEmpire, "",
         "DVD Empire can only be visited if you have selected a DVD Title."},
        {form_Main::PageAll, "T2", f->mnu_FeaturesOnlineIE,
         "http://ie.test/imagesite/search_result.asp?ProductFormat=VHS&Description=Brazil", ""},
        // The search results give their title whatever tab the rented
        // titles show.
        {form_Main::PageSearch, "D1", f->mnu_FeaturesOnlineBigStar,
         "http://bigstar.test/exp/qsearch.ffr?aff=aff&type=title&query=Abyss%2C+The", ""},
        {form_Main::PageRent, "", f->mnu_FeaturesOnlineDVDTown, "",
         "DVD Town can only be visited if you have selected a DVD Title."},
        // A page without a selected row does nothing.
        {form_Main::PageDVD, "", f->mnu_FeaturesOnlineDVDTown, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item->objectName().toStdString()) + " page " + std::to_string(c.page));
        select(c.page, QLatin1String(c.key));
        opened.clear();
        platform::Dialogs::clearShown();
        choose(c.item);
        EXPECT_EQ(opened, *c.url ? QStringList{QLatin1String(c.url)} : QStringList());
        EXPECT_EQ(platform::Dialogs::shownTexts(), *c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    }
}

TEST_F(OnlineCommands, VisitUrlOpensTheStoredAddressOrOffersTheEditor)
{
    select(form_Main::PageLD, "L3");
    choose(f->mnu_FeaturesOnlineURL);
    EXPECT_EQ(opened, QStringList{"http://casablanca.test/rick"});

    // Only "http://": the question; No leaves it there.
    opened.clear();
    select(form_Main::PageDVD, "D1");
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    choose(f->mnu_FeaturesOnlineURL);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(platform::Dialogs::shownTexts(),
              QStringList{"You did not enter a URL for the selected Title.\n\nWould you like to enter an URL now?"});

    // Yes opens the DVD editor on the page of the web address.
    int page = -1;
    QString title;
    modal_guard::ExpectModal editorShown(QStringLiteral("sc::TitleEditor"));
    QTimer::singleShot(0, [&] {
        auto* ed = qobject_cast<sc::TitleEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(ed, nullptr);
        page = ed->tab_Main->currentIndex();
        title = ed->controlText("txt_Title");
        ed->reject();
    });
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Yes);
    choose(f->mnu_FeaturesOnlineURL);
    EXPECT_EQ(page, 3);
    // Loaded for editing: the selected title.
    EXPECT_EQ(title, "Abyss, The");
}

TEST_F(OnlineCommands, BuyOnlineShowsTheShopSearchOnTheShoppingPage)
{
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    server.setPage("/shop/search.php", "<html><body><p>Results</p></body></html>");
    m->Settings.save("HostShopSearch", server.base() + "/shop/search.php");
    addTitle('D', 5, "Night  of the Living Dead");
    fillLists();
    // As the window's load leaves it.
    f->tab_Main->setTabVisible(form_Main::PageShopping, false);
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageShopping));

    // An empty list: nothing.
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    f->lst_Search->clear();
    choose(f->mnu_TitleBuyOnline);
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageShopping));

    select(form_Main::PageDVD, "D5");
    choose(f->mnu_TitleBuyOnline);
    EXPECT_TRUE(f->tab_Main->isTabVisible(form_Main::PageShopping));
    EXPECT_EQ(f->tab_Main->currentIndex(), form_Main::PageShopping);
    EXPECT_EQ(m->CurrentID, 5);
    platform::Browser* browser = online::ShoppingBrowser(*f);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->waitForLoad(30000));
    EXPECT_EQ(server.requests().value(0), "/shop/search.php?s_combo=Title&wert=Night++of+the+Living+Dead");
    EXPECT_TRUE(browser->htmlSync().contains("Results"));
    // The shop's pages show inside; other sites do not.
    EXPECT_TRUE(browser->showsInside(QUrl(server.base() + "/shop/item.php?id=1")));
    EXPECT_FALSE(browser->showsInside(QUrl("http://elsewhere.test/")));
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(input::pressToolButton(f->tlb_Shopping, "Close"));
    EXPECT_FALSE(f->tab_Main->isTabVisible(form_Main::PageShopping));
}

// An unreachable shop: the page cannot show, and the message says why, in
// the words the look-ups use.
TEST_F(OnlineCommands, BuyOnlineSaysWhyTheShopCouldNotBeReached)
{
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    LoopbackServer::Response closing;
    closing.mode = LoopbackServer::Mode::CloseAtOnce;
    server.setResponse("/shop/search.php", closing);
    const quint16 closed = LoopbackServer::closedPort();
    const struct {
        const char* what;
        QString host;
        QString message;
    } cases[] = {
        {"nothing listens", QString("http://127.0.0.1:%1/shop/search.php").arg(closed),
         QString("The connection to 127.0.0.1:%1 was refused.").arg(closed)},
        {"closed at once", server.base() + "/shop/search.php",
         QString("127.0.0.1:%1 closed the connection before the page was complete.").arg(server.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m->Settings.save("HostShopSearch", c.host);
        select(form_Main::PageDVD, "D1");
        platform::Dialogs::clearShown();
        choose(f->mnu_TitleBuyOnline);
        EXPECT_EQ(f->tab_Main->currentIndex(), form_Main::PageShopping);
        platform::Browser* browser = online::ShoppingBrowser(*f);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([] { return !platform::Dialogs::shownTexts().isEmpty(); }, 30000));
        browser->waitForLoad(30000);
        QTest::qWait(50);
        EXPECT_EQ(platform::Dialogs::shownTexts(), QStringList{c.message});
        ASSERT_FALSE(platform::Dialogs::shown().empty());
        EXPECT_EQ(platform::Dialogs::shown().back().icon, platform::Dialogs::Icon::Warning);
        EXPECT_TRUE(opened.isEmpty());
    }
}


namespace {

// How many elements of the page shown take room on it; -1 when the page
// does not answer.
int elementsWithABox(platform::Browser* browser)
{
    int count = -1;
    QEventLoop loop;
    browser->view()->page()->runJavaScript(
        "Array.from(document.querySelectorAll('body *')).filter(e => {"
        "  const r = e.getBoundingClientRect();"
        "  return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility != 'hidden'; }).length",
        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            count = v.isValid() ? v.toInt() : -1;
            loop.quit();
        });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return count;
}

// True when the view paints one colour all over.
bool blank(platform::Browser* browser)
{
    const QImage picture = browser->view()->grab().toImage();
    if (picture.isNull())
        return false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                return false;
    return true;
}

// A load that failed leaves the page standing empty: nothing on it takes
// room, and it paints one colour all over.
void expectEmptied(platform::Browser* browser)
{
    EXPECT_TRUE(input::waitFor([&] { return !browser->isLoading() && elementsWithABox(browser) == 0; }, 10000))
        << elementsWithABox(browser);
    EXPECT_TRUE(input::waitFor([&] { return blank(browser); }, 10000));
}

} // namespace

// The shop cannot be reached: after the message the page stands empty, with
// nothing of the engine's own error page (an empty button at its left), and
// the next Buy Online shows the shop again.
TEST_F(OnlineCommands, BuyOnlineThatFailsLeavesTheShoppingPageEmpty)
{
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    LoopbackServer::Response closing;
    closing.mode = LoopbackServer::Mode::CloseAtOnce;
    server.setResponse("/shop/broken.php", closing);
    server.setPage("/shop/search.php", "<html><body><p>Results</p></body></html>");
    const struct {
        const char* what;
        QString host;
    } cases[] = {
        {"nothing listens", QString("http://127.0.0.1:%1/shop/search.php").arg(LoopbackServer::closedPort())},
        {"closed at once", server.base() + "/shop/broken.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m->Settings.save("HostShopSearch", c.host);
        select(form_Main::PageDVD, "D1");
        platform::Dialogs::clearShown();
        ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
        ASSERT_EQ(f->tab_Main->currentIndex(), form_Main::PageShopping);
        platform::Browser* browser = online::ShoppingBrowser(*f);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(input::waitFor([] { return !platform::Dialogs::shownTexts().isEmpty(); }, 30000));
        expectEmptied(browser);
        EXPECT_EQ(platform::Dialogs::shownTexts().size(), 1);
    }

    m->Settings.save("HostShopSearch", server.base() + "/shop/search.php");
    select(form_Main::PageDVD, "D1");
    ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
    platform::Browser* browser = online::ShoppingBrowser(*f);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(input::waitFor([&] { return browser->htmlSync().contains("Results"); }, 30000));
    EXPECT_EQ(elementsWithABox(browser), 1);
    EXPECT_TRUE(opened.isEmpty());
}


// A host that takes the connection and never sends a byte: the engine would
// wait on it for ever. The page gives up after the page fetches' time-out,
// with the message other failures get, over an empty page; a page that has
// come stays, though one of its pictures never does.
TEST_F(OnlineCommands, BuyOnlineFromAShopThatNeverAnswersGivesUpInTime)
{
    LoopbackServer server;
    ASSERT_TRUE(server.listening());
    LoopbackServer::Response silent;
    silent.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/shop/silent.php", silent);
    server.setResponse("/shop/silent.jpg", silent);
    server.setPage("/shop/search.php", "<html><body><p>Results</p></body></html>");
    server.setPage("/shop/pictures.php", "<html><body><p>Results</p><img src='/shop/silent.jpg'></body></html>");
    m->Settings.save("DownloadTimeout", "2");
    const QString message = QString("127.0.0.1:%1 did not answer within 2 seconds.").arg(server.port());

    m->Settings.save("HostShopSearch", server.base() + "/shop/silent.php");
    select(form_Main::PageDVD, "D1");
    platform::Dialogs::clearShown();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
    ASSERT_EQ(f->tab_Main->currentIndex(), form_Main::PageShopping);
    platform::Browser* browser = online::ShoppingBrowser(*f);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(input::waitFor([] { return !platform::Dialogs::shownTexts().isEmpty(); }, 30000));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(server.requests(), QStringList{"/shop/silent.php?s_combo=Title&wert=Abyss%2C+The"});
    EXPECT_EQ(platform::Dialogs::shownTexts(), QStringList{message});
    EXPECT_EQ(platform::Dialogs::shown().back().icon, platform::Dialogs::Icon::Warning);
    expectEmptied(browser);
    // Nothing more comes of the load given up.
    QTest::qWait(2500);
    EXPECT_EQ(platform::Dialogs::shownTexts().size(), 1);

    // Asked again while the page still waits: the new load gets the whole
    // time, and only one message comes.
    m->Settings.save("DownloadTimeout", "4");
    platform::Dialogs::clearShown();
    select(form_Main::PageDVD, "D1");
    ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
    QTest::qWait(1000);
    ASSERT_TRUE(platform::Dialogs::shownTexts().isEmpty());
    select(form_Main::PageDVD, "D1");
    clock.restart();
    ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
    ASSERT_TRUE(input::waitFor([] { return !platform::Dialogs::shownTexts().isEmpty(); }, 30000));
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_LT(clock.elapsed(), 12000);
    QTest::qWait(2500);
    EXPECT_EQ(platform::Dialogs::shownTexts(),
              QStringList{QString("127.0.0.1:%1 did not answer within 4 seconds.").arg(server.port())});
    EXPECT_TRUE(blank(browser));
    m->Settings.save("DownloadTimeout", "2");

    // The shop back: its page shows, and stays without a message however
    // long it is shown, also when a picture of it never comes.
    for (const char* page : {"/shop/search.php", "/shop/pictures.php"}) {
        SCOPED_TRACE(page);
        m->Settings.save("HostShopSearch", server.base() + page);
        platform::Dialogs::clearShown();
        select(form_Main::PageDVD, "D1");
        ASSERT_TRUE(input::pressToolButton(f->tlb_Main, "Shopping"));
        EXPECT_TRUE(input::waitFor([&] { return browser->htmlSync().contains("Results"); }, 30000));
        QTest::qWait(2500);
        EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty())
            << platform::Dialogs::shownTexts().join("|").toStdString();
        EXPECT_TRUE(browser->htmlSync().contains("Results"));
        EXPECT_GE(elementsWithABox(browser), 1);
    }
    EXPECT_TRUE(server.requests().contains("/shop/silent.jpg"));
    EXPECT_TRUE(opened.isEmpty());
}
