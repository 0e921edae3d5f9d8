/*
 * Checks the database layouts behind collections, exports and the customers database, from the
 * table descriptions to the template files generated from them. The descriptions are tested first,
 * by count, position and name, and then serve as the yardstick for what the real files contain.
 * Field order matters throughout, because titles are copied from one collection to another by
 * field number. The remaining tests cover the password from the settings, the older version 2
 * layout and template writes that fail or replace a file.
 */
#include "testutil.h"

#include "core/Error.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QDir>
#include <QSet>

namespace schema = sc::schema;
using dao::Database;

namespace {

// Returns the names of a that b lacks, in the order of a. An empty result means only that b covers
// a; b may still hold more, so proving two lists equal takes a call in each direction.
QStringList minus(const QStringList& a, const QStringList& b)
{
    QStringList r;
    for (const QString& x : a)
        if (!b.contains(x))
            r << x;
    return r;
}

} // namespace

class SchemaTest : public TempHome {};

TEST_F(SchemaTest, TitleTablesKeepTheFieldOrderOfTheFormat)
{
    const auto& tape = schema::tapeTable();
    const auto& ld = schema::ldTable();
    const auto& dvd = schema::dvdTable();
    // Each count is the ID, the 42 shared fields and the medium's own: 1 + 42 + 6 for tapes, 1 +
    // 42 + 3 for laser discs and 1 + 42 + 9 for DVDs.
    ASSERT_EQ(tape.fieldCount(), 49);
    ASSERT_EQ(ld.fieldCount(), 46);
    ASSERT_EQ(dvd.fieldCount(), 52);

    // Samples chosen around the places where the media part ways. The same field may sit elsewhere
    // in another table: Status is number 23 for tapes and 20 for laser discs, so a position is
    // valid for one table only.
    struct Pos {
        const schema::Table* table;
        int index;
        const char* name;
    } positions[] = {
        {&tape, 0, "ID"},         {&tape, 16, "Video Norm"},      {&tape, 18, "SP / EP"},
        {&tape, 23, "Status"},    {&tape, 40, "StarsMovie"},      {&tape, 48, "RentDate"},
        {&ld, 17, "CLV / CAV"},   {&ld, 20, "Status"},            {&ld, 45, "RentDate"},
        {&dvd, 17, "Region Code"}, {&dvd, 21, "Format"},          {&dvd, 30, "Interactive Menus"},
        {&dvd, 31, "16:9 Enhanced"}, {&dvd, 42, "StarsMovie"},    {&dvd, 51, "Cart"},
    };
    for (const Pos& p : positions)
        EXPECT_EQ(p.table->fields[size_t(p.index)].name, p.name) << p.table->name.toStdString() << " " << p.index;

    for (const auto* t : {&tape, &ld, &dvd}) {
        EXPECT_EQ(t->fields[0].kind, schema::FieldKind::Key);
        for (int i = 0; i < 17; ++i)   // the first 17 are the same everywhere
            EXPECT_EQ(t->fields[size_t(i)].name, tape.fields[size_t(i)].name);
        for (const char* memo : {"Extras", "Alternative Titles", "Cast", "Notes"})
            EXPECT_EQ(t->fields[size_t(t->indexOf(memo))].kind, schema::FieldKind::LongText);
        EXPECT_EQ(t->fields[size_t(t->indexOf("Title"))].kind, schema::FieldKind::Text);
        // A set drops repeated names, so an equal size proves that no name occurs twice and a
        // lookup by name is unambiguous.
        const QStringList names = t->fieldNames();
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), t->fieldCount());
    }

    // Every title table is ID, the 42 shared fields and the medium's own ones.
    const QStringList shared = schema::sharedTitleFields();
    ASSERT_EQ(shared.size(), 42);
    EXPECT_EQ(minus(tape.fieldNames(), shared),
              (QStringList{"ID", "System", "SP / EP", "Source", "Length", "Position", "Channel"}));
    EXPECT_EQ(minus(ld.fieldNames(), shared), (QStringList{"ID", "CLV / CAV", "Sides", "Chapters"}));
    EXPECT_EQ(minus(dvd.fieldNames(), shared),
              (QStringList{"ID", "Region Code", "Discs", "Chapters", "Bitrate", "Format", "Packaging",
                           "Interactive Menus", "16:9 Enhanced", "Cart"}));

    // The staging table: the shared fields and "Media", without a key.
    const auto& all = schema::allTable();
    // The 42 shared fields and Media make 43. There is no ID, because titles from different tables
    // may carry the same number.
    EXPECT_EQ(all.fieldCount(), 43);
    EXPECT_FALSE(all.hasKey());
    EXPECT_EQ(all.fields[1].name, "Media");
    EXPECT_EQ(all.fields[42].name, "Year");
    EXPECT_EQ(minus(all.fieldNames(), shared), QStringList{"Media"});

    // Compares addresses, not contents: the lookup hands out the very table objects that the
    // accessors return. It takes a single letter, so the full name "DVD" finds nothing and gives a
    // null pointer.
    EXPECT_EQ(schema::titleTable(QChar('T')), &tape);
    EXPECT_EQ(schema::titleTable(QString("L")), &ld);
    EXPECT_EQ(schema::titleTable(QChar('D')), &dvd);
    EXPECT_EQ(schema::titleTable(QChar('C')), nullptr);
    EXPECT_EQ(schema::titleTable(QString("DVD")), nullptr);
}

TEST_F(SchemaTest, GeneratedCollectionTemplatesOpenWithTheEnginePassword)
{
    for (const char* name : {"data06.kll", "My Collection.twdb"}) {
        SCOPED_TRACE(name);
        const QString file = shareDir() + name;
        // A wrong password and a missing one have to fail with the same message.
        EXPECT_EQ(errorOf([&] { Database::open(file, "MS Access;PWD=wrong", true); }), "Not a valid password.");
        EXPECT_EQ(errorOf([&] { Database::open(file, QString(), true); }), "Not a valid password.");
        auto db = Database::open(file, "MS Access;PWD=quibbel", true);
        EXPECT_EQ(db->tableNames(), (QStringList{"Tape", "LD", "DVD", "Data", "All"}));
        for (const auto* t : {&schema::tapeTable(), &schema::ldTable(), &schema::dvdTable(), &schema::dataTable(),
                              &schema::allTable()}) {
            // Compares the real table with its description field by field and in order, so a
            // template generated from an outdated description would fail here.
            auto rs = db->openRecordset(t->name);
            ASSERT_EQ(rs->fieldCount(), t->fieldCount()) << t->name.toStdString();
            for (int i = 0; i < t->fieldCount(); ++i)
                EXPECT_EQ(rs->fieldName(i), t->fields[size_t(i)].name);
            // Data describes the collection itself and holds exactly one row; the title tables and
            // the staging table start without rows.
            EXPECT_EQ(rs->recordCount(), t->name == "Data" ? 1 : 0) << t->name.toStdString();
        }
        auto data = db->openRecordset("Data");
        EXPECT_EQ(data->field("Version"), "3.0");
        EXPECT_EQ(data->field("Status"), "1");
        // The Password field in the table is separate from the password that opens the file: it is
        // empty although opening needed one.
        EXPECT_EQ(data->field("Password"), "");
        EXPECT_EQ(readAll(file).left(15), QByteArray("SQLite format 3"));
    }
}

TEST_F(SchemaTest, GeneratedExportTemplateAndCustomersDatabaseHaveNoPassword)
{
    // Opens with an empty connect string, which the collection templates refuse.
    auto exp = Database::open(shareDir() + "data07.kll", QString(), true);
    EXPECT_EQ(exp->tableNames(), (QStringList{"Tape", "LD", "DVD"}));
    for (const auto* t : {&schema::tapeTable(), &schema::ldTable(), &schema::dvdTable()}) {
        EXPECT_EQ(exp->fieldNames(t->name), t->fieldNames());
        EXPECT_EQ(exp->openRecordset(t->name)->recordCount(), 0);
    }

    auto cust = Database::open(shareDir() + "data04.kll", QString(), true);
    EXPECT_EQ(cust->tableNames(), (QStringList{"Customers", "History"}));
    const QStringList customers = cust->fieldNames("Customers");
    ASSERT_EQ(customers.size(), 14);
    EXPECT_EQ(customers.first(), "CustomerID");
    // Skips the key at the front and stops before the last field, leaving the 12 names that are
    // also used as customer columns. Field 13 is checked by its kind.
    EXPECT_EQ(customers.mid(1, 12), (QStringList{"Name", "ID", "Street", "Zip Code", "City", "State", "Country",
                                                 "Phone", "Cellular", "Fax", "Email", "Homepage"}));
    EXPECT_EQ(schema::customersTable().fields[13].kind, schema::FieldKind::LongText);
    EXPECT_EQ(cust->fieldNames("History"),
              (QStringList{"ID", "Title", "Customer", "RentDate", "ReturnDate", "Format"}));
}

TEST_F(SchemaTest, EnginePasswordComesFromTheSettings)
{
    // With nothing saved yet the built-in password applies; the entry saved below replaces it in
    // every later call.
    platform::SettingsStore settings;
    EXPECT_EQ(schema::enginePassword(settings), "quibbel");
    EXPECT_EQ(schema::collectionConnect(settings), "MS Access;PWD=quibbel");
    settings.save("enginepassword", "geheim");
    EXPECT_EQ(schema::collectionConnect(settings), "MS Access;PWD=geheim");

    const QString file = path("own.twdb");
    // The password is fixed in the file when it is written. After this the built-in one no longer
    // opens it, so changing the setting later would not change existing collections.
    schema::writeCollectionTemplate(file, schema::enginePassword(settings));
    EXPECT_NO_THROW(Database::open(file, schema::collectionConnect(settings)));
    EXPECT_EQ(errorOf([&] { Database::open(file, schema::collectionConnect("quibbel")); }), "Not a valid password.");
}

TEST_F(SchemaTest, TitlesCopyByPositionBetweenCollections)
{
    schema::writeCollectionTemplate(path("a.twdb"), "quibbel");
    // Copied as a file before either database is opened, so both start with the same tables in the
    // same field order.
    QFile::copy(path("a.twdb"), path("b.twdb"));
    auto a = Database::open(path("a.twdb"), ";PWD=quibbel");
    auto b = Database::open(path("b.twdb"), ";PWD=quibbel");
    const auto& dvd = schema::dvdTable();

    auto src = a->openRecordset("DVD");
    // Added out of order on purpose, so that the walk below can show that records come in key
    // order and not in the order they were added.
    for (qint64 id : {7, 3, 5}) {
        src->addNew();
        src->setField(0, id);
        // Starts at 1 because the ID is already set. Each value names its own field, such as
        // "7:Cart", so a copy that slipped by one position would be visible in the text.
        for (int i = 1; i < dvd.fieldCount(); ++i)
            src->setField(i, QString("%1:%2").arg(id).arg(dvd.fields[size_t(i)].name));
        src->update();
    }

    // Walk in key order and copy field by field, ID included.
    auto dst = b->openRecordset("DVD");
    QList<qint64> order;
    src->moveFirst();
    while (!src->eof()) {
        order << src->value(0).toLongLong();
        dst->addNew();
        // Starts at 0 this time: the ID is taken over as it is and not numbered anew.
        for (int i = 0; i < dvd.fieldCount(); ++i)
            dst->setField(i, src->value(i));
        dst->update();
        src->moveNext();
    }
    EXPECT_EQ(order, (QList<qint64>{3, 5, 7}));

    dst->moveLast();
    EXPECT_EQ(dst->value("ID").toLongLong(), 7);   // "last" is the highest ID
    EXPECT_EQ(dst->field("16:9 Enhanced"), "7:16:9 Enhanced");
    EXPECT_EQ(dst->field("Cart"), "7:Cart");
    EXPECT_EQ(dst->field("Interactive Menus"), "7:Interactive Menus");

    // ID 5 is already there. Setting the field is accepted and the clash shows only on update. The
    // record being added then has to be dropped with cancelUpdate, after which the count is still
    // 3.
    dst->addNew();
    dst->setField("ID", 5);
    EXPECT_TRUE(errorOf([&] { dst->update(); }).startsWith("The changes you requested"));
    dst->cancelUpdate();
    EXPECT_EQ(dst->recordCount(), 3);
}

TEST_F(SchemaTest, Version2LayoutHoldsWhatTheConversionReads)
{
    auto db = Database::create(path("old.twdb"), ";PWD=quibbel");
    schema::createVersion2Collection(*db);
    EXPECT_EQ(db->tableNames(), (QStringList{"Tape", "LD", "DVD", "Data"}));
    auto data = db->openRecordset("Data");
    EXPECT_EQ(data->field("Version"), "2.0");

    const QStringList common = {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date",
                                "Language", "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras",
                                "Video Norm", "Studio", "Price", "THX Certified", "Closed Captioned", "Director",
                                "Producer", "Writer", "Cast", "Notes", "URL", "Customer", "RentDate", "Picture"};
    // The fields each medium had beyond the common ones. They are not the current names:
    // "Interactive Menu" has no s here, and the key is MovieID instead of ID.
    struct Medium {
        const char* table;
        QStringList own;
    } media[] = {
        {"Tape", {"System", "SP / EP", "Source"}},
        {"LD", {"CLV / CAV", "Sides", "Chapters"}},
        {"DVD", {"Region Code", "Discs", "Chapters", "Format", "Packaging", "16:9 Enhanced", "Interactive Menu"}},
    };
    for (const Medium& m : media) {
        const QStringList fields = db->fieldNames(m.table);
        ASSERT_FALSE(fields.empty());
        EXPECT_EQ(fields.first(), "MovieID");
        // Taking away the common and the medium's own fields must leave just the key, so nothing
        // unexpected is in the table. The next check goes the other way and finds anything the
        // table lacks. The order is not compared, apart from the key being first.
        EXPECT_EQ(minus(minus(fields, common), m.own), QStringList{"MovieID"}) << m.table;
        EXPECT_EQ(minus(common + m.own, fields), QStringList{}) << m.table;
        EXPECT_FALSE(fields.contains("StarsMovie"));
    }
}

TEST_F(SchemaTest, FailedTemplateWriteLeavesNoFile)
{
    // The folders do not exist, so the write has to fail with an exception and must not leave a
    // partial file behind.
    const QString file = path("no/such/folder/data06.kll");
    EXPECT_THROW(schema::writeCollectionTemplate(file, "quibbel"), platform::Error);
    EXPECT_FALSE(QFileInfo::exists(file));

    // Rewriting replaces the old file whole.
    const QString tpl = path("data07.kll");
    // The old contents are no database at all, so the template can only open afterwards if the
    // file was replaced and not opened and extended.
    writeAll(tpl, "not a database");
    schema::writeExportTemplate(tpl);
    EXPECT_EQ(Database::open(tpl)->tableNames(), (QStringList{"Tape", "LD", "DVD"}));
    EXPECT_EQ(QDir(root()).entryList(QDir::Files), (QStringList{"data07.kll"}));
}
