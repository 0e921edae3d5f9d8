// Writes a realistic collection of N titles to a path:
//   bench_gen_collection <N> <path> [engine password]
// Titles are spread over the three media (DVD most), every field filled the
// way a person fills it, some titles lent, statuses set, long cast and notes.
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

namespace schema = sc::schema;

namespace {

// The lengths of these five lists are repeated by hand at the calls of pick (10, 8, 5, 20 and 10),
// so a list made shorter needs its number lowered too, or pick reads past the end.
const char* kGenres[] = {"Action", "Drama", "Comedy", "Science Fiction", "Horror", "Thriller", "Western",
                         "Animation", "Documentary", "Musical"};
const char* kCountries[] = {"USA", "UK", "France", "Germany", "Italy", "Japan", "Spain", "Canada"};
// The empty first entry leaves about one title in five without a status.
const char* kStatus[] = {"", "Owned", "Wanted", "Ordered", "Sold"};
const char* kWords[] = {"Night", "Return", "Last", "City", "Dark", "Star", "River", "Secret", "Lost", "King",
                        "Iron", "Silent", "Blue", "Storm", "Garden", "Empire", "Shadow", "Ghost", "Summer", "War"};
const char* kNames[] = {"Anna Berg", "Carl Holm", "Dora Lind", "Erik Nyman", "Frida Ek", "Gustav Wall",
                        "Hanna Sjö", "Ivar Dahl", "Jonas Ström", "Karin Åberg"};

// bounded(n) gives 0 to n - 1, so n must be at least 1 and no more than the list's length. The
// lists are UTF-8, which the names with Å and ö need.
QString pick(QRandomGenerator& r, const char* const* list, int n) { return QString::fromUtf8(list[r.bounded(n)]); }

// Words are drawn independently, so one may repeat; a count of 0 gives an empty text.
QString words(QRandomGenerator& r, int count)
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l << pick(r, kWords, 20);
    return l.join(' ');
}

// Gives 8 to 32 lines, since bounded(25) ends at 24, each a name and a two-word role, parted by CR
// LF.
QString castText(QRandomGenerator& r)
{
    QStringList l;
    const int n = 8 + r.bounded(25);
    for (int i = 0; i < n; ++i)
        l << pick(r, kNames, 10) + " as " + words(r, 2);
    return l.join("\r\n");
}

// Adds one record to rs, which must be the recordset of table t: the position of a field in t is
// used as its position in rs. The values depend on the order of the draws from r, so a new field
// or branch that draws changes every later title.
void fillTitle(dao::Recordset& rs, const schema::Table& t, qint64 id, QRandomGenerator& r)
{
    rs.addNew();
    for (int i = 0; i < t.fieldCount(); ++i) {
        const QString& f = t.fields[size_t(i)].name;
        QString v;
        // The first field is the key: it takes the caller's id as a number and uses no random
        // draw.
        if (i == 0) {
            rs.setField(0, id);
            continue;
        }
        // The field's name picks the kind of value, and a name not listed gets one or two words.
        // Years run from 1930 to 2001, runtimes from 80 to 179, stars from 0 to 1000 in hundreds.
        // Draws of 7 and 3 give the price "$12.03", the cents padded to two digits.
        if (f == "Title")
            v = words(r, 1 + r.bounded(4));
        else if (f == "Number")
            v = QString::number(1000 + id);
        else if (f == "Genre")
            v = pick(r, kGenres, 10) + (r.bounded(3) == 0 ? " / " + pick(r, kGenres, 10) : QString());
        else if (f == "Country")
            v = pick(r, kCountries, 8);
        else if (f == "Year")
            v = QString::number(1930 + r.bounded(72));
        else if (f == "Runtime")
            v = QString::number(80 + r.bounded(100));
        else if (f == "Status")
            v = pick(r, kStatus, 5);
        else if (f == "Cast")
            v = castText(r);
        else if (f == "Notes")
            v = words(r, 40 + r.bounded(120));
        else if (f == "Extras" || f == "Alternative Titles")
            v = words(r, 5 + r.bounded(20));
        else if (f.startsWith("Stars"))
            v = QString::number(r.bounded(11) * 100);
        else if (f == "Customer")
            v = r.bounded(20) == 0 ? pick(r, kNames, 10) : QString();
        else if (f == "RentDate")
            v = QString();   // filled below with the customer
        else if (f == "Picture")
            v = QStringLiteral("%1.jpg").arg(id);
        else if (f == "URL")
            v = QStringLiteral("http://example.org/title/%1").arg(id);
        else if (f == "THX Certified" || f == "Closed Captioned" || f == "Box Set" || f == "16:9 Enhanced" ||
                 f == "Interactive Menus")
            v = r.bounded(2) ? "Yes" : "No";
        else if (f == "Price" || f == "Price Paid")
            v = QStringLiteral("$%1.%2").arg(5 + r.bounded(40)).arg(r.bounded(100), 2, 10, QLatin1Char('0'));
        else
            v = words(r, 1 + r.bounded(2));
        rs.setField(i, v);
    }
    // Done after the loop, when the customer is known wherever the two fields stand in the table.
    // About one title in twenty has one, and only those get a rent date.
    if (!rs.field("Customer").isEmpty())
        rs.setField("RentDate", "02-05-14");
    rs.update();
}

} // namespace

// Creates the collection, fills it in one transaction and reports counts, time and size. Returns 2
// for missing arguments and 1 when a platform::Error is caught.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_gen_collection <titles> <path> [engine password]\n");
        return 2;
    }
    // Text that is not a number gives 0, and the result is then a collection with no titles.
    const long long n = QByteArray(argv[1]).toLongLong();
    const QString path = QFile::decodeName(argv[2]);
    const QString pw = argc > 3 ? QString::fromUtf8(argv[3]) : schema::defaultEnginePassword();
    try {
        // Whatever file is at the path is deleted first, so the tables are created in a new one.
        QFile::remove(path);
        QElapsedTimer timer;
        timer.start();
        auto db = dao::Database::create(path, schema::collectionConnect(pw));
        schema::createCollection(*db);
        // The fixed seed makes runs with the same count draw the same titles.
        QRandomGenerator r(4711);
        auto tape = db->openRecordset("Tape");
        auto ld = db->openRecordset("LD");
        auto dvd = db->openRecordset("DVD");
        // Counts for Tape, LD and DVD in that order. Each table numbers its own titles from 1, so
        // the same id can occur in all three.
        long long ids[3] = {0, 0, 0};
        // One transaction spans all the inserts, so they are committed together instead of one by
        // one. An error thrown in the loop skips the commit.
        dao::Transaction tx(*db);
        for (long long i = 0; i < n; ++i) {
            const int m = r.bounded(10);   // 60 % DVD, 30 % Tape, 10 % LaserDisc
            if (m < 6)
                fillTitle(*dvd, schema::dvdTable(), ++ids[2], r);
            else if (m < 9)
                fillTitle(*tape, schema::tapeTable(), ++ids[0], r);
            else
                fillTitle(*ld, schema::ldTable(), ++ids[1], r);
        }
        tx.commit();
        db->close();
        // The size is read after the close, and the time covers creating the tables, filling,
        // committing and closing.
        std::printf("%lld titles (%lld Tape, %lld LD, %lld DVD) written to %s in %.2f s, %.1f MB\n", n, ids[0],
                    ids[1], ids[2], argv[2], timer.elapsed() / 1000.0, QFile(path).size() / 1e6);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "bench_gen_collection: %s\n", e.what());
        return 1;
    }
    return 0;
}
