#pragma once
// The program after its first run with the main window loaded and shown
// over a collection of the test, driven by the mouse and keys a person
// uses: clicks on list rows, the list pop-up and its submenus, toolbar
// buttons and keys.

#include "testutil.h"

#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "platform/Dialogs.h"
#include "platform/dao.h"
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
#include <QToolButton>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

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
    struct T {
        QString letter;
        qint64 id;
        QString title;
        QMap<QString, QString> fields = {};
    };
    void addTitles(const QString& path, const QList<T>& titles)
    {
        auto db = dao::Database::open(path, sc::schema::collectionConnect(m->Settings));
        for (const T& t : titles) {
            auto rs = db->openRecordset(t.letter == "T" ? "Tape" : t.letter == "L" ? "LD" : "DVD");
            rs->addNew();
            rs->setField("ID", t.id);
            rs->setField("Title", t.title);
            for (auto it = t.fields.begin(); it != t.fields.end(); ++it)
                rs->setField(it.key(), it.value());
            rs->update();
        }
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
        mouse(to, QEvent::MouseButtonPress, p, button, mods);
        mouse(to, QEvent::MouseButtonRelease, p, button, mods);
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
    static void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(to, &release);
    }
    // Clicks an item of a shown menu; a submenu item opens its submenu.
    static void clickMenuItem(QMenu* menu, QAction* item)
    {
        ASSERT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        ASSERT_TRUE(item->isEnabled() && item->isVisible()) << item->objectName().toStdString();
        const QPoint p = menu->actionGeometry(item).center();
        mouse(menu, QEvent::MouseMove, p, Qt::NoButton);
        click(menu, p);
        QApplication::processEvents();
    }
    // A right click on a row of the list shown: the row is selected alone
    // (unless it is selected already) and the list pop-up opens; then the
    // items are clicked one after the other.
    void popupCommand(ListView* l, qsizetype row, std::initializer_list<QAction*> path)
    {
        click(l->viewport(), rowPoint(l, row), Qt::RightButton);
        QApplication::processEvents();
        QMenu* menu = f->mnu_List;
        for (QAction* item : path) {
            clickMenuItem(menu, item);
            if (item->menu())
                menu = item->menu();
        }
        if (f->mnu_List->isVisible())
            f->mnu_List->hide();
    }
    void toolbarButton(const char* name)
    {
        QAction* a = f->tlb_Main->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(a && a->isEnabled()) << name;
        QWidget* button = f->tlb_Main->widgetForAction(a);
        ASSERT_TRUE(button);
        click(button, button->rect().center());
        QApplication::processEvents();
    }

    std::unique_ptr<sc::Module> m;
    std::unique_ptr<form_Main> f;
    QString own;
};
