/*
 * Gives each editor test its own collection file, module and main window, and the means to put
 * titles in and read them back. SetUp builds them in order of dependence and TearDown releases
 * them in reverse. A test usually adds titles, fills the lists and then opens an editor, which
 * works on the recordsets held by the module. Results are checked through a separate recordset, so
 * the module's current record stays where it was.
 */
#pragma once
#include "modal_guard.h"
#include "seed_titles.h"
#include "testutil.h"

#include "editors/Editors.h"
#include "editors/TitleEditor.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <memory>

// A collection made from the installation's template, a main window over it
// (without its load) and the editors opened over that window.
class EditorTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->AppDir = appDir();
        m->CurrentDatabasePath = appDir() + "Test.twdb";
        ASSERT_TRUE(QFile::copy(shareDir() + "data06.kll", m->CurrentDatabasePath));
        ASSERT_TRUE(QFile::copy(shareDir() + "data05.kll", appDir() + "data05.kll"));
        // QFile::copy carries the source's permissions over, so a read-only template would give a
        // collection that refuses writes.
        QFile::setPermissions(m->CurrentDatabasePath, QFile::ReadOwner | QFile::WriteOwner);
        pictures = appDir() + "Pictures/";
        QDir().mkpath(pictures);
        m->Settings.save("PictureFolder", pictures);
        m->Settings.save("Stars", "8");
        // Comes after the path and the settings, since opening reads both.
        openCollection(false);

        using sc::ColumnArray;
        for (ColumnArray a : {ColumnArray::All, ColumnArray::Tape, ColumnArray::LD, ColumnArray::DVD})
            setColumns(a, {"Title", "Genre", "Year"});
        form_Main::Options o;
        o.load = false;
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->CreateMenuItems();
        sc::RefreshColumnsAll(*m, *f);
        sc::RefreshColumnsTape(*m, *f);
        sc::RefreshColumnsLD(*m, *f);
        sc::RefreshColumnsDVD(*m, *f);
    }

    void TearDown() override
    {
        // The editor was made with the window and the module, and the window with the module, so
        // each goes before what it uses.
        editor.reset();
        f.reset();
        m.reset();
        db.reset();
        TempHome::TearDown();
    }

    void openCollection(bool readOnly)
    {
        // The recordsets belong to the database opened before, so they are let go ahead of it.
        m->TapeRecordset.reset();
        m->LDRecordset.reset();
        m->DVDRecordset.reset();
        m->DataRecordset.reset();
        db.reset();
        db = dao::Database::open(m->CurrentDatabasePath, sc::schema::collectionConnect(m->Settings), readOnly);
        m->CollectionDatabase = db;
        m->TapeRecordset = db->openRecordset("Tape");
        m->LDRecordset = db->openRecordset("LD");
        m->DVDRecordset = db->openRecordset("DVD");
        m->DataRecordset = db->openRecordset("Data");
    }

    void setColumns(sc::ColumnArray a, const QStringList& names)
    {
        // Entries count from 1. All are cleared first, so a shorter list leaves no column of a
        // longer one behind: three names fill entries 1 to 3 and the rest stay null.
        for (int e = 1; e <= sc::ColumnsRecord::lastEntry(a); ++e)
            m->Columns.setNul(a, e);
        for (int i = 0; i < names.size(); ++i) {
            m->Columns.setName(a, i + 1, names[i]);
            m->Columns.setWidth(a, i + 1, 1500);
        }
    }

    dao::Recordset& table(QChar medium)
    {
        // Any letter other than T or L gives the DVD table.
        return medium == 'T' ? *m->TapeRecordset : medium == 'L' ? *m->LDRecordset : *m->DVDRecordset;
    }

    void addTitle(QChar medium, qint64 id, const QString& title, const QMap<QString, QString>& fields = {})
    {
        seed::addTitle(table(medium), id, title, fields);
    }

    // A fresh read of one stored title by field name.
    QString stored(QChar medium, qint64 id, const QString& field)
    {
        auto rs = db->openRecordset(seed::titleTable(medium));
        // The marker tells a title that is gone from one whose field is empty.
        return rs->findKey(id) ? rs->field(field) : QStringLiteral("<missing>");
    }

    void setDataStatus(const QString& status)
    {
        dao::Recordset& d = *m->DataRecordset;
        // The status goes into the first record of Data, so the table must hold one.
        d.moveFirst();
        d.edit();
        d.setField("Status", status);
        d.update();
    }

    void fillLists()
    {
        sc::RefreshTape(*m, *f);
        sc::RefreshLD(*m, *f);
        sc::RefreshDVD(*m, *f);
        sc::RefreshRent(*m, *f);
        sc::RefreshAll(*m, *f);
    }

    sc::TitleEditor* open(QChar medium, const QString& mode, qint64 id = 0)
    {
        // Mode and id reach the new editor through the module, not as arguments, so both are set
        // before it is created. The returned pointer stays owned by the fixture and is valid until
        // the next open() or reset.
        editor.reset();
        m->DialogMode = mode;
        m->CurrentID = id;
        editor = sc::CreateTitleEditor(*m, medium, f.get());
        // The editor is modal; the test shows it itself and works it.
        modal_guard::ExpectModal shown("sc::TitleEditor");
        editor->show();
        editor->activateWindow();
        // Lets the pending show and activation events run before the test goes on.
        QApplication::processEvents();
        return editor.get();
    }

    // These lookups need an open editor and give null when no child has both that name and that
    // type.
    QLineEdit* line(const QString& name) { return editor->findChild<QLineEdit*>(name); }
    QComboBox* combo(const QString& name) { return editor->findChild<QComboBox*>(name); }
    QPlainTextEdit* memo(const QString& name) { return editor->findChild<QPlainTextEdit*>(name); }
    QCheckBox* check(const QString& name) { return editor->findChild<QCheckBox*>(name); }

    std::unique_ptr<sc::Module> m;
    std::shared_ptr<dao::Database> db;
    std::unique_ptr<form_Main> f;
    std::unique_ptr<sc::TitleEditor> editor;
    // Ends with a slash, so a file name can be appended directly.
    QString pictures;
};
