#pragma once
#include "testutil.h"

#include "core/dao.h"
#include "store/Schema.h"

#include <QDir>
#include <QMap>
#include <memory>

// A small collection of all three media whose values try the text formats:
// separators and quotation marks inside values, a two-line note, Windows
// code page letters, a character the code page lacks, empty and unset fields.
class ExchangeCollection : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        path = root() + "/My Films.twdb";
        db = dao::Database::create(path, sc::schema::collectionConnect(sc::schema::defaultEnginePassword()));
        sc::schema::createCollection(*db);
        tape = db->openRecordset("Tape");
        ld = db->openRecordset("LD");
        dvd = db->openRecordset("DVD");
    }
    void TearDown() override
    {
        tape.reset();
        ld.reset();
        dvd.reset();
        db.reset();
        TempHome::TearDown();
    }

    // Every field empty but ID, the stars "0" and the given ones.
    static void add(dao::Recordset& rs, qint64 id, const QMap<QString, QString>& fields)
    {
        rs.addNew();
        rs.setField("ID", id);
        for (int i = 1; i < rs.fieldCount(); ++i)
            rs.setField(i, rs.fieldName(i).startsWith("Stars") ? QStringLiteral("0") : QStringLiteral(""));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            rs.setField(it.key(), it.value());
        rs.update();
    }

    void fillThreeMedia()
    {
        add(*tape, 1,
            {{"Title", "Alien"}, {"Year", "1979"}, {"Genre", "Science Fiction"}, {"Country", "USA"},
             {"Notes", "In space no one\r\ncan hear you scream."}, {"StarsMovie", "900"}, {"Picture", "alien.jpg"},
             {"Customer", "Anna"}, {"RentDate", "01.02.2003"}});
        add(*tape, 4,
            {{"Title", "Heat; \"Director's Cut\""}, {"Year", "1995"}, {"Studio", "Warner, Bros."},
             {"Language", "Français"}, {"Price", "€ 12,50"}});
        // A title stored without most fields set at all.
        tape->addNew();
        tape->setField("ID", 7);
        tape->setField("Title", "Blank");
        tape->update();
        add(*ld, 2,
            {{"Title", "The Matrix"}, {"Year", "1999"}, {"Sides", "2"}, {"Cast", "Keanu Reeves\r\nCarrie-Anne Moss"},
             {"CLV / CAV", "CAV"}});
        add(*dvd, 3,
            {{"Title", "Amélie"}, {"Year", "2001"}, {"Country", "France"}, {"Region Code", "2"},
             {"Alternative Titles", "Le Fabuleux Destin d'Amélie Poulain / 天使"}, {"Cart", "1"},
             {"16:9 Enhanced", "Yes"}});
        add(*dvd, 5, {{"Title", "Magnolia"}, {"Year", "1999"}, {"Genre", "Drama"}, {"Bitrate", "6.5"}});
    }

    QString path;
    std::shared_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> tape, ld, dvd;
};
