// The floor of the program's start: a bare Qt Widgets program that reads the
// list fields of every title with the SQLite C API and shows them in a
// QTreeView over a plain model. Linked against Qt Widgets and SQLite alone.
// With SCENECASE_STARTUP_PROBE set it prints, as the program does, how long
// it took from main() until the window painted, with its memory, and ends:
//   bench_floor_list <collection> <select>...
// bench_startup starts it beside the program in every round.
#include "../app/StartupProbe.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <sqlite3.h>
#include <vector>

namespace {

class PlainModel : public QAbstractTableModel {
public:
    int columns = 0;
    std::vector<QString> cells;

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !columns ? 0 : int(cells.size() / size_t(columns));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return cells[size_t(i.row()) * size_t(columns) + size_t(i.column())];
    }
};

} // namespace

int main(int argc, char** argv)
{
    StartupProbe::startClock();
    QApplication app(argc, argv);
    StartupProbe::installIfAsked();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_floor_list <collection> <select>...\n");
        return 2;
    }
    auto* model = new PlainModel;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_floor_list: cannot open %s\n", argv[1]);
        return 1;
    }
    for (int a = 2; a < argc; ++a) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, argv[a], -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench_floor_list: %s: %s\n", argv[a], sqlite3_errmsg(db));
            return 1;
        }
        // Every select gives the same number of columns: the list's.
        model->columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < model->columns; ++c)
                model->cells.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                         sqlite3_column_bytes(s, c)));
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);

    QTreeView view;
    view.setObjectName(QStringLiteral("form_Main"));   // what the probe waits for
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setModel(model);
    view.resize(1000, 700);
    view.show();
    return app.exec();
}
