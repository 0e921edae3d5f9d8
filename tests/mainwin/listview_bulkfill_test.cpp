/*
 * Checks ListView's bulk fill, in which rows given as UTF-8 are appended between beginFill and
 * endFill, against the way ordinary rows behave. The tests fill a list, read it back by row and by
 * key, and then change, sort, empty or refill it, because storage and key lookup are the parts a
 * bulk fill handles in its own way. Two rules run through them: text taken out of the list stays
 * valid after its rows are gone, and a key belongs to one row at a time. The last test compares
 * the quick search with a simple search over a lower-cased copy of the texts.
 */
#include "testutil.h"

#include "mainwin/ListView.h"

#include <QColor>
#include <algorithm>
#include <random>
#include <vector>

namespace {

// Appends a row given as UTF-8, as the title list fills do.
void appendUtf8(ListView& v, const QString& key, const QList<QByteArray>& texts, int icon = 0,
                const QColor& color = QColor(), bool bold = false)
{
    // The views own nothing and point into the byte arrays of texts, which stay alive until the
    // call below has returned.
    std::vector<QByteArrayView> views;
    for (const QByteArray& t : texts)
        views.emplace_back(t);
    v.appendRowUtf8(key, views.data(), int(views.size()), icon, color, bold);
}

} // namespace

// Gives each test a new list with two columns, so text 0 of a row is its title and text 1 its
// genre.
class ListBulkFillTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        view = std::make_unique<ListView>();
        view->addColumn("Title", 1800);
        view->addColumn("Genre", 1200);
    }
    std::unique_ptr<ListView> view;
};

// The awkward cases take their expected text from QString::fromUtf8, so the list has to treat a
// leading byte order mark and a bad byte just as Qt does.
TEST_F(ListBulkFillTest, Utf8RowsReadLikeOrdinaryRows)
{
    // Far longer than a usual title, to reach the handling of rows too long to pack.
    const QByteArray longText(20000, 'x');
    const struct {
        QByteArray utf8;
        QString expected;
    } cases[] = {
        {"Heat", "Heat"},
        {"", ""},
        {"été meurtrier", QString::fromUtf8("été meurtrier")},
        {"\xEF\xBB\xBF" "Bom", QString::fromUtf8("\xEF\xBB\xBF" "Bom")},
        {"\xF0\x9F\x8E\xAC clap", QString::fromUtf8("\xF0\x9F\x8E\xAC clap")},
        {"bad \xFF byte", QString::fromUtf8("bad \xFF byte")},
        {longText, QString::fromLatin1(longText)},
    };
    view->beginFill();
    int i = 0;
    for (const auto& c : cases) {
        // Counted up before use, so keys start at D1 in row 0, and i == 2 makes row 1 the only
        // bold one.
        ++i;
        appendUtf8(*view, QStringLiteral("D%1").arg(i), {c.utf8, "Drama"}, 3, QColor(Qt::red), i == 2);
    }
    view->endFill();

    ASSERT_EQ(view->count(), qsizetype(std::size(cases)));
    for (qsizetype r = 0; r < view->count(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(view->text(r, 0), cases[r].expected);
        EXPECT_EQ(view->text(r, 1), "Drama");
        EXPECT_EQ(view->key(r), QStringLiteral("D%1").arg(r + 1));
        EXPECT_EQ(view->row(QStringLiteral("D%1").arg(r + 1)), r);
        EXPECT_EQ(view->rowIcon(r), 3);
        EXPECT_EQ(view->rowColor(r), QColor(Qt::red));
        EXPECT_EQ(view->rowBold(r), r == 1);
    }
    // A key already listed replaces its row, as addRow does.
    appendUtf8(*view, "D1", {"Heat II", "Crime"});
    EXPECT_EQ(view->count(), qsizetype(std::size(cases)));
    EXPECT_EQ(view->text(0, 0), "Heat II");
    // The third argument limits the search to the first column. Case is ignored, so the capitals
    // find "été meurtrier" in row 2.
    EXPECT_EQ(view->findText("MEURTRIER", 0, false), 2);
}

// Text, key, whole row, model data and selected keys must own their characters. If one of them
// pointed into the list's storage, it would change once the list is emptied and filled again.
TEST_F(ListBulkFillTest, TextsTakenOutOutliveTheRows)
{
    // Fill, take texts out by every way the list hands them, then empty and
    // refill the list: what was taken must still read the same.
    view->beginFill();
    for (int i = 0; i < 3000; ++i)
        appendUtf8(*view, QStringLiteral("T%1").arg(i), {QByteArray("Title ") + QByteArray::number(i), "Genre"});
    view->endFill();
    const QString text = view->text(2999, 0);
    const QString key = view->key(2999);
    const ListRow row = view->rowData(2999);
    const QVariant shown = view->model()->data(view->model()->index(2999, 0), Qt::DisplayRole);
    const QVariant keyRole = view->model()->data(view->model()->index(2999, 0), ListModel::KeyRole);
    // Making the row current also selects it, which is what selectedKeys reads next.
    view->setCurrentRow(2999);
    const QStringList selected = view->selectedKeys();

    view->clear();
    view->beginFill();
    // As many rows as before and longer titles, so storage used again would be overwritten and a
    // text still pointing into it would read as Z's.
    for (int i = 0; i < 3000; ++i)
        appendUtf8(*view, QStringLiteral("Z%1").arg(i), {"ZZZZZZZZZZZZZZZZZZZZ", "zzzzzzzz"});
    view->endFill();

    EXPECT_EQ(text, "Title 2999");
    EXPECT_EQ(key, "T2999");
    EXPECT_EQ(row.key, "T2999");
    EXPECT_EQ(row.texts, (QStringList{"Title 2999", "Genre"}));
    EXPECT_EQ(shown.toString(), "Title 2999");
    EXPECT_EQ(keyRole.toString(), "T2999");
    EXPECT_EQ(selected, QStringList{"T2999"});
}

// Rows from a bulk fill can be changed like others: a new text and a new key stay with their row
// through sorting, and the key lookup follows rows that move.
TEST_F(ListBulkFillTest, EditedAndSortedBulkRowsKeepTheirTexts)
{
    view->beginFill();
    appendUtf8(*view, "D1", {"charlie", "c"});
    appendUtf8(*view, "D2", {"Alpha", "a"});
    appendUtf8(*view, "D3", {"bravo", "b"});
    view->endFill();
    // Row 1 is D2 and row 2 is D3 at this point. Sorted by title the order becomes D2, D9, D1, so
    // the changed genre is looked for in row 0.
    view->setText(1, 1, "changed");
    ASSERT_TRUE(view->setKey(2, "D9"));
    view->sortBy(0, Qt::AscendingOrder);
    EXPECT_EQ(view->text(0, 0), "Alpha");
    EXPECT_EQ(view->text(0, 1), "changed");
    EXPECT_EQ(view->key(1), "D9");
    EXPECT_EQ(view->text(2, 0), "charlie");
    // Removing row 0 moves the two rows behind it up by one, and their keys must be found at the
    // new places.
    view->removeKey("D2");
    EXPECT_EQ(view->row("D9"), 0);
    EXPECT_EQ(view->row("D1"), 1);
}

// Fills the same list three times and then once more with its rows kept. Each refill must drop the
// keys of the one before.
TEST_F(ListBulkFillTest, RefillsReuseTheirStorageAndKeepKeysUnique)
{
    // Rows of every kind: short, beyond ASCII, and too long to pack.
    auto textOf = [](int round, int i) {
        QByteArray t = "R" + QByteArray::number(round) + " title " + QByteArray::number(i);
        // Every seventh row goes beyond ASCII and every 997th is too long to pack. Row 0 is both.
        if (i % 7 == 0)
            t += " \xC3\xA9t\xC3\xA9";
        if (i % 997 == 0)
            t += QByteArray(17000, 'x');
        return t;
    };
    QStringList taken;
    // The second round is smaller than the first and the third larger than both, so storage is
    // used again with room left over and also has to grow.
    for (const auto& [round, rows] : {std::pair{1, 3000}, {2, 1200}, {3, 5000}}) {
        view->beginFill();
        // Steps of 3 from the round number give K1, K4, ... then K2, K5, ... then K3, K6, ..., so
        // no two rounds share a key.
        for (int i = 0; i < rows; ++i)
            appendUtf8(*view, QStringLiteral("K%1").arg(i * 3 + round), {textOf(round, i), "Genre"});
        view->endFill();
        ASSERT_EQ(view->count(), rows);
        for (int i = 0; i < rows; i += 37) {
            const QString key = QStringLiteral("K%1").arg(i * 3 + round);
            ASSERT_EQ(view->row(key), i) << round;
            ASSERT_EQ(view->text(i, 0), QString::fromUtf8(textOf(round, i))) << round;
            ASSERT_EQ(view->text(i, 1), "Genre");
        }
        // Keys of the round before are gone.
        EXPECT_EQ(view->row(QStringLiteral("K%1").arg(round - 1)), -1);
        taken << view->text(rows - 1, 0) << view->key(0);
    }
    // What was taken out reads the same after the storage was written again.
    EXPECT_EQ(taken, QStringList({"R1 title 2999", "K1", "R2 title 1199", "K2",
                                  QString::fromUtf8(textOf(3, 4999)), "K3"}));

    // A fill keeping its rows: a key already listed, or given twice, replaces
    // the earlier row in place; the list is searched and looked up meanwhile.
    view->beginFill(true);
    // K6 is row 1 of the third round, as 1 * 3 + 3 = 6, so the new contents have to appear in row
    // 1.
    appendUtf8(*view, "K6", {"replaced", "Drama"});
    appendUtf8(*view, "NEW", {"new row", "Drama"});
    // Asked before endFill, so the lookup must already know a row that has just been appended.
    EXPECT_TRUE(view->contains("NEW"));
    appendUtf8(*view, "NEW", {"new row again", "Drama"});
    view->endFill();
    // The 5000 rows of round 3 and one for NEW, which was given twice; K6 replaced a row and added
    // none.
    EXPECT_EQ(view->count(), 5001);
    EXPECT_EQ(view->row("K6"), 1);
    EXPECT_EQ(view->text(1, 0), "replaced");
    EXPECT_EQ(view->row("NEW"), 5000);
    EXPECT_EQ(view->text(5000, 0), "new row again");
    EXPECT_EQ(view->findText("AGAIN", 0, false), 5000);
}

// A fill that starts empty keys its rows at the end; in between, and after,
// every key finds its row, a key given twice keeps the first place with the
// later contents, and keys changed or removed in the middle stay right.
TEST_F(ListBulkFillTest, AFreshFillFindsEveryKeyBeforeAndAfterItsEnd)
{
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        view->clear();
        // Set before the fill. Titles run down from "Film 10000", so sorting really moves rows.
        view->setSorted(sorted);
        view->beginFill();
        for (int i = 0; i < 2000; ++i)
            appendUtf8(*view, QStringLiteral("D%1").arg(i), {"Film " + QByteArray::number(10000 - i), "Drama"});
        // Looked up, given twice, re-keyed and removed before the end.
        EXPECT_EQ(view->row("D1500"), 1500);
        EXPECT_TRUE(view->contains("D0"));
        EXPECT_FALSE(view->contains("D2000"));
        appendUtf8(*view, "D7", {"Film seven again", "Western"});
        EXPECT_EQ(view->row("D7"), 7);
        EXPECT_TRUE(view->setKey(view->row("D9"), "T9"));
        // Refused because D11 belongs to another row; D10 keeps its key, which the loop below
        // confirms.
        EXPECT_FALSE(view->setKey(view->row("D10"), "D11"));
        // Returns the number of rows removed, so the unknown key adds nothing to it.
        EXPECT_EQ(view->removeKeys({"D3", "nothing"}), 1);
        appendUtf8(*view, "L1", {"Film last", "Horror"});
        appendUtf8(*view, "L1", {"Film last again", "Horror"});
        view->endFill();

        // 2000 rows, less D3, plus one for L1; the repeated D7 and L1 replaced rows.
        ASSERT_EQ(view->count(), 2000);
        for (int i = 0; i < 2000; ++i) {
            // D3 was removed and D9 is now called T9.
            if (i == 3 || i == 9)
                continue;
            const qsizetype r = view->row(QStringLiteral("D%1").arg(i));
            ASSERT_GE(r, 0) << i;
            EXPECT_EQ(view->key(r), QStringLiteral("D%1").arg(i));
            if (i != 7)
                EXPECT_EQ(view->text(r, 0), QStringLiteral("Film %1").arg(10000 - i));
        }
        EXPECT_EQ(view->row("D3"), -1);
        EXPECT_EQ(view->text(view->row("D7"), 0), "Film seven again");
        EXPECT_EQ(view->text(view->row("D7"), 1), "Western");
        // The row was number 9, so its title is 10000 - 9: a new key leaves the texts as they
        // were.
        EXPECT_EQ(view->text(view->row("T9"), 0), "Film 9991");
        EXPECT_EQ(view->text(view->row("L1"), 0), "Film last again");
        if (!sorted) {
            // Places are checked only without sorting, where they follow from the order of
            // appending.
            EXPECT_EQ(view->row("D7"), 6);   // D3 went before it
            EXPECT_EQ(view->row("L1"), 1999);
        }
        // Rows added after the fill are keyed at once.
        view->addRow(ListRow{"X1", {"Film extra", "Comedy"}});
        EXPECT_EQ(view->text(view->row("X1"), 0), "Film extra");
        EXPECT_TRUE(view->removeKey("D1999"));
        EXPECT_EQ(view->row("D1999"), -1);
        // X1 came and D1999 went, so the count is 2000 again.
        EXPECT_EQ(view->count(), 2000);
    }
}

namespace {

// The quick search as it was built before: the lower-cased texts of every
// row joined with NULs into one string, searched from the start row.
class LowerCasedCopy {
public:
    LowerCasedCopy(const ListView& v, bool allColumns) : n_(v.count())
    {
        // A list without headers is still searched in its first column.
        const int columns = allColumns ? std::max(1, v.headerCount()) : 1;
        // One more than there are rows: the last element marks the end of the text, so a search
        // may start behind the last row and finds nothing.
        starts_.resize(size_t(n_) + 1);
        QString raw;
        for (qsizetype r = 0; r < n_; ++r) {
            starts_[size_t(r)] = raw.size();
            for (int c = 0; c < columns; ++c)
                raw += v.text(r, c) + QChar(0);
        }
        starts_[size_t(n_)] = raw.size();
        text_ = raw.toLower();
        // Lower-casing can change the length: "İ" becomes two characters. The row starts taken
        // from the raw text would then be off, so text and starts are built again from texts
        // already lower-cased.
        if (text_.size() != raw.size()) {
            text_.clear();
            for (qsizetype r = 0; r < n_; ++r) {
                starts_[size_t(r)] = text_.size();
                for (int c = 0; c < columns; ++c)
                    text_ += v.text(r, c).toLower() + QChar(0);
            }
            starts_[size_t(n_)] = text_.size();
        }
    }
    qsizetype find(const QString& needle, qsizetype start, bool wrap) const
    {
        const QString low = needle.toLower();
        // NUL separates the cells, so a needle holding one could match across two of them; it is
        // refused, like an empty needle.
        if (needle.isEmpty() || n_ == 0 || low.contains(QChar(0)))
            return -1;
        start = std::clamp<qsizetype>(start, 0, n_);
        qsizetype pos = text_.indexOf(low, starts_[size_t(start)]);
        if (pos >= 0)
            return rowAt(pos);
        if (!wrap)
            return -1;
        // Nothing was found from the start row to the end, so a hit from the top lies in a row
        // before it.
        pos = text_.indexOf(low, 0);
        return pos >= 0 && pos < starts_[size_t(start)] ? rowAt(pos) : -1;
    }

private:
    qsizetype rowAt(qsizetype pos) const
    {
        // The first start beyond pos belongs to the next row. With starts 0, 5, 11, position 4
        // gives row 0 and position 5 gives row 1.
        return qsizetype(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
    }
    qsizetype n_;
    QString text_;
    std::vector<qsizetype> starts_;
};

} // namespace

// Every needle is searched from every start row, in the first column and in all columns, and must
// give the same row as LowerCasedCopy.
TEST_F(ListBulkFillTest, QuickSearchFindsWhatTheLowerCasedCopyFound)
{
    // Includes letters that are hard to lower-case: "İ" grows longer, the Kelvin sign becomes a
    // plain k, and sigma has two small forms.
    const QStringList words = {"Heat",      "ALIEN",       "straße",   "İstanbul", QString::fromUtf8("\u212Aelvin"),
                               "ǅemal",     "ΣΊΣΥΦΟΣ",     "Ωmega",    "été",      QString::fromUtf8("🎬 Film"),
                               "night owl", "Return",      "x-ray",    "",         "DVD 12"};
    // "eat n" can only match across the blank between two words, as in "Heat night owl"; the last
    // needle is a NUL, which must find nothing.
    const QStringList needles = {"heat", "HEAT", "eat n", "alien", "straße", "STRASSE", "i̇stanbul", "istanbul",
                                 "İ", "k", "K", "kelvin", "ǆ", "ǅ", "σίσυφος", "σ", "ς", "ω", "É", "🎬", "film",
                                 "-", " ", "12", "zzz", QString(QChar(0))};
    // A fixed seed, so a failing row and needle come up again in the next run.
    std::mt19937 rng(7);
    view->addColumn("Year", 600);
    // Bulk rows (packed) and rows added one by one (not packed).
    view->beginFill();
    for (int i = 0; i < 150; ++i) {
        const QByteArray a = words[int(rng() % words.size())].toUtf8() + " " + words[int(rng() % words.size())].toUtf8();
        appendUtf8(*view, QStringLiteral("B%1").arg(i), {a, words[int(rng() % words.size())].toUtf8(), "1999"});
    }
    appendUtf8(*view, "PLAIN", {"plain", "text", "1999"});
    view->endFill();
    // Two texts in a list of three columns, so a search in all columns also meets a cell that was
    // never given.
    view->addRow(ListRow{"PLAIN2", {"plain", "text"}, 0, {}, false, false});
    for (int i = 0; i < 50; ++i)
        view->addRow(ListRow{QStringLiteral("A%1").arg(i),
                             {words[int(rng() % words.size())], words[int(rng() % words.size())]},
                             0,
                             {},
                             false,
                             false});
    // Without wrapping from every row, so that every row's answer counts.
    auto compare = [&] {
        for (bool all : {false, true}) {
            // Built anew for each comparison, because the second one runs after texts have
            // changed.
            const LowerCasedCopy copy(*view, all);
            for (const QString& needle : needles)
                for (qsizetype start = 0; start <= view->count(); ++start) {
                    // Starts 1, 51, 101, 151 and 201 search with wrapping, the others without.
                    const bool wrap = start % 50 == 1;
                    ASSERT_EQ(view->findText(needle, start, all, wrap), copy.find(needle, start, wrap))
                        << needle.toStdString() << " from " << start << (all ? " (all columns)" : "");
                }
        }
    };
    compare();
    // A changed text is searched as it reads now, beyond ASCII or back in it.
    for (int i = 0; i < 200; i += 9)
        view->setText(i, i % 2, words[int(rng() % words.size())]);
    // PLAIN came from the bulk fill and was pure ASCII, while PLAIN2 was added singly; both now
    // hold letters beyond it.
    view->setText(view->row("PLAIN"), 0, QString::fromUtf8("İstanbul"));
    view->setText(view->row("PLAIN2"), 1, QString::fromUtf8("straße"));
    // Starting at the row itself and not wrapping, the search must find the new text right there.
    ASSERT_EQ(view->findText(QString::fromUtf8("i̇stanbul"), view->row("PLAIN"), false, false), view->row("PLAIN"));
    compare();
}
