/*
 * Follows a collection from its path to the open recordsets, with the detours on the way: missing
 * files, files of another kind, other versions, passwords and conversion of version 2 files. A
 * test puts the path into CurrentDatabasePath, queues the dialog answers and calls OpenDatabase;
 * the result, the module's handles and the recorded window calls show what happened. The same
 * failure ends differently at start-up, where nothing is open yet, and during a switch, where the
 * open collection has to survive. The later tests cover the recent-files list and the cleaning of
 * path names.
 */
#include "opendb_support.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "store/CollectionPassword.h"
#include "store/OpenDatabase.h"
#include "store/Schema.h"
#include "store/TitleRecords.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QImage>

using platform::Dialogs;
using sc::OpenResult;

namespace {
// Built from the code point, so the caption checks do not depend on the encoding of this source.
const QString kMiddleDot = QString(QChar(0x00B7));
}

class OpenDbTest : public CollectionTest {};

TEST_F(OpenDbTest, OpensACollectionIntoTheSharedHandles)
{
    // The keys have gaps (1 and 5), so a record's key cannot be mistaken for its position or for
    // the count.
    const QString p = makeCollection("Films.twdb", {{{"ID", "1"}, {"Title", "A"}}, {{"ID", "5"}, {"Title", "B"}}}, {},
                                      {{{"ID", "3"}, {"Title", "C"}}});
    m->CurrentDatabasePath = p;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    // All five handles are checked at once, because the lines below dereference them.
    ASSERT_TRUE(m->CollectionDatabase && m->TapeRecordset && m->LDRecordset && m->DVDRecordset && m->DataRecordset);
    EXPECT_EQ(m->CurrentDatabasePath, p);
    EXPECT_EQ(hooks.captions, QStringList{"Korvel Scenecase " + kMiddleDot + " Films"});
    // Two progress steps per title; title cursors on their last record.
    EXPECT_EQ(hooks.progress, std::vector<long long>{6});
    // Two tapes and one disc make three titles, hence the 6 steps above. Counting runs through to
    // the end, so the tape cursor rests on key 5, not on 1.
    EXPECT_EQ(m->TapeRecordset->field("ID"), "5");
    EXPECT_EQ(m->DVDRecordset->field("ID"), "3");
    // A table without titles has no last record; its cursor stands at the end.
    EXPECT_TRUE(m->LDRecordset->eof());
    EXPECT_EQ(m->DataRecordset->field("Version"), "3.0");
    EXPECT_TRUE(messages().isEmpty());
    // Opening does not record the path.
    EXPECT_TRUE(m->Settings.get("File1").isEmpty());
}

TEST_F(OpenDbTest, AWindowNotShownYetGetsNoProgressAndNoCount)
{
    // The main window's load at start-up runs before the window is shown.
    const QString p = makeCollection("Films.twdb", {{{"ID", "1"}, {"Title", "A"}}, {{"ID", "5"}, {"Title", "B"}}});
    // Plays the start-up phase, in which isShown() still answers false.
    hooks.shown = false;
    m->CurrentDatabasePath = p;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_TRUE(hooks.progress.empty());
    EXPECT_EQ(hooks.captions.size(), 1);
    EXPECT_EQ(m->TapeRecordset->field("ID"), "1");   // where opening put it
    // The count is still right when asked for; only the walk during opening was left out.
    EXPECT_EQ(m->TapeRecordset->recordCount(), 2);
}

TEST_F(OpenDbTest, ModeZeroAndEmptyCollectionsLeaveTheProgressBarAlone)
{
    const QString full = makeCollection("Full.twdb", {{{"ID", "1"}}});
    const QString empty = makeCollection("Empty.twdb");
    m->CurrentDatabasePath = full;
    // Mode "0" suppresses the progress even though this collection has a title. The second file is
    // opened in the normal mode but has nothing to count.
    ASSERT_EQ(sc::OpenDatabase(*m, "0"), OpenResult::Opened);
    m->CurrentDatabasePath = empty;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_TRUE(hooks.progress.empty());
    ASSERT_FALSE(hooks.captions.empty());
    EXPECT_EQ(hooks.captions.last(), "Korvel Scenecase " + kMiddleDot + " Empty");
}

TEST_F(OpenDbTest, MissingFileAtStartUpAsksForAnotherAndQuitsOnCancel)
{
    const QString missing = path("films/Gone.twdb");
    m->CurrentDatabasePath = missing;
    // No file chosen, which is the same as Cancel.
    Dialogs::setNextFileNames({});
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Quit);
    EXPECT_EQ(hooks.quits, 1);
    // The handle stays empty, so code that runs after Quit must not use the recordsets.
    EXPECT_FALSE(m->CollectionDatabase);
    ASSERT_EQ(messages(), QStringList{"Database '" + missing + "' does not exists."});
    const auto& shown = Dialogs::shown();
    // Two dialogs in order: the plain message, then the file dialog.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].icon, Dialogs::Icon::None);
    EXPECT_EQ(shown[1].kind, "open");
    EXPECT_EQ(shown[1].title, "Choose a Database");
    // The dialog starts in the application folder, not in the folder of the missing file.
    EXPECT_EQ(shown[1].startFolder, appDir());
    EXPECT_TRUE(shown[1].text.contains("*.twdb"));
}

TEST_F(OpenDbTest, MissingFileTakesTheChosenFile)
{
    const QString other = makeCollection("Other.twdb");
    m->CurrentDatabasePath = path("films/Gone.twdb");
    Dialogs::setNextFileNames({other});
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    // The chosen path replaces the missing one, so later code sees the file that is really open.
    EXPECT_EQ(m->CurrentDatabasePath, other);
    EXPECT_EQ(hooks.quits, 0);
}

TEST_F(OpenDbTest, MissingFileDuringASwitchKeepsTheOpenCollection)
{
    const QString open = makeCollection("Open.twdb", {{{"ID", "1"}}});
    m->CurrentDatabasePath = open;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    // Keeps a second reference, so the comparison below shows that the very same object stayed
    // open and was not closed and opened again.
    const auto db = m->CollectionDatabase;
    m->CurrentDatabasePath = path("films/Gone.twdb");
    Dialogs::setNextFileNames({});
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Kept);
    EXPECT_EQ(m->CollectionDatabase, db);
    // The caller had already overwritten the path. It must be put back, or the module would name
    // one file and hold another.
    EXPECT_EQ(m->CurrentDatabasePath, open);
    EXPECT_EQ(hooks.quits, 0);
    // Moving and reading shows that the kept recordset still works, not just that the pointer is
    // unchanged.
    m->TapeRecordset->moveFirst();
    EXPECT_EQ(m->TapeRecordset->field("ID"), "1");
}

// Files that are no collection of ours: each is refused with a message,
// the open collection stays, and at start-up the open dialog comes again.
TEST_F(OpenDbTest, RefusesFilesThatAreNoCollection)
{
    struct Case {
        const char* name;
        // A function, so that each file is made only when its turn comes, inside the loop and
        // under its trace.
        std::function<QString()> make;
        QString message;   // empty: the engine's own text, whatever it is
    };
    const auto notOurs = [this](const char* n) { return "'" + path(QString("films/") + n) + "' is not a Scenecase Database."; };
    const std::vector<Case> cases = {
        {"text", [this] { writeAll(path("films/text.twdb"), "Title;Year\nAlien;1979\n"); return path("films/text.twdb"); }, {}},
        {"foreign sqlite", [this] {
             // Created with the engine password the program uses, so the file opens as a database
             // and is refused for its tables alone.
             auto db = dao::Database::create(path("films/foreign.twdb"), sc::schema::collectionConnect("quibbel"));
             db->execute("CREATE TABLE Songs (ID INTEGER PRIMARY KEY, Name TEXT)");
             return path("films/foreign.twdb");
         }, notOurs("foreign.twdb")},
        {"short title table", [this] {
             auto db = dao::Database::create(path("films/short.twdb"), sc::schema::collectionConnect("quibbel"));
             sc::schema::createCollection(*db);
             // Replaces one good table by a two-column one. The table names alone would still
             // pass.
             db->execute("DROP TABLE DVD");
             db->execute("CREATE TABLE DVD (ID INTEGER PRIMARY KEY, Title TEXT)");
             return path("films/short.twdb");
         }, notOurs("short.twdb")},
        {"two columns swapped", [this] {
             // A version 3 file whose DVD table has Genre and Country in each
             // other's place: titles copied by position would mix them up.
             auto db = dao::Database::create(path("films/swapped.twdb"), sc::schema::collectionConnect("quibbel"));
             sc::schema::createCollection(*db);
             sc::schema::Table dvd = sc::schema::dvdTable();
             auto genre = std::find_if(dvd.fields.begin(), dvd.fields.end(), [](const auto& f) { return f.name == "Genre"; });
             auto country = std::find_if(dvd.fields.begin(), dvd.fields.end(), [](const auto& f) { return f.name == "Country"; });
             // Both columns must be found, since swapping through an end iterator is undefined.
             EXPECT_TRUE(genre != dvd.fields.end() && country != dvd.fields.end());
             // Names and number of the columns stay right and only the order is wrong, so a check
             // that compares them as a set would let this file through.
             std::iter_swap(genre, country);
             db->execute("DROP TABLE DVD");
             db->execute(dvd.createSql());
             return path("films/swapped.twdb");
         }, notOurs("swapped.twdb")},
        {"two data rows", [this] {
             const QString p = makeCollection("two.twdb");
             auto db = openFile(p);
             // The template already has one Data row; this adds a second.
             addRows(*db, "Data", {{{"Version", "3.0"}}});
             return p;
         }, notOurs("two.twdb")},
        {"damaged", [this] {
             QByteArray bytes = readAll(shareDir() + "data06.kll");
             // Keeps only the first third of a good collection, so the file starts correctly and
             // breaks off later.
             writeAll(path("films/damaged.twdb"), bytes.left(bytes.size() / 3));
             return path("films/damaged.twdb");
         }, {}},
        {"trigger", [this] {
             // Would empty Tape and LD on the first DVD a person adds.
             const QString p = makeCollection("trigger.twdb", {{{"ID", "1"}}}, {{{"ID", "1"}}});
             // The temporary handle is released at the end of the statement, so the file is no
             // longer held when the test opens it.
             openFile(p)->execute("CREATE TRIGGER wipe AFTER INSERT ON DVD BEGIN DELETE FROM Tape; DELETE FROM LD; END");
             return p;
         }, notOurs("trigger.twdb")},
        {"view", [this] {
             const QString p = makeCollection("view.twdb");
             openFile(p)->execute("CREATE VIEW Seen AS SELECT Title FROM DVD");
             return p;
         }, notOurs("view.twdb")},
        {"generated column", [this] {
             // Left out of the field list, yet read with every record: each
             // field after Title would be read and copied one place over.
             const QString p = makeCollection("generated.twdb");
             auto db = openFile(p);
             db->execute("DROP TABLE DVD");
             // Puts the computed column right behind Title, so what follows it would shift by one
             // place. It is VIRTUAL: its value is worked out on reading.
             db->execute(sc::schema::dvdTable().createSql().replace(
                 R"("Title" TEXT, )", R"("Title" TEXT, "G" TEXT AS ('GEN:' || "Title") VIRTUAL, )"));
             return p;
         }, notOurs("generated.twdb")},
        {"stored generated column", [this] {
             const QString p = makeCollection("stored.twdb");
             auto db = openFile(p);
             db->execute("DROP TABLE LD");
             QString sql = sc::schema::ldTable().createSql();
             // The text is inserted in front of the closing parenthesis, the last character of the
             // statement, which makes G the last column. Unlike the case above it is STORED and
             // shifts no other column.
             db->execute(sql.insert(sql.size() - 1, R"(, "G" TEXT AS (upper("Title")) STORED)"));
             return p;
         }, notOurs("stored.twdb")},
        {"without row ids", [this] {
             const QString p = makeCollection("norowid.twdb");
             auto db = openFile(p);
             db->execute("DROP TABLE Tape");
             // The columns are all correct; only the row id that SQLite normally adds is absent.
             db->execute(sc::schema::tapeTable().createSql() + " WITHOUT ROWID");
             return p;
         }, notOurs("norowid.twdb")},
        {"other engine password", [this] {
             // The tables are right but the engine password is not, so this case has a message of
             // its own.
             auto db = dao::Database::create(path("films/pw.twdb"), sc::schema::collectionConnect("another"));
             sc::schema::createCollection(*db);
             return path("films/pw.twdb");
         }, "Not a valid password."},
    };
    // This collection is open throughout the loop and has to outlive each refusal. It is also the
    // file chosen in the start-up half.
    const QString open = makeCollection("Open.twdb");
    m->CurrentDatabasePath = open;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = c.make();
        Dialogs::clearShown();
        // Taken anew for each case, so the check compares against the state just before this
        // attempt.
        const auto db = m->CollectionDatabase;
        m->CurrentDatabasePath = bad;
        EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Kept);
        EXPECT_EQ(m->CollectionDatabase, db);
        EXPECT_EQ(m->CurrentDatabasePath, open);
        // During a switch there is only the message. No file dialog follows, because a collection
        // is still open.
        ASSERT_EQ(Dialogs::shown().size(), 1u);
        EXPECT_EQ(Dialogs::shown()[0].icon, Dialogs::Icon::Critical);
        if (c.message.isEmpty())
            EXPECT_FALSE(Dialogs::shown()[0].text.isEmpty());
        else
            EXPECT_EQ(Dialogs::shown()[0].text, c.message);

        // At start-up: the message, then the open dialog, whose file is taken.
        sc::Module fresh;
        // A second module without an open collection plays the start-up for the same bad file.
        fresh.AppDir = appDir();
        fresh.CurrentDatabasePath = bad;
        Dialogs::clearShown();
        Dialogs::setNextFileNames({open});
        EXPECT_EQ(sc::OpenDatabase(fresh, ""), OpenResult::Opened);
        EXPECT_EQ(fresh.CurrentDatabasePath, open);
        // The message comes first and the file dialog second; the file queued above is then
        // opened.
        ASSERT_EQ(Dialogs::shown().size(), 2u);
        EXPECT_EQ(Dialogs::shown()[1].title, "Choose a Database");
    }
}

TEST_F(OpenDbTest, WrongVersionFallsBackToHomeOnce)
{
    const QString home = makeCollection("Home.twdb");
    // A copy of the template whose Data row claims version 4.0: the tables are fine, so only the
    // version can be the reason for refusing it.
    const QString v4 = makeCollection("Four.twdb", {}, {}, {}, {{"Version", "4.0"}});
    setHome(home);
    m->CurrentDatabasePath = v4;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    // The path follows the file actually opened, which is Home and not the one asked for.
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(messages(), QStringList{"Scenecase can only open version 2.x and 3.0 databases"});
    ASSERT_FALSE(Dialogs::shown().empty());
    EXPECT_EQ(Dialogs::shown()[0].title, "Korvel Scenecase");
    ASSERT_FALSE(hooks.captions.empty());
    EXPECT_EQ(hooks.captions.last(), "Korvel Scenecase " + kMiddleDot + " Home");
    // Home is open now, so its menu entry would lead nowhere new.
    EXPECT_FALSE(m->RecentFiles.homeEnabled);
    EXPECT_TRUE(m->Settings.get("File1").isEmpty());
}

TEST_F(OpenDbTest, WrongVersionWithoutAUsableHomeNeverLoops)
{
    const QString v4 = makeCollection("Four.twdb", {}, {}, {}, {{"Version", "4.0"}});
    const QString homeV5 = makeCollection("Home.twdb", {}, {}, {}, {{"Version", "5.0"}});
    const QString open = makeCollection("Open.twdb");
    const QString versionText = "Scenecase can only open version 2.x and 3.0 databases";
    // Each home would lead to a loop or a dead end if it were tried blindly: none set, a missing
    // file, the refused file itself, and one that is refused for its version too.
    struct Case {
        const char* name;
        QString home;
    } cases[] = {{"no home", ""}, {"home missing", path("films/Gone.twdb")}, {"home is the file", v4},
                 {"home of another version", homeV5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start-up: back to the open dialog; Cancel quits.
        sc::Module fresh;
        fresh.AppDir = appDir();
        RecordingHooks h;
        // Own hooks for each case, so quits counts from zero.
        fresh.Main = &h;
        fresh.SendTos.setCaption(1, "Home");
        fresh.SendTos.setDatabase(1, c.home);
        fresh.CurrentDatabasePath = v4;
        Dialogs::clearShown();
        // Cancels the file dialog that ends the start-up half.
        Dialogs::setNextFileNames({});
        EXPECT_EQ(sc::OpenDatabase(fresh, ""), OpenResult::Quit);
        EXPECT_EQ(h.quits, 1);
        // Only the home with version 5.0 is really opened and refused in its turn, which gives a
        // second message. The file itself is not tried again, and an empty or missing home brings
        // no version message.
        EXPECT_EQ(messages().count(versionText), c.home == homeV5 ? 2 : 1);
        ASSERT_FALSE(Dialogs::shown().empty());
        EXPECT_EQ(Dialogs::shown().back().kind, "open");

        // A switch: the open collection stays.
        fresh.CurrentDatabasePath = open;
        // Opens a good file first, so that the second attempt with the version 4.0 file counts as
        // a switch.
        ASSERT_EQ(sc::OpenDatabase(fresh, ""), OpenResult::Opened);
        fresh.CurrentDatabasePath = v4;
        EXPECT_EQ(sc::OpenDatabase(fresh, ""), OpenResult::Kept);
        EXPECT_EQ(fresh.CurrentDatabasePath, open);
    }
}

TEST_F(OpenDbTest, HomeEntryIsDisabledOnlyWhileHomeIsOpen)
{
    const QString home = makeCollection("Home.twdb");
    const QString other = makeCollection("Other.twdb");
    // The extra "./" makes the stored text differ from the opened path, so a plain text comparison
    // would leave the entry enabled.
    setHome(path("films/./Home.twdb"));
    m->CurrentDatabasePath = home;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_FALSE(m->RecentFiles.homeEnabled);
    m->CurrentDatabasePath = other;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_TRUE(m->RecentFiles.homeEnabled);
    // Another spelling of a name is another file here.
    const QString upper = makeCollection("HOME.twdb");
    // Differs from Home.twdb only in letter case and lies beside it as a separate file. This needs
    // a case-sensitive file system.
    m->CurrentDatabasePath = upper;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_TRUE(m->RecentFiles.homeEnabled);
}

// ---------------------------------------------------------------- passwords

// A program without windows has no password prompt: a protected collection
// stays closed as after Escape (the start-up ends, a switch keeps the open
// one, a copy source is refused), and nothing waits for an answer.
TEST_F(OpenDbTest, WithoutAPromptAProtectedCollectionStaysClosed)
{
    // An empty prompt stands for a program without windows; there is nobody to ask.
    sc::SetPasswordPrompt({});
    const QString open = makeCollection("Open.twdb");
    const QString locked = makeCollection("Locked.twdb", {}, {}, {}, {{"Password", sc::password::makeDigest("x")}});
    m->CurrentDatabasePath = locked;
    // Nothing is open yet, so the refusal ends the start-up. The same file gives Kept further
    // down, once Open.twdb is loaded.
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Quit);
    EXPECT_EQ(hooks.quits, 1);
    EXPECT_FALSE(m->CollectionDatabase);

    m->CurrentDatabasePath = open;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    const auto db = m->CollectionDatabase;
    m->CurrentDatabasePath = locked;
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Kept);
    EXPECT_EQ(m->CollectionDatabase, db);
    EXPECT_EQ(m->CurrentDatabasePath, open);

    sc::OtherCollection other;
    // A copy source goes through its own function, which has to refuse a protected file in the
    // same way and leave the result without a database.
    EXPECT_FALSE(sc::OpenOtherCollection(*m, locked, true, other));
    EXPECT_FALSE(other.db);
    // The refusal is silent in all three situations, as it is after Escape.
    EXPECT_TRUE(messages().isEmpty());
}

// ---------------------------------------------------------------- conversion

namespace {

const QString kQuestionStart = "The Scenecase Database ";

std::vector<Row> v2Lds() { return {{{"MovieID", "2"}, {"Title", "Ran"}, {"CLV / CAV", "CLV"}, {"Sides", "4"}}}; }

std::vector<Row> v2Dvds()
{
    // The old layout says "Interactive Menu", the new one "Interactive Menus", so this column
    // shows that conversion maps names and does not simply copy equal ones. The picture has a path
    // with slashes, as opposed to the backslashes of the tape.
    return {{{"MovieID", "12"},
             {"Title", "Heat"},
             {"Interactive Menu", "Yes"},
             {"16:9 Enhanced", "No"},
             {"Region Code", "2"},
             {"Picture", "/old/pics/heat.png"},
             {"URL", "@~@"}}};
}

} // namespace

TEST_F(OpenDbTest, ConvertsAVersion2CollectionInPlaceWithABackup)
{
    const QString p = makeVersion2("Old.twdb", v2Tapes(), v2Lds(), v2Dvds(), v2Data());
    // The bytes before conversion, to be compared with the backup.
    const QByteArray before = readAll(p);
    m->CurrentDatabasePath = p;
    // Answers the conversion question; without a queued Yes the file would not be converted by
    // this test's intent.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(m->CurrentDatabasePath, p);

    ASSERT_EQ(Dialogs::shown().size(), 1u);
    const auto& q = Dialogs::shown()[0];
    EXPECT_EQ(q.buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(q.icon, Dialogs::Icon::Information);
    EXPECT_TRUE(q.text.startsWith(kQuestionStart + p + " was created with an older version")) << q.text.toStdString();
    EXPECT_TRUE(q.text.endsWith("Do you want to convert the Database now?"));

    // The folder holds the converted file and the backup, nothing else.
    EXPECT_EQ(QDir(path("films")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Old.twdb", "Old.twdb.bak"}));
    // The backup has to be the old file byte for byte, not a collection written anew from its
    // contents.
    EXPECT_EQ(readAll(p + ".bak"), before);
    EXPECT_FALSE(QFile::exists(appDir() + "New File.twdb"));
    // One step per title: two tapes, one LD and one DVD.
    EXPECT_EQ(hooks.advanced, 4);
    ASSERT_FALSE(hooks.progress.empty());
    // The first prepareProgress call belongs to the conversion. Opening the converted file can
    // prepare the bar again, so later entries are not looked at here.
    EXPECT_EQ(hooks.progress.front(), 4 + 3);
    EXPECT_GE(hooks.hidden, 1);

    auto& tape = *m->TapeRecordset;
    ASSERT_EQ(tape.fieldCount(), 49);
    ASSERT_EQ(tape.recordCount(), 2);
    // The old MovieID becomes the key of the new record, so 7 is found under the same number.
    ASSERT_TRUE(tape.findKey(7));
    // The values show the rules: plain text is carried over, the "@~@" mark and null become empty,
    // a picture path shrinks to its file name, and columns the old file had no value for get "0"
    // for the stars and empty text otherwise.
    const Row expectTape = {{"Title", "Alien"}, {"Number", "T-7"}, {"System", "VHS"}, {"SP / EP", "SP"},
                            {"Source", "Retail"}, {"Notes", ""}, {"Cast", ""}, {"Picture", "alien.jpg"},
                            {"Customer", "Ann"}, {"RentDate", "01.02.1999"}, {"StarsMovie", "0"},
                            {"StarsAudio", "0"}, {"StarsVideo", "0"}, {"StarsExtras", "0"}, {"Released", ""},
                            {"Status", ""}, {"Length", ""}, {"Position", ""}, {"Channel", ""},
                            {"Picture Caption", ""}, {"Alternative Titles", ""}};
    for (const auto& [k, v] : expectTape)
        EXPECT_EQ(tape.field(k), v) << k.toStdString();
    // No field is left null.
    for (int i = 0; i < tape.fieldCount(); ++i)
        EXPECT_FALSE(tape.isNull(i)) << tape.fieldName(i).toStdString();
    ASSERT_TRUE(tape.findKey(9));
    // An empty picture stays empty and does not turn into a folder or a default name.
    EXPECT_EQ(tape.field("Picture"), "");

    auto& ld = *m->LDRecordset;
    ASSERT_TRUE(ld.findKey(2));
    EXPECT_EQ(ld.field("CLV / CAV"), "CLV");
    EXPECT_EQ(ld.field("Sides"), "4");
    EXPECT_EQ(ld.field("StarsExtras"), "0");

    auto& dvd = *m->DVDRecordset;
    ASSERT_TRUE(dvd.findKey(12));
    // Filled from the old singular column; a copy by equal names would have lost this value.
    EXPECT_EQ(dvd.field("Interactive Menus"), "Yes");
    EXPECT_EQ(dvd.field("16:9 Enhanced"), "No");
    EXPECT_EQ(dvd.field("Region Code"), "2");
    EXPECT_EQ(dvd.field("Picture"), "heat.png");
    EXPECT_EQ(dvd.field("URL"), "");
    EXPECT_EQ(dvd.field("Bitrate"), "");
    EXPECT_EQ(dvd.field("Cart"), "");

    auto& data = *m->DataRecordset;
    // The version is raised to 3.0 and the owner's texts are kept. The password mark becomes
    // empty, so the converted collection is not taken as protected.
    const Row expectData = {{"Status", "1"}, {"Company", ""}, {"Version", "3.0"}, {"Title", "My Films"},
                            {"Author", "Me"}, {"Comments", ""}, {"Password", ""}};
    for (const auto& [k, v] : expectData) {
        EXPECT_EQ(data.field(k), v) << k.toStdString();
        EXPECT_FALSE(data.isNull(k)) << k.toStdString();
    }
}

TEST_F(OpenDbTest, ConversionCarriesTheCoversIntoThePictureFolder)
{
    // Writes a small picture in one colour. Different colours give different file contents, which
    // is how the test tells pictures of the same name apart.
    auto picture = [&](const QString& file, Qt::GlobalColor c) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(c);
        EXPECT_TRUE(img.save(file, "PNG"));
    };
    // Two different pictures that share a name, as happens when covers came from several folders.
    const QString heat = path("old/heat.png"), otherHeat = path("old2/heat.png");
    picture(heat, Qt::red);
    picture(otherHeat, Qt::blue);
    picture(appDir() + "Pictures/ran.png", Qt::green);   // a different picture already named so
    picture(path("old/ran.png"), Qt::yellow);
    // Has a picture's extension but no picture inside, so the extension alone must not be enough
    // for copying.
    writeAll(path("old/notes.png"), "not a picture");
    const QString p = makeVersion2("Old.twdb", {}, {},
                                   {{{"MovieID", "1"}, {"Picture", heat}},
                                    {{"MovieID", "2"}, {"Picture", otherHeat}},
                                    {{"MovieID", "3"}, {"Picture", heat}},
                                    {{"MovieID", "4"}, {"Picture", path("old/ran.png")}},
                                    {{"MovieID", "5"}, {"Picture", "C:\\Pics\\gone.jpg"}},
                                    {{"MovieID", "6"}, {"Picture", path("old/notes.png")}}},
                                   v2Data());
    m->CurrentDatabasePath = p;
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);

    // Title 1 brings heat.png. Title 2 has another picture of that name, so it becomes "heat
    // (2).png". Title 3 uses the first file again and gets no third copy. For title 4 the name
    // ran.png is taken in the folder, hence "ran (2).png". Titles 5 and 6 have nothing to copy and
    // keep just the file name.
    const struct {
        long long id;
        const char* stored;
        QString copiedFrom;   // "" = no file copied for it
    } expected[] = {
        {1, "heat.png", heat}, {2, "heat (2).png", otherHeat}, {3, "heat.png", heat},
        {4, "ran (2).png", path("old/ran.png")}, {5, "gone.jpg", ""}, {6, "notes.png", ""},
    };
    auto& dvd = *m->DVDRecordset;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(dvd.findKey(e.id));
        EXPECT_EQ(dvd.field("Picture"), e.stored);
        const QString inFolder = appDir() + "Pictures/" + e.stored;
        // Where a copy is expected, its bytes must equal the source: the file is copied, not
        // decoded and saved again.
        if (!e.copiedFrom.isEmpty())
            EXPECT_EQ(readAll(inFolder), readAll(e.copiedFrom));
        else
            EXPECT_FALSE(QFileInfo::exists(inFolder));
    }
    // The picture that lay in the folder before is still green, so the yellow one did not
    // overwrite it.
    EXPECT_EQ(QImage(appDir() + "Pictures/ran.png").pixelColor(0, 0), QColor(Qt::green)) << "never replaced";
}

TEST_F(OpenDbTest, ConversionKeepsTheFilePermissionsForTheFileAndItsBackup)
{
    const QString p = makeVersion2("Old.twdb", v2Tapes(), {}, {}, v2Data());
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Only the owner may read the old collection. Its contents must not become readable to others
    // through the conversion.
    ASSERT_TRUE(QFile::setPermissions(p, ownerOnly));
    // An older backup that anybody could read.
    writeAll(p + ".bak", "older backup");
    ASSERT_TRUE(QFile::setPermissions(p + ".bak", ownerOnly | QFile::ReadGroup | QFile::ReadOther |
                                                      QFile::WriteGroup | QFile::WriteOther));
    // The template is readable by everybody, so a result that simply took over the template's
    // permissions would fail below.
    ASSERT_TRUE(QFile::setPermissions(appDir() + "data06.kll", ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    m->CurrentDatabasePath = p;
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(m->DataRecordset->field("Version"), "3.0");
    // permissions() also reports the bits for the current user, which would spoil an exact
    // comparison. The mask keeps owner, group and others only.
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(p) & mask, ownerOnly);
    // The older backup was open to everybody, so writing the new contents into it without setting
    // its permissions would show up here.
    EXPECT_EQ(QFile::permissions(p + ".bak") & mask, ownerOnly);
}

TEST_F(OpenDbTest, AnEmptyVersion2CollectionConverts)
{
    // No titles at all: the loops over the three tables have nothing to do, but the Data row still
    // has to be carried over.
    const QString p = makeVersion2("Empty.twdb", {}, {}, {}, {{"Title", "Nothing yet"}});
    m->CurrentDatabasePath = p;
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(m->TapeRecordset->recordCount() + m->LDRecordset->recordCount() + m->DVDRecordset->recordCount(), 0);
    EXPECT_EQ(m->DataRecordset->field("Title"), "Nothing yet");
    EXPECT_EQ(m->DataRecordset->field("Version"), "3.0");
    // The backup is made even when there are no titles to lose.
    EXPECT_TRUE(QFile::exists(p + ".bak"));
}

TEST_F(OpenDbTest, DecliningTheConversionOpensHomeAndLeavesTheFile)
{
    const QString home = makeCollection("Home.twdb");
    setHome(home);
    const QString p = makeVersion2("Old.twdb", v2Tapes(), {}, {}, v2Data());
    const QByteArray before = readAll(p);
    m->CurrentDatabasePath = p;
    // Declining is treated like a version that cannot be opened: Home takes over.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(m->CurrentDatabasePath, home);
    EXPECT_EQ(readAll(p), before);
    EXPECT_FALSE(QFile::exists(p + ".bak"));
    // The exact listing also shows that no half-finished or temporary file was left behind.
    EXPECT_EQ(QDir(path("films")).entryList(QDir::Files | QDir::Hidden), (QStringList{"Home.twdb", "Old.twdb"}));
}

TEST_F(OpenDbTest, AFailedConversionLeavesTheOldFileAndNoBackup)
{
    const QString open = makeCollection("Open.twdb");
    const QString p = makeVersion2("Old.twdb", v2Tapes(), v2Lds(), v2Dvds(), v2Data());
    const QByteArray before = readAll(p);
    // Each case breaks one thing before the attempt and repairs it afterwards, so the next case
    // starts with a working program folder.
    struct Case {
        const char* name;
        std::function<void()> arrange, restore;
    } cases[] = {
        {"backup cannot be written",
         [] { platform::setAtomicWriteHook([](const QString& f) { return !f.endsWith(".bak"); }); },
         [] { platform::setAtomicWriteHook({}); }},
        {"template missing", [this] { QFile::rename(appDir() + "data06.kll", appDir() + "kept.kll"); },
         [this] { QFile::rename(appDir() + "kept.kll", appDir() + "data06.kll"); }},
        {"template is no collection", [this] {
             QFile::rename(appDir() + "data06.kll", appDir() + "kept.kll");
             writeAll(appDir() + "data06.kll", "not a database");
         },
         [this] {
             QFile::remove(appDir() + "data06.kll");
             QFile::rename(appDir() + "kept.kll", appDir() + "data06.kll");
         }},
    };
    m->CurrentDatabasePath = open;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before both attempts below, as each of them has to meet the same fault.
        c.arrange();
        Dialogs::clearShown();
        // A switch keeps the open collection.
        m->CurrentDatabasePath = p;
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        // The fault leads back to the open collection and not to a half-converted one.
        EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Kept);
        EXPECT_EQ(m->CurrentDatabasePath, open);
        // First the question, then the failure message; the second is the one examined.
        ASSERT_EQ(Dialogs::shown().size(), 2u);
        EXPECT_EQ(Dialogs::shown()[1].icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(Dialogs::shown()[1].text.contains("could not be converted"));
        // At start-up the open dialog comes again.
        sc::Module fresh;
        fresh.AppDir = appDir();
        fresh.CurrentDatabasePath = p;
        Dialogs::setNextAnswer(Dialogs::Answer::Yes);
        Dialogs::setNextFileNames({});
        // Nothing is open in the fresh module and the file dialog is cancelled, so the start-up
        // ends.
        EXPECT_EQ(sc::OpenDatabase(fresh, ""), OpenResult::Quit);
        // The write hook and the template are shared with the next case, so the repair comes
        // before the loop goes on.
        c.restore();
        EXPECT_EQ(readAll(p), before);
        // The folder holds just the two collections: no backup and no partly written file after
        // two failed attempts.
        EXPECT_EQ(QDir(path("films")).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"Old.twdb", "Open.twdb"}));
    }
}

// ---------------------------------------------------------------- recent files

class FileHistoryTest : public CollectionTest {
protected:
    void setPlaces(const QStringList& v)
    {
        // Writes all eight places, and those beyond the list as empty, so nothing of an earlier
        // call remains.
        for (int i = 0; i < 8; ++i)
            m->Settings.save(QString("File%1").arg(i + 1), i < v.size() ? v[i] : QString());
    }
    QStringList places() const
    {
        QStringList out;
        for (int i = 1; i <= 8; ++i)
            out << m->Settings.get(QString("File%1").arg(i));
        return out;
    }
    // Eight existing collection files a .. h.
    QStringList files()
    {
        QStringList out;
        // The files only have to exist; their content is no collection, as the history never opens
        // them.
        for (char c = 'a'; c <= 'h'; ++c) {
            const QString p = path(QString("films/%1.twdb").arg(c));
            writeAll(p, "x");
            out << p;
        }
        return out;
    }
};

TEST_F(FileHistoryTest, AKnownPathMovesToTheTop)
{
    const QStringList f = files();
    setPlaces(f);
    // The third path moves to the front, the two before it slide down one place, and those from
    // the fourth on stay where they are.
    sc::FileHistory(*m, f[2]);
    EXPECT_EQ(places(), (QStringList{f[2], f[0], f[1], f[3], f[4], f[5], f[6], f[7]}));
    // The same file under another spelling is found, and the stored spelling kept.
    sc::FileHistory(*m, path("films/./f.twdb"));
    EXPECT_EQ(places(), (QStringList{f[5], f[2], f[0], f[1], f[3], f[4], f[6], f[7]}));
}

TEST_F(FileHistoryTest, TheNewestPathChangesNothing)
{
    const QStringList f = files();
    setPlaces(f);
    // The doubled slash makes the text differ from the stored one, yet it is recognised as the
    // first entry and neither moved nor rewritten.
    sc::FileHistory(*m, path("films//a.twdb"));
    EXPECT_EQ(places(), f);
}

TEST_F(FileHistoryTest, ANewPathDropsTheOldestAndCleansDoubledSeparators)
{
    // Holds a doubled separator to be cleaned, a leading "//" that names a server and has to stay,
    // and an empty place in the middle.
    const QStringList old = {"/films//one.twdb", "//server/share/two.twdb", "/three.twdb", "", "/five.twdb",
                             "/six.twdb", "/seven.twdb", "/eight.twdb"};
    setPlaces(old);
    const QString fresh = path("films/New.twdb");
    // All entries slide down one place and "/eight.twdb" falls off the end. The empty place moves
    // along instead of being closed up.
    sc::FileHistory(*m, fresh);
    EXPECT_EQ(places(), (QStringList{fresh, "/films/one.twdb", "//server/share/two.twdb", "/three.twdb", "",
                                     "/five.twdb", "/six.twdb", "/seven.twdb"}));
}

TEST_F(FileHistoryTest, TheDefaultDatabaseIsNeverRecorded)
{
    const QStringList f = files();
    setPlaces({f[0]});
    // The second file is the default database, so the call below must leave the first place alone.
    m->Settings.save("DefaultDatabase", f[1]);
    sc::FileHistory(*m, f[1]);
    ASSERT_FALSE(places().empty());
    EXPECT_EQ(places()[0], f[0]);
}

TEST_F(FileHistoryTest, TheMenuFollowsThePlaces)
{
    // An empty path records nothing and only rebuilds the menu from the stored places.
    sc::FileHistory(*m, "");
    EXPECT_EQ(m->RecentFiles.files[0].caption, "(none)");
    EXPECT_TRUE(m->RecentFiles.files[0].visible);
    // The "(none)" entry is visible but cannot be chosen, since there is no file behind it.
    EXPECT_FALSE(m->RecentFiles.files[0].enabled);
    EXPECT_EQ(hooks.recentChanges, 1);

    setPlaces({"/a.twdb", "", "/c.twdb"});
    sc::FileHistory(*m, "");
    // A reference, not a copy: the checks after the next FileHistory call read the updated entries
    // through it.
    const auto& e = m->RecentFiles.files;
    EXPECT_EQ(e[0].caption, "/a.twdb");
    EXPECT_TRUE(e[0].visible && e[0].enabled);
    // An empty place is hidden but keeps its position, so entry 2 still belongs to File3.
    EXPECT_FALSE(e[1].visible);
    EXPECT_EQ(e[2].caption, "/c.twdb");
    EXPECT_TRUE(e[2].visible && e[2].enabled);
    for (size_t i = 3; i < 8; ++i)
        EXPECT_FALSE(e[i].visible) << i;
    EXPECT_TRUE(places().mid(3).join("").isEmpty());

    const QString p = path("films/x.twdb");
    // The new path pushes the others down: "/a.twdb" goes to entry 1, the gap to entry 2 and
    // "/c.twdb" to entry 3.
    sc::FileHistory(*m, p);
    EXPECT_EQ(e[0].caption, p);
    EXPECT_EQ(e[1].caption, "/a.twdb");
    EXPECT_FALSE(e[2].visible);
    EXPECT_EQ(e[3].caption, "/c.twdb");
}

// ---------------------------------------------------------------- long names

TEST_F(CollectionTest, GetLongFilenameCleansExistingPathsOnly)
{
    writeAll(path("films/Sci Fi/Alien.twdb"), "x");
    const QString full = path("films/Sci Fi/Alien.twdb");
    EXPECT_EQ(sc::GetLongFilename(full), QDir::cleanPath(full));
    // A "./" and a doubled slash are cleaned away once the path is known to exist.
    EXPECT_EQ(sc::GetLongFilename(path("films/./Sci Fi//Alien.twdb")), QDir::cleanPath(full));
    EXPECT_EQ(sc::GetLongFilename(path("films/Sci Fi/../Sci Fi/Alien.twdb")), QDir::cleanPath(full));
    // Works for folders too; the trailing separator is dropped.
    EXPECT_EQ(sc::GetLongFilename(path("films/Sci Fi/")), QDir::cleanPath(path("films/Sci Fi")));
    EXPECT_EQ(sc::GetLongFilename(path("films/Gone/Alien.twdb")), "");
    // Cleaning the text alone would cancel "Gone/.." and give an existing file. The result is
    // empty, so the path is checked as written before it is cleaned.
    EXPECT_EQ(sc::GetLongFilename(path("films/Gone/../Sci Fi/Alien.twdb")), "");
    // Differs only in the case of one letter, which is another name on a case-sensitive file
    // system.
    EXPECT_EQ(sc::GetLongFilename(path("films/Sci Fi/alien.twdb")), "");
    EXPECT_EQ(sc::GetLongFilename(""), "");
    const QString cwd = QDir::currentPath();
    // A relative path is completed from the current folder, so the test has to change that folder
    // first.
    QDir::setCurrent(path("films"));
    EXPECT_EQ(sc::GetLongFilename("Sci Fi/Alien.twdb"), QDir::cleanPath(full));
    // The current folder belongs to the whole process; left as it is, it would affect the tests
    // that follow.
    QDir::setCurrent(cwd);
}
