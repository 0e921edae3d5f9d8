/*
 * Checks find-and-replace at two levels: first the free functions that match a value and build its
 * replacement, then the dialog that applies them to stored titles. The dialog tests share a
 * fixture that seeds five titles, selects a page of the main window, builds the dialog on it,
 * fills in the controls and calls the OK handler. The results are read back from the tables and,
 * in several tests, from the main window's lists as well. Titles written directly to a table must
 * be followed by a refresh before the lists show them.
 */
#include "input.h"
#include "modal_guard.h"
#include "search_fixture.h"

#include "reports/Replace.h"
#include "reports/ReplaceValues.h"
#include "reports/SearchCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

using platform::Dialogs;
namespace replace = sc::replace;

// ------------------------------------------------------------ UI-free parts

TEST(ReplaceValues, SelectsAndReplacesLiterally)
{
    // Selecting a value and rewriting it are separate steps. With matchCase on, "drama / Action"
    // still matches "Drama", because selection ignores case, but the replacement finds no text in
    // that case and returns the value as it was. wholeWord compares the entire value, so "Drama"
    // does not match "Drama / Action". Replacement is a single pass: "aaa" with "a" to "aa" gives
    // six letters, as inserted text is not searched again.
    struct Case {
        const char* value;
        const char* find;
        const char* replacement;
        bool wholeWord, matchCase;
        bool matches;
        const char* result;   // when it matches
    } cases[] = {
        {"Drama / Action", "Drama", "Thriller", false, false, true, "Thriller / Action"},
        {"drama / DRAMA", "Drama", "Thriller", false, false, true, "Thriller / Thriller"},
        {"drama / Action", "Drama", "Thriller", false, true, true, "drama / Action"},
        {"Drama / drama", "Drama", "Thriller", false, true, true, "Thriller / drama"},
        {"Drama / Action", "Drama", "Thriller", true, false, false, ""},
        {"DRAMA", "Drama", "Thriller", true, false, true, "Thriller"},
        {"Action", "Drama", "Thriller", false, false, false, ""},
        {"aaa", "a", "aa", false, false, true, "aaaaaa"},
        {"Schindler's List", "Schindler's", "Oskar's", false, false, true, "Oskar's List"},
        // Pattern characters are text.
        {"Disc [1] #2?", "[1]", "(1)", false, false, true, "Disc (1) #2?"},
        {"Disc [1] #2?", "#2?", "No. 2", false, false, true, "Disc [1] No. 2"},
        {"Disc 12", "#2", "x", false, false, false, ""},
        {"abc", "*", "x", false, false, false, ""},
        {"a*c", "*", "b", false, false, true, "abc"},
        {"Western", "W?stern", "x", false, false, false, ""},
        // Both empty: every value goes.
        {"Studio A", "", "", false, false, true, ""},
    };
    for (const Case& c : cases) {
        // The column name is filler here: both functions get the value itself, and no table is
        // read.
        replace::Request r{"Genre", c.find, c.replacement, c.wholeWord, c.matchCase};
        EXPECT_EQ(replace::Matches(c.value, r), c.matches) << c.value << " / " << c.find;
        if (c.matches) {
            EXPECT_EQ(replace::NewValue(c.value, r), c.result) << c.value << " / " << c.find;
        }
    }
}

TEST(ReplaceValues, FixedColumnListsPerPage)
{
    // The sizes are pinned, so adding or removing a fixed column means changing the number here
    // too.
    EXPECT_EQ(replace::FixedColumns(0).size(), 33);
    EXPECT_EQ(replace::FixedColumns(5), replace::FixedColumns(0));
    EXPECT_EQ(replace::FixedColumns(1).size(), 39);
    EXPECT_EQ(replace::FixedColumns(2).size(), 40);
    EXPECT_EQ(replace::FixedColumns(3).size(), 35);
    EXPECT_FALSE(replace::FixedColumns(2).contains("Released"));
    EXPECT_TRUE(replace::FixedColumns(1).contains("Released"));
    EXPECT_FALSE(replace::FixedColumns(0).contains("Title"));
    // Page 4 has no columns and page 5 shares page 0's list, so the loop over pages 0 to 3 reaches
    // the columns of all six. A page that covers several media may list just those columns that
    // each of their tables has.
    EXPECT_TRUE(replace::FixedColumns(4).isEmpty());
    // Every fixed column is a field of the tables of its page.
    for (int page : {0, 1, 2, 3})
        for (const QString& c : replace::FixedColumns(page))
            for (QChar medium : replace::PageMedia(page))
                EXPECT_GE(sc::schema::titleTable(medium)->indexOf(c), 0) << c.toStdString() << " " << page;
}

// ------------------------------------------------------------ the dialog

class ReplaceDialogTest : public SearchWindowTest {
protected:
    // The genres cover the cases that matter when searching for "Drama": no match (T1), part of a
    // value (T2, D2), the whole value in lower case (L1) and the whole value exactly (D1). D2 has
    // no Studio, which reads back as "<null>", and T2 has a Customer, which puts it in the rent
    // list.
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        addTitle('T', 1, "Alien", {{"Genre", "Science Fiction"}, {"Studio", "Fox"}});
        addTitle('T', 2, "Heat", {{"Genre", "Drama / Action"}, {"Studio", "Warner"}, {"Customer", "Anna"}});
        addTitle('L', 1, "The Matrix", {{"Genre", "drama"}, {"Sides", "2"}});
        addTitle('D', 1, "Schindler's List", {{"Genre", "Drama"}, {"Studio", "Universal"}});
        addTitle('D', 2, "Magnolia", {{"Genre", "Drama / Action"}});
        refreshEverything();
    }

    // The page is selected before the dialog is constructed, so that the dialog starts from that
    // page. It is not shown; the tests drive its controls directly.
    std::unique_ptr<form_Replace> open(int page)
    {
        f->tab_Main->setCurrentIndex(page);
        return std::make_unique<form_Replace>(*m, *f);
    }

    // Sets every input again on each call, so one dialog can serve several runs in a row. Returns
    // what the OK handler returns: true when the run went through, false when it was refused,
    // declined or failed.
    bool run(form_Replace& r, const QString& column, const QString& find, const QString& replacement,
             bool wholeWord = false, bool matchCase = false)
    {
        r.chk_Displayed->setChecked(false);
        // The fixed list is tried first. "Title", for one, is not in the fixed list of the All
        // page, so findText gives -1 and the displayed columns are used instead.
        const int i = r.cmb_Columns->findText(column);
        if (i < 0)
            r.chk_Displayed->setChecked(true);
        // The index is looked up again because ticking the check box refills the combo box, which
        // makes the earlier index stale.
        r.cmb_Columns->setCurrentIndex(r.cmb_Columns->findText(column));
        // If neither list has the column, the index is -1 and the text is empty, so the mistake is
        // reported here under the column's name.
        EXPECT_EQ(r.cmb_Columns->currentText(), column);
        r.txt_Find->setText(find);
        r.txt_Replace->setText(replacement);
        r.chk_WholeWord->setChecked(wholeWord);
        r.chk_MatchCase->setChecked(matchCase);
        return r.cmd_OK_Click();
    }

    // The order T1, T2, L1, D1, D2 is the one the expected lists in the tests rely on.
    QStringList genres()
    {
        return {stored('T', 1, "Genre"), stored('T', 2, "Genre"), stored('L', 1, "Genre"), stored('D', 1, "Genre"),
                stored('D', 2, "Genre")};
    }
};

TEST_F(ReplaceDialogTest, StartsWithTheDisplayedColumnsSorted)
{
    sc::RefreshColumnsAll(*m, *f);
    setColumns(sc::ColumnArray::All, {"Title", "Year", "Genre", "Aspect Ratio"});
    sc::RefreshColumnsAll(*m, *f);
    auto r = open(form_Main::PageAll);
    EXPECT_EQ(r->windowTitle(), "Replace");
    EXPECT_TRUE(r->chk_Displayed->isChecked());
    EXPECT_EQ(r->columns(), QStringList({"Aspect Ratio", "Genre", "Title", "Year"}));
    EXPECT_EQ(r->cmb_Columns->currentText(), "Aspect Ratio");
    EXPECT_TRUE(r->txt_Find->text().isEmpty());
    EXPECT_FALSE(r->chk_WholeWord->isChecked());
    EXPECT_FALSE(r->chk_MatchCase->isChecked());

    r->chk_Displayed->setChecked(false);
    QStringList fixed = replace::FixedColumns(0);
    // Equal sizes show that the displayed columns were replaced by the fixed ones, not added to.
    EXPECT_EQ(r->columns().size(), fixed.size());
    EXPECT_EQ(r->columns().first(), "Alternative Titles");
    EXPECT_EQ(r->columns().last(), "Year");
}

TEST_F(ReplaceDialogTest, ReplacesInTheMediaOfThePage)
{
    struct Case {
        int page;
        bool wholeWord, matchCase;
        QStringList genres;   // T1, T2, L1, D1, D2
    } cases[] = {
        {form_Main::PageAll, false, false,
         {"Science Fiction", "Thriller / Action", "Thriller", "Thriller", "Thriller / Action"}},
        {form_Main::PageAll, false, true,
         {"Science Fiction", "Thriller / Action", "drama", "Thriller", "Thriller / Action"}},
        {form_Main::PageAll, true, false,
         {"Science Fiction", "Drama / Action", "Thriller", "Thriller", "Drama / Action"}},
        {form_Main::PageAll, true, true, {"Science Fiction", "Drama / Action", "drama", "Thriller", "Drama / Action"}},
        {form_Main::PageTape, false, false,
         {"Science Fiction", "Thriller / Action", "drama", "Drama", "Drama / Action"}},
        {form_Main::PageDVD, false, false,
         {"Science Fiction", "Drama / Action", "drama", "Thriller", "Thriller / Action"}},
        {form_Main::PageLD, true, false, {"Science Fiction", "Drama / Action", "Thriller", "Drama", "Drama / Action"}},
    };
    for (const Case& c : cases) {
        // Puts back the four genres an earlier case may have changed, so that the cases do not
        // depend on each other. T1 is left out because "Science Fiction" never matches "Drama".
        for (auto [medium, id, genre] : {std::tuple{'T', 2, "Drama / Action"}, std::tuple{'L', 1, "drama"},
                                         std::tuple{'D', 1, "Drama"}, std::tuple{'D', 2, "Drama / Action"}}) {
            table(medium).findKey(id);
            table(medium).edit();
            table(medium).setField("Genre", genre);
            table(medium).update();
        }
        refreshEverything();
        auto r = open(c.page);
        // For example, on the Tape page without wholeWord just T2 changes, to "Thriller / Action";
        // on the LD page with wholeWord, L1's "drama" equals the search text apart from case and
        // becomes "Thriller".
        EXPECT_TRUE(run(*r, "Genre", "Drama", "Thriller", c.wholeWord, c.matchCase));
        EXPECT_EQ(genres(), c.genres) << c.page << c.wholeWord << c.matchCase;
        // The lists show the new values.
        const ListView* all = f->lst_All;
        EXPECT_EQ(all->text(all->row("D1"), 1), c.genres[3]);
        EXPECT_EQ(f->lst_Tape->text(f->lst_Tape->row("T2"), 1), c.genres[1]);
        EXPECT_FALSE(f->prg_Main->isVisible());
    }
}

// The dialog refills every list in one read; the lists must be what the
// separate fillers give, and a NULL value stays NULL.
TEST_F(ReplaceDialogTest, RefillIsWhatTheSeparateFillersGive)
{
    setStatus(1, "Lent", 0xFF0000, true);
    // D3 has a customer, as T2 does, so the rent list has two rows to compare.
    addTitle('D', 3, "Ran", {{"Genre", "Drama"}, {"Customer", "Bo"}, {"Status", "Lent"}});
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    auto r = open(form_Main::PageAll);
    // Just one stored value changes: "Fox" has an "o", while "Warner" and "Universal" have none
    // and D2's Studio is NULL.
    EXPECT_TRUE(run(*r, "Studio", "o", "0"));
    EXPECT_EQ(stored('T', 1, "Studio"), "F0x");
    EXPECT_EQ(stored('D', 2, "Studio"), "<null>");
    EXPECT_EQ(stored('T', 2, "Genre"), "Drama / Action");

    // Flattens each list to one string per row, with key, texts, icon, colour and bold, then adds
    // the selected keys. A difference in any of these makes the final comparison fail.
    auto snapshot = [&] {
        QList<QStringList> out;
        for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent}) {
            QStringList rows;
            for (qsizetype i = 0; i < l->count(); ++i) {
                const ListRow row = l->rowData(i);
                rows << row.key + "|" + row.texts.join('|') + "|" + QString::number(row.icon) + "|" +
                            row.color.name() + "|" + QString::number(row.bold);
            }
            rows << l->selectedKeys().join(',');
            out << rows;
        }
        // The counter label goes in as a last entry, so it is compared along with the lists.
        out << QStringList{f->lab_Count->text()};
        return out;
    };
    const auto afterReplace = snapshot();
    // Builds the same state by the separate route. The counter is set last, once the All page is
    // current, because it depends on the page.
    refreshEverything();
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    sc::SetCounterByPage(*m, *f);
    EXPECT_EQ(afterReplace, snapshot());
    EXPECT_EQ(keys(f->lst_Rent), QStringList({"T2", "D3"}));
}

TEST_F(ReplaceDialogTest, SearchPageEditsTheWholeCollectionAndEmptiesItsList)
{
    // The row is added by hand, without a search. D2 is the sole title listed, yet T2, L1 and D1
    // must change too.
    f->lst_Search->addRow(ListRow{"D2", {"Magnolia"}, 3, {}, false, false});
    auto r = open(form_Main::PageSearch);
    EXPECT_TRUE(run(*r, "Genre", "drama", "War"));
    EXPECT_EQ(genres(), QStringList({"Science Fiction", "War / Action", "War", "War", "War / Action"}));
    EXPECT_EQ(f->lst_Search->count(), 0);
    EXPECT_EQ(f->lab_Count->text(), "0");
}

TEST_F(ReplaceDialogTest, EmptyTapeListEditsNothingButRefills)
{
    // T2 would match "Drama", so its unchanged genre shows that the empty list stopped the edit.
    f->lst_Tape->clear();
    addTitle('D', 3, "Fargo", {{"Genre", "Crime"}});   // not listed yet
    auto r = open(form_Main::PageTape);
    EXPECT_TRUE(run(*r, "Genre", "Drama", "Thriller"));
    EXPECT_EQ(stored('T', 2, "Genre"), "Drama / Action");
    EXPECT_TRUE(f->lst_All->contains("D3"));
    // Both tapes are back although the list was cleared, so the refill ran even with nothing
    // edited.
    EXPECT_EQ(f->lst_Tape->count(), 2);
}

TEST_F(ReplaceDialogTest, RefusalsAndTheDeleteAllQuestion)
{
    auto r = open(form_Main::PageAll);
    Dialogs::clearShown();
    // Both texts empty means erasing the whole column. For Title this is refused outright: a
    // single warning is shown and no question is asked.
    EXPECT_FALSE(run(*r, "Title", "", ""));
    ASSERT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].text, replace::TitleEraseText());
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(stored('T', 1, "Title"), "Alien");

    Dialogs::clearShown();
    // An empty search text is accepted only together with an empty replacement.
    EXPECT_FALSE(run(*r, "Genre", "", "Thriller"));
    EXPECT_EQ(Dialogs::shownTexts(), QStringList({replace::NoFindText()}));
    EXPECT_EQ(stored('D', 1, "Genre"), "Drama");

    Dialogs::clearShown();
    // The answer has to be queued before the run, since the question is asked and answered inside
    // it.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    EXPECT_FALSE(run(*r, "Studio", "", ""));
    ASSERT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].text, replace::DeleteAllQuestionText());
    EXPECT_EQ(Dialogs::shown()[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
    EXPECT_EQ(stored('T', 1, "Studio"), "Fox");

    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    EXPECT_TRUE(run(*r, "Studio", "", ""));
    EXPECT_EQ(stored('T', 1, "Studio"), "");
    EXPECT_EQ(stored('T', 2, "Studio"), "");
    EXPECT_EQ(stored('D', 1, "Studio"), "");
    // Erasing turns existing text into an empty string, but a value that was NULL stays NULL.
    EXPECT_EQ(stored('D', 2, "Studio"), "<null>");
    EXPECT_EQ(stored('T', 1, "Title"), "Alien");
}

TEST_F(ReplaceDialogTest, ApostrophesAndPatternCharactersAreText)
{
    addTitle('D', 3, "Disc [1] #2?", {});
    addTitle('D', 4, "Disc 12", {});
    refreshEverything();
    auto r = open(form_Main::PageDVD);
    EXPECT_TRUE(run(*r, "Title", "Schindler's", "Oskar's"));
    EXPECT_EQ(stored('D', 1, "Title"), "Oskar's List");
    // The runs build on each other: "Disc [1] #2?" becomes "Disc [1] No. 2" here and "Disc (1) No.
    // 2" after the next one.
    EXPECT_TRUE(run(*r, "Title", "#2?", "No. 2"));
    EXPECT_EQ(stored('D', 3, "Title"), "Disc [1] No. 2");
    EXPECT_TRUE(run(*r, "Title", "[1]", "(1)"));
    EXPECT_EQ(stored('D', 3, "Title"), "Disc (1) No. 2");
    // Read as a character set, "[1]" would match the 1 in "Disc 12", so this title must stay as it
    // was.
    EXPECT_EQ(stored('D', 4, "Title"), "Disc 12");
    EXPECT_TRUE(f->lst_DVD->contains("D3"));
    EXPECT_EQ(f->lst_DVD->text(f->lst_DVD->row("D1"), 0), "Oskar's List");
}

TEST_F(ReplaceDialogTest, ColumnMissingFromATableLeavesThatTableAlone)
{
    // Sides is made a displayed column because the helper falls back to those when the fixed list
    // lacks a name.
    setColumns(sc::ColumnArray::All, {"Title", "Sides"});
    sc::RefreshColumnsAll(*m, *f);
    auto r = open(form_Main::PageAll);
    Dialogs::clearShown();
    EXPECT_TRUE(run(*r, "Sides", "2", "1"));
    // A table without the column is passed over silently, with no error shown.
    EXPECT_TRUE(Dialogs::shown().empty());
    EXPECT_EQ(stored('L', 1, "Sides"), "1");
}

// The trigger fires on the new value: D2 would become "Thriller / Action" and is refused, while
// D1's plain "Thriller" would pass. One refused row must therefore undo rows that were written
// without trouble.
TEST_F(ReplaceDialogTest, FailureChangesNothing)
{
    // The engine refuses one DVD; the Tapes edited before it are undone too.
    db->execute(R"(CREATE TRIGGER refuse BEFORE UPDATE ON "DVD" WHEN NEW."Genre" LIKE 'Thriller / %'
                   BEGIN SELECT RAISE(ABORT, 'refused'); END)");
    auto r = open(form_Main::PageAll);
    Dialogs::clearShown();
    EXPECT_FALSE(run(*r, "Genre", "Drama", "Thriller"));
    EXPECT_EQ(genres(), QStringList({"Science Fiction", "Drama / Action", "drama", "Drama", "Drama / Action"}));
    ASSERT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Critical);
    // The recordset held by the main window must also give the old value, not just the database. A
    // key that is not found yields an empty string and fails the check.
    EXPECT_EQ(m->TapeRecordset->findKey(2) ? m->TapeRecordset->field("Genre") : QString(), "Drama / Action");
    // A depth other than 0 would mean the failed run left its transaction open.
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(ReplaceDialogTest, CommandRefusesOnRentedTitlesAndShopping)
{
    sc::InstallSearchCommands(*m, *f);
    for (int page : {int(form_Main::PageRent), int(form_Main::PageShopping)}) {
        f->tab_Main->setCurrentIndex(page);
        Dialogs::clearShown();
        f->runCommand("Replace");
        ASSERT_EQ(Dialogs::shown().size(), 1u) << page;
        EXPECT_EQ(Dialogs::shown()[0].text, "The Replace Feature is only available for the All Formats, Tape, DVD, "
                                            "LaserDisc and Search Tabs.");
        EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
    }

    // Elsewhere it opens the dialog modally, afresh each time.
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    QString firstColumn;
    modal_guard::ExpectModal dialog("form_Replace");
    // Queued before the command runs, because the command does not return while the modal dialog
    // is open; the timer fires inside the dialog's event loop. The locals captured by reference
    // are still alive then.
    QTimer::singleShot(0, f.get(), [&] {
        auto* r = f->findChild<form_Replace*>("form_Replace");
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->isModal());
        firstColumn = r->cmb_Columns->currentText();
        r->txt_Find->setText("Drama");
        r->txt_Replace->setText("Noir");
        r->cmd_OK->click();
        // Replace leaves the dialog open, so without this click the modal loop would not end and
        // the command would not return.
        r->cmd_Cancel->click();
    });
    f->runCommand("Replace");
    EXPECT_EQ(firstColumn, "Genre");
    EXPECT_EQ(stored('D', 1, "Genre"), "Noir");
    // Nothing is left under the main window once the command returns, so the next call has to
    // build a new dialog.
    EXPECT_EQ(f->findChild<form_Replace*>("form_Replace"), nullptr);
}

// The replace dialog as a person uses it: typing starts in the find box,
// the check box refills the columns, Replace and Close by clicks, Esc.
TEST_F(ReplaceDialogTest, EveryControlAnswersAPersonsInput)
{
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    form_Replace r(*m, *f);
    modal_guard::ExpectModal shown("form_Replace");
    ASSERT_TRUE(input::showActive(&r));
    EXPECT_EQ(QApplication::focusWidget(), r.txt_Find);
    // The column and the check box are remembered because misdirected keys would show there: a
    // letter can change a combo box's selection and a space toggles a check box.
    const QString column = r.cmb_Columns->currentText();
    const bool displayed = r.chk_Displayed->isChecked();
    ASSERT_TRUE(input::key(Qt::Key_U));
    ASSERT_TRUE(input::key(Qt::Key_Space));
    EXPECT_EQ(r.txt_Find->text(), "u ");
    EXPECT_EQ(r.cmb_Columns->currentText(), column);
    EXPECT_EQ(r.chk_Displayed->isChecked(), displayed);

    // "Displayed only" off: the DVD page's fixed list.
    ASSERT_TRUE(input::click(r.chk_Displayed));
    EXPECT_TRUE(r.columns().contains("Region Code"));
    EXPECT_FALSE(r.columns().contains("Title"));
    r.cmb_Columns->setCurrentIndex(r.cmb_Columns->findText("Genre"));
    // Removes the "u " typed above, which would otherwise remain in the search text.
    r.txt_Find->clear();
    ASSERT_TRUE(input::type(r.txt_Find, "Drama"));
    ASSERT_TRUE(input::type(r.txt_Replace, "Noir"));
    ASSERT_TRUE(input::click(r.chk_MatchCase));
    ASSERT_TRUE(input::click(r.cmd_OK));
    EXPECT_EQ(stored('D', 1, "Genre"), "Noir");
    EXPECT_EQ(stored('D', 2, "Genre"), "Noir / Action");
    // Replace keeps the dialog open for another run; closing it takes Close or Esc.
    EXPECT_TRUE(r.isVisible());
    ASSERT_TRUE(input::click(r.cmd_Cancel));
    EXPECT_FALSE(r.isVisible());
    // The same dialog is shown a second time, so that Esc is tried on a visible, active window.
    ASSERT_TRUE(input::showActive(&r));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_FALSE(r.isVisible());
}
