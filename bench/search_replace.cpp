// Times the search dialog's search and the column replacement over a
// collection in the real main window, offscreen:
//   bench_search_replace <collection> [engine password]
// Make a collection first with bench_gen_collection. The collection is
// copied to a temporary folder first, so the replacement leaves it as it was.
#include "bench_home.h"
#include "mainwin/Lending.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "platform/Dialogs.h"
#include "platform/ErrorTrap.h"
#include "platform/SettingsStore.h"
#include "platform/dao.h"
#include "reports/Replace.h"
#include "reports/ReplaceValues.h"
#include "reports/Search.h"
#include "store/Module.h"
#include "store/Startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Reads nanoseconds, so that a search shorter than a millisecond does not come out as 0.
double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Works through the dialog's own controls: selects the property, enters the text, then clicks Add,
// which needs both. It does not start the search; timeSearch does.
void setCriterion(form_Search& s, const QString& property, const QString& text)
{
    s.lst_Properties->setCurrentRow(s.lst_Properties->row(property));
    s.cmb_Criteria->setEditText(text);
    s.cmd_Add_Click();
}

// The criteria and the whole word box must be set before the call, as only the OK click is timed.
// The number found is taken from the main window's result list, not from the dialog.
void timeSearch(form_Search& s, form_Main& f, const char* what)
{
    QElapsedTimer t;
    t.start();
    s.cmd_OK_Click();
    std::printf("search %-46s %8lld found  %7.3f s\n", what, (long long)f.lst_Search->count(), seconds(t));
}

} // namespace

// Copies the collection, opens the copy in the main window, and times in turn the searches, three
// replacements, the refill of the lists alone and a replacement without refill. The later steps
// work on what the earlier ones changed.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search_replace <collection> [engine password]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();

    // The copy lies in the temporary home and is deleted with it.
    const QString path = home.path() + "/bench.twdb";
    if (!QFile::copy(QFile::decodeName(argv[1]), path)) {
        std::fprintf(stderr, "bench_search_replace: cannot copy %s\n", argv[1]);
        return 1;
    }
    sc::Module m;
    sc::Main(m, {});
    // Stored before the window is built, because the window opens the collection in its
    // constructor and gets no password from here.
    if (argc > 2)
        m.Settings.save(QStringLiteral("EnginePassword"), QString::fromUtf8(argv[2]));
    form_Main::Options o;
    o.commandLine = path;
    o.endProgramOnClose = false;
    form_Main f(m, o);
    if (!m.CollectionDatabase) {
        std::fprintf(stderr, "bench_search_replace: the collection did not open\n");
        return 1;
    }
    std::printf("titles: %lld (Tape %lld, LD %lld, DVD %lld), Search Results columns %d\n",
                (long long)f.lst_All->count(), (long long)f.lst_Tape->count(), (long long)f.lst_LD->count(),
                (long long)f.lst_DVD->count(), f.lst_Search->headerCount());

    form_Search* s = SearchDialog(m, f);
    s->Form_Activate();
    setCriterion(*s, "Genre", "Drama");
    timeSearch(*s, f, "Genre 'Drama'");
    setCriterion(*s, "Genre", "Action OR Drama");
    setCriterion(*s, "Year", "199#");
    timeSearch(*s, f, "Genre 'Action OR Drama', Year '199#'");
    // Without this the Genre and Year criteria would still narrow the search of the notes.
    s->cmd_Clear_Click();
    setCriterion(*s, "Notes", "Empire Storm");
    timeSearch(*s, f, "Notes 'Empire Storm' (long texts)");
    s->cmd_Clear_Click();
    s->chk_WholeWord->setChecked(true);
    setCriterion(*s, "Genre", "western");
    timeSearch(*s, f, "Genre 'western', whole word");
    // The box keeps its state between searches, so it is switched off again before the title
    // search.
    s->chk_WholeWord->setChecked(false);
    s->cmd_Clear_Click();
    setCriterion(*s, "Title", "no such title");
    timeSearch(*s, f, "Title 'no such title'");

    // Set explicitly, so the replacements do not depend on the page the searches left in front.
    f.tab_Main->setCurrentIndex(form_Main::PageAll);
    // Builds a new dialog for each call, so no entry carries over from the last one. Setting it up
    // is not timed. A failed replacement is marked in the output and the run goes on.
    auto replaceOnce = [&](const char* what, const QString& column, const QString& find, const QString& repl,
                           bool wholeWord) {
        form_Replace r(m, f);
        r.chk_Displayed->setChecked(false);
        // findText returns -1 for a name that is not in the box, and index -1 leaves no column
        // chosen, so the name must match an entry exactly.
        r.cmb_Columns->setCurrentIndex(r.cmb_Columns->findText(column));
        r.txt_Find->setText(find);
        r.txt_Replace->setText(repl);
        r.chk_WholeWord->setChecked(wholeWord);
        QElapsedTimer t;
        t.start();
        const bool ok = r.cmd_OK_Click();
        std::printf("replace %-45s %7.3f s%s\n", what, seconds(t), ok ? "" : "  (FAILED)");
    };
    // The last replacement below looks for Melodrama, so it depends on this one having run.
    replaceOnce("Genre 'Drama' -> 'Melodrama' (with refill)", "Genre", "Drama", "Melodrama", false);
    replaceOnce("Studio 'nothing' -> 'x' (with refill)", "Studio", "nothing at all", "x", false);
    replaceOnce("Country 'USA' -> 'United States', whole word", "Country", "USA", "United States", true);

    QElapsedTimer t;
    t.start();
    // These five refills share one figure, to be set beside the single call after them. Nothing is
    // changed in between, so both read the same data.
    sc::RefreshAll(m, f);
    sc::RefreshTape(m, f);
    sc::RefreshLD(m, f);
    sc::RefreshDVD(m, f);
    sc::RefreshRent(m, f);
    std::printf("the refill alone (RefreshAll, Tape, LD, DVD, Rent)               %7.3f s\n", seconds(t));
    t.restart();
    sc::RefreshTitleLists(m, f);
    std::printf("the same lists in one read (RefreshTitleLists)                   %7.3f s\n", seconds(t));

    // The replacement without the refill: every title read, the matches written.
    t.restart();
    long long changed = 0;
    {
        // One transaction covers the three tables, and its commit falls inside the timed part, so
        // the cost of writing to disk is counted.
        dao::Transaction tx(*m.CollectionDatabase);
        // The text to find comes first, then its replacement: Melodrama is turned back into Drama.
        const sc::replace::Request r{QStringLiteral("Genre"), QStringLiteral("Melodrama"), QStringLiteral("Drama"),
                                     false, false};
        for (QChar letter : {QLatin1Char('T'), QLatin1Char('D'), QLatin1Char('L')})
            changed += sc::replace::ReplaceInTable(*sc::titleRecordset(m, letter), r);
        tx.commit();
    }
    std::printf("replace Genre 'Melodrama' -> 'Drama', no refill: %lld changed  %7.3f s\n", changed, seconds(t));
    return 0;
}
