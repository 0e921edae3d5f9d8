// The report window offscreen, with the real browser control, over a main
// window loaded from a fresh program folder: the report list, the Report
// command and its place, save and batch save into temporary folders, print.
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/Win1252.h"
#include "core/dao.h"
#include "platform/Browser.h"
#include "reports/ReportFill.h"
#include "reports/form_Report.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Startup.h"
#include "input.h"
#include "seed_titles.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QWebEngineView>
#include <QWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QTabWidget>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using platform::Dialogs;

namespace {

// Fixture for the report window over a real main window. SetUp runs the program's start into a
// temporary home and registers the Report command, but opens nothing. A test first adds titles and
// settings, then calls open(), select() for the page and rows, and openReport(). After that it
// presses toolbar buttons through tlb_Report_ButtonClick. Dialogs are scripted: answers are queued
// before the button is pressed, and what was shown is read back afterwards.
class ReportWindowTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
        pictures = m->AppDir + "Pictures/";
        QDir().mkpath(pictures);
        sc::saveSetting(*m, "PictureFolder", m->AppDir + "Pictures");
        // Each main window built from this module runs the extension, so a test that creates a
        // second form_Main for a restart gets the Report command there too.
        m->MainWindowExtensions.push_back(
            [this](QWidget* w) { InstallReportCommands(*m, *static_cast<form_Main*>(w)); });
    }
    void TearDown() override
    {
        // The prompt is static and would carry over to later tests, with references to locals of a
        // finished one. The main window is destroyed before the module because it was built on a
        // reference to it.
        form_Report::setPrintPrompt({});
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // medium, id, title, picture
    void addTitles(const QList<QStringList>& rows)
    {
        // Writes straight into the home collection through a connection of its own, which ends
        // with this call. The tests do this before open(), so that the titles are there when the
        // main window loads its lists.
        auto db = dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
        for (const QStringList& r : rows)
            seed::addTitles(*db, {{r[0], r[1].toLongLong(), r[2], {{"Picture", r.value(3)}}}});
    }

    void open()
    {
        form_Main::Options o;
        o.commandLine = QString();
        // Tests close the main window in mid-run and go on checking settings, so that close must
        // not end the program.
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->show();
    }

    // Finds the window by its object name and gives null when there is none. A closed window is
    // still found until its deferred deletion has run, which is why the tests send the
    // DeferredDelete events before they expect null or open it again.
    form_Report* report() const { return f->findChild<form_Report*>("form_Report"); }

    // Opens the report window with the Report command and waits for its page.
    form_Report* openReport()
    {
        // The command is a toggle, so this helper expects the window to be closed. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value; callers check the result
        // for null themselves.
        EXPECT_TRUE(f->runCommand("Report"));
        form_Report* r = report();
        EXPECT_NE(r, nullptr);
        if (r)
            r->brw_Report->waitForLoad();
        return r;
    }

    void choose(form_Report* r, const QString& name)
    {
        const int at = r->cmb_Reports->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        r->cmb_Reports->setCurrentIndex(at);
        // Calls the handler directly after moving the index, so the window reacts as to a choice
        // by the user. An unknown name stops this helper before the index is set to -1.
        r->cmb_Reports_Click();
    }

    // Shows a page of the main window with the given rows selected (the
    // last one current).
    void select(int page, const QStringList& keys)
    {
        f->tab_Main->setCurrentIndex(page);
        ListView* list = f->pageList(page);
        list->clearRowSelection();
        for (const QString& k : keys) {
            ASSERT_GE(list->row(k), 0) << k.toStdString();
            list->setRowSelected(list->row(k), true);
        }
        // NoUpdate moves the current row without touching the selection just built. This matters
        // because a single-title report follows the current row, while multi-title reports and
        // batch save use the selected ones.
        if (!keys.isEmpty())
            list->selectionModel()->setCurrentIndex(list->listModel()->index(int(list->row(keys.last())), 0),
                                                    QItemSelectionModel::NoUpdate);
    }

    QString shownHtml(form_Report* r)
    {
        // Loading is asynchronous, so the text is fetched only after the load has ended. Without
        // the wait, a test could read the page from before the refresh. The fetch itself gives up
        // after ten seconds.
        r->brw_Report->waitForLoad();
        bool ok = false;
        const QString html = r->brw_Report->htmlSync(10000, &ok);
        EXPECT_TRUE(ok);
        return html;
    }

    static QString text(const QString& file) { return platform::win1252::decode(readAll(file)); }

    static QStringList files(const QString& folder)
    {
        // Sorted by name with case counting, the same order that QStringList::sort gives, so lists
        // from both can be compared directly.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home, pictures;
};

} // namespace

// ------------------------------------------------------------ report list

TEST_F(ReportWindowTest, ListsReportFoldersSortedAndChoosesTheLastUsed)
{
    addTitles({{"D", "1", "Casablanca"}});
    QDir().mkpath(m->AppDir + "Reports/print reports");   // only the exact name is left out
    QDir().mkpath(m->AppDir + "Reports/alpha");
    const struct {
        QString lastUsed;
        QString chosen;
    } cases[] = {
        {"", "alpha"},
        {"Multi Title List", "Multi Title List"},
        {"multi title list", "alpha"},   // exact, case counts
        {"Gone Away", "alpha"},          // a folder that no longer exists
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastUsed.toStdString());
        // The setting is stored before the window is built because the choice is made during
        // construction. The windows here are created directly and never shown, one per case.
        sc::saveSetting(*m, "ReportLastUsed", c.lastUsed);
        form_Report r(*m, f.get());
        QStringList names;
        for (int i = 0; i < r.cmb_Reports->count(); ++i)
            names << r.cmb_Reports->itemText(i);
        // The order ignores case, which puts "alpha" before "DVD Town Style". It also explains the
        // fallback: where no folder matches, the first entry is chosen, and that is "alpha".
        EXPECT_EQ(names, QStringList({"alpha", "DVD Town Style", "Multi Picture List", "Multi Title List",
                                      "print reports", "Standard Cast & Crew Details"}));
        EXPECT_EQ(r.cmb_Reports->currentText(), c.chosen);
        EXPECT_EQ(r.windowTitle(), QString("Report \u00B7 ") + c.chosen);
    }
}

TEST_F(ReportWindowTest, WithoutReportsTheListIsEmptyAndRefreshShowsTheErrorPage)
{
    addTitles({{"D", "1", "Casablanca"}});
    open();
    // Runs after the main window is open and before the report window reads the folders. The error
    // pages lie in "Reports" itself, not in a subfolder, so they survive and Refresh can still
    // show one.
    for (const QString& name : QDir(m->AppDir + "Reports").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name != "Print Reports") {
            ASSERT_TRUE(QDir(m->AppDir + "Reports/" + name).removeRecursively());
        }
    }
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cmb_Reports->count(), 0);
    EXPECT_EQ(r->windowTitle(), "Report");
    EXPECT_TRUE(r->brw_Report->url().isEmpty() || r->brw_Report->url().toString() == "about:blank");
    r->tlb_Report_ButtonClick("Refresh");
    r->brw_Report->waitForLoad();
    EXPECT_EQ(r->brw_Report->url(), QUrl::fromLocalFile(m->AppDir + "Reports/RepError02.html"));
    // With no report to choose, Refresh has no name to store, and the setting stays empty.
    EXPECT_EQ(sc::settingText(*m, "ReportLastUsed"), "");
}

// Record files may hold NUL-filled slots: a text padded with NULs rather
// than blanks reads as its text, so the home collection, the columns and
// the values come out right and the report shows its title.
TEST_F(ReportWindowTest, RecordTextsPaddedWithNulsReadAsTheirTexts)
{
    addTitles({{"D", "1", "Casablanca"}});
    // Replaces the trailing blanks of one fixed-width text with NULs, so "ab   " in a width of 5
    // becomes "ab" and three NULs. A negative offset and a slot that already begins with NUL are
    // left alone.
    auto padWithNuls = [](QByteArray& b, int at, int width) {
        if (at < 0 || b.at(at) == '\0')
            return;
        int end = at + width;
        while (end > at && b.at(end - 1) == ' ')
            --end;
        std::fill(b.data() + end, b.data() + at + width, '\0');
    };
    // The records are loaded, changed in memory and saved again before open(), so the main window
    // reads the padded bytes from disk as it would any other record file.
    ASSERT_TRUE(sc::LoadSendTos(*m));
    ASSERT_TRUE(sc::LoadColumns(*m));
    ASSERT_TRUE(sc::LoadValues(*m));
    for (int i = 1; i <= sc::SendToList::Count; ++i) {
        // An entry holds the caption followed directly by the database name, so the second offset
        // is the first plus the caption's width.
        const int at = sc::SendToList::entryOffset(i);
        padWithNuls(m->SendTos.bytes(), at, sc::SendToList::CaptionWidth);
        padWithNuls(m->SendTos.bytes(), at + sc::SendToList::CaptionWidth, sc::SendToList::DatabaseWidth);
    }
    using sc::ColumnArray;
    for (ColumnArray a : {ColumnArray::All, ColumnArray::Tape, ColumnArray::LD, ColumnArray::DVD,
                          ColumnArray::Rent, ColumnArray::Customers})
        for (int e = 1; e <= sc::ColumnsRecord::lastEntry(a); ++e)
            padWithNuls(m->Columns.bytes(), sc::ColumnsRecord::entryOffset(a, e), sc::ColumnsRecord::NameWidth);
    for (const char* list : {"Genre", "Country", "Status"})
        for (int slot = 1; slot <= sc::ValuesRecord::LastSlot; ++slot)
            padWithNuls(m->Values.bytes(), sc::ValuesRecord::slotOffset(list, slot),
                        sc::ValuesRecord::slotWidth(list));
    // Proves that the padding took place; otherwise the test could pass on untouched records. The
    // name has 18 characters, and the length of 19 takes in the first NUL after it.
    ASSERT_TRUE(m->SendTos.bytes().contains(QByteArray("My Collection.twdb\0", 19)));
    ASSERT_TRUE(sc::SaveSendTos(*m));
    ASSERT_TRUE(sc::SaveColumns(*m));
    ASSERT_TRUE(sc::SaveValues(*m));

    open();
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_TRUE(Dialogs::shown().empty());
    ASSERT_EQ(f->lst_All->count(), 1);
    EXPECT_EQ(f->lst_All->columnText(0), "Title");
    // The value handed out must end before the padding: a NUL left in it would be found here.
    EXPECT_EQ(m->Values.value("Genre", 1).indexOf(QChar(0)), -1);
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(shownHtml(r).contains("Casablanca"));
}

// --------------------------------------------- Report command and place

TEST_F(ReportWindowTest, ReportCommandOpensWherePlacedFillsAndClosesStoringThePlace)
{
    addTitles({{"D", "1", "Casablanca & <Co>"}, {"D", "2", "Vertigo"}});
    // Places are stored in twips, at 15 to the pixel. Left 1500 becomes 100, top 3000 becomes 200,
    // and 9000 by 6000 becomes 600 by 400.
    sc::saveSetting(*m, "ReportLeft", "1500");
    sc::saveSetting(*m, "ReportTop", "3000");
    sc::saveSetting(*m, "ReportWidth", "9000");
    sc::saveSetting(*m, "ReportHeight", "6000");
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->parentWidget(), f.get());
    EXPECT_EQ(r->pos(), QPoint(100, 200));
    EXPECT_EQ(r->size(), QSize(600, 400));
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "1");
    const QString folder = m->AppDir + "Reports/Standard Cast & Crew Details/";
    EXPECT_EQ(r->brw_Report->url(), QUrl::fromLocalFile(folder + "Temp.html"));
    EXPECT_TRUE(shownHtml(r).contains("Casablanca &amp; &lt;Co&gt;"));
    // Choosing a report changes only the caption; the last used report
    // changes with the Refresh button alone.
    choose(r, "DVD Town Style");
    EXPECT_EQ(r->windowTitle(), QString("Report \u00B7 DVD Town Style"));
    EXPECT_EQ(r->brw_Report->url(), QUrl::fromLocalFile(folder + "Temp.html"));
    EXPECT_EQ(sc::settingText(*m, "ReportLastUsed"), "Standard Cast & Crew Details");
    select(form_Main::PageDVD, {"D2"});
    r->tlb_Report_ButtonClick("Refresh");
    EXPECT_EQ(sc::settingText(*m, "ReportLastUsed"), "DVD Town Style");
    EXPECT_TRUE(shownHtml(r).contains("Vertigo"));

    // Not smaller than its minimum.
    r->resize(100, 100);
    // The minimum constants are in twips as well, so the pixel size is multiplied by 15 before the
    // comparison.
    EXPECT_GE(r->width() * 15, form_Report::kMinWidth);
    EXPECT_GE(r->height() * 15, form_Report::kMinHeight);
    r->move(30, 45);
    r->resize(700, 500);

    // The command again closes it and stores its place in twips.
    EXPECT_TRUE(f->runCommand("Report"));
    EXPECT_FALSE(r->isVisible());
    // The same conversion the other way: 30 x 15 = 450, 45 x 15 = 675, 700 x 15 = 10500 and 500 x
    // 15 = 7500.
    EXPECT_EQ(sc::settingText(*m, "ReportLeft"), "450");
    EXPECT_EQ(sc::settingText(*m, "ReportTop"), "675");
    EXPECT_EQ(sc::settingText(*m, "ReportWidth"), "10500");
    EXPECT_EQ(sc::settingText(*m, "ReportHeight"), "7500");
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "0");

    // Opened again, it comes back there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    r = openReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pos(), QPoint(30, 45));
    EXPECT_EQ(r->size(), QSize(700, 500));
}

TEST_F(ReportWindowTest, EscAndF8CloseTheWindowAndTheCommandOpensItAgain)
{
    addTitles({{"T", "1", "Metropolis"}});
    open();
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_F8)}) {
        SCOPED_TRACE(key);
        form_Report* r = openReport();
        ASSERT_NE(r, nullptr);
        auto* mark = f->findChild<QAction*>("mnu_FeaturesReport");
        if (mark) {
            EXPECT_TRUE(mark->isChecked());
        }
        // Focus is put on the report list on purpose: the keys must close the window even when a
        // child control receives them first.
        QApplication::setActiveWindow(r);
        r->cmb_Reports->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), r->cmb_Reports);
        QWidget* to = r->cmb_Reports;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        // The release goes to the same control after the press has closed the window. The control
        // still exists then, because deletion waits for the DeferredDelete events sent further
        // down.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
        EXPECT_FALSE(r->isVisible());
        EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "0");
        if (mark) {
            EXPECT_FALSE(mark->isChecked());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(report(), nullptr);
        // The window's own close cleared the mark: one command opens it.
        EXPECT_TRUE(f->runCommand("Report"));
        ASSERT_NE(report(), nullptr);
        EXPECT_TRUE(report()->isVisible());
        EXPECT_TRUE(f->runCommand("Report"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(report(), nullptr);
    }
}

TEST_F(ReportWindowTest, OpenAtTheEndOfTheProgramItReopensAtTheNextStart)
{
    addTitles({{"D", "1", "Casablanca"}});
    open();
    ASSERT_NE(openReport(), nullptr);
    // Changed while the window is open, so a close at the program's end that stored the place
    // would overwrite it. The value must come through unchanged, and at the next start 1515 / 15 =
    // 101 is the left edge.
    sc::saveSetting(*m, "ReportLeft", "1515");
    form_Report* r = report();
    // The order counts: the main window closes first, so the report window's own close comes as
    // part of the program's end and leaves the start-up setting at 1. Closed by the user, it would
    // set 0.
    f->close();
    r->close();   // the program's end closes what is left
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "1");
    EXPECT_EQ(sc::settingText(*m, "ReportLeft"), "1515");

    // It opens once the main window is shown, over it, with its report.
    form_Main::Options o;
    o.commandLine = QString();
    o.endProgramOnClose = false;
    f = std::make_unique<form_Main>(*m, o);
    EXPECT_EQ(report(), nullptr);
    f->show();
    // The window opens from the event loop some time after show(), so the test waits up to five
    // seconds instead of looking at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return report() && report()->isVisible(); }, 5000));
    r = report();
    EXPECT_EQ(r->x(), 101);
    EXPECT_TRUE(f->mnu_FeaturesReport->isChecked());
    EXPECT_TRUE(shownHtml(r).contains("Casablanca"));
    EXPECT_TRUE(r->brw_Report->url().toLocalFile().endsWith("/Temp.html"));
}

TEST_F(ReportWindowTest, RowClicksRefreshAnOpenReportOnlyWhenAsked)
{
    addTitles({{"D", "1", "Casablanca"}, {"D", "2", "Vertigo"}, {"T", "3", "Metropolis"}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(shownHtml(r).contains("Casablanca"));

    // Option off: a click leaves the page.
    sc::saveSetting(*m, "OneClickReportRefresh", "False");
    // Selecting the row and clicking it are separate steps. Selection alone must not refresh, and
    // the emitted signal then stands for the click, which with the option off must leave the page
    // as it was.
    select(form_Main::PageDVD, {"D2"});
    emit f->lst_DVD->itemClick(f->lst_DVD->row("D2"), Qt::LeftButton);
    EXPECT_TRUE(shownHtml(r).contains("Casablanca"));

    // Option on: the clicked title is filled; the window stays open.
    sc::saveSetting(*m, "OneClickReportRefresh", "True");
    emit f->lst_DVD->itemClick(f->lst_DVD->row("D2"), Qt::LeftButton);
    EXPECT_EQ(m->CurrentID, 2);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(report(), r);
    EXPECT_TRUE(shownHtml(r).contains("Vertigo"));
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "1");

    // A double click on the search results refreshes whatever the option.
    sc::saveSetting(*m, "OneClickReportRefresh", "False");
    // No search is run. The row is copied from the list of all titles, which gives the search page
    // one entry whose key is T3.
    f->lst_Search->addRow(f->lst_All->rowData(f->lst_All->row("T3")));
    select(form_Main::PageSearch, {"T3"});
    emit f->lst_Search->dblClick(0);
    EXPECT_EQ(m->CurrentMedium, "T");
    EXPECT_TRUE(shownHtml(r).contains("Metropolis"));

    // Closed, clicks do not open it.
    EXPECT_TRUE(f->runCommand("Report"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sc::saveSetting(*m, "OneClickReportRefresh", "True");
    emit f->lst_DVD->itemClick(0, Qt::LeftButton);
    emit f->lst_Search->dblClick(0);
    EXPECT_EQ(report(), nullptr);
}

// ------------------------------------------------------------------- save

TEST_F(ReportWindowTest, SaveWritesThePageWithSupportFilesAndItsPicture)
{
    addTitles({{"D", "1", "Casablanca", "cover 1.jpg"}});
    writeAll(pictures + "cover 1.jpg", "JPEG-1");
    sc::saveSetting(*m, "ReportLastUsed", "DVD Town Style");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    // Kept for comparison after the save. The page on screen names the picture by its full file
    // address, whereas the saved copy must name it relative to its own folder.
    const QString shown = text(m->AppDir + "Reports/DVD Town Style/Temp.html");
    ASSERT_TRUE(shown.contains(QUrl::fromLocalFile(pictures + "cover 1.jpg").toString(QUrl::FullyEncoded)));

    // A support file already in the target stays as it is; a style sheet
    // whose name begins with "rep" is never copied.
    const QString reportFolder = m->AppDir + "Reports/DVD Town Style/";
    writeAll(reportFolder + "Report.css", "css");
    const QString out = path("out/");
    QDir().mkpath(out);
    // A file of this name also belongs to the report. Different content shows whether the save
    // replaced it.
    writeAll(out + "line.gif", "mine");
    // The name is typed without an ending, and the page must land in "Night.html".
    Dialogs::setNextFileNames({out + "Night"});
    r->tlb_Report_ButtonClick("Save");

    const QString saved = text(out + "Night.html");
    EXPECT_TRUE(saved.contains("url(&quot;cover%201.jpg&quot;)"));
    EXPECT_FALSE(saved.contains("file:"));
    EXPECT_TRUE(saved.contains("Casablanca"));
    EXPECT_EQ(readAll(out + "cover 1.jpg"), "JPEG-1");
    EXPECT_EQ(readAll(out + "line.gif"), "mine");
    // The expected files are worked out from the report folder itself, without the names that
    // begin with "rep" and without "Temp.html". The test thus holds when support files are added.
    // The page and its picture are then added and the list sorted to match files().
    QStringList expected;
    for (const QString& fname : files(reportFolder))
        if (!fname.toLower().startsWith("rep") && fname != "Temp.html")
            expected << fname;
    expected << "Night.html" << "cover 1.jpg";
    expected.sort();
    EXPECT_EQ(files(out), expected);
    EXPECT_FALSE(QFileInfo::exists(out + "Report.css"));
    EXPECT_FALSE(QFileInfo::exists(out + "Temp.html"));
    // The page shown and "Temp.html" are left as they were.
    EXPECT_EQ(text(reportFolder + "Temp.html"), shown);
    const auto& dialogs = Dialogs::shown();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.front().kind, "save");
    EXPECT_EQ(dialogs.front().title, "Save Report as HTML Document");
    EXPECT_EQ(dialogs.front().text, "HTML Document|*.html");
}

TEST_F(ReportWindowTest, SaveAsksBeforeOverwritingAndNamesEndInHtml)
{
    addTitles({{"T", "1", "Metropolis"}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageTape, {"T1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    const QString out = path("out/");
    QDir().mkpath(out);

    // An ending of .html counts in either case and is kept as typed. Anything else gets .html
    // added, even the similar .htm, so "c.htm" is written as "c.htm.html".
    const struct {
        QString typed, written;
    } names[] = {{"a", "a.html"}, {"b.HTML", "b.HTML"}, {"c.htm", "c.htm.html"}};
    for (const auto& n : names) {
        Dialogs::setNextFileNames({out + n.typed});
        r->tlb_Report_ButtonClick("Save");
        EXPECT_TRUE(text(out + n.written).contains("Metropolis")) << n.written.toStdString();
    }
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // No: the dialog again; Cancel there writes nothing.
    writeAll(out + "a.html", "old");
    Dialogs::clearShown();
    // Three answers are queued in the order they are used: the file name, No to overwriting, then
    // an empty list, which cancels the second file dialog.
    Dialogs::setNextFileNames({out + "a"});
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    Dialogs::setNextFileNames({});
    r->tlb_Report_ButtonClick("Save");
    EXPECT_EQ(readAll(out + "a.html"), "old");
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList({"The entered Fileame already exists.\n\nOverwrite existing File?"}));
    int saveDialogs = 0;
    // Counts the file dialogs alone, since the list of shown dialogs also holds the overwrite
    // question. Two means that No led back to the file dialog.
    for (const auto& s : Dialogs::shown())
        saveDialogs += s.kind == "save";
    EXPECT_EQ(saveDialogs, 2);

    // Cancel at the question: nothing written, no second dialog.
    Dialogs::setNextFileNames({out + "a.html"});
    // Cancel differs from No here: it ends the save instead of asking for another name. No second
    // file name is queued for that reason.
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    r->tlb_Report_ButtonClick("Save");
    EXPECT_EQ(readAll(out + "a.html"), "old");

    // Yes replaces it.
    Dialogs::setNextFileNames({out + "a.html"});
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    r->tlb_Report_ButtonClick("Save");
    EXPECT_TRUE(text(out + "a.html").contains("Metropolis"));
}

TEST_F(ReportWindowTest, SaveOfAMultiTitlePageCopiesOnlyPicturesOfThePictureFolder)
{
    // One picture in the folder, one that tries to leave it, one missing.
    writeAll(pictures + "a.jpg", "A");
    writeAll(path("secret.jpg"), "S");
    writeAll(pictures + "b#2.jpg", "B");
    // D4 has no picture and is not selected below, so its absence from the page tests the
    // selection. The four others cover a plain name, a path out of the folder, a file that does
    // not exist and a name with a special character.
    addTitles({{"D", "1", "Alpha", "a.jpg"}, {"D", "2", "Beta", "../../secret.jpg"}, {"D", "3", "Gamma", "gone.jpg"},
               {"D", "4", "Delta", ""}, {"D", "5", "Epsilon", "b#2.jpg"}});
    sc::saveSetting(*m, "ReportLastUsed", "Multi Picture List");
    open();
    select(form_Main::PageDVD, {"D1", "D2", "D3", "D5"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    const QString html = shownHtml(r);
    EXPECT_TRUE(html.contains("Alpha"));
    EXPECT_TRUE(html.contains("Gamma"));
    EXPECT_FALSE(html.contains("Delta"));
    // The path that leaves the picture folder is already dropped while the page is filled. A
    // missing file is not: "gone.jpg" stays in the list, and the save passes over it without a
    // message.
    EXPECT_EQ(r->context().pictures, QStringList({"a.jpg", "gone.jpg", "b#2.jpg"}));

    const QString out = path("out/");
    QDir().mkpath(out);
    Dialogs::setNextFileNames({out + "list.html"});
    r->tlb_Report_ButtonClick("Save");
    const QString saved = text(out + "list.html");
    EXPECT_TRUE(saved.contains("url(&quot;a.jpg&quot;)"));
    // In an address "#" starts a fragment, so it has to be written as %23 or the browser would
    // look for a file named "b". The copied file itself keeps its real name.
    EXPECT_TRUE(saved.contains("url(&quot;b%232.jpg&quot;)"));
    EXPECT_FALSE(saved.contains("file:"));
    EXPECT_FALSE(saved.contains("secret"));
    EXPECT_EQ(readAll(out + "a.jpg"), "A");
    EXPECT_EQ(readAll(out + "b#2.jpg"), "B");
    EXPECT_FALSE(QFileInfo::exists(out + "secret.jpg"));
    EXPECT_FALSE(QFileInfo::exists(out + "gone.jpg"));
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}

TEST_F(ReportWindowTest, SavingIntoThePictureFolderKeepsThePictures)
{
    writeAll(pictures + "a.jpg", "A");
    addTitles({{"D", "1", "Alpha", "a.jpg"}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    // Source and target of the picture copy are the same file here. The copy must leave it whole
    // instead of removing or emptying it first.
    Dialogs::setNextFileNames({pictures + "page.html"});
    r->tlb_Report_ButtonClick("Save");
    EXPECT_EQ(readAll(pictures + "a.jpg"), "A");
    EXPECT_TRUE(text(pictures + "page.html").contains("url(&quot;a.jpg&quot;)"));
}

TEST_F(ReportWindowTest, AFailedWriteIsReported)
{
    addTitles({{"T", "1", "Metropolis"}});
    open();
    select(form_Main::PageTape, {"T1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    const QString out = path("out/");
    QDir().mkpath(out);
    // The typed name is "page", but the hook sees the finished path, so it has to test for the
    // added ending. Other files are still written, and the page alone fails.
    platform::setAtomicWriteHook([](const QString& p) { return !p.endsWith("/page.html"); });
    Dialogs::setNextFileNames({out + "page"});
    r->tlb_Report_ButtonClick("Save");
    platform::setAtomicWriteHook({});
    EXPECT_FALSE(QFileInfo::exists(out + "page.html"));
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts().first().startsWith("The Report could not be saved.\n\n"));
}

// ------------------------------------------------------------- batch save

TEST_F(ReportWindowTest, BatchSaveWritesOnePagePerSelectedTitle)
{
    writeAll(pictures + "a.jpg", "A");
    writeAll(path("outside.jpg"), "O");
    // Two equal titles force numbered names, the second picture points outside the picture folder,
    // and the third title is full of characters a file name cannot keep.
    addTitles({{"D", "1", "Same", "a.jpg"},
               {"D", "2", "Same", "../outside.jpg"},
               {"D", "3", "Time: 10/10 <x>?", ""},
               {"D", "4", "Not Selected", ""}});
    sc::saveSetting(*m, "ReportLastUsed", "DVD Town Style");
    open();
    select(form_Main::PageDVD, {"D1", "D2", "D3"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);

    const QString out = path("batch");
    QDir().mkpath(out);
    Dialogs::setNextFolder(out);
    r->tlb_Report_ButtonClick("Batch");
    // The folder dialog appears in shown() but adds no entry to shownTexts(), which therefore
    // stays empty as long as no message box came up.
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "folder");
    EXPECT_EQ(Dialogs::shown().back().title, "Select Batch Save Folder");

    const QString d = out + '/';
    // In list order (sorted by title): Same, Same, Time...
    const QString first = text(d + "Same.html");
    const QString second = text(d + "Same 01.html");
    // The colon, the slash, both angle brackets and the question mark each become one underscore,
    // while blanks stay. The page itself keeps the real title, escaped.
    const QString third = text(d + "Time_ 10_10 _x__.html");
    // The order of two equal titles is left open, so the test first finds out which page is D1 and
    // then expects the other one to have the empty picture address.
    const bool firstIsD1 = first.contains("url(&quot;a.jpg&quot;)");
    EXPECT_TRUE(firstIsD1 ? second.contains("url(&quot;&quot;)") : second.contains("url(&quot;a.jpg&quot;)"));
    EXPECT_TRUE(third.contains("Time: 10/10 &lt;x&gt;?"));
    EXPECT_EQ(readAll(d + "a.jpg"), "A");
    EXPECT_FALSE(QFileInfo::exists(d + "outside.jpg"));
    EXPECT_FALSE(QFileInfo::exists(d + "Not Selected.html"));
    EXPECT_TRUE(QFileInfo::exists(d + "line.gif"));   // support files
    EXPECT_FALSE(QFileInfo::exists(d + "RepDVD.html"));
    EXPECT_FALSE(r->prg_Multi->isVisible());

    // A second run numbers on instead of overwriting.
    Dialogs::setNextFolder(out);
    r->tlb_Report_ButtonClick("Batch");
    // "Same" and "Same 01" are taken by the first run, so the two titles go on to 02 and 03. The
    // third title had no numbered page yet and gets 01.
    EXPECT_TRUE(QFileInfo::exists(d + "Same 02.html"));
    EXPECT_TRUE(QFileInfo::exists(d + "Same 03.html"));
    EXPECT_TRUE(QFileInfo::exists(d + "Time_ 10_10 _x__ 01.html"));
}

TEST_F(ReportWindowTest, BatchSaveIsRefusedOutsideMediumPagesAndForMultiTitleReports)
{
    addTitles({{"D", "1", "Alpha"}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    // The page of all titles mixes media. The refusal has to come before the folder dialog, so no
    // folder is queued here.
    select(form_Main::PageAll, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    const QString out = path("batch");
    QDir().mkpath(out);

    r->tlb_Report_ButtonClick("Batch");
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList({"You have to select either the Tape, DVD or LaserDisc Format Tab in the Main Window to "
                           "use the Batch Save Feature."}));

    // The chosen report decides, even when the page shown is a single title.
    Dialogs::clearShown();
    select(form_Main::PageDVD, {"D1"});
    choose(r, "Multi Title List");
    r->tlb_Report_ButtonClick("Batch");
    EXPECT_EQ(Dialogs::shownTexts(), QStringList({"You can not use the Batch Save Feature with a Mulit-Report."}));
    EXPECT_TRUE(files(out).isEmpty());
    // The refusal must come before any folder is asked for, so no dialog of that kind may be among
    // those shown.
    for (const auto& s : Dialogs::shown())
        EXPECT_NE(s.kind, "folder");

    // Cancel at the folder dialog: nothing.
    Dialogs::clearShown();
    choose(r, "Standard Cast & Crew Details");
    // An empty folder name stands for a cancelled dialog.
    Dialogs::setNextFolder("");
    r->tlb_Report_ButtonClick("Batch");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_TRUE(files(out).isEmpty());
}

TEST_F(ReportWindowTest, BatchSaveTestsOnlyTheChosenReportNotThePageLastShown)
{
    addTitles({{"D", "1", "Alpha"}});
    sc::saveSetting(*m, "ReportLastUsed", "Multi Title List");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    // Makes sure of the starting state: the last filled page still holds the end marker. If batch
    // save looked at that page instead of the chosen report's template, it would refuse to run
    // here.
    ASSERT_TRUE(r->context().temp.contains(sc::reports::kMultiEnd)) << "a multi-title page is shown";

    choose(r, "Standard Cast & Crew Details");
    const QString out = path("batch");
    QDir().mkpath(out);
    Dialogs::setNextFolder(out);
    r->tlb_Report_ButtonClick("Batch");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join(" | ").toStdString();
    EXPECT_TRUE(text(out + "/Alpha.html").contains("Alpha"));
}

TEST_F(ReportWindowTest, BatchSaveGivesEveryTitleACleanFileName)
{
    const QString longTitle = QString(300, QChar(0x00E9));   // 600 bytes as a file name
    // Covers an empty title, titles of dots alone, a leading dot, control characters and one that
    // is too long. The empty title and "." both turn into "_", so the second of them must be
    // numbered for six pages to come out.
    addTitles({{"D", "1", ""}, {"D", "2", "."}, {"D", "3", ".."}, {"D", "4", ".hidden"},
               {"D", "5", "Tab\there\nnew"}, {"D", "6", longTitle}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageDVD, {"D1", "D2", "D3", "D4", "D5", "D6"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    const QString out = path("batch");
    QDir().mkpath(out);
    Dialogs::setNextFolder(out);
    r->tlb_Report_ButtonClick("Batch");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(m->AppDir + "Error.log"));

    // Files whose names begin with a dot count as hidden on Unix and would be missing without
    // QDir::Hidden, so the check for a leading dot would find nothing to test.
    QStringList pages = QDir(out).entryList({"*.html"}, QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(pages.size(), 6) << pages.join(" | ").toStdString();
    for (const QString& p : pages) {
        EXPECT_FALSE(p.startsWith('.')) << p.toStdString();
        // Measured in encoded bytes, not characters: file systems commonly limit a name to 255
        // bytes, and each of these accented letters takes two in UTF-8.
        EXPECT_LE(QFile::encodeName(p).size(), 255) << p.toStdString();
        for (QChar c : p)
            EXPECT_GE(c.unicode(), 0x20) << p.toStdString();
    }
    EXPECT_TRUE(pages.contains("Tab_here_new.html"));
    EXPECT_TRUE(pages.contains("_hidden.html"));
}

TEST_F(ReportWindowTest, AnEmptyListShowsABlankPageWithoutAnError)
{
    open();   // the home collection holds no titles
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join(" | ").toStdString();
    EXPECT_EQ(r->brw_Report->url().toString(), "about:blank");
    r->tlb_Report_ButtonClick("Refresh");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());

    // Reopened at start-up over the empty list.
    f.reset();
    sc::saveSetting(*m, "StartUpShowReport", "1");
    open();
    // It opens once the main window is shown.
    ASSERT_TRUE(QTest::qWaitFor([this] { return report() && report()->isVisible(); }, 5000));
    r = report();
    r->brw_Report->waitForLoad();
    EXPECT_EQ(r->brw_Report->url().toString(), "about:blank");
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty()) << Dialogs::shownTexts().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(m->AppDir + "Error.log"));
}

using BatchNames = TempHome;

TEST_F(BatchNames, ReplacedCharactersAndNumbersPast99)
{
    // Both angle brackets, the backslash, slash, question mark, asterisk, bar and colon are
    // replaced one for one. Double quotes and blanks stay.
    EXPECT_EQ(sc::reports::BatchFileName("a<b>c\\d/e?f*g|h:i \"j\""), "a_b_c_d_e_f_g_h_i \"j\"");
    // Leading dots are replaced one by one, but later dots stay, as in "A.I.". Control characters,
    // 7F and NUL each give an underscore. The length limit is 240 bytes in UTF-8: 250 letters are
    // cut to 240, letters of two bytes to 120, and characters of four bytes to 60. With 61 of
    // those, the last is dropped whole and not split.
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {"", "_"}, {".", "_"}, {"..", "__"}, {"...And Justice", "___And Justice"}, {"A.I.", "A.I."},
        {QString("a\x01") + "b\x7f" + QChar(0) + "c", "a_b__c"},
        {QString(250, 'x'), QString(240, 'x')},
        {QString(200, QChar(0x00E9)), QString(120, QChar(0x00E9))},
        {QStringLiteral("\U0001F600").repeated(60), QStringLiteral("\U0001F600").repeated(60)},
        {QStringLiteral("\U0001F600").repeated(61), QStringLiteral("\U0001F600").repeated(60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sc::reports::BatchFileName(c.title), c.name) << c.title.left(20).toStdString();
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    // The name comes back without its ending, though the test for a free name looks at the ".html"
    // file.
    EXPECT_EQ(sc::reports::FreeBatchName(dir.path(), "X"), "X");
    writeAll(d + "X.html", "");
    EXPECT_EQ(sc::reports::FreeBatchName(dir.path(), "X"), "X 01");
    // Occupies 01 to 99 with two digits each. The number then grows to three digits instead of
    // starting over, and goes on to 101 once 100 is taken.
    for (int i = 1; i <= 99; ++i)
        writeAll(d + QString("X %1.html").arg(i, 2, 10, QLatin1Char('0')), "");
    EXPECT_EQ(sc::reports::FreeBatchName(dir.path(), "X"), "X 100");
    writeAll(d + "X 100.html", "");
    EXPECT_EQ(sc::reports::FreeBatchName(dir.path(), "X"), "X 101");
}

// ------------------------------------------------------------------ print

TEST_F(ReportWindowTest, PrintSendsTheShownPageToThePrinter)
{
    addTitles({{"D", "1", "Casablanca"}});
    sc::saveSetting(*m, "ReportLastUsed", "Standard Cast & Crew Details");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);

    // Scripted and without a prompt: nothing is printed.
    const QString pdf = path("report.pdf");
    // No prompt is set, so the button has to return without printing and without waiting for a
    // real print dialog, which would stop the test run.
    r->tlb_Report_ButtonClick("Print");
    EXPECT_FALSE(QFileInfo::exists(pdf));

    int asked = 0;
    // Takes the place of the print dialog: it receives the printer and the owning window,
    // redirects the output to a PDF file and returns true to go ahead. The file is read right
    // after the button returns, so printing must be complete by then.
    form_Report::setPrintPrompt([&](QPrinter& printer, QWidget* owner) {
        ++asked;
        EXPECT_EQ(owner, r);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    r->tlb_Report_ButtonClick("Print");
    EXPECT_EQ(asked, 1);
    const QByteArray bytes = readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Page"));

    // Cancel in the dialog prints nothing.
    QFile::remove(pdf);
    // False means the dialog was cancelled. The earlier file was removed first, so one found
    // afterwards could only come from this press.
    form_Report::setPrintPrompt([&](QPrinter&, QWidget*) { return false; });
    r->tlb_Report_ButtonClick("Print");
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// ------------------------------------------------------------------ events

// The report window as a person uses it: the report list by keys, each
// toolbar button by a click, F8, Esc and the close box.
TEST_F(ReportWindowTest, EveryControlAnswersAPersonsInput)
{
    addTitles({{"D", "1", "Casablanca"}});
    sc::saveSetting(*m, "ReportLastUsed", "Multi Title List");
    open();
    select(form_Main::PageDVD, {"D1"});
    form_Report* r = openReport();
    ASSERT_NE(r, nullptr);
    // Key presses go to the active window, so the report window has to be shown and active before
    // any of the input helpers is used.
    ASSERT_TRUE(input::showActive(r));
    const QUrl shown = r->brw_Report->url();

    // Choosing another report changes the caption only; Refresh fills it.
    ASSERT_TRUE(input::keyAt(r->cmb_Reports, Qt::Key_Down));
    const QString chosen = r->cmb_Reports->currentText();
    EXPECT_NE(chosen, "Multi Title List");
    EXPECT_EQ(r->windowTitle(), QString("Report \u00B7 ") + chosen);
    EXPECT_EQ(r->brw_Report->url(), shown);
    EXPECT_EQ(sc::settingText(*m, "ReportLastUsed"), "Multi Title List");
    ASSERT_TRUE(input::pressToolButton(r->tlb_Report, "Refresh"));
    r->brw_Report->waitForLoad();
    EXPECT_EQ(sc::settingText(*m, "ReportLastUsed"), chosen);

    // Save writes the page shown; its dialog starts in the documents folder,
    // then where the last report went.
    const QString saved = path("out/saved.html");
    QDir().mkpath(path("out"));
    Dialogs::setNextFileNames({saved});
    ASSERT_TRUE(input::pressToolButton(r->tlb_Report, "Save"));
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().startFolder,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(readAll(saved).contains("Casablanca"));
    // This save is cancelled. It is there to show that the dialog now starts in the folder of the
    // save before it.
    Dialogs::setNextFileNames({});
    ASSERT_TRUE(input::pressToolButton(r->tlb_Report, "Save"));
    EXPECT_EQ(Dialogs::shown().back().startFolder, path("out"));
    // Batch asks for its folder on a medium page.
    Dialogs::clearShown();
    ASSERT_TRUE(input::pressToolButton(r->tlb_Report, "Batch"));
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown().back().kind, "folder");

    // Print into a PDF file: the engine writes it, text stays text, not
    // pictures of the pages.
    const QString pdf = path("printed.pdf");
    form_Report::setPrintPrompt([&](QPrinter& printer, QWidget*) {
        // The dialog proposes margins a printer can print.
        EXPECT_GT(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 5);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(input::pressToolButton(r->tlb_Report, "Print"));
    const QByteArray bytes = readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A font in the file and no image object show that the page went out as text. Pages drawn as
    // pictures would have it the other way round.
    EXPECT_TRUE(bytes.contains("/Font"));
    EXPECT_FALSE(bytes.contains("/Subtype /Image") || bytes.contains("/Subtype/Image"));

    // The page offers no navigation: a right click shows Copy alone.
    QStringList items;
    // Registered before the click because the menu appears later, from the event loop. The
    // callback notes the entries and closes the menu, which would otherwise stay open over the
    // window and take the next keys.
    input::whenShown("mnu_BrowserCopy", [&](QWidget* w) {
        for (QAction* a : static_cast<QMenu*>(w)->actions())
            items << a->text();
        static_cast<QMenu*>(w)->close();
    });
    // The web view passes its input to an inner widget, which is its focus proxy. The click has to
    // go there to reach the page.
    QWidget* page = r->brw_Report->view()->focusProxy();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(input::click(page, Qt::RightButton, {}, QPoint(30, 30)));
    EXPECT_TRUE(input::waitFor([&] { return !items.isEmpty(); }, 5000));
    EXPECT_EQ(items, QStringList{"Copy"});

    // F8 in the window closes it, as its close box and Esc do; each keeps
    // it closed at the next start.
    ASSERT_TRUE(input::showActive(r));
    // The page took the last click, so the focus is moved back to the report list before F8 is
    // sent.
    r->cmb_Reports->setFocus();
    ASSERT_TRUE(input::key(Qt::Key_F8));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report(), nullptr);
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "0");
    EXPECT_FALSE(f->mnu_FeaturesReport->isChecked());

    r = openReport();
    ASSERT_TRUE(input::showActive(r));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report(), nullptr);

    // Opening it sets the start-up setting back to 1, so the 0 expected after the close box cannot
    // be left over from Esc.
    r = openReport();
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "1");
    QCloseEvent closeBox;   // what the window manager sends
    // Sent to the native window and not to the widget, so the close takes the route of a click on
    // the close box instead of a direct call to close().
    QApplication::sendEvent(r->windowHandle(), &closeBox);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report(), nullptr);
    EXPECT_EQ(sc::settingText(*m, "StartUpShowReport"), "0");
    EXPECT_FALSE(f->mnu_FeaturesReport->isChecked());
}
