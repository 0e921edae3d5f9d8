/*
 * Starts the program in a temporary home and lets tests seed titles, customers and history, lend
 * and return through the window, and then read the files back. The window is not built by SetUp: a
 * test seeds first and calls open() afterwards, and the helpers that use f need that call. Seeding
 * and reading go through connections of their own, so stored(), lentTo() and historyRows() show
 * what is in the files, not what the window displays. Links the program opens end up in a list
 * instead of a browser.
 */
#pragma once
#include "input.h"
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Customers.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Rent.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "core/dao.h"
#include "store/DateFormat.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <memory>

// The program started from a fresh folder over the home collection, its
// main window loaded and shown; titles, customers and history rows are
// written before the window opens.
class LendingTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        home = m->AppDir + "My Collection.twdb";
        // Saved before any window exists, and in the same format as today() uses, so dates written
        // by the program can be compared as text.
        m->Settings.save("DateFormat", "dd.mm.yyyy");
        // Records the address even when openerWorks is false, so a test can check both what was
        // tried and how a failure is handled.
        platform::setUrlOpener([this](const QUrl& u) {
            opened << u.toString(QUrl::FullyEncoded);
            return openerWorks;
        });
    }
    void TearDown() override
    {
        f.reset();
        // The opener captured this fixture, so it is removed before the fixture's members go away.
        platform::setUrlOpener({});
        m.reset();
        TempHome::TearDown();
    }

    // Opens a new connection on each call; it closes when the caller lets go of the last pointer.
    std::shared_ptr<dao::Database> collection() const
    {
        return dao::Database::open(home, sc::schema::collectionConnect(m->Settings));
    }
    std::shared_ptr<dao::Database> customers() const
    {
        return dao::Database::open(m->AppDir + sc::CustomersFile);
    }
    void addTitle(QChar medium, qint64 id, const QString& title, const QMap<QString, QString>& fields = {})
    {
        // The temporary pointer lives until the end of the statement, which keeps the database
        // open for the whole call.
        seed::addTitles(*collection(), {{medium, id, title, fields}});
    }
    // Fields 1..13 of a customer by position (Name first).
    void addCustomer(qint64 id, const QStringList& fields)
    {
        auto db = customers();
        auto rs = db->openRecordset("Customers");
        rs->addNew();
        rs->setField(0, id);
        // Field 0 is the ID, so fields[0] goes to field 1, the name. A shorter list leaves the
        // remaining fields unset.
        for (int i = 0; i < fields.size(); ++i)
            rs->setField(i + 1, fields[i]);
        rs->update();
    }
    void addHistory(qint64 id, const QString& title, const QString& customer, const QString& format)
    {
        auto db = customers();
        auto rs = db->openRecordset("History");
        rs->addNew();
        rs->setField("ID", id);
        rs->setField("Title", title);
        rs->setField("Customer", customer);
        // Fixed past dates, so seeded rows cannot be mistaken for ones the program dated today.
        rs->setField("RentDate", "01.02.2003");
        rs->setField("ReturnDate", "04.05.2006");
        rs->setField("Format", format);
        rs->update();
    }

    // A title's field as stored in the file now.
    QString stored(QChar medium, qint64 id, const QString& field) const
    {
        auto db = collection();
        auto rs = db->openRecordset(seed::titleTable(medium));
        // The marker tells a title that no longer exists from one whose field is empty, such as a
        // title not lent to anyone.
        return rs->findKey(id) ? rs->field(field) : QStringLiteral("(missing)");
    }
    QStringList lentTo(const QStringList& keys) const
    {
        QStringList out;
        // A key is the medium letter followed by the ID: "D12" becomes medium D and ID 12. The key
        // must not be empty.
        for (const QString& k : keys)
            out << stored(k.at(0), k.mid(1).toLongLong(), "Customer");
        return out;
    }
    // Every History row: ID, Title, Customer, RentDate, ReturnDate, Format.
    QList<QStringList> historyRows() const
    {
        QList<QStringList> out;
        auto db = customers();
        auto rs = db->openRecordset("History");
        // Returns early for an empty table, so moveFirst is reached only when there is a row.
        if (rs->recordCount() == 0)
            return out;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << QStringList{rs->field("ID"),         rs->field("Title"),      rs->field("Customer"),
                               rs->field("RentDate"),   rs->field("ReturnDate"), rs->field("Format")};
        return out;
    }
    QList<qint64> customerIDs() const
    {
        QList<qint64> out;
        auto db = customers();
        auto rs = db->openRecordset("Customers");
        if (rs->recordCount() == 0)
            return out;
        // Collects each row's bookmark, which serves as the customer's ID here.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            out << rs->bookmark();
        return out;
    }

    // Call it after seeding. The assertion leaves only this function, so a test that must stop on
    // failure has to check for it itself.
    void open()
    {
        form_Main::Options o;
        o.commandLine = QString();
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        ASSERT_TRUE(input::showActive(f.get()));
    }

    // A key at the main window, given the keyboard again first: after a
    // dialog closed, a person goes back to the window.
    void mainKey(int k, Qt::KeyboardModifiers mods = {})
    {
        // Activates the window only when something else is active, so the focus inside it is
        // otherwise left as it was.
        if (QApplication::activeWindow() != f.get()) {
            ASSERT_TRUE(input::showActive(f.get()));
        }
        input::key(k, mods);
    }
    // Rent and Return as a person starts them from the Title menu.
    void rent() { input::triggerAction(f.get(), "mnu_TitleRent"); }
    // Triggers the action by its object name, without opening the menu on screen.
    void giveBack() { input::triggerAction(f.get(), "mnu_TitleReturn"); }

    // Returns the keys in row order, so a comparison also checks the sorting.
    static QStringList keys(const ListView* v)
    {
        QStringList out;
        for (qsizetype i = 0; i < v->count(); ++i)
            out << v->key(i);
        return out;
    }
    static QStringList texts(const ListView* v, qsizetype row)
    {
        QStringList out;
        // Takes one text per header column, so the result has the same length for every row.
        for (int c = 0; c < v->headerCount(); ++c)
            out << v->text(row, c);
        return out;
    }
    static QStringList comboItems(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    // For 4 May 2006 this gives "04.05.2006".
    QString today() const { return sc::FormatDate(QDate::currentDate(), "dd.mm.yyyy"); }

    // Shows Rented Titles with one of its inner pages, by clicks.
    void showRentPage(int inner)
    {
        // The outer page comes first, because the inner tabs can be clicked only while it is
        // showing.
        ASSERT_TRUE(input::clickTab(f->tab_Main, form_Main::PageRent));
        ASSERT_TRUE(input::clickTab(f->tab_Rent, inner));
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString home;
    // Addresses passed to the opener, fully encoded and in order.
    QStringList opened;
    bool openerWorks = true;
};
