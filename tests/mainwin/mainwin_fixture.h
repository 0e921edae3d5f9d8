/*
 * Builds an empty collection, opens its Tape, LD and DVD recordsets in the shared module and puts
 * a form_Main on it without running the window's load. Tests write titles straight into those
 * recordsets and then call refreshEverything to bring them into the lists. Window, module and
 * database are made anew for each test and taken down in the reverse order.
 */
#pragma once
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"

#include <QMap>
#include <memory>

// A main window without its load over a collection made in the test, with
// the shared recordsets set as the collection opening sets them.
class MainWindowTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->AppDir = appDir();
        m->CurrentDatabasePath = appDir() + "Test.twdb";
        db = dao::Database::create(m->CurrentDatabasePath, sc::schema::collectionConnect(m->Settings));
        sc::schema::createCollection(*db);
        m->CollectionDatabase = db;
        m->TapeRecordset = db->openRecordset("Tape");
        m->LDRecordset = db->openRecordset("LD");
        m->DVDRecordset = db->openRecordset("DVD");
        m->UseStatusAll = m->UseStatusTape = m->UseStatusDVD = m->UseStatusLD = m->UseStatusRent =
            m->UseStatusSearch = true;
        using sc::ColumnArray;
        for (ColumnArray a : {ColumnArray::All, ColumnArray::Tape, ColumnArray::LD, ColumnArray::DVD}) {
            setColumns(a, {"Title", "Genre", "Year"});
        }
        setColumns(ColumnArray::Customers, {"Name", "City", "Phone"});
        form_Main::Options o;
        o.load = false;
        // The test program goes on after a test closes the window, so settings stored by the close
        // can still be read.
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->CreateMenuItems();
    }
    void TearDown() override
    {
        // The window was built on *m, so it goes while the module still exists.
        f.reset();
        m.reset();
        db.reset();
        TempHome::TearDown();
    }

    void setColumns(sc::ColumnArray a, const QStringList& names, int width = 1500)
    {
        // Clears every entry first, so a shorter list of names leaves none of an earlier call
        // behind. Entries count from 1: three names fill 1 to 3 with widths 1500, 1600 and 1700.
        for (int e = 1; e <= sc::ColumnsRecord::lastEntry(a); ++e)
            m->Columns.setNul(a, e);
        for (int i = 0; i < names.size(); ++i) {
            m->Columns.setName(a, i + 1, names[i]);
            m->Columns.setWidth(a, i + 1, width + 100 * i);
        }
    }

    dao::Recordset& table(char medium)
    {
        return medium == 'T' ? *m->TapeRecordset : medium == 'L' ? *m->LDRecordset : *m->DVDRecordset;
    }

    // A title with the given fields (the rest empty).
    void addTitle(char medium, qint64 id, const QString& title, const QMap<QString, QString>& fields = {})
    {
        seed::addTitle(table(medium), id, title, fields);
    }

    void setStatus(int slot, const QString& text, qint64 color, bool bold, const QString& colorText = QString())
    {
        m->Values.setValue("Status", slot, text);
        m->Values.setStatusColor(slot, color);
        m->Values.setStatusBold(slot, bold);
        if (!colorText.isEmpty()) {
            const int at = sc::ValuesRecord::slotOffset("Status", slot) + sc::ValuesRecord::StatusTextWidth;
            // Padded to the full width so no digits of the number stored above remain.
            // leftJustified does not cut, so a colorText longer than StatusColorWidth would
            // overwrite the bytes after the field.
            QByteArray c = colorText.toLatin1().leftJustified(sc::ValuesRecord::StatusColorWidth, ' ');
            m->Values.bytes().replace(at, c.size(), c);
        }
    }

    void refreshEverything()
    {
        sc::RefreshColumnsAll(*m, *f);
        sc::RefreshColumnsTape(*m, *f);
        sc::RefreshColumnsLD(*m, *f);
        sc::RefreshColumnsDVD(*m, *f);
        sc::RefreshColumnsCustomer(*m, *f);
        sc::RefreshTape(*m, *f);
        sc::RefreshLD(*m, *f);
        sc::RefreshDVD(*m, *f);
        sc::RefreshRent(*m, *f);
        sc::RefreshAll(*m, *f);
    }

    // Keys in row order, not sorted, so a comparison also checks the order of the rows.
    static QStringList keys(const ListView* v)
    {
        QStringList out;
        for (qsizetype i = 0; i < v->count(); ++i)
            out << v->key(i);
        return out;
    }

    std::unique_ptr<sc::Module> m;
    std::shared_ptr<dao::Database> db;
    std::unique_ptr<form_Main> f;
};
