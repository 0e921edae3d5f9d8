/*
 * Makes the database files the tests work on and resets the module around each test. New files are
 * copied from the built template or created in the old layout, then filled through addRows and
 * setData from maps of column name to text. Each builder closes its file before returning the
 * path, so the code under test opens it afresh.
 */
#include "opendb_support.h"

#include "core/Dialogs.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>

void CollectionTest::SetUp()
{
    TempHome::SetUp();
    m = std::make_unique<sc::Module>();
    m->AppDir = appDir();
    m->Main = &hooks;
    QDir().mkpath(path("films"));
    // Conversion takes its empty collection from the application folder, so the template has to
    // lie there before a test converts anything.
    ASSERT_TRUE(QFile::copy(shareDir() + "data06.kll", appDir() + "data06.kll"));
}

void CollectionTest::TearDown()
{
    // The module goes first, since it can still hold open handles to files in the temp home.
    m.reset();
    TempHome::TearDown();
}

void CollectionTest::addRows(dao::Database& db, const QString& table, const std::vector<Row>& rows)
{
    auto rs = db.openRecordset(table);
    for (const Row& r : rows) {
        rs->addNew();
        for (const auto& [k, v] : r)
            rs->setField(k, v == "<null>" ? QVariant() : QVariant(v));
        rs->update();
    }
}

void CollectionTest::setData(dao::Database& db, const Row& data)
{
    // Without given values the Data row stays as the template or the old layout made it.
    if (data.empty())
        return;
    auto rs = db.openRecordset("Data");
    rs->moveFirst();
    // Edits the existing record instead of adding one: a collection with a second Data row is
    // refused on opening.
    rs->edit();
    for (const auto& [k, v] : data)
        rs->setField(k, v == "<null>" ? QVariant() : QVariant(v));
    rs->update();
}

std::shared_ptr<dao::Database> CollectionTest::openFile(const QString& p)
{
    return dao::Database::open(p, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
}

QString CollectionTest::makeCollection(const QString& name, const std::vector<Row>& tapes, const std::vector<Row>& lds,
                                       const std::vector<Row>& dvds, const Row& data)
{
    const QString p = path("films/" + name);
    // EXPECT, not ASSERT, because ASSERT needs a function returning void. QFile::copy does not
    // overwrite, so a test must use each name once.
    EXPECT_TRUE(QFile::copy(shareDir() + "data06.kll", p));
    auto db = openFile(p);
    addRows(*db, "Tape", tapes);
    addRows(*db, "LD", lds);
    addRows(*db, "DVD", dvds);
    setData(*db, data);
    db->close();
    return p;
}

QString CollectionTest::makeVersion2(const QString& name, const std::vector<Row>& tapes, const std::vector<Row>& lds,
                                     const std::vector<Row>& dvds, const Row& data)
{
    const QString p = path("films/" + name);
    auto db = dao::Database::create(p, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
    sc::schema::createVersion2Collection(*db);
    addRows(*db, "Tape", tapes);
    addRows(*db, "LD", lds);
    addRows(*db, "DVD", dvds);
    setData(*db, data);
    db->close();
    return p;
}

void CollectionTest::setHome(const QString& p)
{
    m->SendTos.setCaption(1, "Home");
    m->SendTos.setDatabase(1, p);
}

QStringList CollectionTest::messages() { return platform::Dialogs::shownTexts(); }

std::vector<Row> v2Tapes()
{
    // Tape 7 carries the awkward values: the "@~@" mark, a null and a picture with a Windows path.
    // Tape 9 has an empty picture and leaves most columns unset.
    return {{{"MovieID", "7"},
             {"Title", "Alien"},
             {"Number", "T-7"},
             {"System", "VHS"},
             {"SP / EP", "SP"},
             {"Source", "Retail"},
             {"Notes", "@~@"},
             {"Cast", "<null>"},
             {"Picture", "C:\\Scenecase\\Pictures\\alien.jpg"},
             {"Customer", "Ann"},
             {"RentDate", "01.02.1999"}},
            {{"MovieID", "9"}, {"Title", "Brazil"}, {"Picture", ""}}};
}

Row v2Data()
{
    return {{"Status", "1"}, {"Company", "@~@"}, {"Title", "My Films"}, {"Author", "Me"}, {"Comments", "<null>"},
            {"Password", "@~@"}};
}
