// Rents and returns titles of a large collection in the real main window,
// offscreen, through the rent dialog's OK and the Return command:
//   bench_lending <collection> [titles per command] [engine password]
// Make a collection first with bench_gen_collection; it is changed (the
// titles end up returned again). The program folder is a fresh temporary one.
#include "bench_home.h"
#include "mainwin/Lending.h"
#include "mainwin/LendingCommands.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Rent.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }
}

// Prepares settings and a customer, opens the collection in the window, then times three steps in
// turn: rent, return, and a refill of the rented list. Each step works on the state the one before
// it left.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_lending <collection> [titles per command] [engine password]\n");
        return 2;
    }
    // Declared first and so destroyed last: the folder is removed only after the window, the
    // module and the application are gone.
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString path = QFile::decodeName(argv[1]);
    // At least 1, also for text that is not a number, because the row step below divides by it.
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 100;
    sc::Module m;
    sc::Main(m, {});
    // Saved before the window is built, since building it opens the collection.
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    m.Settings.save(QStringLiteral("AskRentHistory"), QStringLiteral("0"));
    {
        // The braces release the recordset and the database before the window is built. The dialog
        // is later confirmed without any entry, and this is the one customer added here.
        auto db = dao::Database::open(m.AppDir + sc::CustomersFile);
        auto rs = db->openRecordset(QStringLiteral("Customers"));
        rs->addNew();
        rs->setField(0, 1);
        rs->setField(1, QStringLiteral("Bench Customer"));
        rs->update();
    }

    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    // The window reports no failure by itself here, so the path and the database are both checked
    // before anything is timed.
    if (m.CurrentDatabasePath != path || !m.CollectionDatabase) {
        std::fprintf(stderr, "bench_lending: the collection did not open\n");
        return 1;
    }
    f.tab_Main->setCurrentIndex(form_Main::PageAll);
    ListView* all = f.lst_All;
    // Titles spread over the whole list.
    const qsizetype step = std::max<qsizetype>(1, all->count() / count);
    all->clearRowSelection();
    // The second limit is needed when the division leaves a remainder: 250 rows at step 2 would
    // select 125, and n stops it at 100.
    for (qsizetype r = 0, n = 0; r < all->count() && n < count; r += step, ++n)
        all->setRowSelected(r, true);
    const qsizetype chosen = all->selectedRows().size();
    std::printf("titles: %lld, selected %lld, lent before %lld\n", (long long)all->count(), (long long)chosen,
                (long long)f.lst_Rent->count());

    QElapsedTimer t;
    t.start();
    // The mode and the chosen titles are set before the dialog is built, and their cost is part of
    // the rent figure.
    m.DialogMode = QStringLiteral("Rent");
    sc::SelectedTitles(m, f);
    {
        // The dialog is never shown; its OK handler is called directly. Its destruction at the
        // closing brace still counts in the time.
        form_Rent dialog(m, f);
        dialog.cmd_OK_Click();
    }
    std::printf("rent %lld titles (write, rows, rented list): %8.3f s\n", (long long)chosen, seconds(t));
    std::printf("lent now: %lld\n", (long long)f.lst_Rent->count());

    t.restart();
    sc::ReturnCommand(m, f);
    std::printf("return them with history:                  %8.3f s\n", seconds(t));
    std::printf("lent now: %lld\n", (long long)f.lst_Rent->count());

    // Measured after the return, so it covers only the titles still lent then, not the longer list
    // that stood after the rent.
    t.restart();
    sc::RefreshRent(m, f);
    std::printf("RefreshRent alone:                         %8.3f s\n", seconds(t));
    return 0;
}
