/*
 * Binds the main window's command names to handlers that turn the selected row into a web address
 * or open the download dialog. InstallOnlineCommands registers the handlers; VisitSite, VisitURL
 * and BuyOnline then read the current page's list when they run, so they act on the selection of
 * that moment. VisitSite and VisitURL hand the address to sc::RunBrowser, while BuyOnline loads it
 * into a browser inside the shopping page. That browser is not kept in a variable: it is looked up
 * as a child of its page, and BuyOnline makes it on first use. The module's recordsets and
 * selection are shared with the rest of the program.
 */
#include "online/OnlineCommands.h"

#include "editors/Editors.h"
#include "editors/TitleEditor.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "online/CovershotsPage.h"
#include "online/form_Download.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "platform/Browser.h"
#include "store/Common.h"
#include "store/Module.h"

#include <QAction>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

using platform::Dialogs;

namespace online {

namespace {

// Passed to ErrorTrap::run together with the handler's name.
const char* const kFile = "form_Main";

// A selected row taken apart: the text of column 0, and the medium and record number that SplitKey
// reads from the row's key.
struct Row {
    QString title;
    QString medium;
    long long id = 0;
};

// The list whose selected row gives a title on a page: the four title
// lists, the rented titles while their tab is shown, the search results.
ListView* titleList(form_Main& f, int page)
{
    switch (page) {
    case form_Main::PageAll:
    case form_Main::PageTape:
    case form_Main::PageDVD:
    case form_Main::PageLD:
    case form_Main::PageSearch:
        return f.pageList(page);
    case form_Main::PageRent:
        return f.tab_Rent && f.tab_Rent->currentIndex() == form_Main::RentTitles ? f.lst_Rent : nullptr;
    default:
        return nullptr;
    }
}

// The last selected row, as SelectedTitles takes it.
std::optional<Row> selectedRow(const ListView* list)
{
    // A null list counts as one without a selection, so callers may pass the result of titleList
    // unchecked.
    const QList<qsizetype> rows = list ? list->selectedRows() : QList<qsizetype>();
    if (rows.isEmpty())
        return std::nullopt;
    Row r;
    r.title = list->text(rows.last(), 0);
    // A key that does not split gives the same empty result as no selection, so callers never see
    // a half-filled Row.
    if (!sc::SplitKey(list->key(rows.last()), &r.medium, &r.id))
        return std::nullopt;
    return r;
}

// Picks the recordset for the medium letters T, L and D. The module keeps ownership, and any other
// medium gives nullptr, which callers must test for.
dao::Recordset* recordsetOf(sc::Module& m, const QString& medium)
{
    if (medium == QLatin1String("T"))
        return m.TapeRecordset.get();
    if (medium == QLatin1String("L"))
        return m.LDRecordset.get();
    if (medium == QLatin1String("D"))
        return m.DVDRecordset.get();
    return nullptr;
}

// The handler name for ErrorTrap::run. The switch has no default; the empty name after it serves a
// value outside the listed sites.
const char* handlerOf(Site site)
{
    switch (site) {
    case Site::IMDb:
        return "mnu_FeaturesOnlineIMDb_Click";
    case Site::IE:
        return "mnu_FeaturesOnlineIE_Click";
    case Site::DVDExpress:
        return "mnu_FeaturesOnlineDVDExpress_Click";
    case Site::DVDEmpire:
        return "mnu_FeaturesOnlineDVDEmpire_Click";
    case Site::DVDTown:
        return "mnu_FeaturesOnlineDVDTown_Click";
    case Site::Amazon:
        return "mnu_FeaturesOnlineAmazon_Click";
    case Site::BigStar:
        return "mnu_FeaturesOnlineBigStar_Click";
    }
    return "";
}

// Finds the shopping browser or, with create set, makes it. The early return matters: layout,
// browser and loadFailed connection are made a single time, so a failed load gives one message and
// the widget never gets a second layout. The page widget is the parent and deletes the browser.
platform::Browser* shoppingBrowser(form_Main& f, bool create)
{
    auto* b = f.brw_Shopping->findChild<platform::Browser*>(QString(), Qt::FindDirectChildrenOnly);
    if (b || !create)
        return b;
    auto* lay = new QVBoxLayout(f.brw_Shopping);
    lay->setContentsMargins(0, 0, 0, 0);
    b = new platform::Browser(f.brw_Shopping);
    b->setObjectName(QStringLiteral("brw_ShoppingView"));
    lay->addWidget(b);
    // An unreachable shop: say why, as the look-ups do, over an empty page.
    // The engine's own error page fills its texts by script, which is off,
    // and would leave an empty button standing on the page.
    QObject::connect(b, &platform::Browser::loadFailed, &f, [&f, b](const QString& message) {
        b->navigate(QUrl(QStringLiteral("about:blank")));
        Dialogs::message(&f, message, Dialogs::Icon::Warning);
    });
    return b;
}

} // namespace

// Looks without creating, so asking for the browser before the first purchase leaves the page as
// it was.
platform::Browser* ShoppingBrowser(const form_Main& f)
{
    return f.brw_Shopping->findChild<platform::Browser*>(QString(), Qt::FindDirectChildrenOnly);
}

// Opens a site's link, with the selected title where the site uses one. If the site does not read
// this page, or titleList has no list for it, the texts stay empty and SiteLink still runs. With a
// list but no selected row the command ends without a link. So the rent page on another tab still
// gives a link, but the titles tab without a selection does not.
void VisitSite(sc::Module& m, form_Main& f, Site site)
{
    platform::ErrorTrap::run(kFile, handlerOf(site), [&] {
        const int page = f.currentPage();
        QString title, medium, studio;
        if (SiteReadsPage(site, page)) {
            if (ListView* list = titleList(f, page)) {
                const auto row = selectedRow(list);
                if (!row)
                    return;   // a page without a selected row does nothing
                title = row->title;
                medium = row->medium;
                // The field is read only after findKey has succeeded, because it comes from the
                // found record. The site and medium are tested first, which spares other links the
                // search.
                dao::Recordset* dvd = m.DVDRecordset.get();
                // A DVD no longer stored has no studio to send.
                if (site == Site::DVDTown && medium == QLatin1String("D") && dvd && dvd->findKey(row->id))
                    studio = dvd->field(QStringLiteral("Studio"));
            }
        }
        // Hosts and partners are read from the settings on each call, so a changed setting counts
        // at the next click.
        const LinkOutcome out = SiteLink(site, OnlineHosts::fromSettings(m.Settings),
                                         LinkPartners::fromSettings(m.Settings), title, medium, studio);
        // A message wins over an address, and an invalid address without a message does nothing.
        // FullyEncoded keeps the percent-encoding of the query when the address becomes text.
        if (!out.message.isEmpty())
            Dialogs::message(&f, out.message, Dialogs::Icon::Information);
        else if (out.url.isValid())
            sc::RunBrowser(out.url.toString(QUrl::FullyEncoded), 1, &f);
    });
}

// Opens the address stored with the selected title, or offers to enter one. A missing row, an
// unknown medium or a record that findKey does not find ends the command silently.
void VisitURL(sc::Module& m, form_Main& f)
{
    platform::ErrorTrap::run(kFile, "mnu_FeaturesOnlineURL_Click", [&] {
        const auto row = selectedRow(titleList(f, f.currentPage()));
        if (!row)
            return;
        dao::Recordset* rs = recordsetOf(m, row->medium);
        if (!rs || !rs->findKey(row->id))
            return;
        const QString url = rs->field(QStringLiteral("URL"));
        if (IsUrlEntered(url)) {
            sc::RunBrowser(url, 1, &f);
            return;
        }
        if (Dialogs::message(&f,
                             QStringLiteral("You did not enter a URL for the selected Title.\n\nWould you like to "
                                            "enter an URL now?"),
                             Dialogs::Icon::Information, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
            return;
        // The selection and the dialog mode are set in the module before the editor is created
        // from it. medium.at(0) cannot run past the end, since recordsetOf has accepted the medium
        // as one of its three letters.
        sc::SelectedTitles(m, f);
        m.DialogMode = QStringLiteral("Edit");
        std::unique_ptr<sc::TitleEditor> editor = sc::CreateTitleEditor(m, row->medium.at(0), &f);
        if (!editor)
            return;
        // The page with the web address.
        editor->tab_Main->setCurrentIndex(3);
        editor->exec();
    });
}

// Searches the shop for the selected row's title and shows the result in the shopping page. Unlike
// the link commands it accepts the list of any page but the shopping page itself, and needs just
// the row's text, not its key.
void BuyOnline(sc::Module& m, form_Main& f)
{
    platform::ErrorTrap::run(kFile, "mnu_TitleBuyOnline_Click", [&] {
        const int page = f.currentPage();
        ListView* list = page == form_Main::PageShopping ? nullptr : f.pageList(page);
        if (!list || list->count() == 0)
            return;
        const QList<qsizetype> rows = list->selectedRows();
        if (rows.isEmpty())
            return;
        // Copied before SelectedTitles runs and the page changes, so the search uses the row that
        // was selected at the click.
        const QString title = list->text(rows.last(), 0);
        {
            // Before the page changes: the selection is the shown list's.
            platform::BusyCursor busy;
            sc::SelectedTitles(m, f);
        }
        const OnlineHosts hosts = OnlineHosts::fromSettings(m.Settings);
        const QUrl url = ShopSearchUrl(hosts, title);
        platform::Browser* browser = shoppingBrowser(f, true);
        // The browser is reused between calls, so a load still running from an earlier title is
        // stopped before the new time-out, site and address are set.
        browser->stop();
        // A shop that takes the connection and sends nothing would leave
        // the page empty for ever: it gets the page fetches' time-out.
        browser->setAnswerTimeout(DownloadTimeoutMs(m.Settings));
        browser->allowSite(url);
        browser->navigate(url);
        // The tab may still be hidden, so it is made visible before it becomes the current one.
        f.tab_Main->setTabVisible(form_Main::PageShopping, true);
        f.tab_Main->setCurrentIndex(form_Main::PageShopping);
    });
}

// The lambdas hold m and f by reference, so both must exist for as long as a command can run. Call
// it once per window: a second call would connect the close button and the destroyed signal again.
void InstallOnlineCommands(sc::Module& m, form_Main& f)
{
    f.setCommand(QStringLiteral("DownloadDatabases"),
                 [&m, &f] { ShowDownloads(m, f, form_Download::PageDatabases); });
    f.setCommand(QStringLiteral("DownloadCovershots"),
                 [&m, &f] { ShowDownloads(m, f, form_Download::PageCovershots); });
    const std::pair<const char*, Site> sites[] = {
        {"OnlineIMDb", Site::IMDb},       {"OnlineIE", Site::IE},           {"OnlineDVDExpress", Site::DVDExpress},
        {"OnlineDVDEmpire", Site::DVDEmpire}, {"OnlineDVDTown", Site::DVDTown}, {"OnlineAmazon", Site::Amazon},
        {"OnlineBigStar", Site::BigStar}};
    // Each lambda takes its own copy of site, as the loop variable is gone when the command runs.
    // The copy is written as an initialiser because C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [name, site] : sites)
        f.setCommand(QLatin1String(name), [&m, &f, site = site] { VisitSite(m, f, site); });
    f.setCommand(QStringLiteral("OnlineURL"), [&m, &f] { VisitURL(m, f); });
    f.setCommand(QStringLiteral("BuyOnline"), [&m, &f] { BuyOnline(m, f); });

    // The shopping page's close button also stops the page.
    if (f.tlb_Shopping && !f.tlb_Shopping->actions().isEmpty())
        QObject::connect(f.tlb_Shopping->actions().first(), &QAction::triggered, &f, [&f] {
            // Before the first Buy Online there is no browser, and this does nothing.
            if (platform::Browser* b = ShoppingBrowser(f))
                b->stop();
        });

    // Returns true when the cover-shot page is showing with at least one entry. The dialog is
    // looked up at each double-click, so it may be opened or closed at any time after
    // installation.
    m.CovershotDoubleClick = [&f](const QString& medium, long long id, const QString& rowText) {
        auto* dlg = f.findChild<form_Download*>(QStringLiteral("form_Download"), Qt::FindDirectChildrenOnly);
        if (!dlg || !dlg->isVisible() || dlg->tab_Main->currentIndex() != form_Download::PageCovershots
            || dlg->covershots->lst_Covershots->topLevelItemCount() == 0)
            return false;
        // Only DVD rows are paired. A tape or LaserDisc row still returns true while the page is
        // showing, though nothing is paired.
        if (medium == QLatin1String("D"))
            dlg->covershots->pairWith(id, rowText);
        return true;
    };
    // The function above refers to the window, so it is cleared when the window goes. The module
    // must outlive the window for this.
    QObject::connect(&f, &QObject::destroyed, [&m] { m.CovershotDoubleClick = nullptr; });
}

} // namespace online
