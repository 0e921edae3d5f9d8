/*
 * Runs the title operations of the store (delete, duplicate, convert, send to another collection,
 * drag from one) on real collection files and checks the rows they leave. A test builds its files
 * with makeCollection, opens one with open(), calls an operation on the shared state m and reads
 * the tables back through recordOf and idsOf. hooks.rows records list changes as a sign, the
 * medium letter and the ID, so "+L8" before "-D3" also fixes their order. open() has to come
 * before table(), which hands out recordsets held by m, and it empties hooks.rows so that only the
 * tested calls show there.
 */
#include "opendb_support.h"

#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/SettingsStore.h"
#include "store/CollectionPassword.h"
#include "store/OpenDatabase.h"
#include "store/Schema.h"
#include "store/TitleRecords.h"

#include <QFile>

using platform::Dialogs;

namespace {

// Every field of a record by name; NULL as "<null>".
Row recordOf(dao::Recordset& rs, qint64 id)
{
    Row r;
    // findKey moves the current record of the recordset passed in. An ID that is not there gives
    // an empty Row, so a test can tell a missing record from one with empty fields.
    if (!rs.findKey(id))
        return r;
    for (int i = 0; i < rs.fieldCount(); ++i)
        r[rs.fieldName(i)] = rs.isNull(i) ? QString("<null>") : rs.field(i);
    return r;
}

QStringList idsOf(dao::Recordset& rs)
{
    QStringList out = rs.fieldValues("ID");
    // Sorted as numbers: as text "10" would come before "9". The expected lists therefore do not
    // depend on the order fieldValues delivers.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return out;
}

// A title with a value in every field: "<field> <id>", the ratings and
// yes/no fields as the program stores them.
Row fullTitle(const sc::schema::Table& t, qint64 id)
{
    Row r;
    // Filled from the schema, so a field added to a table is covered by the copy tests without a
    // change here. Title 12 gets "Title 12", which shows later which record a value came from.
    for (const auto& f : t.fields)
        r[f.name] = f.name + " " + QString::number(id);
    // These assignments must follow the loop, which has just put texts such as "ID 4" into the
    // same fields.
    r["ID"] = QString::number(id);
    r["StarsMovie"] = "750";
    r["THX Certified"] = "Yes";
    // A line break inside a value has to survive copying too.
    r["Notes"] = "two\r\nlines";
    return r;
}

} // namespace

class TitleRecordsTest : public CollectionTest {
protected:
    void open(const QString& p)
    {
        m->CurrentDatabasePath = p;
        // A failed ASSERT leaves only this helper, not the test that called it, and hooks.rows is
        // then not cleared.
        ASSERT_EQ(sc::OpenDatabase(*m, "0"), sc::OpenResult::Opened);
        hooks.rows.clear();
    }
    dao::Recordset& table(char medium)
    {
        // Any letter other than T and L gives the DVD table.
        return medium == 'T' ? *m->TapeRecordset : medium == 'L' ? *m->LDRecordset : *m->DVDRecordset;
    }
};

TEST_F(TitleRecordsTest, DeleteRemovesTheRecordAndItsRowsOnlyWhenItExists)
{
    open(makeCollection("Own.twdb", {{{"ID", "1"}, {"Title", "A"}}, {{"ID", "2"}, {"Title", "B"}}}));
    EXPECT_TRUE(sc::DeleteTitle(*m, 2, "T"));
    EXPECT_EQ(idsOf(table('T')), QStringList{"1"});
    // Three refusals: an ID already deleted, an unknown medium, and ID 1 in a table that does not
    // hold it. The last one shows that the medium decides where the ID is looked up. None of them
    // may add to hooks.rows, which ends with "-T2" alone.
    EXPECT_FALSE(sc::DeleteTitle(*m, 2, "T"));
    EXPECT_FALSE(sc::DeleteTitle(*m, 1, "X"));
    EXPECT_FALSE(sc::DeleteTitle(*m, 1, "D"));
    EXPECT_EQ(idsOf(table('T')), QStringList{"1"});
    EXPECT_EQ(hooks.rows, QStringList{"-T2"});
}

TEST_F(TitleRecordsTest, DuplicateCopiesEveryFieldButTheIdLoanIncluded)
{
    Row lent = fullTitle(sc::schema::tapeTable(), 4);
    lent["Customer"] = "Ann";
    lent["RentDate"] = "01.02.2003";
    lent["Genre"] = "<null>";
    open(makeCollection("Own.twdb", {{{"ID", "1"}}, lent}));
    // Taken before the copy is made, so the later comparison also holds against the source as it
    // was.
    const Row before = recordOf(table('T'), 4);

    EXPECT_TRUE(sc::DuplicateTitle(*m, 4, "T", 5));
    Row copy = recordOf(table('T'), 5);
    EXPECT_EQ(copy["ID"], "5");
    EXPECT_EQ(copy["Customer"], "Ann");
    EXPECT_EQ(copy["Genre"], "<null>");
    // With the ID set back from 5 to 4, one comparison of the whole rows covers every field, loan
    // fields included.
    copy["ID"] = "4";
    EXPECT_EQ(copy, before);
    EXPECT_EQ(hooks.rows, QStringList{"+T5"});

    // A source that is gone adds nothing.
    EXPECT_FALSE(sc::DuplicateTitle(*m, 9, "T", 6));
    EXPECT_FALSE(sc::DuplicateTitle(*m, 4, "Q", 6));
    EXPECT_EQ(idsOf(table('T')), (QStringList{"1", "4", "5"}));
    EXPECT_EQ(hooks.rows, QStringList{"+T5"});
}

TEST_F(TitleRecordsTest, ConvertCarriesTheSharedFieldsOnlyAndKeepsOrDeletesTheSource)
{
    Row dvd = fullTitle(sc::schema::dvdTable(), 3);
    dvd["Chapters"] = "12";
    dvd["Customer"] = "Ann";
    // Each round gets its own file, because the second one deletes the DVD record both start from.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep" : "move");
        open(makeCollection(keep ? "Keep.twdb" : "Move.twdb", {}, {{{"ID", "7"}}}, {dvd}));
        // Read before the conversion: in the "move" round record 3 no longer exists afterwards.
        const Row source = recordOf(table('D'), 3);

        EXPECT_TRUE(sc::ConvertTitle(*m, 3, "D", 8, "LaserDisc", keep));
        const Row ld = recordOf(table('L'), 8);
        ASSERT_FALSE(ld.empty());
        for (const QString& name : sc::schema::sharedTitleFields())
            EXPECT_EQ(ld.at(name), source.at(name)) << name.toStdString();
        // Fields outside the shared set start as empty text, not NULL, which recordOf would show
        // as "<null>". Chapters proves it best: the DVD holds "12" there, and the LaserDisc must
        // still not take it over.
        for (const char* own : {"Chapters", "CLV / CAV", "Sides"})
            EXPECT_EQ(ld.at(own), "") << own;
        EXPECT_EQ(idsOf(table('D')), keep ? QStringList{"3"} : QStringList{});
        // A move reports the new record first and the removal second; a copy reports just the
        // addition.
        EXPECT_EQ(hooks.rows, keep ? QStringList{"+L8"} : (QStringList{"+L8", "-D3"}));
    }
}

TEST_F(TitleRecordsTest, ConvertToItsOwnMediumMakesACopyAndRefusesUnknownTargets)
{
    open(makeCollection("Own.twdb", {{{"ID", "2"}, {"Title", "Tape"}}}));
    // Both calls ask for a move (keep is false), so a refusal must neither add a record nor delete
    // one.
    EXPECT_FALSE(sc::ConvertTitle(*m, 2, "T", 3, "Video", false));
    EXPECT_FALSE(sc::ConvertTitle(*m, 9, "T", 3, "DVD", false));
    EXPECT_TRUE(hooks.rows.isEmpty());
    // Within one table a move amounts to a new ID: record 3 is added, record 2 is deleted, and the
    // title stays.
    EXPECT_TRUE(sc::ConvertTitle(*m, 2, "T", 3, "Tape", false));
    EXPECT_EQ(idsOf(table('T')), QStringList{"3"});
    EXPECT_EQ(recordOf(table('T'), 3)["Title"], "Tape");
}

TEST_F(TitleRecordsTest, AFailedConvertLeavesBothTablesAsTheyWere)
{
    open(makeCollection("Own.twdb", {}, {}, {{{"ID", "3"}, {"Title", "Kept"}}}));
    // The trigger refuses the delete that ends a move, so the failure strikes once the Tape copy
    // has been inserted. Tape being empty below shows that the insert was rolled back, and the
    // empty hooks.rows that nothing was reported for it.
    m->CollectionDatabase->execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON DVD BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(sc::ConvertTitle(*m, 3, "D", 1, "Tape", false), platform::Error);
    EXPECT_EQ(idsOf(table('T')), QStringList{});
    EXPECT_EQ(idsOf(table('D')), QStringList{"3"});
    EXPECT_TRUE(hooks.rows.isEmpty());
    // The shared recordset is usable again.
    EXPECT_TRUE(sc::ConvertTitle(*m, 3, "D", 1, "Tape", true));
    EXPECT_EQ(idsOf(table('T')), QStringList{"1"});
}

TEST_F(TitleRecordsTest, SendToCopiesIntoTheOtherCollectionAndDropsTheLoanUnlessDragRent)
{
    Row lent = fullTitle(sc::schema::ldTable(), 2);
    lent["Customer"] = "Ann";
    lent["RentDate"] = "01.02.2003";
    const QString target = makeCollection("Other.twdb", {}, {{{"ID", "1"}}});
    open(makeCollection("Own.twdb", {}, {lent}));
    const Row source = recordOf(table('L'), 2);

    for (const char* dragRent : {"0", "1"}) {
        SCOPED_TRACE(dragRent);
        m->Settings.save("DragRent", dragRent);
        sc::OtherCollection other;
        ASSERT_TRUE(sc::OpenOtherCollection(*m, target, false, other));
        // The target starts with LD 1, so the first round writes ID 2 and the second ID 3; the
        // final check expects exactly 1, 2 and 3.
        const qint64 newId = sc::HighestID(*other.ld) + 1;
        EXPECT_TRUE(sc::AddSendTo(*m, "L", 2, newId, other));
        EXPECT_FALSE(sc::AddSendTo(*m, "L", 99, newId + 1, other));
        // Has to be read before other.close(), since the recordset belongs to the other
        // collection.
        Row copy = recordOf(*other.ld, newId);
        other.close();
        const bool keep = QString(dragRent) == "1";
        EXPECT_EQ(copy["Customer"], keep ? "Ann" : "");
        EXPECT_EQ(copy["RentDate"], keep ? "01.02.2003" : "");
        // The fields that may differ are set back to the source's values, so the comparison covers
        // all the rest in both rounds.
        copy["ID"] = "2";
        copy["Customer"] = "Ann";
        copy["RentDate"] = "01.02.2003";
        EXPECT_EQ(copy, source);
    }
    // The title at home stays lent, and the lists are not touched.
    EXPECT_EQ(recordOf(table('L'), 2)["Customer"], "Ann");
    EXPECT_TRUE(hooks.rows.isEmpty());
    // Opened afresh, so the IDs come from the file and not from a recordset that did the writing.
    auto check = openFile(target);
    auto ld = check->openRecordset("LD");
    EXPECT_EQ(idsOf(*ld), (QStringList{"1", "2", "3"}));
}

TEST_F(TitleRecordsTest, DragCopiesUnderTheGivenIdAndBecomesCurrent)
{
    Row t = fullTitle(sc::schema::tapeTable(), 12);
    t["Customer"] = "Ann";
    const QString source = makeCollection("Source.twdb", {t}, {}, {{{"ID", "3"}, {"Title", "D3"}}});
    open(makeCollection("Own.twdb", {{{"ID", "12"}, {"Title", "Mine"}}}));

    sc::OtherCollection from;
    ASSERT_TRUE(sc::OpenOtherCollection(*m, source, true, from));
    EXPECT_TRUE(from.db->readOnly());
    // The source ID is taken at home already; the copy gets the ID given.
    EXPECT_TRUE(sc::AddDrag(*m, 'T', 12, 13, from));
    EXPECT_EQ(m->CurrentID, 13);
    EXPECT_EQ(m->CurrentMedium, "T");
    // Checked before recordOf is called, because its findKey would move the current record itself.
    EXPECT_EQ(table('T').bookmark(), 13);
    const Row copy = recordOf(table('T'), 13);
    EXPECT_EQ(copy.at("Title"), "Title 12");
    // The loan is dropped here as well; this test does not set DragRent.
    EXPECT_EQ(copy.at("Customer"), "");
    EXPECT_EQ(recordOf(table('T'), 12).at("Title"), "Mine");
    // A key that is gone in the source adds nothing.
    EXPECT_FALSE(sc::AddDrag(*m, 'D', 4, 1, from));
    EXPECT_EQ(hooks.rows, QStringList{"+T13"});
}

TEST_F(TitleRecordsTest, TitlesDraggedFromTheOpenCollectionAreNotCopied)
{
    const QString own = makeCollection("Own.twdb", {{{"ID", "1"}}});
    open(own);
    sc::OtherCollection same;
    // The path names the open file by a detour, so comparing the two paths as plain text would not
    // find them equal.
    ASSERT_TRUE(sc::OpenOtherCollection(*m, path("films/../films/Own.twdb"), true, same));
    EXPECT_FALSE(sc::AddDrag(*m, 'T', 1, 2, same));
    EXPECT_EQ(idsOf(table('T')), QStringList{"1"});
    EXPECT_TRUE(hooks.rows.isEmpty());
}

TEST_F(TitleRecordsTest, OnlyCollectionsOfThisVersionAreOpenedForACopy)
{
    open(makeCollection("Own.twdb"));
    const QString v2 = makeVersion2("Old.twdb", {{{"MovieID", "1"}, {"Title", "Old"}}}, {}, {}, {});
    const QByteArray v2Bytes = readAll(v2);
    const QString text = path("films/Notes.twdb");
    writeAll(text, "not a database at all");
    for (const QString& p : {v2, text}) {
        SCOPED_TRACE(p.toStdString());
        sc::OtherCollection other;
        EXPECT_THROW(sc::OpenOtherCollection(*m, p, false, other), platform::Error);
        // A refused collection leaves the caller's OtherCollection without a database.
        EXPECT_FALSE(other.db);
    }
    EXPECT_EQ(readAll(v2), v2Bytes);

    // Field names in another order would copy values into the wrong fields.
    const QString odd = path("films/Odd.twdb");
    {
        // The inner block closes the database before it is opened again below. Renaming keeps the
        // number and position of the columns, so only a comparison of names can notice the
        // difference.
        auto db = dao::Database::create(odd, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
        sc::schema::createCollection(*db);
        db->execute("ALTER TABLE LD RENAME COLUMN Sides TO Sides2");
    }
    sc::OtherCollection other;
    try {
        sc::OpenOtherCollection(*m, odd, false, other);
        ADD_FAILURE() << "opened";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.text(), "'" + odd + "' is not a Scenecase Database.");
    }
}

// A collection whose tables run statements of their own, or that a copy
// would read wrong (a generated column shifts every field after it; a table
// without row ids has no keys), is no target of Send To nor a drag source.
TEST_F(TitleRecordsTest, ACollectionWithTriggersViewsOrOddTablesIsRefusedForACopy)
{
    open(makeCollection("Own.twdb", {{{"ID", "1"}}}, {}, {{{"ID", "1"}, {"Title", "Alien"}}}));
    QString generated = sc::schema::dvdTable().createSql();
    // QString::replace does nothing if the text is not found. The table would then be an ordinary
    // one, and the case would report "opened".
    generated.replace(R"("Title" TEXT, )", R"("Title" TEXT, "G" TEXT AS ('GEN:' || "Title") VIRTUAL, )");
    const struct {
        const char* name;
        QStringList sql;
    } cases[] = {
        {"trigger", {"CREATE TRIGGER wipe AFTER INSERT ON DVD BEGIN DELETE FROM Tape; DELETE FROM LD; END"}},
        {"view", {"CREATE VIEW Everything AS SELECT * FROM Tape"}},
        {"generated column", {"DROP TABLE DVD", generated, R"(INSERT INTO DVD (ID, Title) VALUES (7, 'Mid'))"}},
        {"without row ids", {"DROP TABLE LD", sc::schema::ldTable().createSql() + " WITHOUT ROWID"}},
    };
    for (const auto& c : cases) {
        const QString file = path(QString("films/%1.twdb").arg(c.name));
        QFile::copy(makeCollection("Plain.twdb", {{{"ID", "5"}}}, {{{"ID", "6"}}}), file);
        {
            auto db = openFile(file);
            for (const QString& sql : c.sql)
                db->execute(sql);
        }
        // Taken after the statements have run and the connection is closed, so a later difference
        // can only come from the refused openings.
        const QByteArray before = readAll(file);
        // A Send To target (read-write) and a drag source (read-only).
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? " read-only" : " read-write"));
            sc::OtherCollection other;
            try {
                sc::OpenOtherCollection(*m, file, readOnly, other);
                ADD_FAILURE() << "opened";
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.text(), "'" + file + "' is not a Scenecase Database.");
            }
            EXPECT_FALSE(other.db);
        }
        EXPECT_EQ(readAll(file), before);
        QFile::remove(path("films/Plain.twdb"));
    }
}

TEST_F(TitleRecordsTest, HighestIdIsTheLargestKeyWhateverTheCount)
{
    open(makeCollection("Own.twdb", {{{"ID", "1"}}, {{"ID", "70000"}}}));
    EXPECT_EQ(sc::HighestID(table('T')), 70000);
    // An empty table gives 0, so a caller that adds 1 starts with ID 1.
    EXPECT_EQ(sc::HighestID(table('D')), 0);
}
