/*
 * Drives printing from the main window as a person would: it adds titles, sends Ctrl+P, clicks the
 * print window's controls and then looks at the laid out document, the dialog texts and the files.
 * A print is alive as long as the main window has a form_Print child, so tests take its
 * disappearance as the end of the print. Answers and file names for dialogs are set before the
 * click that needs them. PrintWindowTest puts the layouts in the test's own program folder, where
 * tests may change or remove them. PrintPreviewTest adds enough DVDs for several pages.
 */
#include "../mainwin/mainwin_fixture.h"
#include "DiskFull.h"

#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "reports/PageView.h"
#include "reports/PrintPreview.h"
#include "reports/form_Print.h"
#include "store/Startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using platform::Dialogs;
using namespace sc::print;

namespace {

// Gives -1 for a file that cannot be opened or does not begin as a PDF, so that neither is taken
// for a list of 0 pages.
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    int n = 0;
    // Counts the page objects by their type entry. The [^s] leaves out "/Type /Pages", the node
    // that holds the page tree, which would otherwise add to the count. This relies on the page
    // objects standing in the file as plain text.
    for (auto it = QRegularExpression("/Type\\s*/Page[^s]").globalMatch(QString::fromLatin1(bytes)); it.hasNext();
         it.next())
        ++n;
    return n;
}

// A person's click on a toolbar button.
void press(QToolBar* bar, QAction* action)
{
    // These assertions leave this helper and not the test that called it: after a failure the test
    // goes on without the click having happened.
    ASSERT_TRUE(action);
    QWidget* button = bar->widgetForAction(action);
    ASSERT_TRUE(button) << action->objectName().toStdString();
    ASSERT_TRUE(button->isVisible()) << action->objectName().toStdString() << " is not on the toolbar";
    ASSERT_TRUE(button->isEnabled()) << action->objectName().toStdString() << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void click(QWidget* w)
{
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Pages and their lines are walked in order, so the texts come out in printing order. A line with
// too few cells is passed over, so the result can be shorter than the number of lines of that
// kind.
QStringList printedCells(const PrintDocument& doc, LineKind kind, int column = 0)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PlacedLine& l : doc.pageLines(p))
            if (l.kind == kind && int(l.cells.size()) > column)
                out << l.cells[size_t(column)].text;
    return out;
}

// Print, as a person asks for it: Ctrl+P in the list shown.
void askToPrint(form_Main& main)
{
    // A keyboard shortcut needs an active window, hence the wait. The key goes to the page's list,
    // or to the page itself when it has none, so pages without a list can be tried in the same
    // way.
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    ListView* list = main.pageList(main.currentPage());
    QWidget* target = list ? static_cast<QWidget*>(list) : main.tab_Main->currentWidget();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
}

}   // namespace

// A main window with the print commands and the layouts in place, shown so that clicks and keys
// reach it. launcher() and preview() look up their objects afresh on each call, because these come
// and go with every print; a pointer kept over a close must not be used again.
class PrintWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The installed layouts, sorted into their folder as the first run does.
        sc::SeedProgramFolder(appDir(), shareDir());
        sc::PrepareProgramFolder(appDir());
        layouts = appDir() + "Reports/Print Reports/";
        for (const char* name : {"All.vrd", "Tape.vrd", "DVD.vrd", "LD.vrd"})
            ASSERT_TRUE(QFile::exists(layouts + name)) << name;
        // The commands go in before their states are worked out and before the window is shown.
        // The test with a second main window keeps the same order.
        InstallPrintCommands(*m, *f);
        f->updateCommandStates();
        f->resize(1600, 700);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    }
    void TearDown() override
    {
        // The prompt is static and outlives the test, while the ones set here refer to the test's
        // local variables. Left in place, it would use variables that are gone.
        PrintPreview::setPrintPrompt(nullptr);
        // A test that stopped early may leave print windows open, so these are closed while the
        // main window they belong to still exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PrintPreview*>(w))
                p->close();
        // Lets events posted by the closing run before the main window is taken down.
        QTest::qWait(0);
        MainWindowTest::TearDown();
    }

    // Null when no print is going on. Direct children are enough, since the form hangs on the main
    // window itself.
    form_Print* launcher() const
    {
        return f->findChild<form_Print*>(QStringLiteral("form_Print"), Qt::FindDirectChildrenOnly);
    }
    PrintPreview* preview() const { return launcher() ? launcher()->preview() : nullptr; }
    // Counts the visible print windows of the whole process and not just those of f, so two main
    // windows that print at once give 2.
    static int openPreviews()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<PrintPreview*>(w) && w->isVisible();
        return n;
    }

    // Page numbers serve as tab indexes too. The check stops the test if the tabs no longer stand
    // in that order or the page did not change.
    void showPage(int page)
    {
        f->tab_Main->setCurrentIndex(page);
        ASSERT_EQ(f->currentPage(), page);
    }
    void printButton() { askToPrint(*f); }

    // The rows handed to the print window, one field of each.
    QStringList handedOver(const QString& field) const
    {
        QStringList out;
        // This is the print's own recordset, not a copy: the walk moves its current row and leaves
        // it past the end.
        dao::Recordset* rs = launcher()->recordset();
        // An empty recordset has no first row to move to, so it is answered before moveFirst.
        if (rs->recordCount() == 0)
            return out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->field(field);
        return out;
    }

    // The first pages are shown at once and the others follow from the event loop, so a test that
    // needs the whole document waits here, for up to 20 seconds. A print without a document runs
    // into that limit and gives false.
    bool allPainted(PrintPreview* p) const
    {
        return QTest::qWaitFor([p] { return p->document() && p->shownPages() == p->document()->pageCount(); }, 20000);
    }

    // The form goes away some time after the click, so its end is waited for. A changed layout
    // brings up a question first; a test that changed one has to set the answer before it calls
    // this.
    void closePreview()
    {
        PrintPreview* p = preview();
        ASSERT_TRUE(p);
        press(p->tlb_Preview, p->act_Close);
        EXPECT_TRUE(QTest::qWaitFor([this] { return launcher() == nullptr; }));
    }

    // Titles are added out of order, and the order by ID differs from the order by title. The
    // tapes are Metropolis, Nosferatu, Brazil by ID but Brazil, Metropolis, Nosferatu by title, so
    // a test can tell which of the two it sees. The tapes have no year.
    void addCollection()
    {
        addTitle('D', 5, "Vertigo", {{"Year", "1958"}});
        addTitle('D', 2, "Alien", {{"Year", "1979"}});
        addTitle('L', 1, "Heat", {{"Year", "1995"}});
        addTitle('T', 3, "Brazil");
        addTitle('T', 1, "Metropolis");
        addTitle('T', 2, "Nosferatu");
    }

    QString layouts;
};

TEST_F(PrintWindowTest, AllFormatsHandsOverEveryTitleByMediumAndLeavesTheCollectionAlone)
{
    addCollection();
    // The file is read while the database is closed, so no open connection can still hold changes
    // back. The main window's module then gets the newly opened database, as the old one is
    // closed.
    db->close();
    const QByteArray before = readAll(m->CurrentDatabasePath);
    db = dao::Database::open(m->CurrentDatabasePath, sc::schema::collectionConnect(m->Settings));
    m->CollectionDatabase = db;
    showPage(form_Main::PageAll);

    printButton();
    ASSERT_TRUE(preview());
    EXPECT_EQ(preview()->windowTitle(), "Print");
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_TRUE(preview()->dock_Layout->isVisible());
    EXPECT_EQ(handedOver("Media"), (QStringList{"DVD", "DVD", "LaserDisc", "Tape", "Tape", "Tape"}));
    // The rows are handed over by medium and then by ID: DVDs 2 and 5, LaserDisc 1, tapes 1 to 3.
    // The layout's own sorting comes later and shows in the detail lines checked below.
    EXPECT_EQ(handedOver("Title"), (QStringList{"Alien", "Vertigo", "Heat", "Metropolis", "Nosferatu", "Brazil"}));
    // The first three rows are the two DVDs and the LaserDisc; the tapes were added without a
    // year.
    EXPECT_EQ(handedOver("Year").mid(0, 3), (QStringList{"1979", "1958", "1995"}));
    // The collection's own "All" stays empty: the rows live in the print's
    // own connection.
    EXPECT_EQ(db->openRecordset("All")->recordCount(), 0);

    const PrintDocument* doc = preview()->document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(
        printedCells(*doc, LineKind::GroupTop), (QStringList{"Medium: DVD", "Medium: LaserDisc", "Medium: Tape"}));
    // Within each medium the printed lines run by title, so Brazil, handed over last as tape 3,
    // leads the tapes.
    EXPECT_EQ(printedCells(*doc, LineKind::Detail),
        (QStringList{"Alien", "Vertigo", "Heat", "Brazil", "Metropolis", "Nosferatu"}));
    EXPECT_EQ(printedCells(*doc, LineKind::GrandTotal), QStringList{"Total: 6"});

    closePreview();
    EXPECT_EQ(openPreviews(), 0);
    EXPECT_EQ(db->openRecordset("All")->recordCount(), 0);
    // Closed before the comparison, as it was for the first reading, so both readings see the file
    // at rest.
    db->close();
    EXPECT_EQ(readAll(m->CurrentDatabasePath), before);
}

// All Formats copies only the fields its layout reads (not Cast and Notes);
// a layout changed to show another field gets it with every title's value.
TEST_F(PrintWindowTest, AllFormatsCopiesTheFieldsItsLayoutReadsAndMoreWhenTheLayoutNeedsThem)
{
    addTitle('D', 2, "Alien", {{"Country", "UK"}, {"Cast", "Sigourney Weaver"}, {"Notes", "A long note"}});
    addTitle('T', 1, "Metropolis", {{"Country", "Germany"}, {"Cast", "Brigitte Helm"}});
    showPage(form_Main::PageAll);
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && p->document());
    EXPECT_EQ(handedOver("Title"), (QStringList{"Alien", "Metropolis"}));
    EXPECT_EQ(handedOver("Media"), (QStringList{"DVD", "Tape"}));
    // The recordset still has these fields, but they are empty for both titles, although the
    // collection holds values for them.
    for (const char* unread : {"Cast", "Notes", "Country"})
        EXPECT_EQ(handedOver(unread), (QStringList{"", ""})) << unread;

    // Country ticked in the layout window, then Apply.
    QListWidget* cols = p->lst_Detail;
    int country = -1;
    for (int i = 0; i < cols->count(); ++i)
        if (cols->item(i)->text() == "Country")
            country = i;
    ASSERT_GE(country, 0);
    cols->scrollToItem(cols->item(country));
    const QRect r = cols->visualItemRect(cols->item(country));
    // The click lands 4 pixels from the row's right edge, away from the check box at its start, so
    // it selects the row without ticking it. The space key then does the ticking.
    QTest::mouseClick(cols->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    QTest::keyClick(cols, Qt::Key_Space);
    ASSERT_EQ(cols->item(country)->checkState(), Qt::Checked);
    click(p->cmd_Apply);
    const PrintDocument* doc = p->document();
    ASSERT_TRUE(doc);
    // A cell's place in a detail line is its place in detailColumns(), so the column is looked up
    // by its id and not assumed to be the last.
    int column = -1;
    for (size_t i = 0; i < doc->detailColumns().size(); ++i)
        if (doc->detailColumns()[i].id == "Country")
            column = int(i);
    ASSERT_GE(column, 0);
    EXPECT_EQ(printedCells(*doc, LineKind::Detail, column), (QStringList{"UK", "Germany"}));
    EXPECT_TRUE(doc->missingFields().isEmpty());
    // Apply read the rows again for the changed layout: the print's own recordset now has Country
    // filled, while Cast, which the layout still does not use, stays empty.
    EXPECT_EQ(handedOver("Country"), (QStringList{"UK", "Germany"}));
    EXPECT_EQ(handedOver("Cast"), (QStringList{"", ""}));
    Dialogs::setNextAnswer(Dialogs::Answer::No);   // the changed layout stays unsaved
    closePreview();
}

TEST_F(PrintWindowTest, EachMediumPagePrintsItsTableWithItsLayout)
{
    addTitle('D', 1, "Alien");
    addTitle('D', 2, "Heat");
    addTitle('L', 1, "Vertigo");
    // The numbers of titles differ, 0, 2 and 1, so a print that took another medium's table would
    // give a wrong count.
    const struct {
        int page;
        const char* table;
        const char* heading;
        int rows;
    } cases[] = {{form_Main::PageTape, "Tape", "Tapes", 0}, {form_Main::PageDVD, "DVD", "DVDs", 2},
        {form_Main::PageLD, "LD", "LaserDiscs", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        showPage(c.page);
        printButton();
        ASSERT_TRUE(preview());
        EXPECT_EQ(launcher()->recordset()->tableName(), c.table);
        EXPECT_EQ(launcher()->recordset()->recordCount(), c.rows);
        const PrintDocument* doc = preview()->document();
        ASSERT_TRUE(doc);
        // A medium without titles still prints its page, with a total of 0.
        EXPECT_EQ(doc->pageCount(), 1);
        EXPECT_EQ(printedCells(*doc, LineKind::Detail).size(), c.rows);
        // The shipped layouts have their heading in the middle cell of the header, which is cell
        // 1, and their file name in the same cell of the footer.
        EXPECT_EQ(printedCells(*doc, LineKind::Header, 1), QStringList{c.heading});
        EXPECT_EQ(printedCells(*doc, LineKind::Footer, 1), QStringList{QString(c.table) + ".vrd"});
        EXPECT_TRUE(doc->missingFields().isEmpty()) << doc->missingFields().join(',').toStdString();
        closePreview();
    }
}

TEST_F(PrintWindowTest, PagesWithoutAListPrintNothingAndASecondPrintWaits)
{
    addCollection();
    // The enumerators are made int so that the page number can be traced and handed on as a plain
    // number. These pages have no list, so the key goes to the page widget.
    for (int page : {int(form_Main::PageRent), int(form_Main::PageSearch)}) {
        SCOPED_TRACE(page);
        showPage(page);
        printButton();
        EXPECT_EQ(launcher(), nullptr);
        EXPECT_EQ(openPreviews(), 0);
    }

    showPage(form_Main::PageDVD);
    printButton();
    ASSERT_TRUE(preview());
    // Kept for the comparison below: the same pointer means that the first window stayed, and was
    // not closed and opened anew.
    PrintPreview* first = preview();
    // Ctrl+P and the menu item while the print window is open.
    f->lst_DVD->setFocus();
    QTest::keyClick(f->lst_DVD, Qt::Key_P, Qt::ControlModifier);
    // Triggering a disabled action does nothing, so without this check the next line could pass
    // without having asked for a print at all.
    ASSERT_TRUE(f->mnu_DatabasePrint->isEnabled());
    f->mnu_DatabasePrint->trigger();
    printButton();
    EXPECT_EQ(openPreviews(), 1);
    EXPECT_EQ(preview(), first);
    closePreview();

    // Once closed, Print opens a new one; the key does as the button does.
    f->lst_DVD->setFocus();
    QTest::keyClick(f->lst_DVD, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(openPreviews(), 1);
}

TEST_F(PrintWindowTest, AMissingLayoutIsReportedAndClosingTheEmptyWindowEndsThePrint)
{
    addTitle('T', 1, "Metropolis");
    QFile::remove(layouts + "Tape.vrd");
    showPage(form_Main::PageTape);
    printButton();
    ASSERT_TRUE(preview());
    EXPECT_TRUE(preview()->isVisible());
    // Without a layout there is nothing to lay out, so the window opens with no document and no
    // pages, and its Print button is off.
    EXPECT_EQ(preview()->document(), nullptr);
    EXPECT_EQ(preview()->shownPages(), 0);
    ASSERT_FALSE(Dialogs::shownTexts().isEmpty());
    EXPECT_TRUE(Dialogs::shownTexts().last().contains("Tape.vrd\" does not exist"))
        << Dialogs::shownTexts().last().toStdString();
    EXPECT_FALSE(preview()->act_Print->isEnabled());
    closePreview();

    // A damaged one the same way, with the line that is wrong.
    writeAll(layouts + "Tape.vrd", "[General]\r\nVersion = x\r\n[GlobalInfo]\r\nSubtotalPosition = below\r\n");
    Dialogs::clearShown();
    printButton();
    ASSERT_TRUE(preview());
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("line 4: SubtotalPosition"))
        << Dialogs::shownTexts().value(0).toStdString();
    closePreview();
}

TEST_F(PrintWindowTest, AReadOnlyCollectionPrintsAndTwoRunningCopiesKeepTheirOwnRows)
{
    addCollection();
    // A second copy of the program on the same file, opened read-only.
    sc::Module other;
    other.AppDir = appDir();
    other.CurrentDatabasePath = m->CurrentDatabasePath;
    other.CollectionDatabase =
        dao::Database::open(other.CurrentDatabasePath, sc::schema::collectionConnect(other.Settings), true);
    form_Main::Options o;
    o.load = false;
    o.endProgramOnClose = false;
    // Declared after the module it works on, so it is destroyed before it when the test ends.
    form_Main second(other, o);
    InstallPrintCommands(other, second);
    second.updateCommandStates();
    second.tab_Main->setCurrentIndex(form_Main::PageAll);
    second.resize(1600, 700);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    showPage(form_Main::PageAll);
    printButton();
    askToPrint(second);
    auto* theirs = second.findChild<form_Print*>("form_Print");
    ASSERT_TRUE(theirs && preview());
    // Both prints are open at the same time from here on, which is what could mix up their rows.
    EXPECT_EQ(openPreviews(), 2);
    EXPECT_EQ(launcher()->recordset()->recordCount(), 6);
    EXPECT_EQ(theirs->recordset()->recordCount(), 6);
    EXPECT_EQ(theirs->preview()->document()->pageCount(), 1);
    closePreview();
    // Closing the first print must not take the second one's rows with it, although both come from
    // the same collection file.
    EXPECT_EQ(theirs->recordset()->recordCount(), 6);
    press(theirs->preview()->tlb_Preview, theirs->preview()->act_Close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.findChild<form_Print*>("form_Print") == nullptr; }));
}

TEST_F(PrintWindowTest, AFailedStagingGoesToTheErrorTrapAndPrintsNothing)
{
    addCollection();
    // The module now names a file that does not exist, so the staging for All Formats fails while
    // the database opened earlier stays open.
    m->CurrentDatabasePath = appDir() + "Gone.twdb";
    showPage(form_Main::PageAll);
    printButton();
    // A print that fails while loading leaves no form behind, so a later Print is not blocked by a
    // dead one.
    EXPECT_EQ(launcher(), nullptr);
    EXPECT_EQ(openPreviews(), 0);
    ASSERT_FALSE(Dialogs::shownTexts().isEmpty());
    // The message names the procedure in which the error was caught and the file it was about.
    EXPECT_TRUE(Dialogs::shownTexts().last().contains("form_Print.Form_Load"))
        << Dialogs::shownTexts().last().toStdString();
    EXPECT_TRUE(Dialogs::shownTexts().last().contains("Gone.twdb"));
}

// A layout prints the rows it names, whatever it shows of them: sorted on a
// field it does not show, in the collection's order (by ID) when it sorts on
// nothing, and with fields named in other letter case; from All Formats,
// whose rows are staged, and from a medium's own table.
TEST_F(PrintWindowTest, LayoutsPrintTheRowsTheyNameSortedAsTheySay)
{
    // The IDs' order is no other field's: titles, years and every other
    // filled field run the other way, Cart (the last of the DVD's fields,
    // which no layout shows) too.
    const struct {
        qint64 id;
        const char* title;
        const char* year;
    } titles[] = {{3, "Brazil", "1985"}, {1, "Dune", "1984"}, {4, "Alien", "1979"}, {2, "Casablanca", "1942"}};
    for (const auto& t : titles) {
        // Turns the order round: IDs 1, 2, 3, 4 give 8, 7, 6, 5. The results have one digit, so
        // they sort alike as text and as numbers.
        const QString back = QString::number(9 - t.id);
        addTitle('D', t.id, t.title,
            {{"Year", t.year}, {"Number", "N" + back}, {"Genre", "G" + back}, {"Country", "C" + back},
                {"Runtime", back}, {"Rating", "R" + back}, {"Status", "S" + back}, {"Studio", "St" + back},
                {"Price Paid", back}, {"Released", "200" + back}, {"Cart", back}});
    }
    // Sets the id, title and sorting; the other values stay at the defaults of LayoutField.
    const auto layoutField = [](const char* id, int sort) {
        LayoutField f;
        f.id = id;
        f.title = id;
        f.sort = sort;
        return f;
    };
    const int ascending = int(SortOrder::Ascending), descending = int(SortOrder::Descending);
    // The rows are the expected detail lines, with the cells of a line joined by "|". Years
    // falling give Brazil 1985, Dune 1984, Alien 1979, Casablanca 1942; by ID the order is Dune,
    // Casablanca, Brazil, Alien. The two orders differ, so a sort that was ignored shows at once.
    const struct {
        const char* name;
        std::vector<LayoutField> fields;
        QStringList detail;
        QStringList rows;
    } cases[] = {
        {"sorted on a field it does not show", {layoutField("Title", 0), layoutField("Year", descending)}, {"Title"},
            {"Brazil", "Dune", "Alien", "Casablanca"}},
        {"sorted on nothing: by ID", {layoutField("Title", 0), layoutField("Year", 0)}, {"Title", "Year"},
            {"Dune|1984", "Casablanca|1942", "Brazil|1985", "Alien|1979"}},
        {"fields named in other letter case", {layoutField("tITLE", 0), layoutField("year", ascending)},
            {"TITLE", "YEAR"}, {"Casablanca|1942", "Alien|1979", "Dune|1984", "Brazil|1985"}},
    };
    for (const auto& [page, file] : {std::pair{int(form_Main::PageAll), "All.vrd"}, std::pair{int(form_Main::PageDVD), "DVD.vrd"}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(file, c.name).toStdString());
            // Later rounds read the file that the round before has saved. That does no harm, since
            // the three parts changed here are set anew in each round and the rest is carried
            // along.
            LayoutReadResult read = ReadPrintLayout(layouts + file);
            ASSERT_TRUE(read.layout);
            PrintLayout l = *read.layout;
            l.fields = c.fields;
            l.detail = c.detail;
            // All.vrd groups by Media, which the new field lists do not have, so the groups have
            // to go together with the old fields.
            l.groups.clear();
            QString error;
            ASSERT_TRUE(SavePrintLayout(l, layouts + file, &error)) << error.toStdString();

            showPage(page);
            printButton();
            ASSERT_TRUE(preview() && preview()->document());
            const PrintDocument& doc = *preview()->document();
            EXPECT_TRUE(doc.missingFields().isEmpty()) << doc.missingFields().join(',').toStdString();
            QStringList rows;
            for (int p = 0; p < doc.pageCount(); ++p)
                for (const PlacedLine& line : doc.pageLines(p)) {
                    // Headings, totals and the like stand among the page's lines too, and would
                    // spoil the comparison with the titles.
                    if (line.kind != LineKind::Detail)
                        continue;
                    QStringList cells;
                    for (const PlacedCell& cell : line.cells)
                        cells << cell.text;
                    rows << cells.join('|');
                }
            EXPECT_EQ(rows, c.rows);
            closePreview();
        }
    }
}

// The print window opens over the main window, wholly inside the available
// area of that one's screen, frame included, wherever the main window stands
// (on each screen, when there are several: the suite runs again on two).
TEST_F(PrintWindowTest, ThePrintWindowOpensInsideTheScreenWhereverTheMainWindowStands)
{
    addCollection();
    showPage(form_Main::PageDVD);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect avail = screen->availableGeometry();
        // The window is brought to this screen and made half its size first, so that it can stand
        // in each corner with room to spare.
        f->move(avail.topLeft());
        f->resize(avail.size() / 2);
        QTest::qWait(0);
        // The frame's size counts, not the window's inside, since the corners are worked out for
        // the frame. The events are run before it so that the new size has had a chance to take
        // effect.
        const QSize outer = f->frameGeometry().size();
        // bottomRight() is the last pixel inside a rectangle, so 1 is added to reach its edge. For
        // an area of 1920 x 1040 at 0,0 it is 1919,1039; with a frame of 970 x 560 the window goes
        // to 1920 - 970 = 950 and 1040 - 560 = 480.
        const struct {
            const char* name;
            QPoint at;   // the main window's frame
        } cases[] = {
            {"bottom right", avail.bottomRight() + QPoint(1, 1) - QPoint(outer.width(), outer.height())},
            {"bottom left", QPoint(avail.left(), avail.bottom() + 1 - outer.height())},
            {"top left", avail.topLeft()},
            {"top right", QPoint(avail.right() + 1 - outer.width(), avail.top())},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("main window at the %1 of %2,%3 %4 x %5, scale %6")
                             .arg(c.name)
                             .arg(avail.x())
                             .arg(avail.y())
                             .arg(avail.width())
                             .arg(avail.height())
                             .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                             .toStdString());
            f->move(c.at);
            QTest::qWait(0);
            // If the main window did not end up on this screen, the comparisons below would be
            // made with the wrong area.
            ASSERT_EQ(f->screen(), screen);
            printButton();
            PrintPreview* p = preview();
            ASSERT_TRUE(p);
            // The frame is added when the window appears, so its geometry is read after that.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
            const QRect frame = p->frameGeometry();
            EXPECT_TRUE(avail.contains(frame)) << QStringLiteral("print window at %1,%2 %3 x %4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .toStdString();
            EXPECT_EQ(p->screen(), screen);
            // Most of that screen, but not all of it.
            EXPECT_LT(frame.height(), avail.height());
            EXPECT_GT(frame.height(), avail.height() / 2);
            closePreview();
        }
    }
}

// Starts each test with 150 DVDs on the DVD page, enough for the three pages or more that the
// tests on turning and scrolling ask for.
class PrintPreviewTest : public PrintWindowTest {
protected:
    void SetUp() override
    {
        PrintWindowTest::SetUp();
        // The titles go in as one transaction, so the collection is not written to disk for each
        // of them; the commit below makes them stay.
        dao::Transaction tx(*db);
        // The number is padded to three digits, "Film 007", so that sorting by title is sorting by
        // number. Years run through 50 values, with Film 050 at 1950 again, and each third film is
        // "Wanted", which gives 50 of them against 100 "Owned".
        for (int i = 1; i <= 150; ++i)
            addTitle('D', i, QStringLiteral("Film %1").arg(i, 3, 10, QLatin1Char('0')),
                {{"Year", QString::number(1950 + i % 50)}, {"Price Paid", "$2.00"},
                    {"Status", i % 3 ? "Owned" : "Wanted"}});
        tx.commit();
        showPage(form_Main::PageDVD);
    }
};

TEST_F(PrintPreviewTest, FirstPagesShowAtOnceTheRestFollowAndTheButtonsTurnThePages)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && p->document());
    const int pages = p->document()->pageCount();
    ASSERT_GE(pages, 3);
    // Pages are painted as they come into view: page 1 at once, the last
    // one only when it is turned to.
    ASSERT_TRUE(allPainted(p));
    ASSERT_TRUE(QTest::qWaitFor([p] { return p->vp->wasPainted(1); }));
    EXPECT_FALSE(p->vp->wasPainted(pages));
    EXPECT_EQ(p->lab_Page->text(), QStringLiteral("Page 1 of %1").arg(pages));

    press(p->tlb_Preview, p->act_Next);
    EXPECT_EQ(p->currentPage(), 2);
    EXPECT_EQ(p->lab_Page->text(), QStringLiteral("Page 2 of %1").arg(pages));
    press(p->tlb_Preview, p->act_Last);
    EXPECT_EQ(p->currentPage(), pages);
    EXPECT_TRUE(QTest::qWaitFor([p, pages] { return p->vp->wasPainted(pages); }));
    EXPECT_FALSE(p->act_Next->isEnabled());
    press(p->tlb_Preview, p->act_Previous);
    EXPECT_EQ(p->currentPage(), pages - 1);
    press(p->tlb_Preview, p->act_First);
    EXPECT_EQ(p->currentPage(), 1);
    EXPECT_FALSE(p->act_Previous->isEnabled());
    // Keys: Page Down, Ctrl+End.
    QTest::keyClick(p, Qt::Key_PageDown);
    EXPECT_EQ(p->currentPage(), 2);
    QTest::keyClick(p, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(p->currentPage(), pages);

    // One step in and two steps out end below the starting factor, so the second comparison shows
    // that zooming out goes past the point where zooming in began.
    const qreal zoom = p->vp->zoomFactor();
    press(p->tlb_Preview, p->act_ZoomIn);
    EXPECT_GT(p->vp->zoomFactor(), zoom);
    press(p->tlb_Preview, p->act_ZoomOut);
    press(p->tlb_Preview, p->act_ZoomOut);
    EXPECT_LT(p->vp->zoomFactor(), zoom);
    press(p->tlb_Preview, p->act_FitWidth);
    EXPECT_EQ(p->vp->zoomMode(), PageView::FitToWidth);
    press(p->tlb_Preview, p->act_FitPage);
    EXPECT_EQ(p->vp->zoomMode(), PageView::FitInView);
}

// The page the label names follows the pages however they are scrolled: by
// the wheel, by dragging the scroll bar, by the arrow keys on the pages.
TEST_F(PrintPreviewTest, ThePageLabelFollowsTheWheelTheScrollBarAndTheKeys)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    const int pages = p->document()->pageCount();
    ASSERT_GE(pages, 3);
    QGraphicsView* view = p->vp->view();
    QWidget* viewport = view->viewport();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The pages on the desk, top to bottom, and those in view now.
    auto inView = [view, viewport] {
        std::vector<QGraphicsItem*> sheets;
        // Smaller things may lie on the scene beside the sheets; a height over 100 picks out the
        // sheets.
        for (QGraphicsItem* item : view->scene()->items())
            if (item->boundingRect().height() > 100)
                sheets.push_back(item);
        // The scene returns its items by stacking and not by place, so they are sorted by height
        // on the desk; the position in the sorted list plus 1 is the page number.
        std::sort(sheets.begin(), sheets.end(), [](QGraphicsItem* a, QGraphicsItem* b) { return a->y() < b->y(); });
        QList<int> shown;
        for (size_t i = 0; i < sheets.size(); ++i)
            if (view->mapFromScene(sheets[i]->sceneBoundingRect()).boundingRect().intersects(viewport->rect()))
                shown << int(i) + 1;
        return shown;
    };
    const QRegularExpression label("^Page (\\d+) of (\\d+)$");
    // The page number that the label gives. The total is checked on each call too, as scrolling
    // must not change it.
    auto named = [p, &label, pages] {
        const QRegularExpressionMatch m = label.match(p->lab_Page->text());
        EXPECT_TRUE(m.hasMatch()) << p->lab_Page->text().toStdString();
        EXPECT_EQ(m.captured(2).toInt(), pages);
        return m.captured(1).toInt();
    };
    ASSERT_EQ(named(), 1);

    // The wheel, a notch at a time, until page 1 is out of view.
    for (int notch = 0; notch < 400 && inView().contains(1); ++notch) {
        const QPointF at = viewport->rect().center();
        // An angle of -120 is one notch towards the person, which scrolls down. The event is sent
        // to the viewport, the widget under the pointer when a real wheel is turned.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_FALSE(inView().contains(1));
    // More than one page may be in view, so the label may name any of these, but not a page that
    // has scrolled away.
    EXPECT_TRUE(inView().contains(named())) << named();
    EXPECT_TRUE(p->act_Previous->isEnabled());

    // The scroll bar's slider dragged to the bottom: the last page.
    QStyleOptionSlider handle;
    // The scroll bar has no public call for the place of its slider, so the style is asked, with
    // an option filled in from the bar's present values. A wrong range or page step here would put
    // the press beside the slider.
    handle.initFrom(bar);
    handle.orientation = Qt::Vertical;
    handle.minimum = bar->minimum();
    handle.maximum = bar->maximum();
    handle.sliderPosition = handle.sliderValue = bar->value();
    handle.singleStep = bar->singleStep();
    handle.pageStep = bar->pageStep();
    handle.subControls = QStyle::SC_All;
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &handle, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(slider.isValid());
    QTest::mousePress(bar, Qt::LeftButton, {}, slider.center());
    // The pointer moves in steps, as a hand does, and goes 40 pixels past the lower end, so the
    // slider reaches the bottom wherever it was gripped.
    for (int y = slider.center().y(); y <= bar->height() + 40; y += 20)
        QTest::mouseMove(bar, QPoint(slider.center().x(), y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(slider.center().x(), bar->height() + 40));
    ASSERT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(named(), pages);
    EXPECT_FALSE(p->act_Next->isEnabled());
    EXPECT_TRUE(p->act_First->isEnabled());

    // Up arrow on the pages until the last page is out of view.
    view->setFocus();
    // An arrow key scrolls a small way, so far more presses are allowed than notches of the wheel
    // above.
    for (int press = 0; press < 2000 && inView().contains(pages); ++press)
        QTest::keyClick(view, Qt::Key_Up);
    ASSERT_FALSE(inView().contains(pages));
    EXPECT_TRUE(inView().contains(named())) << named();
    EXPECT_TRUE(p->act_Next->isEnabled());
}

TEST_F(PrintPreviewTest, PrintsAndSavesAPdfOfEveryPage)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    const int pages = p->document()->pageCount();

    // PDF: the extension is added; an existing file is replaced only when
    // the person says so.
    Dialogs::setNextFileNames({path("list")});
    press(p->tlb_Preview, p->act_Pdf);
    EXPECT_EQ(pdfPages(path("list.pdf")), pages);
    writeAll(path("old.pdf"), "keep");
    Dialogs::setNextFileNames({path("old.pdf")});
    // The answer to the question about replacing the file, set before the click that brings it up.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    press(p->tlb_Preview, p->act_Pdf);
    EXPECT_EQ(readAll(path("old.pdf")), "keep");
    Dialogs::setNextFileNames({});
    press(p->tlb_Preview, p->act_Pdf);

    // Printing, all pages and a range, through the printer the dialog set up.
    QString target = path("printed.pdf");
    bool range = false;
    // Stands in for the system's print dialog and sends the output to a PDF file, so that the
    // pages can be counted without a printer.
    PrintPreview::setPrintPrompt([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        if (range) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
        }
        return true;
    });
    press(p->tlb_Preview, p->act_Print);
    EXPECT_EQ(pdfPages(target), pages);
    range = true;
    target = path("range.pdf");
    press(p->tlb_Preview, p->act_Print);
    // The range includes both ends: pages 2 and 3.
    EXPECT_EQ(pdfPages(target), 2);
    // A cancelled dialog prints nothing.
    PrintPreview::setPrintPrompt([&](QPrinter&, QWidget*) { return false; });
    // A name not used before, so that a file found there could only come from the cancelled print.
    target = path("none.pdf");
    press(p->tlb_Preview, p->act_Print);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(PrintPreviewTest, APdfThatDoesNotFitKeepsTheOldFileAndSaysSo)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    Dialogs::setNextFileNames({path("list.pdf")});
    press(p->tlb_Preview, p->act_Pdf);
    // A complete list is saved first, as its size decides where the cuts below fall. The later
    // PDFs show the same document and so come to about the same length.
    const QByteArray whole = readAll(path("list.pdf"));
    // Both cuts are meant to fall inside the file: half of it, and 100 bytes before its end. A
    // tiny PDF would make them meaningless.
    ASSERT_GT(whole.size(), 4096);

    // The disk fills in the middle, or only at the last bytes, which a
    // buffered file writes at its close.
    const struct {
        const char* name;
        QString file;
        QByteArray before;   // empty: no file there
        qsizetype room;
    } cases[] = {
        {"over an older list, cut in the middle", path("old.pdf"), QByteArray("%PDF-1.4 an older list"), whole.size() / 2},
        {"over an older list, cut at the end", path("old.pdf"), QByteArray("%PDF-1.4 an older list"), whole.size() - 100},
        {"a new file, cut in the middle", path("new.pdf"), QByteArray(), whole.size() / 2},
        {"a new file, cut at the end", path("new.pdf"), QByteArray(), whole.size() - 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.before.isEmpty())
            writeAll(c.file, c.before);
        Dialogs::clearShown();
        Dialogs::setNextFileNames({c.file});
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);   // replace it
        {
            // The limit lasts as long as this block, so it is lifted before the checks below read
            // files and the next case writes its own.
            DiskFull full(rlim_t(c.room));
            press(p->tlb_Preview, p->act_Pdf);
        }
        if (c.before.isEmpty())
            EXPECT_FALSE(QFile::exists(c.file));
        else
            EXPECT_EQ(readAll(c.file), c.before);
        const QStringList texts = Dialogs::shownTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.back().startsWith(QStringLiteral("The PDF file \"%1\" could not be written").arg(c.file)))
            << texts.back().toStdString();
        // The list is built under a temporary name beside the target, and a failed save has to
        // remove that file again. Hidden files are looked at too, since a name that starts with a
        // dot would not be listed otherwise.
        EXPECT_TRUE(QDir(QFileInfo(c.file).absolutePath()).entryList({"*.scenecase-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
    // With room again the list is saved whole.
    Dialogs::setNextFileNames({path("new.pdf")});
    // The failed saves left no new.pdf, so there is nothing to replace and no answer has to be
    // set.
    press(p->tlb_Preview, p->act_Pdf);
    EXPECT_EQ(pdfPages(path("new.pdf")), p->document()->pageCount());
}

TEST_F(PrintPreviewTest, TheLayoutWindowChangesAppliesAndSavesTheLayout)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    const QByteArray original = readAll(layouts + "DVD.vrd");
    // There are group headings to begin with; otherwise their absence after Apply would prove
    // nothing.
    EXPECT_FALSE(printedCells(*p->document(), LineKind::GroupTop).isEmpty());

    // A new title, typed.
    p->txt_ReportTitle->setFocus();
    // Selects the old title, so that the typed text replaces it.
    QTest::keyClick(p->txt_ReportTitle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->txt_ReportTitle, "My DVDs");
    // No grouping: the first level set to "(none)" with the keyboard.
    QComboBox* level1 = p->cmb_Group[0];
    level1->setFocus();
    // Home picks the first entry, which has to be "(none)".
    QTest::keyClick(level1, Qt::Key_Home);
    EXPECT_EQ(level1->currentText(), "(none)");
    // The Number column unticked, Year moved first.
    QListWidget* cols = p->lst_Detail;
    // Rows are looked up by name each time, as moving a row up shifts the others.
    const auto rowOf = [cols](const QString& id) {
        for (int i = 0; i < cols->count(); ++i)
            if (cols->item(i)->text() == id)
                return i;
        return -1;
    };
    auto clickRow = [cols](int row) {
        const QRect r = cols->visualItemRect(cols->item(row));
        QTest::mouseClick(cols->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    };
    // A row outside the visible part of the list cannot be clicked, so it is scrolled into view
    // first.
    cols->scrollToItem(cols->item(rowOf("Number")));
    clickRow(rowOf("Number"));
    QTest::keyClick(cols, Qt::Key_Space);
    EXPECT_EQ(cols->item(rowOf("Number"))->checkState(), Qt::Unchecked);
    cols->scrollToItem(cols->item(rowOf("Year")));
    clickRow(rowOf("Year"));
    click(p->cmd_Up);
    click(p->cmd_Up);
    EXPECT_EQ(rowOf("Year"), 0);
    EXPECT_TRUE(p->layoutChanged());
    // Nothing changes on paper before Apply.
    EXPECT_FALSE(printedCells(*p->document(), LineKind::GroupTop).isEmpty());

    click(p->cmd_Apply);
    ASSERT_TRUE(allPainted(p));
    const PrintDocument* doc = p->document();
    EXPECT_EQ(printedCells(*doc, LineKind::Title), QStringList{"My DVDs"});
    EXPECT_TRUE(printedCells(*doc, LineKind::GroupTop).isEmpty());
    QStringList columns;
    for (const DetailColumn& c : doc->detailColumns())
        columns << c.id;
    // The columns follow the list in the layout window from top to bottom, with Year first and
    // without the unticked Number.
    EXPECT_EQ(columns, (QStringList{"Year", "Title", "Genre", "Region Code", "Format", "Discs"}));
    EXPECT_EQ(readAll(layouts + "DVD.vrd"), original);

    press(p->tlb_Preview, p->act_SaveLayout);
    const LayoutReadResult saved = ReadPrintLayout(layouts + "DVD.vrd");
    ASSERT_TRUE(saved.layout) << saved.error.toStdString();
    EXPECT_EQ(saved.layout->reportTitle, "My DVDs");
    EXPECT_TRUE(saved.layout->groups.isEmpty());
    // The file gets the same columns in the same order as the pages show, so what was applied is
    // what a later print will use.
    EXPECT_EQ(saved.layout->detail, columns);
    EXPECT_EQ(saved.layout->version, LayoutVersionText());
    // Saving makes the file and the edited layout equal, so the window would close without a
    // question from here.
    EXPECT_FALSE(p->layoutChanged());

    // Closing with changes asks; Cancel keeps the window, No drops them.
    p->txt_Footer->setFocus();
    QTest::keyClicks(p->txt_Footer, " and more");
    EXPECT_TRUE(p->layoutChanged());
    const QByteArray savedBytes = readAll(layouts + "DVD.vrd");
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    press(p->tlb_Preview, p->act_Close);
    EXPECT_TRUE(p->isVisible());
    // The texts were cleared before the click, so the first one is the question asked on closing.
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("DVD.vrd\" has been changed"));
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    press(p->tlb_Preview, p->act_Close);
    EXPECT_TRUE(QTest::qWaitFor([this] { return launcher() == nullptr; }));
    EXPECT_EQ(readAll(layouts + "DVD.vrd"), savedBytes);
}

// Apply shows the edited layout on the pages at once and leaves the file
// alone; Save Layout writes the file and changes nothing on the pages.
TEST_F(PrintPreviewTest, ApplyLaysThePagesOutAgainAndSaveLayoutOnlyWritesTheFile)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    const QByteArray original = readAll(layouts + "DVD.vrd");
    auto* view = p->vp->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    // The shape of the pages the preview holds, as drawn on its scene.
    auto pagesWide = [view] {
        // Counts the sheets by shape, wide and tall. Items of up to 100 in either direction are
        // not sheets and stay out of both counts.
        int wide = 0, tall = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            const QRectF r = item->boundingRect();
            if (r.width() > 100 && r.height() > 100)
                (r.width() > r.height() ? wide : tall)++;
        }
        return std::pair{wide, tall};
    };
    // The shipped layout is in portrait, so a wide page seen later can only come from the changed
    // layout.
    ASSERT_EQ(pagesWide().first, 0);
    const int portraitPages = p->shownPages();

    // Landscape, a new title and two columns, each as a person sets them.
    p->cmb_Orientation->setFocus();
    // End picks the last entry, landscape. The entry's index is also the number saved for the
    // orientation, which the check after Save Layout relies on.
    QTest::keyClick(p->cmb_Orientation, Qt::Key_End);
    ASSERT_EQ(p->cmb_Orientation->currentIndex(), p->cmb_Orientation->count() - 1);
    p->txt_ReportTitle->setFocus();
    QTest::keyClick(p->txt_ReportTitle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->txt_ReportTitle, "Wide DVDs");
    p->spn_Columns->setFocus();
    QTest::keyClick(p->spn_Columns, Qt::Key_Up);
    ASSERT_EQ(p->spn_Columns->value(), 2);

    click(p->cmd_Apply);
    ASSERT_TRUE(allPainted(p));
    EXPECT_EQ(printedCells(*p->document(), LineKind::Title), QStringList{"Wide DVDs"});
    EXPECT_GT(p->document()->paper().width(), p->document()->paper().height());
    EXPECT_EQ(p->vp->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p->shownPages(), p->document()->pageCount());
    // Wide pages with two columns hold a different number of titles, so an equal count would point
    // to pages left from before.
    EXPECT_NE(p->shownPages(), portraitPages);
    // A tall sheet still on the scene would be an old page that was not taken away.
    EXPECT_EQ(pagesWide().second, 0);
    EXPECT_EQ(pagesWide().first, p->shownPages());
    EXPECT_EQ(readAll(layouts + "DVD.vrd"), original);

    // Save Layout: the file gets the edited layout; the pages stay as applied.
    p->txt_ReportTitle->setFocus();
    QTest::keyClick(p->txt_ReportTitle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(p->txt_ReportTitle, "Saved DVDs");
    press(p->tlb_Preview, p->act_SaveLayout);
    const LayoutReadResult saved = ReadPrintLayout(layouts + "DVD.vrd");
    ASSERT_TRUE(saved.layout) << saved.error.toStdString();
    EXPECT_EQ(saved.layout->reportTitle, "Saved DVDs");
    EXPECT_EQ(saved.layout->orientation, p->cmb_Orientation->currentIndex());
    EXPECT_EQ(printedCells(*p->document(), LineKind::Title), QStringList{"Wide DVDs"});
    // Changed means different from the file. The pages still show the title applied before, and
    // that does not count.
    EXPECT_FALSE(p->layoutChanged());
}

TEST_F(PrintPreviewTest, EveryControlIsShownWhole)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    // The controls get their final places and sizes when the window is shown, so they are measured
    // after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    SCOPED_TRACE(QStringLiteral("scale %1, window %2 x %3")
                     .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                     .arg(p->width())
                     .arg(p->height())
                     .toStdString());
    // Every toolbar button on the bar itself, none in its overflow menu.
    for (QAction* a : p->tlb_Preview->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QWidget* b = p->tlb_Preview->widgetForAction(a);
        ASSERT_TRUE(b) << a->objectName().toStdString();
        EXPECT_TRUE(b->isVisible()) << a->objectName().toStdString();
        // A button's geometry is given in the bar's coordinates, so it can be compared with the
        // bar's own rectangle. A button that is cut off at the edge fails here even though it
        // counts as visible.
        EXPECT_TRUE(p->tlb_Preview->rect().contains(b->geometry())) << a->objectName().toStdString();
    }
    // The layout window's controls at least as large as they need to be.
    ASSERT_TRUE(p->dock_Layout->isVisible());
    const QList<QWidget*> controls{p->txt_ReportTitle, p->txt_Header, p->txt_Footer, p->spn_Columns, p->cmb_Orientation,
        p->cmb_PageBorders, p->cmb_SubtotalPosition, p->chk_WordWrap, p->chk_WidowOK, p->cmb_Group[0], p->cmd_Up,
        p->cmd_Down, p->cmd_Apply};
    for (QWidget* w : controls) {
        // Below its minimum size hint a control would cut off its own text or frame. The hint
        // follows font and scale, so no fixed sizes are needed here.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    }
    // The layout window stands beside the pages and must leave them more than a third of the
    // width.
    EXPECT_GT(p->vp->width(), p->width() / 3);
    EXPECT_TRUE(p->lab_Page->isVisible());
}

TEST_F(PrintWindowTest, RowsThatCannotBeReadAreReportedAndTheWindowStaysUsable)
{
    PrintContext ctx;
    ctx.recordSource = "DVD";
    int reads = 0;
    // The window is made directly, with a row source that counts its calls and fails each time.
    // The return type has to be written out, since a body that does nothing but throw would give a
    // lambda returning void.
    PrintPreview p(ctx, [&reads](const PrintLayout&) -> std::shared_ptr<const PrintTable> {
        ++reads;
        throw platform::Error("Disk or network error.");
    });
    p.AccessMode = 1;
    p.ShowLayoutWindow = true;
    p.DoReport(layouts + "DVD.vrd");
    EXPECT_EQ(reads, 1);
    ASSERT_FALSE(Dialogs::shownTexts().isEmpty());
    EXPECT_TRUE(Dialogs::shownTexts().last().contains("Disk or network error."))
        << Dialogs::shownTexts().last().toStdString();
    // The layout is laid out without rows, and Apply tries the rows again.
    ASSERT_TRUE(p.document());
    // A failed read is treated like a table without titles: one page is laid out, so the layout
    // can still be edited.
    EXPECT_EQ(p.document()->pageCount(), 1);
    click(p.cmd_Apply);
    // The second call shows that the failure was not remembered; a person can try again once the
    // disk answers.
    EXPECT_EQ(reads, 2);
    p.close();
}

TEST_F(PrintPreviewTest, ClosingTheMainWindowAsksForAChangedLayoutFirst)
{
    printButton();
    PrintPreview* p = preview();
    ASSERT_TRUE(p && allPainted(p));
    p->txt_ReportTitle->setFocus();
    // The text is added to the title that is there, without selecting it first, so the saved title
    // has to end with it.
    QTest::keyClicks(p->txt_ReportTitle, " (draft)");
    ASSERT_TRUE(p->layoutChanged());

    // The fixture owns the window: it must outlive its closing here.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    f->close();
    // Cancel in the print window's question holds back the main window too, so neither of the two
    // closes.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(Dialogs::shownTexts().value(0).contains("has been changed"));

    // Yes saves the layout and lets both windows close; the last check reads the new title back
    // from the file.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return launcher() == nullptr; }));
    EXPECT_TRUE(ReadPrintLayout(layouts + "DVD.vrd").layout->reportTitle.endsWith(" (draft)"));
}
