#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <vector>

namespace damaged_detail {

// The leaf pages of `table` in page order, and the file's page size.
inline std::vector<int> leafPages(const QString& file, const QString& table, int* pageSize)
{
    sqlite3* db = nullptr;
    std::vector<int> leaves;
    *pageSize = 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW)
                leaves.push_back(sqlite3_column_int(s, 0));
        }
        sqlite3_finalize(s);
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            *pageSize = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return leaves;
}

// Adds `rows` titles ("Title 1" up, with notes that fill the pages) to `table`.
inline void addTitles(const QString& file, const QString& table, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    QString quoted = table;
    quoted.replace('"', "\"\"");
    const QString sql = "INSERT INTO \"" + quoted +
        "\" (\"Title\", \"Notes\") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QString::number(rows) + ") SELECT 'Title ' || i, hex(zeroblob(40)) FROM n";
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

} // namespace damaged_detail

// Damages a database file as a bad sector or a torn copy can: the second
// leaf page of `table` gets the bytes of its first one, so a walk over the
// table meets the first page's row keys twice, the second time after higher
// ones. The table must span at least two leaf pages. False when it does not.
inline bool repeatFirstLeafPage(const QString& file, const QString& table)
{
    int pageSize = 0;
    const std::vector<int> leaves = damaged_detail::leafPages(file, table, &pageSize);
    if (leaves.size() < 2 || pageSize <= 0)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(leaves[0] - 1) * pageSize))
        return false;
    const QByteArray page = f.read(pageSize);
    return page.size() == pageSize && f.seek(qint64(leaves[1] - 1) * pageSize) && f.write(page) == pageSize;
}

// A title table of a collection filled past one page and then damaged as
// above: `rows` titles ("Title 1" up, with notes that fill the pages) are
// added to `table`, and its first leaf page is repeated. False when the
// table still fits one page (it did not take them, or holds too few).
inline bool repeatTitleKeys(const QString& file, const QString& table, int rows)
{
    damaged_detail::addTitles(file, table, rows);
    return repeatFirstLeafPage(file, table);
}

// A title table damaged as a bit flipped in a row's key damages it: `rows`
// titles are added as above (at least three), and the third row of the
// table's first leaf page takes the key of the second, so a walk over the
// table meets that key twice, one right after the other, and all in order
// (1, 2, 2, 4, ...). False when those rows' keys are not the one-byte keys
// (below 128) of an empty table's first rows.
inline bool repeatTitleKeyInPlace(const QString& file, const QString& table, int rows)
{
    damaged_detail::addTitles(file, table, rows);
    int pageSize = 0;
    const std::vector<int> leaves = damaged_detail::leafPages(file, table, &pageSize);
    if (leaves.empty() || pageSize <= 0)
        return false;
    QFile f(file);
    const qint64 at = qint64(leaves[0] - 1) * pageSize;
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at))
        return false;
    QByteArray page = f.read(pageSize);
    // A table leaf page: its header (after the file's on page 1), then the
    // cells' offsets in key order; a cell starts with its payload size and
    // then its key, each a variable-length number.
    const int header = leaves[0] == 1 ? 100 : 0;
    const auto byte = [&](int i) { return i >= 0 && i < page.size() ? uchar(page[i]) : uchar(0xff); };
    if (page.size() != pageSize || byte(header) != 13 || (byte(header + 3) << 8 | byte(header + 4)) < 3)
        return false;
    const auto keyOf = [&](int cell) {
        int i = byte(header + 8 + 2 * cell) << 8 | byte(header + 9 + 2 * cell);
        while (i < page.size() && (byte(i) & 0x80))
            ++i;
        return i + 1;
    };
    const int second = keyOf(1), third = keyOf(2);
    if (byte(second) != 2 || byte(third) != 3)
        return false;
    page[third] = page[second];
    return f.seek(at) && f.write(page) == pageSize;
}
