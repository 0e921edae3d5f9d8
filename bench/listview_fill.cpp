// Times the title-list stand-in at collection size: fill, sort, quick search,
// key lookups and removals on 100,000 rows of 8 columns. Run by hand.
#include "mainwin/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The report labels spell out 100,000 and 1,000 as plain text, so they must be changed along with
// these two constants.
constexpr int kRows = 100000;
constexpr int kRemovals = 1000;

// Shared by all steps: main starts it, and report reads and restarts it.
QElapsedTimer timer;

// Prints the time since the last restart and starts the next step. Any work placed between two
// reports is therefore charged to the later one; the printing itself is charged to neither.
void report(const char* what)
{
    std::printf("%-52s %9.1f ms\n", what, double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
}

} // namespace

// Prepares the rows once and keeps them outside the view, as the source for refills, search texts
// and keys. The steps build on each other: the sort order and the removed rows carry over into the
// later ones.
int main(int argc, char** argv)
{
    // Qt reads this variable when the application is constructed, so it must be set before; a
    // value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::mt19937 rng(7);
    static const char* genres[] = {"Drama", "Comedy", "Action", "SciFi", "Horror", "Western", "Crime"};
    static const char* words[] = {"Night", "Return", "Blue", "Last", "Dark", "City", "Love", "War", "Star", "Road"};

    timer.start();
    QList<ListRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        ListRow r;
        // The letters go round as T, L, D and the number is unique, so every key is too: row 0 is
        // T1, row 4 is L5.
        const char medium = "TLD"[i % 3];
        r.key = QString(QChar(medium)) + QString::number(i + 1);
        // Eight texts in the order of the column headers added below. The title ends in the row
        // number, so no two titles are equal.
        r.texts = {QString("%1 %2 %3").arg(words[rng() % 10], words[rng() % 10]).arg(i),
                   genres[rng() % 7],
                   QString::number(1950 + rng() % 50),
                   QString::number(80 + rng() % 100) + " min",
                   "USA",
                   "English / French",
                   QString("Studio %1").arg(rng() % 200),
                   QString("$%1.99").arg(rng() % 40)};
        r.icon = 1 + i % 3;
        if (i % 5 == 0) {
            r.color = QColor(200, 0, 0);
            r.bold = true;
        }
        rows.append(r);
    }
    report("prepare 100,000 rows (bench data, not the list)");

    ListView view;
    for (const char* h : {"Title", "Genre", "Year", "Runtime", "Country", "Language", "Studio", "Price"})
        view.addColumn(h, 1500);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    // The first showing and painting of the empty window stays out of the fill figure.
    timer.restart();

    // The first pass fills an empty view, the second one that already holds the same rows.
    for (int pass = 1; pass <= 2; ++pass) {
        view.beginFill();
        for (const ListRow& r : std::as_const(rows))
            view.appendRow(r);
        view.endFill();
        QApplication::processEvents();
        report(pass == 1 ? "fill 100,000 rows (one reset) + paint" : "refill 100,000 rows + paint");
    }

    view.sortBy(0, Qt::AscendingOrder);
    QApplication::processEvents();
    report("sort by Title ascending + paint");
    // No events are processed after this sort and the next, so their figures leave out painting; a
    // pending repaint falls into the refill below.
    view.sortBy(0, Qt::DescendingOrder);
    report("sort by Title descending");
    // Only 200 studio names occur, about 500 rows for each.
    view.sortBy(6, Qt::AscendingOrder);
    report("sort by Studio ascending (many equal texts)");

    // Refill while sorted: rows go in unsorted, one sort at the end.
    view.beginFill();
    for (const ListRow& r : std::as_const(rows))
        view.appendRow(r);
    view.endFill();
    QApplication::processEvents();
    report("refill while sorted (sort once at end) + paint");

    qsizetype hit = view.findText(rows[kRows - 1].texts[0], 0, false);
    report("quick search, first run (builds lower-case copy)");
    for (int i = 0; i < 100; ++i)
        hit = view.findText(rows[rng() % kRows].texts[0], qsizetype(rng() % kRows), false);
    report("quick search x100, title column");
    // No prepared row contains this text, so the search cannot stop early at a match.
    hit = view.findText("no such text", 0, true);
    report("quick search, all columns, first run (builds copy)");
    for (int i = 0; i < 10; ++i)
        hit = view.findText("no such text", qsizetype(rng() % kRows), true);
    report("quick search x10, all columns, no match (worst case)");
    (void)hit;

    // The sum is printed at the end, which keeps the lookups from being dropped as unused. With
    // positions counted from 0 and every key found it is 4,999,950,000.
    qsizetype sum = 0;
    for (int i = 0; i < kRows; ++i)
        sum += view.row(rows[i].key);
    report("find row by key x100,000");

    std::vector<QString> victims;
    // 7919 shares no factor with 100,000, so the 2,000 indexes are all different and scattered: i
    // = 13 gives 102,947 and so row 2,947. The first half is removed singly, the second in one
    // batch.
    for (int i = 0; i < 2 * kRemovals; ++i)
        victims.push_back(rows[(i * 7919) % kRows].key);
    for (int i = 0; i < kRemovals; ++i)
        view.removeKey(victims[size_t(i)]);
    QApplication::processEvents();
    report("remove 1,000 rows by key, one at a time + paint");
    QStringList batch;
    for (int i = kRemovals; i < 2 * kRemovals; ++i)
        batch.append(victims[size_t(i)]);
    const qsizetype removed = view.removeKeys(batch);
    QApplication::processEvents();
    report("remove 1,000 rows by key in one batch + paint");

    // Puts back the rows that were removed singly, by the same index formula. The list is still
    // sorted by Studio, so each row has to find its place.
    for (int i = 0; i < kRemovals; ++i)
        view.addRow(rows[(i * 7919) % kRows]);
    QApplication::processEvents();
    report("add 1,000 rows one at a time into the sorted list");

    view.selectAll();
    const qsizetype selected = view.selectedRows().size();
    report("select all + selected rows in order");

    std::printf("sort order: %s\n", QLocale().name().toUtf8().constData());
    // If every removal found its key, this shows 99,000 rows, 1,000 removed in the batch and
    // 99,000 selected.
    std::printf("rows %lld, removed in batch %lld, selected %lld, checksum %lld\n", (long long)view.count(),
                (long long)removed, (long long)selected, (long long)sum);
    return 0;
}
