// Times the search dialog's typical searches over a collection in the real
// main window, offscreen, each beside the raw engine's select of the keys and
// shown fields of the same titles (its own LIKE; GLOB for a digit):
//   bench_search <collection> [rounds=5] [engine password]
// Make a collection first with bench_gen_collection.
#include "bench_home.h"
#include "bench_util.h"
#include "mainwin/ListView.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "reports/Search.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>

using bench::seconds;

namespace {

// Drives the dialog as a user would: picks the property's row, types the text and presses Add. The
// row and the text must be in place before the click. Properties added one after the other, such
// as Genre and Year, belong to the same search.
void setCriterion(form_Search& s, const QString& property, const QString& text)
{
    s.lst_Properties->setCurrentRow(s.lst_Properties->row(property));
    s.cmb_Criteria->setEditText(text);
    s.cmd_Add_Click();
}

// The raw select of what the search lists: the keys and the shown fields of
// the matching titles of the three tables.
double rawSearch(const QString& path, const sc::Module& m, const QString& where, long long* rows)
{
    // The clock starts before the file is opened, so the raw time includes the opening of a new
    // connection as well as the three selects.
    QElapsedTimer t;
    t.start();
    bench::RawDb db(path);
    *rows = 0;
    // All three values go into one arg() call, which fills the places in a single pass. Chained
    // calls would scan the inserted condition again, and its % signs could be taken for places.
    for (QChar letter : {QChar('T'), QChar('L'), QChar('D')})
        *rows += db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                               .arg(bench::listFieldsSql(m, letter, {sc::ColumnArray::All}), bench::tableName(letter),
                                    where));
    return seconds(t);
}

} // namespace

// Opens the collection in a real main window, then runs every case in every round through one
// search dialog and, right after, as raw SQL.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search <collection> [rounds=5] [engine password]\n");
        return 2;
    }
    // Declared before the application, the module and the window, so the folder is deleted after
    // they are gone.
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    const QString path = bench::argPath(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    sc::Module m;
    sc::Main(m, {});
    // The window is given the module and the path but no password, so the password has to be in
    // the settings before the window opens the collection.
    if (argc > 3)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[3]));
    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    // The constructor returns nothing, so a null database is the sign that opening failed.
    if (!m.CollectionDatabase) {
        std::fprintf(stderr, "bench_search: the collection did not open\n");
        return 1;
    }
    std::printf("titles: %lld (Tape %lld, LD %lld, DVD %lld), Search Results columns %d\n",
                (long long)f.lst_All->count(), (long long)f.lst_Tape->count(), (long long)f.lst_LD->count(),
                (long long)f.lst_DVD->count(), f.lst_Search->headerCount());

    form_Search* s = SearchDialog(m, f);
    s->Form_Activate();
    // Each case holds the dialog's criteria and the same search written by hand in SQL; change
    // both together. For example, 199# becomes GLOB '*199[0-9]*', which takes 1994 but not 199x.
    // LIKE 'western' without % takes only fields that hold nothing else, in upper or lower case.
    const struct {
        const char* what;
        QList<QPair<QString, QString>> criteria;
        bool wholeWord;
        const char* raw;
    } cases[] = {
        {"Genre 'Drama'", {{"Genre", "Drama"}}, false, "\"Genre\" LIKE '%Drama%'"},
        {"Genre 'Action OR Drama', Year '199#'",
         {{"Genre", "Action OR Drama"}, {"Year", "199#"}},
         false,
         "(\"Genre\" LIKE '%Action%' OR \"Genre\" LIKE '%Drama%') AND \"Year\" GLOB '*199[0-9]*'"},
        {"Notes 'Empire Storm' (long texts)", {{"Notes", "Empire Storm"}}, false, "\"Notes\" LIKE '%Empire Storm%'"},
        {"Genre 'western', whole word", {{"Genre", "western"}}, true, "\"Genre\" LIKE 'western'"},
        {"Title 'no such title'", {{"Title", "no such title"}}, false, "\"Title\" LIKE '%no such title%'"},
    };
    bench::Figures fig;
    for (int round = 1; round <= rounds; ++round) {
        for (const auto& c : cases) {
            // The dialog lives through all rounds, so the criteria of the case before must go
            // first.
            s->cmd_Clear_Click();
            s->chk_WholeWord->setChecked(c.wholeWord);
            for (const auto& crit : c.criteria)
                setCriterion(*s, crit.first, crit.second);
            // Only the OK click is timed; filling in the criteria is done by now.
            QElapsedTimer t;
            t.start();
            s->cmd_OK_Click();
            const double own = seconds(t);
            long long rawRows = 0;
            const double raw = rawSearch(path, m, QString::fromUtf8(c.raw), &rawRows);
            const std::string what = std::string("search ") + c.what;
            bench::printRound(round, what.c_str(), own, raw);
            if (round == 1)
                std::printf("         %lld found, raw %lld rows\n", (long long)f.lst_Search->count(), rawRows);
            fig.add(what, own, raw);
        }
    }
    fig.print();
    return 0;
}
