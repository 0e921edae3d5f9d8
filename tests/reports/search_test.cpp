/*
 * Checks the search feature from the bare filter functions up to the dialog worked by mouse and
 * keyboard. The first tests call the functions directly with tables of literal cases. The dialog
 * tests share a fixture that seeds titles in three tables, refreshes the main window's lists, and
 * only then activates and shows the dialog, because activation looks at those lists. From there a
 * criterion goes from the edit box through Add into its property's row, OK turns the rows into a
 * filter, and the found titles are read back from the main window's search list as keys, medium
 * letter plus id.
 */
#include "input.h"
#include "modal_guard.h"
#include "search_fixture.h"

#include "reports/Search.h"
#include "reports/SearchCommands.h"
#include "reports/SearchFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using platform::Dialogs;
namespace search = sc::search;

// ------------------------------------------------------------ UI-free parts

TEST(SearchFilter, ExpressionsOfCriteria)
{
    // The expected texts are exact, down to the trailing blank. Each property gets its own
    // parentheses and the properties are joined by "and" in row order. A part is wrapped in
    // asterisks unless whole word is on, and a quote inside it is doubled, so Schindler's becomes
    // Schindler''s and cannot end the literal early.
    struct Case {
        QList<QPair<QString, QString>> rows;
        bool wholeWord;
        QString expected;
    } cases[] = {
        {{{"Title", "Alien"}}, false, "([Title] like '*Alien*') "},
        {{{"Genre", "Action AND Drama"}}, false, "([Genre] like '*Action*' and [Genre] like '*Drama*') "},
        {{{"Genre", "Action OR Drama"}, {"Year", "1999"}},
         false,
         "([Genre] like '*Action*' or [Genre] like '*Drama*') and ([Year] like '*1999*') "},
        {{{"Year", "1999"}, {"Genre", "Action OR Drama"}},
         false,
         "([Year] like '*1999*') and ([Genre] like '*Action*' or [Genre] like '*Drama*') "},
        // Operators in another case or without blanks are text.
        {{{"Genre", "Action and Drama"}}, false, "([Genre] like '*Action and Drama*') "},
        {{{"Genre", "ANDY OR"}}, false, "([Genre] like '*ANDY OR*') "},
        {{{"Title", "Schindler's"}}, false, "([Title] like '*Schindler''s*') "},
        {{{"Genre", "Drama"}}, true, "([Genre] like 'Drama') "},
        {{{"Genre", "Action AND Drama OR War"}},
         true,
         "([Genre] like 'Action' and [Genre] like 'Drama' or [Genre] like 'War') "},
        {{{"Title", ""}, {"Genre", "x"}, {"Year", ""}}, false, "([Genre] like '*x*') "},
        {{{"Title", ""}}, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search::BuildFilter(c.rows, c.wholeWord), c.expected) << c.expected.toStdString();
}

// Which message comes back depends on the property first. A yes/no property takes just those two
// words, in either case, so "Yes*" there reports unsuitable criteria and not the asterisk. Other
// properties refuse the asterisk, then a pattern that cannot be read, such as an unclosed bracket
// or the reversed range [z-a], while [a-c] passes.
TEST(SearchFilter, CriterionChecks)
{
    const QString ok;
    struct Case {
        const char* property;
        const char* criterion;
        QString problem;
    } cases[] = {
        {"Box Set", "yes", ok},
        {"Box Set", "YES", ok},
        {"THX Certified", "No", ok},
        {"16:9 Enhanced", "y", search::UnsuitableCriteriaText()},
        {"Interactive Menus", "", search::UnsuitableCriteriaText()},
        {"Closed Captioned", "Yes*", search::UnsuitableCriteriaText()},
        {"Title", "Star*", search::AsteriskText()},
        {"Genre", "*", search::AsteriskText()},
        {"Title", "[abc", search::BadPatternText()},
        {"Title", "[z-a]", search::BadPatternText()},
        {"Title", "[a-c]lien", ok},
        {"Number", "#?#", ok},
        {"Title", "it's", ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search::CriterionProblem(c.property, c.criterion), c.problem) << c.property << " " << c.criterion;
}

TEST(SearchFilter, ChoicesFromValueLists)
{
    // Entries are numbered with gaps, Genre at 1 and 3, and the choices must skip the gaps and
    // follow the numbers rather than the alphabet: Drama, then Action. Subtitles has no list here
    // and borrows the one of Language; Box Set offers a fixed Yes and No.
    sc::ValuesRecord v;
    v.setValue("Genre", 1, "Drama");
    v.setValue("Genre", 3, "Action");
    v.setValue("Language", 2, "English");
    v.setValue("Status", 1, "Owned");
    v.setValue("Status", 4, "Lent out");
    EXPECT_EQ(search::CriterionChoices("Genre", v), QStringList({"Drama", "Action"}));
    EXPECT_EQ(search::CriterionChoices("Subtitles", v), QStringList({"English"}));
    EXPECT_EQ(search::CriterionChoices("Status", v), QStringList({"Owned", "Lent out"}));
    EXPECT_EQ(search::CriterionChoices("Box Set", v), QStringList({"Yes", "No"}));
    EXPECT_TRUE(search::CriterionChoices("Title", v).isEmpty());
}

// ------------------------------------------------------------ the dialog

class SearchDialogTest : public SearchWindowTest {
protected:
    // The expected keys in the tests below come from these rows, so a change here moves many
    // results at once. The genres hold both words in either order, one of them in lower case, and
    // some titles lack Genre or Box Set altogether, which a search on that field must pass over.
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        addTitle('T', 1, "Alien", {{"Genre", "Science Fiction"}, {"Year", "1979"}, {"Box Set", "No"}});
        addTitle('T', 2, "Heat", {{"Genre", "Action / Drama"}, {"Year", "1995"}, {"Customer", "Anna"}});
        addTitle('L', 1, "The Matrix", {{"Genre", "Action"}, {"Year", "1999"}});
        addTitle('D', 1, "Schindler's List", {{"Genre", "Drama"}, {"Year", "1993"}, {"Status", "Owned"}});
        addTitle('D', 2, "Magnolia", {{"Genre", "Drama / Action"}, {"Year", "1999"}, {"Status", "Gone"}});
        addTitle('D', 3, "Run", {{"Genre", "drama"}, {"Year", "1999"}});
        addTitle('D', 4, "Fargo", {{"Year", "1996"}, {"Box Set", "Yes"}});
        // "Owned" is the one status given a colour and bold type. The status "Gone" of D2 gets no
        // entry, which lets the row test compare both kinds.
        setStatus(1, "Owned", 0x0000FF, true);
        // Must come before Form_Activate: activation disables the button of a medium whose list in
        // the main window is empty, so with unfilled lists the dialog would start with all three
        // disabled.
        refreshEverything();
        s = SearchDialog(*m, *f);
        s->Form_Activate();
        s->show();
    }

    // A click on the property's row, as a person chooses it.
    void select(const QString& property)
    {
        // A search hides the dialog, and tests add criteria after one, so it is shown again before
        // a click is aimed at it.
        if (!s->isVisible())
            s->show();
        const qsizetype row = s->lst_Properties->row(property);
        // A failed ASSERT leaves just this helper. The failure is recorded, but the calling test
        // carries on with its next statement.
        ASSERT_GE(row, 0) << property.toStdString();
        ASSERT_TRUE(input::clickRow(s->lst_Properties, int(row)));
        ASSERT_EQ(s->lst_Properties->currentRow(), row);
    }

    // The criterion typed and added with the Add button.
    void criterion(const QString& property, const QString& text)
    {
        // The row comes first, because choosing it replaces the text in the edit box with the
        // criterion that row already holds. Text entered before the choice would be lost.
        select(property);
        s->cmb_Criteria->setEditText(text);
        ASSERT_TRUE(input::click(s->cmd_Add));
    }

    // The dialog is modal; the tests show it themselves and work it.
    modal_guard::ExpectModal shown_{QStringLiteral("form_Search")};

    void pressOnly(const QStringList& media)
    {
        // Press first, so that a release never leaves nothing pressed.
        for (bool press : {true, false})
            for (const char* k : {"Tape", "DVD", "LD"}) {
                QAction* a = s->mediaButton(k);
                // Triggers a button only if this pass concerns it and its state differs. Going
                // from DVD to LD, the first pass presses LD and the second releases DVD; going
                // from all three to DVD, the first pass does nothing and the second releases Tape
                // and LD.
                if (media.contains(k) == press && a->isChecked() != press)
                    a->trigger();
            }
        // The comparison is ordered, so callers must name the media in the order Tape, DVD, LD.
        ASSERT_EQ(s->pressedMedia(), media);
    }

    QStringList runSearch()
    {
        // Calls the handler rather than clicking the button, so a test can search again while the
        // dialog is still hidden from the search before. The keys come back sorted; a test that
        // cares about row order reads the list itself.
        s->cmd_OK_Click();
        return sortedKeys(f->lst_Search);
    }

    form_Search* s = nullptr;
};

TEST_F(SearchDialogTest, StartsWithTheBasePropertiesAndAllMedia)
{
    EXPECT_EQ(s->windowTitle(), "Search");
    EXPECT_EQ(s->pressedMedia(), QStringList({"Tape", "DVD", "LD"}));
    // All three pressed: only the base rows stay.
    EXPECT_EQ(s->properties(), search::BaseProperties());
    EXPECT_EQ(s->lst_Properties->currentRow(), 0);
    // Each button waits for its own condition: OK for a criterion in at least one row, Add for
    // text in the edit box, Remove for a criterion in the current row.
    EXPECT_FALSE(s->cmd_OK->isEnabled());
    EXPECT_FALSE(s->cmd_Add->isEnabled());
    EXPECT_FALSE(s->cmd_Remove->isEnabled());
    // The same pointer must come back on a second call. Criteria outlive a closed dialog because
    // of this.
    EXPECT_EQ(SearchDialog(*m, *f), s);
}

// The rule under test is that a property is listed only if all pressed media have it. Pressing
// another medium can therefore only take rows away, and releasing one can only add them.
TEST_F(SearchDialogTest, MediaRuleKeepsThePropertiesOfThePressedMedia)
{
    pressOnly({"DVD"});
    const QStringList dvd = s->properties();
    for (const char* p : {"Region Code", "Discs", "Chapters", "Format", "Packaging", "Interactive Menus",
                          "16:9 Enhanced", "Bitrate"})
        EXPECT_TRUE(dvd.contains(p)) << p;
    for (const char* p : {"Source", "SP / EP", "System", "Sides", "CLV / CAV", "Length", "Position", "Channel"})
        EXPECT_FALSE(dvd.contains(p)) << p;

    // The only pressed button stays pressed.
    s->mediaButton("DVD")->trigger();
    EXPECT_EQ(s->pressedMedia(), QStringList({"DVD"}));
    EXPECT_EQ(s->properties(), dvd);

    // Tape as well: the DVD-only rows and Chapters go, Box Set stays.
    criterion("Region Code", "2");
    // Two criteria with different fates: Tape has no Region Code, so that row goes with its
    // criterion, while Box Set belongs to all media and must keep its "Yes".
    criterion("Box Set", "Yes");
    s->mediaButton("Tape")->trigger();
    const QStringList both = s->properties();
    EXPECT_FALSE(both.contains("Region Code"));
    EXPECT_FALSE(both.contains("Chapters"));
    EXPECT_TRUE(both.contains("Box Set"));
    EXPECT_EQ(s->criterion("Box Set"), "Yes");
    // A removed row loses its criterion; back on DVD alone it starts empty.
    s->mediaButton("Tape")->trigger();
    EXPECT_TRUE(s->properties().contains("Region Code"));
    EXPECT_EQ(s->criterion("Region Code"), "");

    // LD is pressed before DVD is released, so the list passes through both media at once.
    // Chapters, which the two share, survives that step, and Sides and CLV / CAV are appended
    // behind it when DVD goes. Releasing DVD first would not be possible, as it is the only one
    // pressed.
    pressOnly({"LD"});
    // Rows already listed keep their place.
    EXPECT_EQ(s->properties(), search::BaseProperties() + QStringList({"Chapters", "Sides", "CLV / CAV"}));
}

TEST_F(SearchDialogTest, ActivateDisablesMediaWithoutTitlesOrHiddenPages)
{
    // A medium is enabled when its tab is not switched off and its list has rows. The second case
    // fails on the setting alone and the third on the empty list alone.
    struct Case {
        const char* tabTapes;
        bool emptyTapes;
        bool enabled;
    } cases[] = {{"1", false, true}, {"0", false, false}, {"1", true, false}, {"", false, true}};
    for (const Case& c : cases) {
        m->Settings.save("TabTapes", c.tabTapes);
        if (c.emptyTapes)
            f->lst_Tape->clear();
        else
            sc::RefreshTape(*m, *f);
        // An earlier case may have released Tape, so it is pressed again to make the state after
        // Form_Activate the work of this activation. Likewise the list is refilled above once a
        // case has cleared it.
        s->mediaButton("Tape")->setChecked(true);
        s->Form_Activate();
        QAction* tape = s->mediaButton("Tape");
        EXPECT_EQ(tape->isEnabled(), c.enabled) << c.tabTapes << c.emptyTapes;
        EXPECT_EQ(tape->isChecked(), c.enabled) << c.tabTapes << c.emptyTapes;
        EXPECT_TRUE(s->mediaButton("DVD")->isChecked());
    }
}

// With all lists empty each button is disabled, yet one must stay pressed, as the property rows
// are worked out from the pressed media. Tape is that fallback, and the row SP / EP, which only
// tapes have, shows that the rows were rebuilt for it.
TEST_F(SearchDialogTest, ActivateKeepsOneMediumPressedEvenWhenDisabled)
{
    f->lst_Tape->clear();
    f->lst_DVD->clear();
    f->lst_LD->clear();
    s->Form_Activate();
    EXPECT_EQ(s->pressedMedia(), QStringList({"Tape"}));
    EXPECT_FALSE(s->mediaButton("Tape")->isEnabled());
    EXPECT_TRUE(s->properties().contains("SP / EP"));
}

TEST_F(SearchDialogTest, AddRefusesUnsuitableCriteriaAndKeepsTheFormerOne)
{
    criterion("Box Set", "yes");
    EXPECT_EQ(s->criterion("Box Set"), "yes");
    EXPECT_TRUE(s->cmd_OK->isEnabled());
    EXPECT_TRUE(s->cmd_Remove->isEnabled());

    // The last field is what the row held before the refused attempt: Box Set still has the "yes"
    // added above, the other two never had a criterion.
    struct Case {
        const char* property;
        const char* text;
        QString message;
        const char* kept;
    } cases[] = {
        {"Box Set", "y", search::UnsuitableCriteriaText(), "yes"},
        {"Title", "Al*en", search::AsteriskText(), ""},
        {"Genre", "[Dr", search::BadPatternText(), ""},
    };
    for (const Case& c : cases) {
        // Messages accumulate, so the count of one below holds only after the earlier ones are
        // dropped.
        Dialogs::clearShown();
        criterion(c.property, c.text);
        // Fatal, because the next lines index the first message.
        ASSERT_EQ(Dialogs::shown().size(), 1u) << c.text;
        EXPECT_EQ(Dialogs::shown()[0].text, c.message);
        EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Warning);
        EXPECT_EQ(Dialogs::shown()[0].title, "Korvel Scenecase");
        EXPECT_EQ(s->criterion(c.property), c.kept) << c.text;
    }
}

TEST_F(SearchDialogTest, EditingRemovingAndClearingCriteria)
{
    select("Genre");
    s->cmb_Criteria->setEditText("Drama");
    EXPECT_TRUE(s->cmd_Add->isEnabled());
    // Add becomes the default button together with being enabled, which is what lets Enter add the
    // typed criterion.
    EXPECT_TRUE(s->cmd_Add->isDefault());
    s->cmb_Criteria->setEditText("");
    EXPECT_FALSE(s->cmd_Add->isEnabled());
    EXPECT_FALSE(s->cmd_Add->isDefault());

    s->cmb_Criteria->setEditText("Action");
    // Index 0 appends AND and index 1 appends OR, each with a blank on both sides. The filter
    // recognises the operators only in capitals and between blanks, so the next word can be typed
    // straight on.
    s->mnu_Operator_Click(0);
    EXPECT_EQ(s->cmb_Criteria->currentText(), "Action AND ");
    s->cmb_Criteria->setEditText("Action");
    s->mnu_Operator_Click(1);
    EXPECT_EQ(s->cmb_Criteria->currentText(), "Action OR ");

    criterion("Genre", "Drama");
    criterion("Year", "1999");
    // Choosing a row shows its criterion and its choices.
    m->Values.setValue("Genre", 1, "Western");
    // The new Genre value was stored after the dialog was activated. It shows up because the
    // choices are read when a row is chosen, so the test leaves the Genre row and comes back.
    select("Title");
    select("Genre");
    EXPECT_EQ(s->cmb_Criteria->currentText(), "Drama");
    EXPECT_EQ(s->cmb_Criteria->count(), 1);
    EXPECT_EQ(s->cmb_Criteria->itemText(0), "Western");
    EXPECT_TRUE(s->cmd_Remove->isEnabled());

    // Removes the criterion of the current row only. Year still has one, so OK stays enabled until
    // that is removed too.
    s->cmd_Remove_Click();
    EXPECT_EQ(s->criterion("Genre"), "");
    EXPECT_FALSE(s->cmd_Remove->isEnabled());
    EXPECT_TRUE(s->cmd_OK->isEnabled());
    select("Year");
    s->cmd_Remove_Click();
    EXPECT_FALSE(s->cmd_OK->isEnabled());

    criterion("Title", "a");
    criterion("Notes", "b");
    s->cmd_Clear_Click();
    EXPECT_EQ(s->filterExpression(), "");
    EXPECT_FALSE(s->cmd_OK->isEnabled());
    EXPECT_FALSE(s->cmd_Remove->isEnabled());
}

TEST_F(SearchDialogTest, HeaderClicksSortAndReverse)
{
    // Reads the top row afresh at each call, since every header click reorders the rows. Column 0
    // holds the property names and column 1 the criteria.
    auto first = [&] { return s->lst_Properties->text(0, 0); };
    s->lst_Properties_ColumnClick(0);
    EXPECT_EQ(first(), "Year");   // descending at the first click
    s->lst_Properties_ColumnClick(0);
    EXPECT_EQ(first(), "Alternative Titles");
    criterion("Year", "1999");
    s->lst_Properties_ColumnClick(1);   // another column: ascending, empty criteria first
    EXPECT_EQ(s->lst_Properties->text(s->lst_Properties->count() - 1, 0), "Year");
    s->lst_Properties_ColumnClick(1);
    EXPECT_EQ(first(), "Year");
}

// The filter brackets each property, giving (Action or Drama) and 1999. Without the brackets "and"
// would bind first, and Heat of 1995 would slip in through Action alone.
TEST_F(SearchDialogTest, OrStaysWithinItsProperty)
{
    criterion("Genre", "Action OR Drama");
    criterion("Year", "1999");
    // Heat (Drama, 1995) is not a title of 1999.
    EXPECT_EQ(runSearch(), QStringList({"D2", "D3", "L1"}));
}

TEST_F(SearchDialogTest, SearchesByCriteria)
{
    struct Case {
        const char* property;
        const char* criterion;
        bool wholeWord;
        QStringList found;
    } cases[] = {
        {"Genre", "Action AND Drama", false, {"D2", "T2"}},
        {"Genre", "Action and Drama", false, {}},
        {"Title", "Schindler's", false, {"D1"}},
        {"Genre", "Drama", true, {"D1", "D3"}},
        {"Genre", "drama", false, {"D1", "D2", "D3", "T2"}},
        {"Box Set", "yes", false, {"D4"}},
        {"Box Set", "No", false, {"T1"}},
        {"Year", "199#", false, {"D1", "D2", "D3", "D4", "L1", "T2"}},
        {"Title", "[A-H]????", true, {"D4", "T1"}},
    };
    for (const Case& c : cases) {
        // Clears the rows first, as criteria of different properties would otherwise add up from
        // case to case and narrow the later results.
        s->cmd_Clear_Click();
        s->chk_WholeWord->setChecked(c.wholeWord);
        criterion(c.property, c.criterion);
        EXPECT_EQ(runSearch(), c.found) << c.criterion;
    }
}

// The search reads each table with one statement; its rows must be the rows
// a FindFirst and FindNext walk gives, built by the row recipe, in order.
TEST_F(SearchDialogTest, ResultsAreTheRowsOfAFindWalk)
{
    // These titles start with letters outside ASCII and are searched in the other case below, so
    // matching has to fold case for them too. L3 has no Genre, which puts a missing field in the
    // path of the Genre filters.
    addTitle('T', 7, QString::fromUtf8("Été meurtrier"), {{"Genre", "Drama"}, {"Year", "1983"}, {"Status", "Owned"}});
    addTitle('D', 9, QString::fromUtf8("Ωmega Drama"), {{"Year", "2001"}, {"Customer", "Bo"}});
    addTitle('L', 3, "NoGenre", {{"Year", "1999"}});
    refreshEverything();
    s->Form_Activate();

    // Builds the expected rows the slow way, record by record, from the filter the dialog holds at
    // that moment. Keys in "before" are left out, as a search that adds to earlier results does
    // not list a title twice. The media order T, L, D is the order of the result rows.
    auto walk = [&](const QStringList& before) {
        const QString filter = s->filterExpression();
        QList<ListRow> rows;
        const sc::StatusColors colors(*m);
        for (char medium : {'T', 'L', 'D'}) {
            dao::Recordset& rs = table(medium);
            // An empty table has no first record to move to.
            if (rs.recordCount() == 0)
                continue;
            // Made anew per table, because the plan maps the list's columns to the fields of one
            // recordset and the tables differ in their fields.
            const sc::ColumnPlan plan = sc::ColumnPlan::forList(*f->lst_Search, rs);
            rs.moveFirst();
            rs.findFirst(filter);
            while (!rs.noMatch()) {
                ListRow r = sc::TitleRow(rs, QLatin1Char(medium), plan, m->UseStatusSearch ? &colors : nullptr);
                if (!before.contains(r.key))
                    rows << r;
                rs.findNext(filter);
            }
        }
        return rows;
    };
    auto shown = [&](qsizetype from) {
        QList<ListRow> rows;
        for (qsizetype i = from; i < f->lst_Search->count(); ++i)
            rows << f->lst_Search->rowData(i);
        return rows;
    };
    auto expectSame = [](const QList<ListRow>& a, const QList<ListRow>& b) {
        // Fatal, as the loop indexes both lists by the size of the first.
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(a[i].key.toStdString());
            EXPECT_EQ(a[i].key, b[i].key);
            EXPECT_EQ(a[i].texts, b[i].texts);
            EXPECT_EQ(a[i].icon, b[i].icon);
            EXPECT_EQ(a[i].color, b[i].color);
            EXPECT_EQ(a[i].bold, b[i].bold);
        }
    };
    const struct {
        QList<QPair<QString, QString>> criteria;
        bool wholeWord;
    } cases[] = {
        {{{"Genre", "drama"}}, false},
        {{{"Title", QString::fromUtf8("été")}}, false},
        {{{"Title", QString::fromUtf8("ΩMEGA")}}, false},
        {{{"Genre", "Action OR Drama"}, {"Year", "199#"}}, false},
        {{{"Genre", "drama"}}, true},
        {{{"Year", "19"}}, false},
        {{{"Title", "Nowhere"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria.first().second.toStdString());
        s->cmd_Clear_Click();
        s->chk_WholeWord->setChecked(c.wholeWord);
        for (const auto& [property, text] : c.criteria)
            criterion(property, text);
        s->cmd_OK_Click();
        expectSame(shown(0), walk({}));
        // Two empty lists would compare as equal, so every case but the one meant to find nothing
        // must also have found something.
        if (c.criteria.first().second != "Nowhere") {
            EXPECT_GT(f->lst_Search->count(), 0);
        }
    }

    // Added to earlier results: the walk's rows not listed yet, after them.
    s->cmd_Clear_Click();
    s->chk_WholeWord->setChecked(false);
    criterion("Genre", "Action");
    s->cmd_OK_Click();
    const QStringList earlier = keys(f->lst_Search);
    // Unticked, the next search adds to the list. Genre "Action" left T2, L1 and D2 there; Year
    // "199" matches those again and also L3, D1, D3 and D4, so just these four are expected behind
    // the earlier rows.
    f->chk_Search->setChecked(false);
    s->cmd_Clear_Click();
    criterion("Year", "199");
    s->cmd_OK_Click();
    expectSame(shown(earlier.size()), walk(earlier));
}

TEST_F(SearchDialogTest, ResultsPerMediaButton)
{
    // Year is a property of all media, so this criterion survives the button changes below.
    criterion("Year", "19");
    pressOnly({"LD"});
    EXPECT_EQ(runSearch(), QStringList({"L1"}));
    pressOnly({"Tape", "DVD"});
    EXPECT_EQ(runSearch(), QStringList({"D1", "D2", "D3", "D4", "T1", "T2"}));
}

TEST_F(SearchDialogTest, ResultRowsFollowTheRowRecipe)
{
    // Matches the year of all seven seeded titles, so the full order of the list can be checked.
    criterion("Year", "19");
    s->cmd_OK_Click();
    EXPECT_EQ(f->tab_Main->currentIndex(), int(form_Main::PageSearch));
    EXPECT_EQ(f->lab_Count->text().toLongLong(), f->lst_Search->count());
    EXPECT_FALSE(s->isVisible());
    ListView* l = f->lst_Search;
    // Tape, then LaserDisc, then DVD.
    EXPECT_EQ(keys(l), QStringList({"T1", "T2", "L1", "D1", "D2", "D3", "D4"}));
    EXPECT_EQ(l->selectedKeys(), QStringList({"T1"}));
    const qsizetype heat = l->row("T2");
    EXPECT_EQ(l->text(heat, 0), "Heat");
    EXPECT_EQ(l->text(heat, 1), "Action / Drama");
    EXPECT_EQ(l->text(heat, 2), "1995");
    // Heat has a customer and so gets the lent picture; The Matrix has none and shows the plain
    // one for its medium.
    EXPECT_EQ(l->rowIcon(heat), int(sc::IconTapeLent));
    EXPECT_EQ(l->rowIcon(l->row("L1")), int(sc::IconLD));
    const qsizetype owned = l->row("D1");
    EXPECT_EQ(l->rowColor(owned), sc::ValuesRecord::toColor(0x0000FF));
    EXPECT_TRUE(l->rowBold(owned));
    // A status without an entry keeps the list's look.
    EXPECT_FALSE(l->rowColor(l->row("D2")).isValid());
    EXPECT_FALSE(l->rowBold(l->row("D2")));

    // The switch is read at each search, so the same criteria run again give rows without status
    // colour.
    m->UseStatusSearch = false;
    s->cmd_OK_Click();
    EXPECT_FALSE(l->rowColor(l->row("D1")).isValid());
}

TEST_F(SearchDialogTest, NothingFoundStillShowsTheEmptyPage)
{
    // A leftover row that must vanish although no title matches: clearing the list does not depend
    // on a hit.
    f->lst_Search->addRow(ListRow{"T9", {"stale"}, 1, {}, false, false});
    criterion("Title", "Nowhere");
    modal_guard::ExpectModal dialog("form_Search");
    s->show();
    s->cmd_OK_Click();
    EXPECT_EQ(f->lst_Search->count(), 0);
    EXPECT_EQ(f->tab_Main->currentIndex(), int(form_Main::PageSearch));
    EXPECT_EQ(f->lab_Count->text(), "0");
    EXPECT_TRUE(f->lst_Search->selectedRows().isEmpty());
    EXPECT_FALSE(s->isVisible());
}

TEST_F(SearchDialogTest, KeepOrClearEarlierResults)
{
    criterion("Title", "Heat");
    EXPECT_EQ(runSearch(), QStringList({"T2"}));

    f->chk_Search->setChecked(false);
    s->cmd_Clear_Click();
    criterion("Genre", "Action");
    EXPECT_EQ(runSearch(), QStringList({"D2", "L1", "T2"}));
    // Heat matches both searches and must be listed once. The count label shows all listed rows,
    // old and new, not the hits of the last search.
    EXPECT_EQ(keys(f->lst_Search).count("T2"), 1);
    EXPECT_EQ(f->lab_Count->text(), "3");

    f->chk_Search->setChecked(true);
    s->cmd_Clear_Click();
    criterion("Title", "Run");
    EXPECT_EQ(runSearch(), QStringList({"D3"}));
}

TEST_F(SearchDialogTest, UnreadablePatternIsRefusedBeforeTheListChanges)
{
    criterion("Title", "Heat");
    runSearch();
    // A criterion that reached the row without Add's check.
    s->lst_Properties->setText(s->lst_Properties->row("Genre"), 1, "[Dr");
    // Column 1 was written directly, so OK has to check the pattern itself. It must do so before
    // it clears the list, or the earlier result T2 would be gone along with the refused search.
    Dialogs::clearShown();
    s->cmd_OK_Click();
    EXPECT_EQ(Dialogs::shownTexts(), QStringList({search::BadPatternText()}));
    EXPECT_EQ(keys(f->lst_Search), QStringList({"T2"}));
}

TEST_F(SearchDialogTest, CommandShowsTheDialogModallyAndCloseOnlyHidesIt)
{
    sc::InstallSearchCommands(*m, *f);
    criterion("Genre", "Drama");
    bool wasVisible = false, wasModal = false;
    modal_guard::ExpectModal dialog("form_Search");
    // Queued before the command, because runCommand does not return until the modal dialog ends.
    // The timer fires inside the dialog's own event loop, notes its state and closes it; without
    // the click the test would hang there. The captured locals stay alive for the same reason.
    QTimer::singleShot(0, s, [&] {
        wasVisible = s->isVisible();
        wasModal = s->isModal();
        s->cmd_Cancel->click();
    });
    EXPECT_TRUE(f->runCommand("Search"));
    EXPECT_TRUE(wasVisible);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(SearchDialog(*m, *f), s);
    EXPECT_EQ(s->criterion("Genre"), "Drama");

    // Search from the open dialog ends it too.
    QTimer::singleShot(0, s, [&] { s->cmd_OK->click(); });
    f->runCommand("Search");
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(sortedKeys(f->lst_Search), QStringList({"D1", "D2", "D3", "T2"}));
}

// The search dialog as a person uses it: every control of its events table
// through clicks and keys.
TEST_F(SearchDialogTest, EveryControlAnswersAPersonsInput)
{
    ASSERT_TRUE(input::showActive(s));
    // The media buttons: each shows its medium's picture and names it.
    const struct {
        const char* key;
        const char* tip;
        int icon;   // index in the main window's row icons
    } media[] = {{"Tape", "Tapes", 0}, {"DVD", "DVDs", 2}, {"LD", "LaserDiscs", 1}};
    // The button order differs from the icon order: DVD is second here but uses icon 2, and LD
    // uses icon 1.
    for (const auto& b : media) {
        SCOPED_TRACE(b.key);
        QAction* a = s->mediaButton(b.key);
        EXPECT_EQ(a->toolTip(), b.tip);
        // QIcon has no comparison of its own, so both are drawn at the same size and compared as
        // images.
        EXPECT_EQ(a->icon().pixmap(16).toImage(), f->imglst_List[b.icon].pixmap(16).toImage());
    }
    // A click on a medium button releases it and runs the media rule.
    ASSERT_TRUE(input::pressToolButton(s->tlb_ColumnsLists, "Tape"));
    EXPECT_FALSE(s->mediaButton("Tape")->isChecked());
    EXPECT_TRUE(s->properties().contains("Chapters"));   // DVDs and LaserDiscs have it
    ASSERT_TRUE(input::pressToolButton(s->tlb_ColumnsLists, "Tape"));
    EXPECT_TRUE(s->mediaButton("Tape")->isChecked());
    EXPECT_FALSE(s->properties().contains("Chapters"));

    // A row click shows its criterion; typing enables Add, Enter adds.
    select("Genre");
    ASSERT_TRUE(input::type(s->cmb_Criteria->lineEdit(), "Drama"));
    EXPECT_TRUE(s->cmd_Add->isEnabled());
    // Enter goes to the dialog's default button, which typing has made Add.
    ASSERT_TRUE(input::key(Qt::Key_Return));
    EXPECT_EQ(s->criterion("Genre"), "Drama");
    EXPECT_TRUE(s->cmd_OK->isEnabled());
    // The Search Criteria caption offers the operators.
    ASSERT_TRUE(input::click(s->lab_Criteria));
    // The menu opens through the event loop, so the test waits for it, two seconds at most, before
    // aiming at an item.
    ASSERT_TRUE(input::waitFor([this] { return s->mnu_Popup->isVisible(); }, 2000));
    ASSERT_TRUE(input::clickMenuItem(s->mnu_Popup, s->mnu_Operator[1]));
    EXPECT_EQ(s->cmb_Criteria->currentText(), "Drama OR ");
    // Remove and Clear Criteria.
    ASSERT_TRUE(input::click(s->cmd_Remove));
    EXPECT_EQ(s->criterion("Genre"), "");
    EXPECT_FALSE(s->cmd_OK->isEnabled());
    criterion("Year", "1999");
    criterion("Title", "a");
    ASSERT_TRUE(input::click(s->cmd_Clear));
    EXPECT_EQ(s->filterExpression(), "");
    // A header click sorts the properties (the first click reverses).
    ASSERT_TRUE(input::clickHeader(s->lst_Properties, 0));
    EXPECT_GT(s->lst_Properties->text(0, 0), s->lst_Properties->text(1, 0));
    // Whole word is a person's to tick.
    ASSERT_TRUE(input::click(s->chk_WholeWord));
    EXPECT_TRUE(s->chk_WholeWord->isChecked());
    // Unticked again, so the search below runs with its usual matching of parts.
    ASSERT_TRUE(input::click(s->chk_WholeWord));

    // Search shows the results and hides the dialog; Close and Esc hide it.
    criterion("Year", "1999");
    ASSERT_TRUE(input::click(s->cmd_OK));
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(sortedKeys(f->lst_Search), QStringList({"D2", "D3", "L1"}));
    EXPECT_EQ(f->currentPage(), int(form_Main::PageSearch));
    ASSERT_TRUE(input::showActive(s));
    ASSERT_TRUE(input::click(s->cmd_Cancel));
    EXPECT_FALSE(s->isVisible());
    ASSERT_TRUE(input::showActive(s));
    ASSERT_TRUE(input::key(Qt::Key_Escape));
    EXPECT_FALSE(s->isVisible());
    // Neither Close nor Esc discards the criteria; they only hide the dialog.
    EXPECT_EQ(s->criterion("Year"), "1999");
}
