#pragma once
// The program after its first run with the main window loaded and shown
// over a collection of the test, driven by the mouse and keys a person
// uses: clicks on list rows, the list pop-up and its submenus, toolbar
// buttons and keys.

#include "input.h"
#include "seed_titles.h"
#include "testutil.h"

#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QTimer>

class LoadedWindowTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        sc::Main(*m, {});
        own = m->AppDir + "My Collection.twdb";
    }
    void TearDown() override
    {
        if (f)
            f->close();
        f.reset();
        m.reset();
        TempHome::TearDown();
    }

    // Titles as {letter, id, title, {field: value}}.
    using T = seed::Title;
    void addTitles(const QString& path, const QList<T>& titles)
    {
        seed::addTitles(*dao::Database::open(path, sc::schema::collectionConnect(m->Settings)), titles);
    }
    void setData(const QString& path, const QString& field, const QString& value)
    {
        auto db = dao::Database::open(path, sc::schema::collectionConnect(m->Settings));
        auto rs = db->openRecordset("Data");
        rs->moveFirst();
        rs->edit();
        rs->setField(field, value);
        rs->update();
    }
    QString makeCollection(const QString& name, const QList<T>& titles = {})
    {
        const QString p = root() + "/" + name;
        EXPECT_TRUE(QFile::copy(m->AppDir + "data06.kll", p));
        QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        addTitles(p, titles);
        return p;
    }
    // Send-To entry i (1..20) with its caption and path, stored before the
    // window loads.
    void setSendTo(int i, const QString& caption, const QString& path)
    {
        sc::LoadSendTos(*m);
        m->SendTos.setCaption(i, caption);
        m->SendTos.setDatabase(i, path);
        sc::SaveSendTos(*m);
    }

    // Loads and shows the window over the collection at path, with each
    // installer run as the program runs the upper subsystems'.
    void open(const QString& path, const std::vector<std::function<void(form_Main&)>>& installers = {})
    {
        m->MainWindowExtensions.clear();
        for (const auto& install : installers)
            m->MainWindowExtensions.push_back([install](QWidget* w) { install(*static_cast<form_Main*>(w)); });
        form_Main::Options o;
        o.commandLine = path;
        o.endProgramOnClose = false;
        f = std::make_unique<form_Main>(*m, o);
        f->resize(900, 600);
        f->show();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        platform::Dialogs::clearShown();
    }

    dao::Recordset& table(char medium)
    {
        return medium == 'T' ? *m->TapeRecordset : medium == 'L' ? *m->LDRecordset : *m->DVDRecordset;
    }
    // The IDs of a table, ascending.
    QList<qint64> ids(char medium)
    {
        QList<qint64> out;
        for (const QString& s : table(medium).fieldValues("ID"))
            out << s.toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    static QStringList keys(const ListView* v)
    {
        QStringList out;
        for (qsizetype i = 0; i < v->count(); ++i)
            out << v->key(i);
        out.sort();
        return out;
    }

    // --- input as a person gives it ---
    // One mouse event at a point of the widget (a drag needs the button held
    // while moving, which the test library does not send).
    static void mouse(QWidget* to, QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, to->mapToGlobal(p), button, held, mods);
        QApplication::sendEvent(to, &e);
    }
    static void click(QWidget* to, const QPoint& p, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(to, button, mods, p);
    }
    static QPoint rowPoint(ListView* l, qsizetype row)
    {
        l->ensureVisible(row);
        return l->visualRect(l->listModel()->index(int(row), 0)).center();
    }
    // Clicks row after row, Ctrl held after the first, so exactly these are
    // selected.
    static void selectRows(ListView* l, const QList<qsizetype>& rows)
    {
        for (qsizetype i = 0; i < rows.size(); ++i)
            click(l->viewport(), rowPoint(l, rows[i]), Qt::LeftButton,
                  i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    // Selects the rows holding these keys.
    static void selectKeys(ListView* l, const QStringList& keys)
    {
        QList<qsizetype> rows;
        for (const QString& k : keys)
            rows << l->row(k);
        selectRows(l, rows);
    }
    static void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { input::key(to, k, mods); }
    // A right click on a row of the list shown (the row is selected alone
    // unless it is selected already) pops the list menu up; then its items
    // are chosen by their object names.
    void popupCommand(ListView* l, qsizetype row, const QStringList& path)
    {
        click(l->viewport(), rowPoint(l, row), Qt::RightButton);
        input::choose(f->mnu_List, path);
        QApplication::processEvents();
        if (f->mnu_List->isVisible())
            f->mnu_List->hide();
    }
    // The main menu below its button, then its items by object name.
    void mainMenuCommand(const QStringList& path)
    {
        f->OpenMenu();
        input::choose(f->mnu_PopMenu, path);
        QApplication::processEvents();
    }
    void toolbarButton(const char* name)
    {
        input::click(f->tlb_Main, f->tlb_Main->findChild<QAction*>(QLatin1String(name)));
        QApplication::processEvents();
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString own;
};
