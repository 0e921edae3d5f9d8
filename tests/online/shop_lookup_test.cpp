/*
 * Drives the look-up dialog from the editor's Download menu through search, title list and
 * property list, and then checks the editor's fields. A loopback server answers the requests with
 * fixture pages and keeps a log of them. Each test opens an editor and passes lookUp a function
 * that works inside the modal dialog while the menu item's trigger() has not yet returned. The
 * request log and the list of shown messages keep growing, so a test clears them before a step
 * whose effect it counts.
 */
#include "modal_guard.h"
#include "../editors/editor_fixture.h"
#include "LoopbackServer.h"
#include "online/form_Download.h"
#include "input.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

QString fixturePath(const QString& name)
{
    return QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/online/fixtures/") + name;
}

// Gives null when the key is not listed, which tests use to show that an entry is absent. The item
// still belongs to the list.
QTreeWidgetItem* findValue(QTreeWidget* list, const QString& key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (form_Download::itemKey(list->topLevelItem(i)) == key)
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

// The look-up on the two shop sites, driven as a person drives it, against
// a loopback site serving fixture pages in their places.
class ShopLookup : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(server.listening());
        auto& s = m->Settings;
        // The first site's product links are relative and resolve below /imagesite/, whereas the
        // second site's begin with a slash and resolve from the root. The two base addresses
        // differ so that both forms are covered.
        s.save("HostIE", server.base() + "/imagesite/");
        s.save("HostDVDE", server.base() + "/");
        s.save("DownloadTimeout", "5");
        for (const char* list : {"Genre", "Languages", "Subtitles", "Extras"})
            s.save(QStringLiteral("SepChk") + list, "0");
        online::InstallLookup(*m);
        serve("/imagesite/search_result.asp", "ie_search.html");
        serve("/imagesite/product.asp", "ie_dvd.html");
        // The second site's search path is spelled with a capital E and its item path with a small
        // one, so the routes must keep that difference.
        serve("/Exec/v4_search_item.asp", "dvde_search.html");
        serve("/exec/v4_item.asp", "dvde_item.html");
    }

    void serve(const QString& route, const QString& file)
    {
        // A fatal assertion in a helper leaves just the helper; the test that called it goes on.
        ASSERT_TRUE(server.setFile(route, fixturePath(file))) << file.toStdString();
    }

    // The editor's Download menu hands the look-up over; body drives the
    // modal dialog, which is closed afterwards whatever body did.
    void lookUp(const QString& source, const std::function<void(form_Download&)>& body)
    {
        // Shows afterwards that the dialog really opened. Without it, a menu item that did nothing
        // would skip all the checks in body unnoticed.
        bool ran = false;
        modal_guard::ExpectModal expected(QStringLiteral("form_Download"));
        // Queued before trigger(), because that call returns only when the dialog has closed. The
        // timer then fires in the dialog's own event loop, where body can work with it.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<form_Download*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ran = true;
            body(*dlg);
            // A dialog accepted by body is already hidden and keeps its result. One left open
            // would hold up trigger() and with it the test.
            if (dlg->isVisible())
                dlg->done(QDialog::Rejected);
        });
        // The item of the Download button's source menu, as a person picks it.
        QAction* download = editor->buttonAction(editor->tlb_Buttons, "Download");
        ASSERT_NE(download, nullptr);
        ASSERT_NE(download->menu(), nullptr);
        // The source is matched by the action's data, such as "IE" or "DVDE", so the test does not
        // depend on the menu's wording.
        QAction* item = nullptr;
        for (QAction* a : download->menu()->actions())
            if (a->data().toString() == source)
                item = a;
        ASSERT_NE(item, nullptr) << source.toStdString();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(ran);
    }

    // Types the title over what the editor handed over and presses Enter.
    void search(form_Download& d, const QString& title)
    {
        d.txt_Title->selectAll();
        input::type(d.txt_Title, title);
        // Callers read the request log and the title list straight after this, so the search has
        // to be finished by the time the key press returns.
        input::key(d.txt_Title, Qt::Key_Return);
    }

    LoopbackServer server;
};

TEST_F(ShopLookup, DvdProductFromTheFirstSiteFillsTheEditor)
{
    open('D', "New");
    // The look-up has no value for this field; it must still read A-7 after the dialog is
    // accepted.
    editor->setControlText("txt_Number", "A-7");
    lookUp("IE", [&](form_Download& d) {
        EXPECT_FALSE(d.txt_Year->isEnabled());
        EXPECT_FALSE(d.tab_PropertyValues->isTabVisible(form_Download::PageDiscs));
        search(d, "Night of the Living Dead");
        EXPECT_EQ(server.requests(),
                  QStringList{"/imagesite/search_result.asp?ProductFormat=DVD&Description=Night+of+the+Living+Dead"});
        ASSERT_EQ(d.lst_Titles->topLevelItemCount(), 3);
        EXPECT_TRUE(d.lst_Titles->topLevelItem(0)->font(0).bold());
        EXPECT_FALSE(d.cmd_OK->isEnabled());

        // Drops the search request from the log, so that the next comparison sees the product
        // request alone.
        server.clearRequests();
        input::doubleClickRow(d.lst_Titles, 0);
        // The list keeps the link with a "-1" at its end; the request must go out without it, as
        // ProductID=10234.
        EXPECT_EQ(server.requests(), QStringList{"/imagesite/product.asp?ProductFormat=DVD&ProductID=10234"});
        EXPECT_EQ(d.tab_PropertyValues->currentIndex(), form_Download::PageValues);
        EXPECT_TRUE(d.cmd_OK->isEnabled());
        EXPECT_TRUE(d.lab_Status->text().isEmpty());
        ASSERT_NE(findValue(d.lst_PropertyValues, "AspectRatio"), nullptr);
        EXPECT_EQ(findValue(d.lst_PropertyValues, "AspectRatio")->text(1), "1.85:1 / P&S");
        input::click(d.cmd_OK);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(editor->controlText("txt_Title"), "Night of the Living Dead");
    EXPECT_EQ(editor->controlText("cmb_Genre"), "Horror / Science-Fiction / Cult");
    EXPECT_EQ(editor->controlText("txt_Runtime"), "96 min");
    EXPECT_EQ(editor->controlText("cmb_RegionCode"), "Code 1");
    EXPECT_EQ(editor->controlText("txt_Subtitles"), "German / French");
    EXPECT_EQ(editor->controlText("txt_Number"), "A-7");
    // The page's "Yes" values have to arrive as ticked boxes, not as text.
    EXPECT_TRUE(check("chk_169Enhanced")->isChecked());
    EXPECT_TRUE(check("chk_ClosedCaptioned")->isChecked());
}

TEST_F(ShopLookup, TapeSearchAsksForTheVhsProducts)
{
    // Replaces the DVD page that SetUp put on this route, and has to come before the product is
    // requested.
    serve("/imagesite/product.asp", "ie_vhs.html");
    open('T', "New");
    lookUp("IE", [&](form_Download& d) {
        search(d, "Night");
        EXPECT_EQ(server.requests(), QStringList{"/imagesite/search_result.asp?ProductFormat=VHS&Description=Night"});
        ASSERT_EQ(d.lst_Titles->topLevelItemCount(), 1);
        input::doubleClickRow(d.lst_Titles, 0);
        ASSERT_FALSE(server.requests().empty());
        // The log was not cleared after the search, so the product request is its last entry. The
        // assertion before it keeps last() from being called on an empty list.
        EXPECT_EQ(server.requests().last(), "/imagesite/product.asp?ProductFormat=VHS&ProductID=777");
        EXPECT_EQ(findValue(d.lst_PropertyValues, "SoundMix")->text(1), "Surround / Mono");
        EXPECT_EQ(findValue(d.lst_PropertyValues, "169Enhanced"), nullptr);
        input::click(d.cmd_OK);
    });
    EXPECT_EQ(editor->controlText("txt_Title"), "Carnival of Souls");
    EXPECT_EQ(editor->controlText("txt_Language"), "English / French");
}

TEST_F(ShopLookup, SecondSiteItemPagesAndTheDirectAnswer)
{
    open('D', "New");
    lookUp("DVDE", [&](form_Download& d) {
        search(d, "living dead");
        EXPECT_EQ(server.requests(), QStringList{"/Exec/v4_search_item.asp?string=living+dead"});
        ASSERT_EQ(d.lst_Titles->topLevelItemCount(), 3);
        server.clearRequests();
        input::doubleClickRow(d.lst_Titles, 1);
        // The query is passed on whole: src=s stays, and just the "-1" of the list key is dropped.
        EXPECT_EQ(server.requests(), QStringList{"/exec/v4_item.asp?item_id=5678&src=s"});
        ASSERT_NE(findValue(d.lst_PropertyValues, "DiscFormat"), nullptr);

        // A link that leads elsewhere is not followed.
        server.clearRequests();
        platform::Dialogs::clearShown();
        // The look-up has moved the dialog on to the values page, so the titles tab is clicked to
        // bring the list back before another row can be double-clicked. The tab's rectangle is in
        // the tab bar's coordinates, hence the click on the bar.
        QTabBar* inner = d.tab_PropertyValues->tabBar();
        input::click(inner, Qt::LeftButton, {}, inner->tabRect(form_Download::PageTitles).center());
        input::doubleClickRow(d.lst_Titles, 2);
        EXPECT_TRUE(server.requests().isEmpty());
        ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
        EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains("cannot be looked up"));
        // The earlier item had been read successfully, yet its values must not remain open to
        // acceptance after the refused one.
        EXPECT_FALSE(d.cmd_OK->isEnabled());

        // The site answers the search with the item page itself.
        serve("/Exec/v4_search_item.asp", "dvde_item.html");
        search(d, "Night of the Living Dead 1968");
        ASSERT_EQ(d.lst_Titles->topLevelItemCount(), 1);
        EXPECT_EQ(form_Download::itemKey(d.lst_Titles->topLevelItem(0)), "Direct");
        EXPECT_TRUE(d.directHit());
        server.clearRequests();
        input::doubleClickRow(d.lst_Titles, 0);
        // The item page already came as the answer to the search, so opening the single "Direct"
        // entry reads that page and sends nothing.
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(findValue(d.lst_PropertyValues, "Packaging")->text(1), "Snapper Case");
        input::click(d.cmd_OK);
    });
    EXPECT_EQ(editor->controlText("txt_Title"), "Night of the Living Dead");
    EXPECT_EQ(editor->controlText("cmb_Packaging"), "Snapper Case");
    EXPECT_EQ(editor->controlText("txt_Cast"), "Duane Jones, Judith O'Dea, Karl Hardman");
}

TEST_F(ShopLookup, EmptyNoTitleAndSilentSitesEachSaySo)
{
    open('D', "New");
    struct Case {
        const char* source;
        const char* route;
        LoopbackServer::Response answer;
        const char* message;
    };
    // Nothing is set on this one, so it stands for a server that answers without any content.
    LoopbackServer::Response empty;
    LoopbackServer::Response none;
    QFile page(fixturePath("ie_search_none.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    none.body = page.readAll();
    LoopbackServer::Response dvdeNone;
    dvdeNone.body = "<title>DVD Empire - Search</title>No Titles Found.";
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    const Case cases[] = {
        {"IE", "/imagesite/search_result.asp", empty, "Image Entertainment Website. The server might be"},
        {"IE", "/imagesite/search_result.asp", none, "No Titles match the entered query."},
        {"DVDE", "/Exec/v4_search_item.asp", dvdeNone, "No Titles match the entered query."},
        // No answer in time leaves an empty page.
        {"DVDE", "/Exec/v4_search_item.asp", hang, "DVD Empire Website. The server might be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The route is set anew for each case, as three cases would otherwise meet the answer of
        // the one before or the page from SetUp.
        server.setResponse(c.route, c.answer);
        platform::Dialogs::clearShown();
        lookUp(c.source, [&](form_Download& d) {
            // Set on the open dialog before the search, so that the hanging case does not wait for
            // the longer time from the settings.
            d.Inet1.setTimeout(300);
            search(d, "x");
            EXPECT_EQ(d.lst_Titles->topLevelItemCount(), 0);
            // After a failure the user must be able to search again without reopening the dialog.
            EXPECT_TRUE(d.cmd_Search->isEnabled());
        });
        // Exactly one message: a failed search must neither stay silent nor report the same
        // trouble twice.
        ASSERT_EQ(platform::Dialogs::shownTexts().size(), 1);
        EXPECT_TRUE(platform::Dialogs::shownTexts()[0].contains(QLatin1String(c.message)))
            << platform::Dialogs::shownTexts()[0].toStdString();
    }
}
