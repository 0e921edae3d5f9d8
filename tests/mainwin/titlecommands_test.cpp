/*
 * Drives the main window's title commands (delete, convert, duplicate, send to, new and edit)
 * through keys, menus, popups and direct command names. Each test fills a collection, opens it,
 * selects rows and gives a command, then compares table IDs, list rows or the texts of the
 * recorded messages with what is expected. A dialog's answer has to be set before the command that
 * asks, and the message record is cleared between steps so that a check sees just the messages of
 * its own step. The later tests make the database refuse a statement, fail a commit or run out of
 * room, and check that tables and lists still agree.
 */
#include "loaded_fixture.h"

#include "DatabaseFault.h"

#include "mainwin/Lending.h"
#include "mainwin/Lists.h"
#include "core/SettingsStore.h"
#include "store/Settings.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <limits>

using platform::Dialogs;
using A = platform::Dialogs::Answer;

namespace {

const QString kNotEditable = "This is one of our DVD Databases and may not be edited.";
const QString kDeleteQuestion = "Do you really want to Delete the selected Titles?";

// The word names the target format, not the source: converting DVDs to tape asks with "Tape". The
// tests compare the whole text, so a change of wording in the program has to be made here too.
QString convertQuestion(const QString& word)
{
    return "You are about to Convert one or more Titles to the " + word +
           " Format.\n\nDo you want to keep a copy of all selected Titles in their original Format?";
}

// Searches the record from the newest entry back and skips entries of other kinds, giving null
// when no message was shown. The pointer leads into the record itself, so read it before clearing
// the record or causing another dialog.
const Dialogs::Shown* lastMessage()
{
    const auto& shown = Dialogs::shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->kind == "message")
            return &*it;
    return nullptr;
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TitleCommandsTest : public LoadedWindowTest {};

// The same selection is deleted twice, first answered No and then Yes, so the first round proves
// that the answer decides and that the selection outlives a refusal.
TEST_F(TitleCommandsTest, DeleteAsksAndRemovesTheSelectedTitlesFromTheCollectionAndEveryList)
{
    addTitles(own, {{"T", 1, "Alien"}, {"T", 2, "Brazil", {{"Customer", "Ann"}}}, {"D", 3, "Casablanca"},
                    {"L", 4, "Dune"}});
    open(own);
    ListView* all = f->lst_All;
    selectKeys(all, {"T2", "D3"});

    Dialogs::setNextAnswer(A::No);
    key(all, Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 2}));

    // Without this the question from the No round would still be in the record and the count of
    // one message at the end of the round would fail.
    Dialogs::clearShown();
    Dialogs::setNextAnswer(A::Yes);
    key(all, Qt::Key_Delete);
    // Stops the test here if no message was recorded, because the next lines dereference the
    // result.
    ASSERT_TRUE(lastMessage());
    EXPECT_EQ(lastMessage()->text, kDeleteQuestion);
    EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Question);
    EXPECT_EQ(lastMessage()->buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(lastMessage()->title, "Korvel Scenecase");
    EXPECT_EQ(ids('T'), QList<qint64>{1});
    EXPECT_EQ(ids('D'), QList<qint64>{});
    EXPECT_EQ(keys(all), (QStringList{"L4", "T1"}));
    EXPECT_EQ(keys(f->lst_Tape), QStringList{"T1"});
    EXPECT_EQ(f->lst_DVD->count(), 0);
    // T2 was the one title with a customer, so deleting it has to empty the list of rented titles
    // as well.
    EXPECT_EQ(f->lst_Rent->count(), 0);
    // Four titles less the two deleted ones.
    EXPECT_EQ(f->lab_Count->text(), "2");
    EXPECT_FALSE(f->prg_Main->isVisible());
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);

    // Nothing to select: nothing is asked.
    Dialogs::clearShown();
    // D3 was the only DVD and is gone, so this page's list has no rows. That differs from a filled
    // list with nothing selected, where the question is still asked, as the next test shows.
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    key(f->lst_DVD, Qt::Key_Delete);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(ids('T'), QList<qint64>{1});
}

// Rows listed but none selected: each command asks its question as always,
// and then changes nothing.
TEST_F(TitleCommandsTest, WithNoRowSelectedTheCommandsAskAndChangeNothing)
{
    addTitles(own, {{"T", 1, "Alien"}, {"D", 2, "Brazil"}});
    const QString other = makeCollection("Other.twdb");
    // No file is created at this path, which is what makes the third Send To entry a missing one.
    const QString gone = root() + "/Gone.twdb";
    setSendTo(1, "Home", own);
    setSendTo(2, "Other", other);
    setSendTo(3, "Gone", gone);
    open(own);
    // The whole file is compared later, so a write that left the same titles behind but altered
    // other bytes would show too.
    const QByteArray otherBytes = readAll(other);
    const QStringList listed = keys(f->lst_All);
    ASSERT_EQ(listed.size(), 2);
    // The answers are ones that let a command go ahead: Yes deletes, and for a conversion Yes
    // keeps the sources while No moves them. If nothing changes, the cause is therefore the empty
    // selection and not a refusal.
    const struct {
        const char* what;
        std::function<void()> give;
        A answer;
        QString asked;   // "" when nothing is asked
    } cases[] = {
        {"Delete key", [&] { key(f->lst_All, Qt::Key_Delete); }, A::Yes, kDeleteQuestion},
        {"Delete menu", [&] { mainMenuCommand({"mnu_MenuTitle", "mnu_TitleDelete"}); }, A::Yes, kDeleteQuestion},
        {"Convert to DVD, keep", [&] { mainMenuCommand({"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleConvertDVD"}); },
         A::Yes, convertQuestion("DVD")},
        {"Convert to Tape, move",
         [&] { mainMenuCommand({"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleConvertTape"}); }, A::No, convertQuestion("Tape")},
        {"Send To a missing file", [&] { mainMenuCommand({"mnu_MenuTitle", "mnu_TitleSendTos", "mnu_TitleSendTo(3)"}); },
         A::Ok, "Database " + gone + " does not exist.\n\nPlease check your SendTo Settings."},
        {"Send To another collection",
         [&] { mainMenuCommand({"mnu_MenuTitle", "mnu_TitleSendTos", "mnu_TitleSendTo(2)"}); }, A::Ok, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f->tab_Main->setCurrentIndex(form_Main::PageAll);
        // Selecting the row and then clicking it with Ctrl held switches it off again, which
        // leaves a filled list without a selection. The two assertions below confirm that state
        // before the command is given.
        selectRows(f->lst_All, {0});
        click(f->lst_All->viewport(), rowPoint(f->lst_All, 0), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(f->lst_All->count(), 2);
        ASSERT_TRUE(f->lst_All->selectedRows().isEmpty());
        Dialogs::clearShown();
        Dialogs::setNextAnswer(c.answer);
        c.give();
        // An empty text stands for no message at all, so it has to become an empty list and not a
        // list holding one empty text.
        EXPECT_EQ(Dialogs::shownTexts(), c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(ids('T'), QList<qint64>{1});
        EXPECT_EQ(ids('D'), QList<qint64>{2});
        EXPECT_EQ(keys(f->lst_All), listed);
        EXPECT_EQ(readAll(other), otherBytes);
    }
}

TEST_F(TitleCommandsTest, AReferenceCollectionRefusesDeleteButConvertsAndDuplicates)
{
    addTitles(own, {{"T", 1, "Alien"}});
    // With this status the collection refuses Delete, while Duplicate and Convert, which add
    // titles, still work.
    setData(own, "Status", "3");
    open(own);
    selectRows(f->lst_All, {0});
    toolbarButton("Delete");
    // The refusal takes the place of the question: it is the one message shown, so no answer had
    // to be prepared.
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{kNotEditable});
    EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Warning);
    EXPECT_EQ(ids('T'), QList<qint64>{1});

    key(f->lst_All, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 2}));
    Dialogs::setNextAnswer(A::Yes);
    popupCommand(f->lst_All, f->lst_All->row("T1"), {"mnu_ListConvert", "mnu_ListConvertDVD"});
    // The DVD table was empty, so the converted tape gets ID 1 there. IDs are counted per medium,
    // and T1 and D1 can exist side by side.
    EXPECT_EQ(ids('D'), QList<qint64>{1});
}

// New IDs follow the highest one in the target table and leave gaps alone. The highest tape is 7,
// so D3 and D5 become T8 and T9, although 3 to 6 are free.
TEST_F(TitleCommandsTest, ConvertTakesTheNextIdsOfTheTargetAndKeepsOrMovesTheSources)
{
    const QList<T> titles = {{"T", 1, "T1"}, {"T", 2, "T2"}, {"T", 7, "T7"}, {"D", 3, "Heat", {{"Genre", "Crime"}}},
                             {"D", 5, "Ran", {{"Chapters", "12"}}}};
    // Expected IDs after each answer: Yes adds the tapes and keeps the DVDs, No adds the tapes and
    // removes the DVDs, Cancel leaves both tables as they were.
    struct Case {
        A answer;
        QList<qint64> tapes, dvds;
    } cases[] = {{A::Yes, {1, 2, 7, 8, 9}, {3, 5}}, {A::No, {1, 2, 7, 8, 9}, {}}, {A::Cancel, {1, 2, 7}, {3, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each answer gets a collection file of its own, named after the answer's number, so that
        // one round's conversions do not shift the IDs of the next.
        const QString path = makeCollection(QString("Convert%1.twdb").arg(int(c.answer)), titles);
        open(path);
        f->tab_Main->setCurrentIndex(form_Main::PageDVD);
        selectKeys(f->lst_DVD, {"D3", "D5"});
        Dialogs::setNextAnswer(c.answer);
        // The popup is opened on D5 alone, yet both selected titles are converted: a right-click
        // on a selected row must not reduce the selection to that row.
        popupCommand(f->lst_DVD, f->lst_DVD->row("D5"), {"mnu_ListConvert", "mnu_ListConvertTape"});
        EXPECT_EQ(Dialogs::shownTexts(), QStringList{convertQuestion("Tape")});
        EXPECT_EQ(lastMessage()->buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(ids('T'), c.tapes);
        EXPECT_EQ(ids('D'), c.dvds);
        QStringList dvdKeys;
        for (qint64 id : c.dvds)
            dvdKeys << "D" + QString::number(id);
        EXPECT_EQ(keys(f->lst_DVD), dvdKeys);
        EXPECT_EQ(f->lst_Tape->count(), c.tapes.size());
        if (c.answer != A::Cancel) {
            // A successful findKey makes the found record the current one, and the field calls
            // below read from it. T8 must be Heat, since D3 is converted before D5, and its genre
            // has to come along.
            ASSERT_TRUE(table('T').findKey(8));
            EXPECT_EQ(table('T').field("Title"), "Heat");
            EXPECT_EQ(table('T').field("Genre"), "Crime");
            EXPECT_TRUE(f->lst_All->contains("T9"));
        }
        f->close();
        f.reset();
    }
}

// The copies are numbered separately for each medium: T4 becomes T5 and D3 becomes D4, again after
// the highest ID and not in the gap at T2.
TEST_F(TitleCommandsTest, DuplicateCopiesEachSelectedTitleUnderTheNextIdOfItsMedium)
{
    addTitles(own, {{"T", 1, "T1"}, {"T", 4, "Lent", {{"Customer", "Ann"}, {"RentDate", "01.01.2020"}}},
                    {"D", 2, "D2"}, {"D", 3, "D3"}});
    open(own);
    selectKeys(f->lst_All, {"T4", "D3"});
    key(f->lst_All, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 4, 5}));
    EXPECT_EQ(ids('D'), (QList<qint64>{2, 3, 4}));
    ASSERT_TRUE(table('T').findKey(5));
    EXPECT_EQ(table('T').field("Title"), "Lent");
    // Duplicating inside a collection copies the loan too, so the copy T5 must also appear among
    // the rented titles. Send To, tested further down, leaves the customer out.
    EXPECT_EQ(table('T').field("Customer"), "Ann");
    for (const char* k : {"T5", "D4"})
        EXPECT_TRUE(f->lst_All->contains(k)) << k;
    EXPECT_TRUE(f->lst_Rent->contains("T5"));

    // Through the Title menu the same.
    mainMenuCommand({"mnu_MenuTitle", "mnu_TitleConvert", "mnu_TitleDuplicate"});
    // Exactly one more tape and one more DVD, so after the first command the selection still holds
    // one title of each medium.
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 4, 5, 6}));
    EXPECT_EQ(ids('D'), (QList<qint64>{2, 3, 4, 5}));
}

TEST_F(TitleCommandsTest, SearchResultsAreTheSelectionThereAndShoppingDoesNothing)
{
    addTitles(own, {{"T", 1, "T1"}, {"D", 2, "D2"}});
    open(own);
    // The result row is put in by hand instead of running a search. Its key is what ties it to the
    // title D2.
    ListRow r;
    r.key = "D2";
    r.texts = {"D2"};
    f->lst_Search->addRow(r);
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    selectRows(f->lst_Search, {0});
    key(f->lst_Search, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ids('D'), (QList<qint64>{2, 3}));
    // No means move: D2 leaves the DVD table and becomes L1, the first ID in an empty table. Its
    // duplicate D3 was not selected and stays.
    Dialogs::setNextAnswer(A::No);
    f->runCommand("ConvertLD");
    EXPECT_EQ(ids('L'), QList<qint64>{1});
    EXPECT_EQ(ids('D'), QList<qint64>{3});

    Dialogs::clearShown();
    f->tab_Main->setTabVisible(form_Main::PageShopping, true);
    f->tab_Main->setCurrentIndex(form_Main::PageShopping);
    // On the Shopping page the commands must return before they ask anything. Delete would
    // otherwise leave its question in the record even if no title was touched.
    for (const char* c : {"Delete", "Duplicate", "ConvertTape", "SendToHome"})
        f->runCommand(c);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(ids('T'), QList<qint64>{1});
}

TEST_F(TitleCommandsTest, SendToCopiesIntoTheEntrysCollectionAndLeavesTheOpenOneAlone)
{
    QList<T> titles;
    // Only tape 3 gets a customer, which lets the test see below whether a loan travels to the
    // other collection.
    for (int i = 1; i <= 10; ++i)
        titles << T{"T", i, QString("Tape %1").arg(i), {{"Customer", i == 3 ? "Ann" : ""}}};
    addTitles(own, titles);
    // The target already holds T40, so the two copies must arrive as T41 and T42 and not under
    // their old IDs 3 and 7.
    const QString target = makeCollection("Target.twdb", {{"T", 40, "There"}});
    setSendTo(2, "Friends", target);
    open(own);
    const QStringList before = keys(f->lst_All);
    ListView* all = f->lst_All;
    selectKeys(all, {"T3", "T7"});
    // Both start at -1, a value that would remain if the progress bar never changed while it was
    // visible.
    int maximum = -1, value = -1;
    // Notes are taken just while the bar is visible, so a reset after it is hidden cannot
    // overwrite the last value of the run.
    QObject::connect(f->prg_Main, &QProgressBar::valueChanged, [&](int v) {
        if (f->prg_Main->isVisible()) {
            value = v;
            maximum = f->prg_Main->maximum();
        }
    });
    popupCommand(all, all->row("T7"), {"mnu_ListSendTos", "mnu_ListSendTo(2)"});
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    // The bar ends at 2, the number of titles sent, against a maximum of 10, the number of titles
    // in the open collection.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(maximum, 10);
    EXPECT_FALSE(f->prg_Main->isVisible());
    EXPECT_EQ(keys(all), before);
    EXPECT_EQ(ids('T').size(), 10);

    // The target is opened directly, because the window goes on showing the source collection and
    // its lists say nothing about the copies.
    auto db = dao::Database::open(target, sc::schema::collectionConnect(m->Settings));
    auto tape = db->openRecordset("Tape");
    EXPECT_EQ(tape->recordCount(), 3);
    ASSERT_TRUE(tape->findKey(41));
    EXPECT_EQ(tape->field("Title"), "Tape 3");
    EXPECT_EQ(tape->field("Customer"), "");   // "DragRent" is off
    ASSERT_TRUE(tape->findKey(42));
    EXPECT_EQ(tape->field("Title"), "Tape 7");
}

TEST_F(TitleCommandsTest, SendToAMissingOrForeignCollectionCopiesNothing)
{
    addTitles(own, {{"T", 1, "Alien"}});
    const QString gone = root() + "/Gone.twdb";
    const QString old = root() + "/Old.twdb";
    {
        // The inner block closes this database before the bytes are read below, so the snapshot is
        // of the finished file.
        auto db = dao::Database::create(old, sc::schema::collectionConnect(m->Settings));
        sc::schema::createVersion2Collection(*db);
    }
    const QByteArray oldBytes = readAll(old);
    setSendTo(1, "Home", "");
    setSendTo(2, "Gone", gone);
    setSendTo(3, "Old", old);
    open(own);
    selectRows(f->lst_All, {0});

    f->runCommand("SendToHome");
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Database  does not exist.\n\nPlease check your SendTo Settings."});
    EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Warning);

    Dialogs::clearShown();
    popupCommand(f->lst_All, 0, {"mnu_ListSendTos", "mnu_ListSendTo(2)"});
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Database " + gone + " does not exist.\n\nPlease check your SendTo Settings."});

    Dialogs::clearShown();
    popupCommand(f->lst_All, 0, {"mnu_ListSendTos", "mnu_ListSendTo(3)"});
    // One message means that the old collection is refused outright, with no further question or
    // report after it.
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts().first().contains("version 2.0")) << Dialogs::shownTexts().first().toStdString();
    // Refusing the old collection must not convert or otherwise touch its file.
    EXPECT_EQ(readAll(old), oldBytes);
}

TEST_F(TitleCommandsTest, TheOpenCollectionsOwnSendToItemsAreDisabled)
{
    addTitles(own, {{"T", 1, "Alien"}});
    const QString other = makeCollection("Other.twdb");
    setSendTo(1, "Home", own);
    setSendTo(2, "Other", other);
    setSendTo(3, "Self", own);
    open(own);
    // The enabled states are read after OpenMenu has run; the popup is then hidden, as the test
    // needs no choice from it.
    f->OpenMenu();
    f->mnu_PopMenu->hide();
    EXPECT_FALSE(f->mnu_TitleSendToHome->isEnabled());
    EXPECT_FALSE(f->mnu_ListSendToHome->isEnabled());
    EXPECT_TRUE(f->mnu_TitleSendTo[2]->isEnabled());
    // Entry 3 has another name than the Home entry but the same path, so it is the path that
    // disables an item and not its name or position.
    EXPECT_FALSE(f->mnu_TitleSendTo[3]->isEnabled());
}

// One title's failure must not stop the batch or undo the others: with D2 refused, D1 and D3 are
// still deleted and the lists keep just D2.
TEST_F(TitleCommandsTest, ATitleThatFailsIsReportedAndTheOthersAreDone)
{
    addTitles(own, {{"D", 1, "One"}, {"D", 2, "Two"}, {"D", 3, "Three"}});
    open(own);
    // The trigger makes the engine abort the delete of ID 2 alone, which gives a real statement
    // error in the middle of the batch.
    m->CollectionDatabase->execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON DVD WHEN old.ID = 2 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    selectRows(f->lst_DVD, {0, 1, 2});
    Dialogs::setNextAnswer(A::Yes);
    key(f->lst_DVD, Qt::Key_Delete);
    EXPECT_EQ(ids('D'), QList<qint64>{2});
    EXPECT_EQ(keys(f->lst_DVD), QStringList{"D2"});
    EXPECT_EQ(keys(f->lst_All), QStringList{"D2"});
    // The first message is the question and the second the report.
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    const QString report = Dialogs::shownTexts().last();
    // A report line consists of the title, its key in brackets and the reason. The check ends
    // before the reason, so the engine's wording may vary.
    EXPECT_TRUE(report.startsWith("These Titles could not be deleted:\n\nTwo (D2): ")) << report.toStdString();
}

// Here the deletes themselves succeed and the commit fails, so the rows D1 and D3 have to come
// back into the lists after the rollback.
TEST_F(TitleCommandsTest, AfterAFailedCommitTheListsShowWhatTheFileHolds)
{
    addTitles(own, {{"D", 1, "One"}, {"D", 2, "Two"}, {"D", 3, "Three"}, {"T", 4, "Four"}});
    open(own);
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    selectRows(f->lst_DVD, {0, 2});
    Dialogs::setNextAnswer(A::Yes);
    {
        // The fault lives in this block, so the checks that follow run on a database that works
        // again.
        DatabaseFault fault({"COMMIT"}, 1);
        key(f->lst_DVD, Qt::Key_Delete);
        // Proves that a commit was really made to fail; otherwise the test would not be exercising
        // this path.
        EXPECT_EQ(fault.failures(), 1);
    }
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    EXPECT_TRUE(Dialogs::shownTexts().last().startsWith("The changes could not be stored; nothing was changed."));
    // Every title is still in the file, so every row is back in the lists.
    EXPECT_EQ(ids('D'), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(keys(f->lst_DVD), (QStringList{"D1", "D2", "D3"}));
    EXPECT_EQ(keys(f->lst_All), (QStringList{"D1", "D2", "D3", "T4"}));
}

// The engine cannot end one title's savepoint (an I/O error after its row
// left the lists): that title alone is undone, the others are stored, the
// transaction ends, and the lists show the undone title again.
TEST_F(TitleCommandsTest, ATitleWhoseStepCannotBeEndedIsUndoneAndShownAgain)
{
    addTitles(own, {{"D", 1, "One"}, {"D", 2, "Two"}, {"D", 3, "Three"}, {"T", 4, "Four"}});
    open(own);
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    selectRows(f->lst_DVD, {0, 2});
    Dialogs::setNextAnswer(A::Yes);
    {
        // One failure is allowed, so it strikes the first title's savepoint: D1 is restored, while
        // the release for D3 goes through and its delete stays.
        DatabaseFault fault({"RELEASE"}, 1);
        key(f->lst_DVD, Qt::Key_Delete);
        EXPECT_EQ(fault.failures(), 1);
    }
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    EXPECT_EQ(Dialogs::shownTexts().last(), "These Titles could not be deleted:\n\nOne (D1): Disk or network error.");
    // A depth left above zero would mean that the batch's transaction is still open and the delete
    // of D3 not yet stored.
    EXPECT_EQ(m->CollectionDatabase->transactionDepth(), 0);
    // What the file holds for another program, and what the lists show.
    {
        // Reading through a separately opened database shows what was committed, not what the
        // window's own connection merely has pending.
        auto other = dao::Database::open(own, sc::schema::collectionConnect(m->Settings), true);
        QStringList stored = other->openRecordset("DVD")->fieldValues("ID");
        // Sorting makes the check independent of the table's row order. The values are sorted as
        // text, which is enough for IDs of one digit.
        stored.sort();
        EXPECT_EQ(stored, (QStringList{"1", "2"}));
    }
    EXPECT_EQ(keys(f->lst_DVD), (QStringList{"D1", "D2"}));
    EXPECT_EQ(keys(f->lst_All), (QStringList{"D1", "D2", "T4"}));
}

TEST_F(TitleCommandsTest, AReportOfManyFailuresListsTenAndCountsTheRest)
{
    QList<T> titles;
    // The number is padded to two digits, giving "Title 02" and "Title 10", so that order by title
    // and order by ID agree.
    for (int id = 1; id <= 13; ++id)
        titles << T{"D", id, QStringLiteral("Title %1").arg(id, 2, 10, QLatin1Char('0'))};
    addTitles(own, titles);
    open(own);
    m->CollectionDatabase->execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON DVD WHEN old.ID > 1 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    QList<qsizetype> rows;
    for (qsizetype r = 0; r < 13; ++r)
        rows << r;
    selectRows(f->lst_DVD, rows);
    Dialogs::setNextAnswer(A::Yes);
    key(f->lst_DVD, Qt::Key_Delete);
    // The trigger spares ID 1, so one title is deleted and twelve fail.
    EXPECT_EQ(ids('D').size(), 12);
    ASSERT_EQ(Dialogs::shownTexts().size(), 2);
    const QStringList lines = Dialogs::shownTexts().last().split('\n');
    // Heading, a gap, ten titles, and the count of the other two.
    ASSERT_EQ(lines.size(), 13) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[0], "These Titles could not be deleted:");
    EXPECT_EQ(lines[1], "");
    // For i = 0 the line starts with "Title 02 (D2): ", for i = 9 with "Title 11 (D11): ". Titles
    // 12 and 13 are the two that are merely counted.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(lines[2 + i].startsWith(QStringLiteral("Title %1 (D%2): ").arg(i + 2, 2, 10, QLatin1Char('0')).arg(i + 2)))
            << lines[2 + i].toStdString();
    EXPECT_EQ(lines[12], "... and 2 more.");
}

// The file may not grow (a full disk): the first title's copy needs new
// pages, and the engine undoes the whole transaction. The copies of the
// titles after it would fit, but none may be stored on its own.
TEST_F(TitleCommandsTest, ABatchTheEngineUndidStopsAndStoresNothing)
{
    // A copy of 200000 characters cannot fit into the free room of existing pages, so duplicating
    // D1 has to ask for new ones. The other two titles are small.
    addTitles(own, {{"D", 1, "Aaa", {{"Notes", QString(200000, 'x')}}}, {"D", 2, "Bbb"}, {"D", 3, "Ccc"}});
    open(own);
    // SQLite does not lower this limit below the present size of the file, so asking for 1 freezes
    // the file at the size it has now.
    m->CollectionDatabase->execute("PRAGMA max_page_count = 1");   // no more pages than it has
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    ASSERT_EQ(keys(f->lst_DVD), (QStringList{"D1", "D2", "D3"}));
    selectRows(f->lst_DVD, {0, 1, 2});
    key(f->lst_DVD, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ids('D'), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(keys(f->lst_DVD), (QStringList{"D1", "D2", "D3"}));
    // Just the first title is named. Once the engine has ended the transaction, going on with Bbb
    // and Ccc would store them outside it, so the batch has to stop there.
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"The changes could not be stored; nothing was changed.\n\nAaa (D1): Disk or network error."});
    // The collection works on afterwards.
    m->CollectionDatabase->execute("PRAGMA max_page_count = 1073741823");
    Dialogs::clearShown();
    // With the limit lifted, a small title is duplicated as D4. This would fail if the undone
    // batch had left the connection in a broken transaction.
    selectRows(f->lst_DVD, {1});
    key(f->lst_DVD, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    EXPECT_EQ(ids('D'), (QList<qint64>{1, 2, 3, 4}));
}

// A table whose highest ID is the highest possible one has no next ID:
// the command says so and stores nothing, never a wrapped-round ID.
TEST_F(TitleCommandsTest, NoMoreIdsIsSaidAndNothingIsStored)
{
    // Adding one to this value does not fit into 64 signed bits, so the check for it has to come
    // before the addition.
    const qint64 top = std::numeric_limits<qint64>::max();
    const QString none = "No more IDs are left: the highest possible ID (9223372036854775807) is already in use.";
    const struct {
        const char* name;
        std::function<void()> command;
        QString heading;
    } cases[] = {
        {"Duplicate", [&] { key(f->lst_DVD, Qt::Key_D, Qt::ControlModifier); }, "These Titles could not be duplicated:"},
        {"Convert",
         [&] {
             // Converting a DVD to DVD still needs a new ID in the same full table. Yes keeps the
             // source, so a copy is attempted; Duplicate asks nothing and needs no answer.
             Dialogs::setNextAnswer(A::Yes);
             popupCommand(f->lst_DVD, 0, {"mnu_ListConvert", "mnu_ListConvertDVD"});
         },
         "These Titles could not be converted:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(makeCollection(QString("Top%1.twdb").arg(c.name), {{"D", top, "Last"}}));
        f->tab_Main->setCurrentIndex(form_Main::PageDVD);
        selectRows(f->lst_DVD, {0});
        Dialogs::clearShown();
        c.command();
        // The original must survive a failed conversion under its own ID.
        EXPECT_EQ(ids('D'), QList<qint64>{top});
        ASSERT_FALSE(Dialogs::shownTexts().isEmpty());
        // Looks at the last message because Convert shows its question first, while Duplicate
        // shows the report alone.
        EXPECT_EQ(Dialogs::shownTexts().last(), c.heading + "\n\nLast (D9223372036854775807): " + none);
    }
}

TEST_F(TitleCommandsTest, DeleteOnTheCustomersAndHistoryPages)
{
    {
        // Customers and history are written before the window opens, and the block closes the
        // database again. The customers are later found as C1, C2 and C3, in the order they are
        // added here.
        auto db = dao::Database::open(m->AppDir + "data04.kll");
        auto c = db->openRecordset("Customers");
        for (const char* name : {"Ann", "Bob", "Cy"}) {
            c->addNew();
            c->setField("Name", name);
            c->update();
        }
        auto h = db->openRecordset("History");
        for (const char* title : {"Alien", "Brazil"}) {
            h->addNew();
            h->setField("Title", title);
            h->setField("Customer", "Ann");
            h->setField("Format", "D");
            h->update();
        }
    }
    // The loan belongs to Bob, who is deleted below, to show that deleting a customer does not end
    // his loans.
    addTitles(own, {{"D", 1, "Alien", {{"Customer", "Bob"}}}});
    open(own);
    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    // The history of the first customer, Ann.
    f->tab_Rent->setCurrentIndex(form_Main::RentHistory);
    ASSERT_EQ(f->cmb_Customers->currentText(), "Ann");
    ASSERT_EQ(f->lst_History->count(), 2);
    selectRows(f->lst_History, {0});
    Dialogs::setNextAnswer(A::Yes);
    key(f->lst_History, Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(),
              QStringList{"Do you really want to remove the selected Titles from the Customer's Rent History?"});
    // The list and the table are both checked, since removing the row from just one of them would
    // leave them out of step.
    EXPECT_EQ(f->lst_History->count(), 1);
    EXPECT_EQ(m->HistoryRecordset->recordCount(), 1);

    Dialogs::clearShown();
    f->tab_Rent->setCurrentIndex(form_Main::RentCustomers);
    ListView* customers = f->lst_Customers;
    ASSERT_EQ(customers->count(), 3);
    // Rows are looked up by key, so the test does not depend on how the customer list is sorted.
    selectRows(customers, {customers->row("C1"), customers->row("C2")});
    Dialogs::setNextAnswer(A::No);
    key(customers, Qt::Key_Delete);
    EXPECT_EQ(Dialogs::shownTexts(), QStringList{"Do you really want to Delete the selected Customers?"});
    EXPECT_EQ(customers->count(), 3);
    // The customers are not selected again: a No must leave the selection as it was.
    Dialogs::setNextAnswer(A::Yes);
    key(customers, Qt::Key_Delete);
    EXPECT_EQ(keys(customers), QStringList{"C3"});
    EXPECT_EQ(m->CustomersRecordset->recordCount(), 1);
    // The loan of a deleted customer and the history rows stay.
    EXPECT_EQ(keys(f->lst_Rent), QStringList{"D1"});
    EXPECT_EQ(m->HistoryRecordset->recordCount(), 1);
}

TEST_F(TitleCommandsTest, ThePopupNewFollowsThePageAndEditOnRentedTitlesRents)
{
    addTitles(own, {{"T", 1, "Alien", {{"Customer", "Ann"}}}, {"D", 2, "Brazil"}});
    open(own);
    QStringList ran;
    // The real commands are replaced by recorders, so the test sees which command a menu item runs
    // without an editor opening. The name is captured by value, because the loop variable changes.
    for (const char* c : {"NewTape", "NewDVD", "NewLD", "Edit", "Rent"})
        f->setCommand(c, [&ran, c] { ran << c; });
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    popupCommand(f->lst_DVD, 0, {"mnu_ListNew"});
    EXPECT_EQ(ran, QStringList{"NewDVD"});
    f->tab_Main->setCurrentIndex(form_Main::PageAll);
    // The popup is opened without choosing yet, so its items can be looked at first. New is hidden
    // here because this page mixes the media and names none for a new title.
    click(f->lst_All->viewport(), rowPoint(f->lst_All, 0), Qt::RightButton);
    EXPECT_TRUE(f->mnu_List->isVisible());
    EXPECT_FALSE(f->mnu_ListNew->isVisible());
    input::choose(f->mnu_List, {"mnu_ListEdit"});
    EXPECT_EQ(ran, (QStringList{"NewDVD", "Edit"}));
    f->tab_Main->setCurrentIndex(form_Main::PageRent);
    // The same Edit item runs Rent on this page, so what it does depends on the page and not on
    // the item alone.
    popupCommand(f->lst_Rent, 0, {"mnu_ListEdit"});
    EXPECT_EQ(ran, (QStringList{"NewDVD", "Edit", "Rent"}));
}

TEST_F(TitleCommandsTest, EditWithoutASelectedTitleOpensNoEditor)
{
    addTitles(own, {{"D", 2, "Brazil"}});
    open(own);
    QStringList ran;
    for (const char* c : {"ShowDVDEditor", "ShowTapeEditor", "ShowLDEditor"})
        f->setCommand(c, [&ran, c] { ran << c; });
    // Edit does what a double-click on the page's list does.
    f->setCommand("Edit", [this] { f->lst_DblClick(f->pageList(f->currentPage())); });
    f->tab_Main->setCurrentIndex(form_Main::PageDVD);
    selectRows(f->lst_DVD, {0});
    key(f->lst_DVD, Qt::Key_F2);
    EXPECT_EQ(ran, QStringList{"ShowDVDEditor"});
    // Ctrl and a click take the selection away but leave the row listed, so F2 has a title in view
    // but none selected.
    click(f->lst_DVD->viewport(), rowPoint(f->lst_DVD, 0), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(f->lst_DVD->selectedRows().isEmpty());
    key(f->lst_DVD, Qt::Key_F2);
    // Still the single entry from the first F2: the second one opened nothing.
    EXPECT_EQ(ran, QStringList{"ShowDVDEditor"});
}
