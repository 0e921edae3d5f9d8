/*
 * Runs the download dialog: it searches a film or shop site for a title, fetches the details of
 * the picked candidate and writes the checked values into a title editor. Data goes from the
 * search page into lst_Titles, from the detail pages into properties_ and editions_, and from
 * there into the two result lists, until cmd_OK_Click hands the checked rows over. The dialog also
 * carries the databases and covershots pages. The counter running_ guards transfers: while it is
 * above zero, new searches are turned away and closing is noted in closePending_, for
 * finishIfClosing to carry out once the chain has ended.
 */
#include "online/form_Download.h"

#include "editors/TitleEditor.h"
#include "mainwin/form_Main.h"
#include "online/CovershotsPage.h"
#include "online/DatabasesPage.h"
#include "online/ImdbLookup.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/Module.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using platform::Dialogs;

namespace {

const char* const kFile = "form_Download";
// The key of a candidate, edition or property is stored under this role in column 0, which ties a
// row to its entry even after the list has been sorted.
constexpr int KeyRole = Qt::UserRole + 1;

QString sourceName(const QString& source)
{
    if (source == QLatin1String("IE"))
        return QStringLiteral("Image Entertainment");
    if (source == QLatin1String("DVDE"))
        return QStringLiteral("DVD Empire");
    return source;
}

QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& columns)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setColumnCount(int(columns.size()));
    l->setHeaderLabels(columns);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header takes clicks, but Qt's own sorting is not switched on: rows stay in the order
    // they were added until columnClick sorts them, and the indicator is hidden until then.
    l->header()->setSectionsClickable(true);
    l->header()->setSortIndicatorShown(false);
    return l;
}

QWidget* listPage(QWidget* parent, const QString& caption, const QString& hint, QTreeWidget* list)
{
    auto* page = new QWidget(parent);
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(caption, page));
    h->addStretch();
    h->addWidget(new QLabel(hint, page));
    v->addLayout(h);
    list->setParent(page);
    v->addWidget(list);
    return page;
}

// A search or detail chain under way: blocks the handlers that would start
// another and keeps the window from unloading under it.
struct Running {
    // Counting up in the constructor and down in the destructor keeps the count right on early
    // returns and exceptions too. The object must be gone before finishIfClosing is called, which
    // does nothing while the count is above zero.
    explicit Running(int& n) : n_(n) { ++n_; }
    ~Running() { --n_; }
    int& n_;
};

} // namespace

form_Download::form_Download(sc::Module& m, sc::TitleEditor* editor, QWidget* parent)
    : QDialog(parent), m_(m), editor_(editor)
{
    setObjectName(QStringLiteral("form_Download"));
    setWindowTitle(QStringLiteral("Download"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The editor that opens the dialog decides the medium; CurrentMedium
    // may still name the row selected in the main window.
    medium_ = editor ? QString(editor->medium().letter) : m.CurrentMedium;
    source_ = m.LookupSource.isEmpty() ? QStringLiteral("IMDb") : m.LookupSource;
    hosts_ = online::OnlineHosts::fromSettings(m.Settings);
    Inet1.setTimeout(online::DownloadTimeoutMs(m.Settings));
    buildControls();
    Form_Load();
}

form_Download::~form_Download()
{
    Form_Unload();
}

void form_Download::buildControls()
{
    auto* v = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto imageLabel = [this](const char* name, QStyle::StandardPixmap px) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(style()->standardIcon(px).pixmap(32, 32));
        return l;
    };
    img_DownloadProperties = imageLabel("img_DownloadProperties", QStyle::SP_FileDialogInfoView);
    img_DownloadDatabases = imageLabel("img_DownloadDatabases", QStyle::SP_DriveDVDIcon);
    img_DownloadCovershots = imageLabel("img_DownloadCovershots", QStyle::SP_DirIcon);
    head->addWidget(img_DownloadProperties);
    head->addWidget(img_DownloadDatabases);
    head->addWidget(img_DownloadCovershots);
    lab_Caption = new QLabel(this);
    lab_Caption->setObjectName(QStringLiteral("lab_Caption"));
    lab_Caption->setWordWrap(true);
    head->addWidget(lab_Caption, 1);
    v->addLayout(head);

    tab_Main = new QTabWidget(this);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));
    tab_Main->addTab(buildLookupPage(), QStringLiteral(" Property Values "));
    // Both pages receive a dialog that is still under construction: the status label, the progress
    // bar and the buttons are created further down, so the page constructors cannot use them.
    databases = new online::DatabasesPage(*this, tab_Main);
    tab_Main->addTab(databases, QStringLiteral("Databases "));
    covershots = new online::CovershotsPage(*this, tab_Main);
    tab_Main->addTab(covershots, QStringLiteral("Covershots "));
    // Connected once the tabs are in place, so adding the first one does not run tab_Main_Click;
    // Form_Load makes the first call.
    connect(tab_Main, &QTabWidget::currentChanged, this, [this] { tab_Main_Click(); });
    v->addWidget(tab_Main, 1);

    auto* bottom = new QHBoxLayout;
    lab_Status = new QLabel(this);
    lab_Status->setObjectName(QStringLiteral("lab_Status"));
    bottom->addWidget(lab_Status, 1);
    prg_Covershots = new QProgressBar(this);
    prg_Covershots->setObjectName(QStringLiteral("prg_Covershots"));
    prg_Covershots->setTextVisible(false);
    prg_Covershots->hide();
    bottom->addWidget(prg_Covershots);
    cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    cmd_Close = new QPushButton(QStringLiteral("Close"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    // Without this, Qt would make these buttons candidates for the Enter key; Enter belongs to
    // cmd_Search, which txt_Title_Change makes the default.
    for (QPushButton* b : {cmd_OK, cmd_Close})
        b->setAutoDefault(false);
    bottom->addWidget(cmd_OK);
    bottom->addWidget(cmd_Close);
    v->addLayout(bottom);
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_Close_Click(); });

    mnu_PopList = new QMenu(this);
    mnu_PopList->setObjectName(QStringLiteral("mnu_PopList"));
    mnu_PopListSelectAll = mnu_PopList->addAction(QStringLiteral("Select All"));
    mnu_PopListSelectAll->setObjectName(QStringLiteral("mnu_PopListSelectAll"));
    mnu_PopListSelectNone = mnu_PopList->addAction(QStringLiteral("Select None"));
    mnu_PopListSelectNone->setObjectName(QStringLiteral("mnu_PopListSelectNone"));
    connect(mnu_PopListSelectAll, &QAction::triggered, this, [this] { mnu_PopListSelectAll_Click(); });
    connect(mnu_PopListSelectNone, &QAction::triggered, this, [this] { mnu_PopListSelectNone_Click(); });
}

QWidget* form_Download::buildLookupPage()
{
    auto* page = new QWidget(tab_Main);
    auto* v = new QVBoxLayout(page);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Title to Search for"), page));
    txt_Title = new QLineEdit(page);
    txt_Title->setObjectName(QStringLiteral("txt_Title"));
    txt_Title->setMaxLength(100);
    row->addWidget(txt_Title, 3);
    row->addWidget(new QLabel(QStringLiteral("Year"), page));
    txt_Year = new QLineEdit(page);
    txt_Year->setObjectName(QStringLiteral("txt_Year"));
    txt_Year->setMaxLength(100);
    txt_Year->installEventFilter(this);
    row->addWidget(txt_Year, 1);
    cmd_Search = new QPushButton(QStringLiteral("Start Search"), page);
    cmd_Search->setObjectName(QStringLiteral("cmd_Search"));
    cmd_Search->setAutoDefault(false);
    cmd_Search->setEnabled(false);
    row->addWidget(cmd_Search);
    v->addLayout(row);
    connect(txt_Title, &QLineEdit::textChanged, this, [this] { txt_Title_Change(); });
    connect(cmd_Search, &QPushButton::clicked, this, [this] { cmd_Search_Click(); });

    tab_PropertyValues = new QTabWidget(page);
    tab_PropertyValues->setObjectName(QStringLiteral("tab_PropertyValues"));

    lst_Titles = new QTreeWidget(page);
    lst_Titles->setObjectName(QStringLiteral("lst_Titles"));
    lst_Titles->setHeaderHidden(true);
    lst_Titles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_Titles->setExpandsOnDoubleClick(false);
    // The three inner pages must be added in the order PageTitles, PageDiscs, PageValues, because
    // setInnerPage and the locking code address the tabs by these numbers.
    tab_PropertyValues->addTab(listPage(tab_PropertyValues, QStringLiteral("Found Titles"),
                                        QStringLiteral("(Doubleclick to start Search for Property Values)"),
                                        lst_Titles),
                               QStringLiteral("Titles "));
    connect(lst_Titles, &QTreeWidget::itemDoubleClicked, this, [this] { lst_Titles_DblClick(); });

    lst_Discs = makeList(page, QStringLiteral("lst_Discs"),
                         {QStringLiteral("Title"), QStringLiteral("Studio"), QStringLiteral("Country"),
                          QStringLiteral("Released")});
    tab_PropertyValues->addTab(listPage(tab_PropertyValues, QStringLiteral("Found multiple Discs"),
                                        QStringLiteral("(Doubleclick to pick the right one)"), lst_Discs),
                               QStringLiteral("Discs "));
    connect(lst_Discs, &QTreeWidget::itemDoubleClicked, this, [this] { lst_Discs_DblClick(); });
    connect(lst_Discs->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { lst_Discs_ColumnClick(c); });

    lst_PropertyValues = makeList(page, QStringLiteral("lst_PropertyValues"),
                                  {QStringLiteral("Property"), QStringLiteral("Value")});
    tab_PropertyValues->addTab(listPage(tab_PropertyValues, QStringLiteral("Found Properties Values"),
                                        QStringLiteral("(Check to assign to your Title)"), lst_PropertyValues),
                               QStringLiteral(" Property Values "));
    connect(lst_PropertyValues, &QTreeWidget::itemDoubleClicked, this,
            [this] { lst_PropertyValues_DblClick(); });
    connect(lst_PropertyValues->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { lst_PropertyValues_ColumnClick(c); });
    // An item view receives its mouse events on the viewport, so the right click for the menu has
    // to be caught there.
    lst_PropertyValues->viewport()->installEventFilter(this);

    v->addWidget(tab_PropertyValues, 1);
    return page;
}

void form_Download::Form_Load()
{
    platform::ErrorTrap::Scope trace(kFile, "Form_Load");
    platform::BusyCursor busy;
    // For a tape the disc page is hidden; the shops hide it too below, as their look-up fills no
    // editions.
    if (medium_ == QLatin1String("T"))
        tab_PropertyValues->setTabVisible(PageDiscs, false);
    tab_PropertyValues->setTabEnabled(PageDiscs, false);
    tab_PropertyValues->setTabEnabled(PageValues, false);
    if (source_ == QLatin1String("IE") || source_ == QLatin1String("DVDE")) {
        tab_PropertyValues->setTabVisible(PageDiscs, false);
        txt_Year->setEnabled(false);
    }
    databases->txt_DatabasesUR->setText(m_.Settings.get(QStringLiteral("URFolder")));
    databases->txt_DatabasesAR->setText(m_.Settings.get(QStringLiteral("ARFolder")));
    tab_Main_Click();
}

void form_Download::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txt_Title->selectAll();
}

// Watches three objects: the owner window for closing, the year field for keys and the viewport of
// the values list for the right mouse button. Returning true swallows the event. The owner is
// watched just for the dialog that ShowDownloads makes.
bool form_Download::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Close && running_) {
        // The main window would take this dialog with it while a transfer
        // is under way: the transfer stops first, then the window closes.
        event->ignore();
        // This close request is swallowed, so closeOwnerPending_ tells finishIfClosing to ask the
        // owner to close again after the dialog.
        closeOwnerPending_ = true;
        closePending_ = true;
        Inet1.cancel();
        return true;
    }
    if (watched == txt_Year && event->type() == QEvent::KeyPress) {
        // Only digits are typed into the year; editing keys and shortcuts
        // (paste included) pass, and a pasted year is taken as it is.
        auto* k = static_cast<QKeyEvent*>(event);
        // The text is empty for arrow keys and a control character for combinations such as
        // Ctrl+V, so both count as not printable and pass. Of the printable keys, "7" is let
        // through, while "a" and a blank are swallowed.
        const QString t = k->text();
        const bool printable = !t.isEmpty() && t.at(0).isPrint();
        if (printable && !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')))
            return true;
    }
    if (watched == lst_PropertyValues->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            mnu_PopList->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void form_Download::tab_Main_Click()
{
    static const char* const captions[] = {
        "Download Property Values from the Internet Movie Database, the Image Entertainment or DVD Empire "
        "Website and assign them to your Title.",
        "Download our Upcoming and All DVD Releases Databases directly from our Website.",
        "Download DVD Covershots directly from our Website or your Scenecase CD-ROM and assign them to your "
        "Titles."};
    const int page = qBound(0, tab_Main->currentIndex(), 2);
    lab_Caption->setText(QLatin1String(captions[page]));
    img_DownloadProperties->setVisible(page == PageLookup);
    img_DownloadDatabases->setVisible(page == PageDatabases);
    img_DownloadCovershots->setVisible(page == PageCovershots);
    if (page == PageLookup)
        txt_Title->setFocus();
    else if (page == PageDatabases)
        databases->chk_DatabasesUR->setFocus();
    else
        covershots->lst_Covershots->setFocus();
}

void form_Download::txt_Title_Change()
{
    const bool any = !txt_Title->text().isEmpty();
    // The button stays off while a transfer runs, even if text is typed meanwhile; the search and
    // look-up steps enable it again at their end.
    cmd_Search->setEnabled(any && !running_);
    cmd_Search->setDefault(any);
}

void form_Download::setStatus(const QString& text)
{
    lab_Status->setText(text);
}

void form_Download::setInnerPage(int page, bool enabled)
{
    tab_PropertyValues->setTabEnabled(page, enabled);
    if (enabled)
        tab_PropertyValues->setCurrentIndex(page);
}

QString form_Download::itemKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

void form_Download::setItemKey(QTreeWidgetItem* item, const QString& key)
{
    item->setData(0, KeyRole, key);
}

// Runs body as a transfer of its own; a second call while one is under way returns without running
// its body. The tabs and OK are locked meanwhile, so the user cannot change the page during the
// transfer. The inner block ends the count before finishIfClosing runs, so a close asked for
// during body can be carried out there.
void form_Download::runPageCommand(const char* proc, const std::function<void()>& body)
{
    if (running_)
        return;
    {
        Running run(running_);
        tab_Main->tabBar()->setEnabled(false);
        cmd_OK->setEnabled(false);
        platform::ErrorTrap::run(kFile, proc, body);
        tab_Main->tabBar()->setEnabled(true);
        cmd_OK->setEnabled(true);
        setStatus(QString());
    }
    finishIfClosing();
}

void form_Download::cmd_Search_Click()
{
    if (running_ || txt_Title->text().isEmpty())
        return;
    platform::ErrorTrap::run(kFile, "cmd_Search_Click", [this] {
        Running run(running_);
        platform::BusyCursor busy;
        // Results of the previous search go first. DirectHit and searchPage_ belong together: a
        // stale pair would make lookUpShop show the page of an earlier title.
        DirectHit = false;
        tab_PropertyValues->setCurrentIndex(PageTitles);
        tab_PropertyValues->setTabEnabled(PageDiscs, false);
        tab_PropertyValues->setTabEnabled(PageValues, false);
        lst_Titles->setEnabled(true);
        lst_Titles->clear();
        lst_Discs->clear();
        lst_PropertyValues->clear();
        properties_.clear();
        editions_.clear();
        editionsPage_.clear();
        searchPage_.clear();
        cmd_Search->setEnabled(false);
        // OK stays off after the search, since there are no values yet; it comes back when a
        // look-up has filled the list.
        cmd_OK->setEnabled(false);
        setStatus(QStringLiteral("Searching for Titles... Please wait..."));

        if (source_ != QLatin1String("IMDb")) {
            searchShop();
            setStatus(QString());
            cmd_Search->setEnabled(!txt_Title->text().isEmpty());
            return;
        }
        const auto out = online::SearchIMDb(Inet1, hosts_, m_.AppDir, txt_Title->text(), txt_Year->text());
        // The user may have closed the dialog while the search was waiting; then the result is
        // dropped and no message box appears over a closing window.
        if (!closePending_) {
            if (!out.ok) {
                Dialogs::message(this, out.message, Dialogs::Icon::Warning);
            } else if (out.titles.PermissionDenied) {
                online::OfferImdbRegistration(this, hosts_);
            } else {
                setStatus(QStringLiteral("Adding found Titles to List..."));
                fillTitles(out.titles.Candidates, out.titles.DirectHit);
                if (!out.message.isEmpty())
                    Dialogs::message(this, out.message, Dialogs::Icon::Information);
            }
        }
        setStatus(QString());
        cmd_Search->setEnabled(!txt_Title->text().isEmpty());
    });
    // The Running object ended with the lambda, so a close request made during the search can go
    // through now.
    finishIfClosing();
}

// Runs inside the trap and the Running scope of cmd_Search_Click. It fetches one page, which the
// parser of the chosen shop turns into candidates or a reason why there are none.
void form_Download::searchShop()
{
    const bool ie = source_ == QLatin1String("IE");
    const QUrl url = ie ? online::IESearchUrl(hosts_, medium_, txt_Title->text())
                        : online::DVDESearchUrl(hosts_, txt_Title->text());
    QString page;
    // A failed fetch leaves an empty page, which the parsers report.
    online::FetchPage(Inet1, url, m_.AppDir + online::PageFileTitles(), &page);
    if (closePending_)
        return;
    setStatus(QStringLiteral("Adding found Titles to List..."));
    const online::ShopTitlesResult r = ie ? online::ParseIETitles(page, medium_) : online::ParseDVDETitles(page);
    switch (r.outcome) {
    case online::ShopTitlesResult::Outcome::EmptyPage:
        Dialogs::message(this, ie ? online::IEUnavailableText() : online::DVDEUnavailableText(),
                         Dialogs::Icon::Information);
        break;
    case online::ShopTitlesResult::Outcome::NoTitles:
        Dialogs::message(this, online::NoTitlesText(), Dialogs::Icon::Information);
        break;
    case online::ShopTitlesResult::Outcome::Listed:
        fillTitles(r.Candidates, r.DirectHit);
        // The item page came as the search answer; it is not fetched again.
        if (r.DirectHit)
            searchPage_ = page;
        break;
    }
}

// Adds a node for each candidate and a child for each alternative title. A candidate with two
// alternatives gives three rows, of which the top one alone carries the key. The list is not
// cleared here; cmd_Search_Click has done that.
void form_Download::fillTitles(const std::vector<online::Candidate>& candidates, bool directHit)
{
    DirectHit = directHit;
    for (const online::Candidate& c : candidates) {
        auto* node = new QTreeWidgetItem(lst_Titles, QStringList{c.Text});
        node->setData(0, KeyRole, c.Key);
        QFont f = node->font(0);
        f.setBold(c.Bold);
        node->setFont(0, f);
        for (const QString& alt : c.Children)
            new QTreeWidgetItem(node, QStringList{alt});
        node->setExpanded(true);
    }
}

void form_Download::lst_Titles_DblClick()
{
    QTreeWidgetItem* node = lst_Titles->currentItem();
    if (running_ || !node || !lst_Titles->isEnabled())
        return;
    // An alternative title stands for its candidate.
    const QString key = itemKey(node).isEmpty() && node->parent() ? itemKey(node->parent()) : itemKey(node);
    if (source_ != QLatin1String("IMDb")) {
        lookUpShop(key);
        finishIfClosing();
        return;
    }

    platform::ErrorTrap::run(kFile, "lst_Titles_DblClick", [&] {
        Running run(running_);
        platform::BusyCursor busy;
        beginDetails();
        node->setExpanded(true);
        prg_Covershots->setRange(0, 6);
        prg_Covershots->setValue(1);
        prg_Covershots->show();
        const auto options = online::ImdbOptions::fromSettings(m_.Settings, hosts_.IMDbImages);
        const auto out = online::LookupIMDbDetails(Inet1, hosts_, m_.AppDir, key, medium_, options,
                                                   [this](int v) { prg_Covershots->setValue(v); });
        if (!closePending_) {
            if (!out.ok) {
                Dialogs::message(this, out.message, Dialogs::Icon::Warning);
            } else {
                // The values are listed even when there are editions, but then the values page
                // stays locked and OK stays off until a disc has been picked. Three editions, for
                // example, lead to the disc page first; an empty list leads straight to the
                // values.
                properties_ = out.properties;
                editions_ = out.editions;
                editionsPage_ = out.editionsPage;
                fillPropertyValues();
                if (!editions_.empty()) {
                    fillDiscs();
                    setInnerPage(PageDiscs, true);
                } else {
                    setInnerPage(PageValues, true);
                    cmd_OK->setEnabled(true);
                }
            }
        }
        endDetails();
    });
    finishIfClosing();
}

// Empties what an earlier look-up left but keeps the found titles, which are just locked, so the
// user can pick another one afterwards. endDetails has to follow on success and failure alike, or
// the title list stays locked.
void form_Download::beginDetails()
{
    lst_Titles->setEnabled(false);
    cmd_Search->setEnabled(false);
    cmd_OK->setEnabled(false);
    lst_Discs->clear();
    lst_PropertyValues->clear();
    properties_.clear();
    editions_.clear();
    editionsPage_.clear();
    tab_PropertyValues->setTabEnabled(PageDiscs, false);
    tab_PropertyValues->setTabEnabled(PageValues, false);
}

// Undoes the locks of beginDetails except the one on OK: that is lifted where values were read,
// and stays after a failure.
void form_Download::endDetails()
{
    prg_Covershots->hide();
    lst_Titles->setEnabled(true);
    cmd_Search->setEnabled(!txt_Title->text().isEmpty());
    setStatus(QString());
}

// Looks a shop title up in one step: get the page, parse it into properties_, show the values. The
// flag read turns false when the link is refused or the fetch fails, and then the values page
// stays locked. There are no editions to choose from, so OK is available as soon as the values are
// listed.
void form_Download::lookUpShop(const QString& key)
{
    platform::ErrorTrap::run(kFile, "lst_Titles_DblClick", [&] {
        Running run(running_);
        platform::BusyCursor busy;
        beginDetails();
        setStatus(QStringLiteral("Downloading Title Information... Please wait..."));

        const bool ie = source_ == QLatin1String("IE");
        QString page;
        bool read = true;
        // A direct hit of the DVDE search already delivered the item page, kept in searchPage_; an
        // IE title is fetched by its key even after a direct hit.
        if (!ie && DirectHit) {
            page = searchPage_;
        } else {
            const QUrl url = ie ? online::IEProductUrl(hosts_, key) : online::DVDEItemUrl(hosts_, key);
            if (!url.isValid()) {
                // A link of another shape could lead anywhere: nothing is asked for.
                Dialogs::message(this,
                                 QStringLiteral("This Title cannot be looked up: its link does not lead to a page of "
                                                "the %1 Website.")
                                     .arg(sourceName(source_)),
                                 Dialogs::Icon::Warning);
                read = false;
            } else {
                const auto r = online::FetchPage(Inet1, url, m_.AppDir + online::PageFileMainDetails(), &page);
                if (!r.ok() && !closePending_)
                    Dialogs::message(this, r.message, Dialogs::Icon::Warning);
                read = r.ok();
            }
        }
        if (read && !closePending_) {
            const auto options = online::ShopOptions::fromSettings(m_.Settings);
            // DVDE has one parser. For IE the medium decides: "D" takes the DVD parser, while "T",
            // "L" and anything else take the tape and LD one.
            if (!ie)
                online::ParseDVDEDVD(page, options, properties_);
            else if (medium_ == QLatin1String("D"))
                online::ParseIEDVD(page, options, properties_);
            else
                online::ParseIETapeLD(page, options, properties_);
            fillPropertyValues();
            setInnerPage(PageValues, true);
            cmd_OK->setEnabled(true);
        }
        endDetails();
    });
}

void form_Download::fillDiscs()
{
    lst_Discs->clear();
    for (const online::Edition& e : editions_) {
        auto* item = new QTreeWidgetItem(lst_Discs, QStringList{e.Title, e.Studio, e.Country, e.Released});
        item->setData(0, KeyRole, e.Key);
        item->setIcon(0, style()->standardIcon(e.Icon == 3 ? QStyle::SP_DriveCDIcon : QStyle::SP_DriveDVDIcon));
    }
    applySort(lst_Discs, discSort_);
}

// Carries the check marks from the list back into properties_. Rows and entries are matched by
// key, since their order differs once the list is sorted. This has to run before
// fillPropertyValues rebuilds the rows from properties_, or the changes the user made are lost.
void form_Download::readChecks()
{
    for (int i = 0; i < lst_PropertyValues->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lst_PropertyValues->topLevelItem(i);
        for (online::PropertyEntry& e : properties_.entries())
            if (e.Key == itemKey(item))
                e.Checked = item->checkState(0) == Qt::Checked;
    }
}

void form_Download::fillPropertyValues()
{
    lst_PropertyValues->clear();
    for (const online::PropertyEntry& e : properties_.entries()) {
        auto* item = new QTreeWidgetItem(lst_PropertyValues, QStringList{e.Name, e.Value});
        item->setData(0, KeyRole, e.Key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, e.Checked ? Qt::Checked : Qt::Unchecked);
        QFont f = item->font(0);
        f.setBold(e.Bold);
        item->setFont(0, f);
        item->setFont(1, f);
    }
    applySort(lst_PropertyValues, valueSort_);
}

void form_Download::lst_Discs_DblClick()
{
    QTreeWidgetItem* item = lst_Discs->currentItem();
    if (running_ || !item)
        return;
    // The row number is no index into editions_ after sorting, so the edition is found by its key.
    const QString key = itemKey(item);
    const auto it = std::find_if(editions_.begin(), editions_.end(),
                                 [&](const online::Edition& e) { return e.Key == key; });
    if (it == editions_.end())
        return;
    // Nothing is fetched here: the values of the disc come from editionsPage_, kept from the
    // look-up, so no Running scope is needed.
    platform::ErrorTrap::run(kFile, "lst_Discs_DblClick", [&] {
        platform::BusyCursor busy;
        readChecks();
        const auto options = online::ImdbOptions::fromSettings(m_.Settings, hosts_.IMDbImages);
        // A key beginning with "L" takes the LD parser, any other the DVD parser. Both work on
        // properties_ as it stands, without clearing the values of the title or of a disc picked
        // earlier.
        const bool ld = key.startsWith(QLatin1Char('L'));
        const bool read = ld ? online::ParseIMDbDiscsLDDetails(editionsPage_, *it, options, properties_)
                             : online::ParseIMDbDiscsDVDDetails(editionsPage_, *it, options, properties_);
        if (!read) {
            Dialogs::message(this, QStringLiteral("The values of this Disc could not be read."),
                             Dialogs::Icon::Warning);
            return;
        }
        fillPropertyValues();
        setInnerPage(PageValues, true);
        cmd_OK->setEnabled(true);
    });
}

void form_Download::lst_PropertyValues_DblClick()
{
    QTreeWidgetItem* item = lst_PropertyValues->currentItem();
    if (!item)
        return;
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Changes the rows alone; properties_ learns of it through readChecks when a disc is picked, and
// cmd_OK_Click reads the rows directly.
void form_Download::setAllChecked(bool on)
{
    for (int i = 0; i < lst_PropertyValues->topLevelItemCount(); ++i)
        lst_PropertyValues->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void form_Download::mnu_PopListSelectAll_Click() { setAllChecked(true); }
void form_Download::mnu_PopListSelectNone_Click() { setAllChecked(false); }

// A click on the column used last turns the order around; another column starts ascending. After
// sorting by column 0, three clicks on column 1 give ascending, descending, ascending. Before any
// click, state.column stands in for the last column, so a first click on that one flips the
// initial order.
void form_Download::columnClick(QTreeWidget* list, SortState& state, int column)
{
    if (!state.last)
        state.last = state.column;
    if (column == *state.last) {
        state.order = state.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        state.order = Qt::AscendingOrder;
        state.last = column;
    }
    state.column = column;
    state.sorted = true;
    applySort(list, state);
}

// Until a header has been clicked, the list keeps the order it was filled in. The fill methods
// call this after adding their rows, because new rows come in unsorted and the user's choice would
// be lost.
void form_Download::applySort(QTreeWidget* list, const SortState& state)
{
    if (!state.sorted)
        return;
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(state.column, state.order);
    // The cells hold strings and are compared as text, so "100" comes before "90" in ascending
    // order.
    list->sortItems(state.column, state.order);
}

void form_Download::lst_Discs_ColumnClick(int column) { columnClick(lst_Discs, discSort_, column); }
void form_Download::lst_PropertyValues_ColumnClick(int column)
{
    columnClick(lst_PropertyValues, valueSort_, column);
}

// The property keys that OK may write into an editor. A row with another key is listed and can be
// checked, but cmd_OK_Click passes over it. The comparison is exact, including case.
const QStringList& form_Download::ApplyKeys()
{
    static const QStringList keys{
        "Title", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Language", "Subtitles",
        "AspectRatio", "SoundMix", "Color", "Extras", "VideoNorm", "RegionCode", "Chapters", "Sides", "CLVCAV",
        "Bitrate", "Format", "Packaging", "Studio", "Price", "Notes", "THXCertified", "ClosedCaptioned",
        "169Enhanced", "AlternativeTitles", "Director", "Producer", "Writer", "Cinematographer", "Editor",
        "Composer", "Cast"};
    return keys;
}

void form_Download::cmd_OK_Click()
{
    if (running_)
        return;
    platform::ErrorTrap::run(kFile, "cmd_OK_Click", [this] {
        platform::BusyCursor busy;
        const int page = tab_Main->currentIndex();
        // The editor that opened the dialog is the target; without one, an editor for the medium
        // letter is asked for. An empty medium has no first letter to ask with, so target stays
        // null then and nothing is written.
        sc::TitleEditor* target = editor_;
        if (!target && !medium_.isEmpty())
            target = sc::TitleEditor::openEditor(medium_.at(0));
        if (page == PageLookup && target) {
            for (int i = 0; i < lst_PropertyValues->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = lst_PropertyValues->topLevelItem(i);
                if (item->checkState(0) != Qt::Checked)
                    continue;
                const QString key = itemKey(item);
                if (ApplyKeys().contains(key))
                    target->setPropertyValue(key, item->text(1));
            }
        }
    });
    done(QDialog::Accepted);
}

void form_Download::cmd_Close_Click()
{
    reject();
}

// Carries out a close that was put off during a transfer; true means the dialog has been closed.
// The chains call it after their Running scope has ended. While running_ is still above zero the
// request stays noted for a later call.
bool form_Download::finishIfClosing()
{
    if (!closePending_ || running_)
        return false;
    closePending_ = false;
    if (closeOwnerPending_) {
        closeOwnerPending_ = false;
        // The owner is closed from the event loop, after this dialog has finished closing. With
        // owner as the context of the timer, the call is dropped if the owner is destroyed before.
        if (QWidget* owner = parentWidget())
            QTimer::singleShot(0, owner, [owner] { owner->close(); });
    }
    done(QDialog::Rejected);
    return true;
}

// OK, Close, Escape and the close button of the window end up here. With a transfer under way
// nothing closes yet: the request is noted and the transfer cancelled, and finishIfClosing calls
// again when running_ is back to zero.
void form_Download::done(int r)
{
    if (running_) {
        // Closing while a page is on its way: stop the transfer; the chain
        // winds down and then closes the window.
        closePending_ = true;
        Inet1.cancel();
        return;
    }
    Form_Unload();
    QDialog::done(r);
    // ShowDownloads creates its dialog with new and sets this flag. The dialog of ShowLookup lives
    // on the stack, where a deletion from here would destroy it a second time.
    if (deleteWhenClosed_)
        deleteLater();
}

// Takes effect once, from done or from the destructor, whichever comes first. In both cases the
// databases page still exists, so its folder fields can be read and saved. The stored page files
// are removed if AppDir is set.
void form_Download::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    platform::ErrorTrap::Scope trace(kFile, "Form_Unload");
    platform::BusyCursor busy;
    Inet1.cancel();
    m_.Settings.save(QStringLiteral("URFolder"), databases->txt_DatabasesUR->text());
    m_.Settings.save(QStringLiteral("ARFolder"), databases->txt_DatabasesAR->text());
    if (!m_.AppDir.isEmpty())
        online::RemovePageFiles(m_.AppDir);
}

namespace online {

void ShowLookup(sc::Module& m, QWidget* editor)
{
    // The cast gives null for a missing editor or a widget of another kind; the dialog then takes
    // the medium from CurrentMedium and starts with empty fields.
    auto* te = qobject_cast<sc::TitleEditor*>(editor);
    form_Download dlg(m, te, editor);
    if (te) {
        // Setting the text fires txt_Title_Change, which enables the search button and makes it
        // the default when the title is not empty.
        dlg.txt_Title->setText(te->controlText(QStringLiteral("txt_Title")));
        if (dlg.source() == QLatin1String("IMDb"))
            dlg.txt_Year->setText(te->controlText(QStringLiteral("txt_Year")));
    }
    dlg.tab_Main->setTabEnabled(form_Download::PageDatabases, false);
    dlg.tab_Main->setTabEnabled(form_Download::PageCovershots, false);
    dlg.exec();
}

void InstallLookup(sc::Module& m)
{
    m.OpenLookup = [&m](QWidget* editor) { ShowLookup(m, editor); };
}

// Reuses the download dialog of the main window: an existing one is found by the object name set
// in the constructor and brought forward, otherwise one is made. page should be PageDatabases or
// PageCovershots, as the look-up page is locked here.
form_Download* ShowDownloads(sc::Module& m, form_Main& f, int page)
{
    auto* dlg = f.findChild<form_Download*>(QStringLiteral("form_Download"), Qt::FindDirectChildrenOnly);
    if (!dlg) {
        dlg = new form_Download(m, nullptr, &f);
        dlg->setDeleteWhenClosed(true);
        // Lets eventFilter hold back the closing of the main window while a transfer is under way.
        f.installEventFilter(dlg);
    }
    // A page busy with a download keeps the dialog where it is.
    if (!dlg->running()) {
        // The order matters: the target tabs are enabled and one is selected before the look-up
        // tab is locked, because locking the current tab makes Qt choose another page itself.
        dlg->tab_Main->setTabEnabled(form_Download::PageDatabases, true);
        dlg->tab_Main->setTabEnabled(form_Download::PageCovershots, true);
        dlg->tab_Main->setCurrentIndex(page);
        dlg->tab_Main->setTabEnabled(form_Download::PageLookup, false);
    }
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

} // namespace online
