// Times the title commands of the real main window, offscreen, on 1,000
// selected titles (every n-th row of All Formats, all three media):
//   bench_title_commands <collection> [rounds] [selected]
// Each round works on fresh copies of the collection (one open, one as the
// Send-To target) in a throw-away program folder; the copies, the window's
// load and the selection are not timed. Prints each round and min/median/max.
#include "bench_home.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/PrefRecords.h"
#include "store/Schema.h"
#include "store/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Uses the nanosecond count, so the three decimals printed are not limited by whole milliseconds.
double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Selects `count` rows spread evenly over the list, the others not.
void selectSpread(ListView* l, qsizetype count)
{
    // Earlier selections would otherwise add to the count.
    l->clearRowSelection();
    const qsizetype n = l->count();
    // With 10,000 rows and a count of 1,000 the step is 10, giving rows 0, 10 and so on to 9,990.
    // With 2,500 rows it is 2 and the loop stops at row 1,998. With fewer rows than asked it is 1
    // and all are selected. The count must not be 0; main passes at least 1.
    const qsizetype step = std::max<qsizetype>(1, n / count);
    for (qsizetype i = 0, done = 0; i < n && done < count; i += step, ++done)
        l->setRowSelected(i, true);
}

} // namespace

// Every round builds its own copies, module and window, runs Duplicate, Send To and Delete in this
// order on one list, then counts the titles in the target as a check.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_title_commands <collection> [rounds] [selected]\n");
        return 2;
    }
    QTemporaryDir home;
    UseBenchHome(home);
    QApplication app(argc, argv);
    platform::Dialogs::beginScript();
    const QString source = QFile::decodeName(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const qsizetype selected = argc > 3 ? std::max(1, atoi(argv[3])) : 1000;

    std::map<std::string, std::vector<double>> times;
    for (int round = 1; round <= rounds; ++round) {
        const QString own = home.path() + "/own.twdb", target = home.path() + "/target.twdb";
        // QFile::copy does not overwrite, so the files of the round before must go first.
        QFile::remove(own);
        QFile::remove(target);
        if (!QFile::copy(source, own) || !QFile::copy(source, target)) {
            std::fprintf(stderr, "bench_title_commands: cannot copy %s\n", argv[1]);
            return 1;
        }
        // A copy takes over the permissions of its source; from a read-only collection it could
        // not be written to.
        QFile(own).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        sc::Module m;
        sc::Main(m, {});
        sc::LoadSendTos(m);
        // The number 2 must agree with the command SendTo2 below. The entry is saved before the
        // window is built.
        m.SendTos.setCaption(2, QStringLiteral("Target"));
        m.SendTos.setDatabase(2, target);
        sc::SaveSendTos(m);
        form_Main::Options o;
        o.commandLine = own;
        // The window is closed in every round, and the run has to go on after that.
        o.endProgramOnClose = false;
        form_Main f(m, o);
        f.resize(1200, 800);
        f.show();
        // Handles the pending events of showing the window, so they do not fall into the first
        // timing.
        QApplication::processEvents();
        ListView* all = f.lst_All;
        const qsizetype before = all->count();
        // Messages from loading are dropped, so the count at the end covers the commands only.
        platform::Dialogs::clearShown();

        QElapsedTimer t;
        selectSpread(all, selected);
        t.start();
        f.runCommand(QStringLiteral("Duplicate"));
        // Repaints and other events the command leaves behind are part of its time.
        QApplication::processEvents();
        times["Duplicate"].push_back(seconds(t));
        const qsizetype afterDuplicate = all->count();

        // Selected anew, because the list may have grown: at 11,000 rows instead of 10,000 the
        // step becomes 11.
        selectSpread(all, selected);
        t.restart();
        f.runCommand(QStringLiteral("SendTo2"));
        QApplication::processEvents();
        times["Send To"].push_back(seconds(t));

        selectSpread(all, selected);
        // The answer must be waiting before the command runs, as Delete asks a question.
        platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::Yes);
        t.restart();
        f.runCommand(QStringLiteral("Delete"));
        QApplication::processEvents();
        times["Delete"].push_back(seconds(t));
        const qsizetype afterDelete = all->count();

        // The target began as a full copy, so its count is the old titles plus those sent: 10,000
        // and 1,000 give 11,000.
        auto db = dao::Database::open(target, sc::schema::collectionConnect(m.Settings));
        long long sent = 0;
        for (const char* table : {"Tape", "LD", "DVD"})
            sent += db->openRecordset(QLatin1String(table))->recordCount();
        // Releases the target before the next round removes the file.
        db.reset();
        std::printf("round %d: titles %lld, after Duplicate %lld, after Delete %lld, target %lld; "
                    "Duplicate %.3f s, Send To %.3f s, Delete %.3f s; messages besides the question %lld\n",
                    round, (long long)before, (long long)afterDuplicate, (long long)afterDelete, sent,
                    times["Duplicate"].back(), times["Send To"].back(), times["Delete"].back(),
                    (long long)platform::Dialogs::shownTexts().size() - 1);
        f.close();
    }
    std::printf("%lld selected titles, %d rounds: min / median / max\n", (long long)selected, rounds);
    for (auto& [name, v] : times) {
        // Sorting puts the least first and the greatest last. Of 5 values the median is the third;
        // of an even number it is the upper of the middle two. At least one round has run, so no
        // list is empty.
        std::sort(v.begin(), v.end());
        std::printf("  %-10s %.3f / %.3f / %.3f s\n", name.c_str(), v.front(), v[v.size() / 2], v.back());
    }
    return 0;
}
