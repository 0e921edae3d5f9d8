/*
 * Drives ListView and its ListModel through public calls, model roles and synthetic mouse and key
 * events, then compares the results with literal lists or a plain reference list. The fixture
 * gives each test a fresh three-column view, and rows reach it either one at a time through addRow
 * or in bulk between beginFill and endFill. Much of the checking goes in both directions, row to
 * key and key to row, because inserts, removals and sorts shift rows and the key lookup has to
 * follow. Tests that click must show the view first, since their points come from laid-out cell
 * rectangles.
 */
#include "testutil.h"

#include "mainwin/ListView.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <random>

namespace {

// Colour, weight and tick stay at ListRow's own defaults; a test that needs them sets them on the
// returned row before adding it.
ListRow R(const QString& key, const QStringList& texts, int icon = 0)
{
    ListRow r;
    r.key = key;
    r.texts = texts;
    r.icon = icon;
    return r;
}

// Reads from row to key, the opposite direction to row(key), so comparing the two exposes a lookup
// that was not updated after rows moved.
QStringList keysInOrder(const ListView& v)
{
    QStringList out;
    for (qsizetype i = 0; i < v.count(); ++i)
        out << v.key(i);
    return out;
}

// A row with no text in the column contributes an empty string, so the result has one entry per
// row and positions can be compared directly.
QStringList texts(const ListView& v, int column = 0)
{
    QStringList out;
    for (qsizetype i = 0; i < v.count(); ++i)
        out << v.text(i, column);
    return out;
}

} // namespace

class ListViewTest : public TempHome {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base set-up has to be called by hand
        // before the widget is built.
        TempHome::SetUp();
        view = std::make_unique<ListView>();
        // Widths are in twips at 15 to the pixel, so the columns are 120, 80 and 60 pixels wide
        // and fit inside the 600 pixels that showView sets.
        view->addColumn("Title", 1800);
        view->addColumn("Genre", 1200);
        view->addColumn("Year", 900);
    }
    // Takes the ordinary addRow path, so sorting and the duplicate-key rule apply to each row; the
    // bulk path is tested separately.
    void fill(const QList<ListRow>& rows)
    {
        for (const ListRow& r : rows)
            view->addRow(r);
    }
    // Sends a press and release of `button` at a point of the viewport.
    void click(const QPoint& p, Qt::MouseButton button)
    {
        // Item views take mouse input on their viewport, so both events go there with viewport
        // coordinates. sendEvent returns after the handlers have run, so a test can check its
        // recorded signals straight after the call.
        QMouseEvent press(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        // The second button argument is the state after the event: held during a press, none left
        // on release.
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->viewport()->mapToGlobal(p), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    }
    // Processing events lets the pending layout finish, so visualRect gives usable rectangles. The
    // height of 400 leaves empty space under a few rows, which the click test relies on.
    void showView()
    {
        view->resize(600, 400);
        view->show();
        QApplication::processEvents();
    }
    // The result is in viewport coordinates, as click() expects. Call showView first.
    QPoint cellCentre(qsizetype row, int column)
    {
        return view->visualRect(view->listModel()->index(int(row), column)).center();
    }

    // googletest creates a new fixture object for each test, so rows, columns and settings do not
    // carry over.
    std::unique_ptr<ListView> view;
};

// ------------------------------------------------------------------- keys

TEST_F(ListViewTest, KeysFindRowsAndDuplicateKeyReplacesInPlace)
{
    fill({R("T1", {"Alien", "SciFi", "1979"}, 1), R("D2", {"Brazil", "Comedy"}, 3), R("L3", {"Casablanca"}, 2)});
    ASSERT_EQ(view->count(), 3);
    EXPECT_EQ(view->row("D2"), 1);
    EXPECT_EQ(view->row("X9"), -1);
    // An empty key means "no key", so looking it up fails just as an unknown key does.
    EXPECT_EQ(view->row(""), -1);
    EXPECT_EQ(view->key(2), "L3");
    EXPECT_EQ(view->text(1, 1), "Comedy");
    EXPECT_EQ(view->text(1, 2), "");   // a sub-item never set reads empty
    EXPECT_EQ(view->text(7, 0), "");   // out of range reads empty

    // The same key again: the row keeps its place and takes the new content.
    EXPECT_EQ(view->addRow(R("D2", {"Brazil (Director's Cut)", "Drama", "1985"}, 6)), 1);
    EXPECT_EQ(view->count(), 3);
    EXPECT_EQ(view->text(1, 0), "Brazil (Director's Cut)");
    EXPECT_EQ(view->text(1, 2), "1985");
    EXPECT_EQ(view->rowIcon(1), 6);
    EXPECT_EQ(keysInOrder(*view), QStringList({"T1", "D2", "L3"}));

    // Rows without a key may repeat; they are simply not found by key.
    view->addRow(R("", {"untitled"}));
    view->addRow(R("", {"untitled"}));
    EXPECT_EQ(view->count(), 5);
    // The unkeyed rows went in after L3, so its row is unchanged and the empty keys did not
    // disturb the lookup.
    EXPECT_EQ(view->row("L3"), 2);
}

TEST_F(ListViewTest, InsertBeforeAndSetKeyKeepKeysUnique)
{
    fill({R("A", {"a"}), R("B", {"b"}), R("C", {"c"})});
    // The second argument is the row to insert before. A B C becomes A X B C, then Y A X B C, and
    // finally Z lands at index 5 behind those five rows.
    EXPECT_EQ(view->addRow(R("X", {"x"}), 1), 1);
    EXPECT_EQ(view->addRow(R("Y", {"y"}), 0), 0);
    EXPECT_EQ(view->addRow(R("Z", {"z"}), 99), 5);   // out of range: appended
    EXPECT_EQ(keysInOrder(*view), QStringList({"Y", "A", "X", "B", "C", "Z"}));
    // Each insert in the middle pushed later rows down, so this round trip checks that their
    // stored positions moved too.
    for (qsizetype i = 0; i < view->count(); ++i)
        EXPECT_EQ(view->row(view->key(i)), i);

    // A cover shot's key gains "@ID"; taking a key another row holds is refused.
    EXPECT_TRUE(view->setKey(2, "X@17"));
    EXPECT_EQ(view->row("X@17"), 2);
    EXPECT_EQ(view->row("X"), -1);
    // A refused change leaves both rows alone: row 2 keeps X@17 and A is still found at row 1.
    EXPECT_FALSE(view->setKey(2, "A"));
    EXPECT_EQ(view->key(2), "X@17");
    EXPECT_EQ(view->row("A"), 1);
}

TEST_F(ListViewTest, RemoveByKeyAndBatchRemoval)
{
    for (int i = 0; i < 10; ++i)
        view->addRow(R(QString("K%1").arg(i), {QString::number(i)}));
    EXPECT_TRUE(view->removeKey("K3"));
    EXPECT_FALSE(view->removeKey("K3"));   // a missing key is skipped
    EXPECT_FALSE(view->removeRow(42));
    EXPECT_EQ(view->count(), 9);
    // K4 moves up from row 4 to row 3 once K3 is gone.
    EXPECT_EQ(view->row("K4"), 3);

    // Runs, a repeated key and an unknown key in one batch.
    EXPECT_EQ(view->removeKeys({"K5", "K6", "K7", "K0", "K5", "nope", "K9"}), 5);
    // The batch names seven keys, but the repeated K5 counts once and the unknown one not at all,
    // so five rows go and four of the nine remain.
    EXPECT_EQ(keysInOrder(*view), QStringList({"K1", "K2", "K4", "K8"}));
    for (qsizetype i = 0; i < view->count(); ++i)
        EXPECT_EQ(view->row(view->key(i)), i);
    // Clearing must empty the key lookup along with the rows, or K1 would still be found.
    view->clear();
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(view->row("K1"), -1);
}

// Many inserts, removals, replacements and sorts against a plain list: the
// key lookup must name the right row whatever order the changes came in.
TEST_F(ListViewTest, KeyLookupStaysRightThroughLongEditSequences)
{
    // A fixed seed makes the run repeatable, so the op number in a failure message leads back to
    // the same sequence of edits.
    std::mt19937 rng(20240611);
    // Holds the keys in the order the view should have them; row texts are not tracked.
    QStringList ref;
    // Rises with every insert and is never reused, so a new key cannot turn an insert into a
    // replacement.
    int next = 0;
    // Gives 0 to n-1 and needs n above zero, because it takes a remainder. The five-row minimum
    // below and the isEmpty check keep that true.
    auto pick = [&](qsizetype n) { return qsizetype(rng() % quint32(n)); };
    for (int op = 0; op < 4000; ++op) {
        const int kind = int(rng() % 100);
        // Out of 100 draws, 45 insert, 35 remove one row, 10 remove a batch, 7 replace and 3 sort.
        // A batch can take up to eight rows, so the list tends to shrink; under five rows an
        // insert is forced whatever was drawn.
        if (kind < 45 || ref.size() < 5) {
            const QString k = QString("K%1").arg(next++);
            const qsizetype before = pick(ref.size() + 2) - 1;   // -1 .. size
            const qsizetype at = view->addRow(R(k, {QString::number(rng() % 1000)}), before);
            // Both ends of the range mean append. With five rows, -1 and 5 give row 5, while 2
            // gives row 2.
            const qsizetype expect = before < 0 || before >= ref.size() ? ref.size() : before;
            ASSERT_EQ(at, expect);
            ref.insert(at, k);
        } else if (kind < 80) {
            const qsizetype i = pick(ref.size());
            ASSERT_TRUE(view->removeKey(ref[i]));
            ref.removeAt(i);
        } else if (kind < 90) {
            // The eight picks may repeat, and "missing" can never be a real key because those
            // start with K, so the batch covers duplicates and unknown keys together.
            QStringList batch;
            for (int j = 0; j < 8; ++j)
                batch << ref[pick(ref.size())];
            batch << "missing";
            const qsizetype removed = view->removeKeys(batch);
            // Done after the removal so that the view sees the repeats. The expected count is then
            // the distinct keys less one for "missing".
            batch.removeDuplicates();
            ASSERT_EQ(removed, batch.size() - 1);
            for (const QString& k : batch)
                ref.removeOne(k);
        } else if (kind < 97) {
            // Sorting is off at this point, so replacing a row must return the same row number.
            const qsizetype i = pick(ref.size());
            ASSERT_EQ(view->addRow(R(ref[i], {"again"})), i);
        } else {
            // Moves many rows at once, with ties between replaced rows that all read "again".
            // Sorting goes off again at once so that later inserts land where they ask to.
            view->sortBy(0, rng() % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
            view->setSorted(false);
            // The new order is taken from the view itself, so this branch does not judge the sort;
            // the lookup checks below show whether keys followed their rows.
            ref = keysInOrder(*view);
        }
        // Checking every key costs time in proportion to the list, so it happens once in 97 steps,
        // with one random key checked on the others. ASSERT stops at the first mismatch, as later
        // steps would build on a wrong state.
        if (op % 97 == 0) {
            ASSERT_EQ(view->count(), ref.size());
            for (qsizetype i = 0; i < ref.size(); ++i)
                ASSERT_EQ(view->row(ref[i]), i) << "op " << op;
        } else if (!ref.isEmpty()) {
            const qsizetype i = pick(ref.size());
            ASSERT_EQ(view->row(ref[i]), i) << "op " << op;
        }
    }
    ASSERT_EQ(keysInOrder(*view), ref);
}

// -------------------------------------------------------------- selection

TEST_F(ListViewTest, SelectionIsReportedInRowOrder)
{
    for (int i = 0; i < 8; ++i)
        view->addRow(R(QString("D%1").arg(i), {QString("t%1").arg(i)}));
    // Rows are selected as 5, 1, 3 but must be reported as 1, 3, 5, so the order of selecting does
    // not show.
    view->setRowSelected(5, true);
    view->setRowSelected(1, true);
    view->setRowSelected(3, true);
    EXPECT_EQ(view->selectedRows(), QList<qsizetype>({1, 3, 5}));
    EXPECT_EQ(view->selectedKeys(), QStringList({"D1", "D3", "D5"}));
    view->setRowSelected(3, false);
    EXPECT_EQ(view->selectedKeys(), QStringList({"D1", "D5"}));
    EXPECT_TRUE(view->selectKey("D7", true));
    EXPECT_FALSE(view->selectKey("D99"));
    EXPECT_EQ(view->selectedKeys(), QStringList({"D1", "D5", "D7"}));

    // Removing a selected row leaves the others selected, at their new rows.
    view->removeKey("D1");
    // With row 1 gone, D5 moves from row 5 to 4 and D7 from row 7 to 6.
    EXPECT_EQ(view->selectedRows(), QList<qsizetype>({4, 6}));
    view->clearRowSelection();
    EXPECT_TRUE(view->selectedRows().isEmpty());
    // Clearing the selection also drops the current row, not just the highlighting.
    EXPECT_EQ(view->currentRow(), -1);
}

TEST_F(ListViewTest, SingleAndMultiSelectSwitch)
{
    for (int i = 0; i < 5; ++i)
        view->addRow(R(QString("T%1").arg(i), {QString("t%1").arg(i)}));
    view->setRowSelected(1, true);
    view->setRowSelected(2, true);
    view->setRowSelected(4, true);

    // Multi off, select row 0, multi on: exactly row 0 stays selected.
    view->setMultiSelect(false);
    EXPECT_FALSE(view->multiSelect());
    // Selecting in single mode drops the earlier rows 1, 2 and 4, and they must not come back when
    // multi-select returns.
    view->setRowSelected(0, true);
    view->setMultiSelect(true);
    EXPECT_EQ(view->selectedRows(), QList<qsizetype>({0}));

    // With multi on, making a row current adds it; with multi off it replaces.
    view->setCurrentRow(3);
    EXPECT_EQ(view->selectedRows(), QList<qsizetype>({0, 3}));
    EXPECT_EQ(view->currentRow(), 3);
    view->setMultiSelect(false);
    // Rows 0 and 3 were selected in multi mode; in single mode the new current row replaces both.
    view->setCurrentRow(4);
    EXPECT_EQ(view->selectedRows(), QList<qsizetype>({4}));
    EXPECT_EQ(view->currentRow(), 4);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
}

// ----------------------------------------------------------------- sorting

TEST_F(ListViewTest, SortsByShownTextWithOrderAndFlag)
{
    fill({R("1", {"banana", "b", "10"}), R("2", {"Apple", "a", "9"}), R("3", {"cherry", "c", "100"}),
          R("4", {"apple", "d", ""})});
    // Making a row current also selects it, which gives the sort both a selection and a current
    // row to carry along.
    view->setCurrentRow(0);   // "banana"
    EXPECT_FALSE(view->isSorted());

    view->sortBy(0, Qt::AscendingOrder);
    EXPECT_TRUE(view->isSorted());
    // Case is ignored and equal texts keep their order.
    EXPECT_EQ(texts(*view), QStringList({"Apple", "apple", "banana", "cherry"}));
    // Selection and current row follow their rows.
    EXPECT_EQ(view->selectedKeys(), QStringList({"1"}));
    // "banana" goes from row 0 to row 2, behind "Apple" and "apple".
    EXPECT_EQ(view->currentRow(), 2);
    EXPECT_EQ(view->row("1"), 2);

    view->setSortOrder(Qt::DescendingOrder);
    // Descending order is not the ascending list reversed: "Apple" and "apple" compare equal and
    // stay in that order.
    EXPECT_EQ(texts(*view), QStringList({"cherry", "banana", "Apple", "apple"}));

    // Numbers sort as the texts they show.
    view->setSortColumn(2);
    view->setSortOrder(Qt::AscendingOrder);
    // As text "100" comes before "9", since the first characters decide.
    EXPECT_EQ(texts(*view, 2), QStringList({"", "10", "100", "9"}));

    // Sorted: a new row takes its place; a replaced row keeps its place.
    view->addRow(R("5", {"date", "e", "11"}));
    // "11" belongs after "", "10" and "100" and before "9", which is row 3.
    EXPECT_EQ(view->row("5"), 3);
    view->addRow(R("3", {"cherry", "c", "0"}));
    // Row 2 now reads "0", which would sort ahead of "10", yet it stays put; replacing content
    // does not sort again.
    EXPECT_EQ(view->row("3"), 2);

    // Not sorted: nothing moves, new rows are appended, sort settings wait.
    view->setSorted(false);
    const QStringList before = keysInOrder(*view);
    view->setSortColumn(1);
    view->setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(keysInOrder(*view), before);
    view->addRow(R("6", {"aaa", "a", "1"}));
    // Five rows were present, so the new one is appended as row 5 even though its text would sort
    // elsewhere.
    EXPECT_EQ(view->row("6"), 5);
    view->setSorted(true);   // now sorts by column 1, descending
    // The column and order set while sorting was off take effect here. The tie on "a" keeps key 2
    // ahead of key 6, as they stood before.
    EXPECT_EQ(texts(*view, 1), QStringList({"e", "d", "c", "b", "a", "a"}));
    EXPECT_EQ(view->header()->sortIndicatorSection(), 1);
}

TEST_F(ListViewTest, SortingByAColumnBeyondTheTextsKeepsOrder)
{
    // Each row has one text, so column 2 reads empty throughout. Everything ties, and a stable
    // sort moves nothing.
    fill({R("1", {"c"}), R("2", {"a"}), R("3", {"b"})});
    view->sortBy(2, Qt::DescendingOrder);
    EXPECT_EQ(keysInOrder(*view), QStringList({"1", "2", "3"}));
}

// -------------------------------------------------------------- bulk fill

TEST_F(ListViewTest, BulkFillIsOneResetAndSortsOnceAtTheEnd)
{
    // A row from before the fill, to show that beginFill without an argument discards the old
    // content.
    fill({R("old", {"old"})});
    // Counts what attached views would be told: one reset is cheap, while a thousand separate
    // inserts would each cost an update.
    int resets = 0, inserts = 0, layouts = 0;
    QObject::connect(view->listModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(view->listModel(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(view->listModel(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    view->sortBy(0, Qt::AscendingOrder);
    // Sorting the old row may already have signalled a layout change, so counting starts again for
    // the fill alone.
    layouts = 0;

    view->beginFill();
    // Rows go in from 999 down to 0, the reverse of the wanted order. Padding to four digits makes
    // text order match number order, so T7 reads t0007 and ends at row 7.
    for (int i = 999; i >= 0; --i)
        view->appendRow(R(QString("T%1").arg(i), {QString("t%1").arg(i, 4, 10, QChar('0'))}));
    view->appendRow(R("T5", {"t0005 replaced"}));   // a repeated key replaces
    // While filling, rows are appended unsorted and found by key.
    EXPECT_EQ(view->row("T0"), 999);
    // The old row is already gone before endFill, not just once the fill is finished.
    EXPECT_EQ(view->row("old"), -1);
    view->endFill();

    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(layouts, 0);
    // The repeated T5 replaced its row, so the count is 1000 and not 1001.
    ASSERT_EQ(view->count(), 1000);
    EXPECT_EQ(view->text(0), "t0000");
    EXPECT_EQ(view->text(5), "t0005 replaced");
    // Steps of 37 sample 28 rows including the first and the last, as 27 times 37 is 999.
    for (qsizetype i = 0; i < 1000; i += 37)
        EXPECT_EQ(view->row(QString("T%1").arg(i)), i);
}

TEST_F(ListViewTest, FillKeepingRowsKeepsSelectionByKey)
{
    fill({R("A", {"m"}), R("B", {"n"}), R("C", {"o"})});
    view->setRowSelected(0, true);
    // With multi-select on this adds C to the selection beside A, which is why both are expected
    // after the fill.
    view->setCurrentRow(2);
    // Passing true keeps the present rows: D is appended behind them, and B is replaced where it
    // stands.
    view->beginFill(true);
    view->appendRow(R("D", {"a"}));
    view->appendRow(R("B", {"n2"}));
    view->endFill();
    EXPECT_EQ(keysInOrder(*view), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(view->text(1), "n2");
    EXPECT_EQ(view->selectedKeys(), QStringList({"A", "C"}));
    EXPECT_EQ(view->currentRow(), 2);
}

// ------------------------------------------------------------------- roles

TEST_F(ListViewTest, ColourBoldAndIconRoles)
{
    QPixmap red(16, 16), green(16, 16);
    red.fill(Qt::red);
    green.fill(Qt::green);
    // Red is icon number 1 and green number 2, so the first row must show green. The second row
    // asks for number 7, past the end of the two-icon list.
    view->setImageList({QIcon(red), QIcon(green)});
    ListRow coloured = R("D1", {"Heat", "Crime"}, 2);
    coloured.color = QColor(0, 0, 255);
    coloured.bold = true;
    fill({coloured, R("D2", {"Ran"}, 7), R("D3", {"Ikiru"}, 1)});
    const ListModel* m = view->listModel();

    // Colour and weight apply to every column of the row.
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(m->data(m->index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        EXPECT_TRUE(m->data(m->index(0, c), Qt::FontRole).value<QFont>().bold());
    }
    // A plain row keeps the list's own colour and weight.
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::ForegroundRole).isValid());
    // An invalid value makes Qt's delegate fall back to the widget's own font, and likewise for
    // the colour above.
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::FontRole).isValid());

    // Icons are 1-based into the image list; an index past it shows none.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage().pixelColor(1, 1),
              QColor(Qt::green));
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::DecorationRole).isValid());
    // The icon belongs to the first column; other cells of the row have none.
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::DecorationRole).isValid());
    EXPECT_EQ(m->data(m->index(2, 0), ListModel::KeyRole).toString(), "D3");

    // An invalid colour removes the row's own colour and returns it to the list's.
    view->setRowColor(0, QColor());
    view->setRowBold(0, false);
    view->setRowBold(2, true);
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::FontRole).isValid());
    EXPECT_TRUE(view->rowBold(2));
}

TEST_F(ListViewTest, CheckBoxesAreOptionalAndReportTheUsersTick)
{
    fill({R("a", {"one"}), R("b", {"two"})});
    ListModel* m = view->listModel();
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    // With check boxes off, the model refuses a tick as well as hiding the box.
    EXPECT_FALSE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));

    view->setCheckBoxes(true);
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
    // The box sits in the first column alone.
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QList<std::pair<qsizetype, bool>> checks;
    QObject::connect(view.get(), &ListView::itemCheck,
                     [&](qsizetype row, bool on) { checks.append({row, on}); });
    view->setChecked(0, true);   // from the program: no event
    EXPECT_TRUE(view->isChecked(0));
    EXPECT_TRUE(checks.isEmpty());

    // A real click on the box of row 1.
    showView();
    // Where the box is drawn depends on the style, so its rectangle is asked for instead of
    // guessed. The item rectangle is in viewport coordinates, so the box centre can go straight to
    // click().
    QStyleOptionViewItem opt;
    opt.initFrom(view.get());
    opt.rect = view->visualRect(m->index(1, 0));
    // Without this flag the style reserves no space for a check box.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view.get());
    click(box.center(), Qt::LeftButton);
    EXPECT_TRUE(view->isChecked(1));
    // Stops here if nothing was recorded, because the next line reads the first entry.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0], std::make_pair(qsizetype(1), true));
    EXPECT_TRUE(view->rowData(1).checked);
}

// ------------------------------------------------------------ quick search

TEST_F(ListViewTest, FindTextWithAndWithoutWrap)
{
    // The last row carries a fourth text with three headers present, so that text exists but is
    // not shown.
    fill({R("1", {"Alien", "SciFi"}), R("2", {"Aliens", "Action"}), R("3", {"Brazil", "Comedy"}),
          R("4", {"Heat", "Crime"}), R("5", {"Ran", "Drama", "", "hidden"})});
    struct Case {
        const char* needle;
        // Row where the search begins, itself included. For "alien" from row 2, rows 2 to 4 do not
        // match, so wrapping returns row 0 and no wrapping returns -1.
        qsizetype start;
        bool all, wrap;
        qsizetype expect;
    } cases[] = {
        {"alien", 0, false, true, 0},
        {"alien", 1, false, true, 1},     // at the start row itself
        {"alien", 2, false, true, 0},     // wraps to the top
        {"alien", 2, false, false, -1},   // no wrap, no match below
        {"HEAT", 4, false, true, 3},      // the row before the start, by wrapping
        {"heat", 5, false, true, 3},      // start past the last row: from the top
        {"ALIENS", -3, false, true, 1},   // a negative start reads as the top
        {"crime", 0, false, true, -1},    // sub-items need all columns
        {"crime", 0, true, true, 3},
        {"brazil", 3, true, true, 2},     // all columns still match the row text
        {"hidden", 0, true, true, -1},    // texts past the headers are not shown
        {"", 0, true, true, -1},
        {"zzz", 2, true, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->findText(c.needle, c.start, c.all, c.wrap), c.expect)
            << c.needle << " from " << c.start;

    // A fourth header brings the hidden text into view, so the same search now finds row 4.
    view->addColumn("Notes", 600);
    EXPECT_EQ(view->findText("hidden", 0, true), 4);
    EXPECT_EQ(view->findText("x", 0, true), -1);
    EXPECT_EQ(ListView().findText("x", 0, true), -1);   // an empty list
}

TEST_F(ListViewTest, FindTextSeesChangedTextsAndIgnoresCaseBeyondAscii)
{
    fill({R("1", {"Élan Vital"}), R("2", {"Straße"}), R("3", {"Heat"})});
    EXPECT_EQ(view->findText("élan", 0, false), 0);
    // The search starts below the match and still finds it, so wrapping is on when the last
    // argument is left out.
    EXPECT_EQ(view->findText("ÉLAN", 1, false), 0);
    // Lower-casing leaves "ß" as it is, whereas case folding would turn it into "ss" and match.
    EXPECT_EQ(view->findText("STRASSE", 0, false), -1);   // lower-casing, not folding
    EXPECT_EQ(view->findText("STRAßE", 0, false), 1);

    // The lower-cased copy follows every change of a row's texts.
    view->setText(2, 0, "Ronin");
    EXPECT_EQ(view->findText("heat", 0, false), -1);
    EXPECT_EQ(view->findText("RONIN", 0, false), 2);
    // Replacing a row by its key is another way its texts change, so the old title must stop
    // matching and the new one start.
    view->addRow(R("1", {"Memento"}));
    EXPECT_EQ(view->findText("élan", 0, false), -1);
    EXPECT_EQ(view->findText("memento", 1, false), 0);
    // Row 1 had no second text before, so setting a sub-item must both create the cell and make it
    // searchable.
    view->setSubItem(1, 1, "Thriller");
    EXPECT_EQ(view->findText("thrill", 0, true), 1);
}

// ----------------------------------------------------------------- columns

TEST_F(ListViewTest, ColumnsCarryTextsAndWidthsInTwips)
{
    EXPECT_EQ(view->headerCount(), 3);
    EXPECT_EQ(view->columnWidthTwips(0), 1800);
    // 1800 twips at 15 to the pixel is 120 pixels.
    EXPECT_EQ(view->header()->sectionSize(0), 120);
    EXPECT_EQ(view->columnWidthTwips(1), 1200);
    view->setColumnWidthTwips(2, 600);
    EXPECT_EQ(view->columnWidthTwips(2), 600);
    EXPECT_EQ(view->columnWidthTwips(9), 0);
    fill({R("a", {"t", "g", "y"})});
    view->setRowSelected(0, true);

    // Removing a header moves the later headers (with their widths) left;
    // cells stay with their position.
    view->removeColumn(1);
    EXPECT_EQ(view->headerCount(), 2);
    EXPECT_EQ(view->columnText(1), "Year");
    // "Year" brought its 600 twips along from position 2.
    EXPECT_EQ(view->columnWidthTwips(1), 600);
    // The cell at position 1 still holds "g" although the header above it now reads "Year".
    EXPECT_EQ(view->listModel()->data(view->listModel()->index(0, 1)).toString(), "g");

    // Rebuilding all headers keeps the rows and their selection.
    view->clearColumns();
    EXPECT_EQ(view->headerCount(), 0);
    // Without columns the model has no valid index to carry a selection, so the view has to keep
    // track of the selected row across the rebuild.
    EXPECT_EQ(view->selectedKeys(), QStringList({"a"}));
    view->addColumn("Title", 3000);
    view->addColumn("Genre", 0);
    EXPECT_EQ(view->headerCount(), 2);
    EXPECT_EQ(view->columnText(0), "Title");
    EXPECT_EQ(view->columnWidthTwips(0), 3000);
    // A width of zero is kept as given and not replaced by a default.
    EXPECT_EQ(view->columnWidthTwips(1), 0);
    EXPECT_EQ(view->selectedKeys(), QStringList({"a"}));
    EXPECT_EQ(view->listModel()->headerData(0, Qt::Horizontal).toString(), "Title");
}

// ------------------------------------------------------------------ events

TEST_F(ListViewTest, ClicksOfEitherButtonAndDoubleClicksAreReported)
{
    fill({R("T1", {"Alien"}), R("T2", {"Brazil"})});
    showView();
    QList<std::pair<qsizetype, Qt::MouseButton>> clicks;
    QList<Qt::MouseButton> downs;
    QList<qsizetype> dbl;
    QObject::connect(view.get(), &ListView::itemClick,
                     [&](qsizetype r, Qt::MouseButton b) { clicks.append({r, b}); });
    QObject::connect(view.get(), &ListView::mouseDown,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint&) { downs.append(b); });
    QObject::connect(view.get(), &ListView::dblClick, [&](qsizetype r) { dbl.append(r); });

    click(cellCentre(1, 0), Qt::LeftButton);
    click(cellCentre(0, 1), Qt::RightButton);
    // Five pixels above the bottom edge, well below the two rows, so no item lies there.
    const QPoint below(20, view->viewport()->height() - 5);
    click(below, Qt::LeftButton);   // no row there: a press, but no item click
    // The entries are read by position next, so a wrong count has to stop the test.
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0], std::make_pair(qsizetype(1), Qt::LeftButton));
    // The right click was on the second column, yet it reports row 0: with full-row selection any
    // cell stands for its row.
    EXPECT_EQ(clicks[1], std::make_pair(qsizetype(0), Qt::RightButton));
    EXPECT_EQ(downs, QList<Qt::MouseButton>({Qt::LeftButton, Qt::RightButton, Qt::LeftButton}));

    // Sends bare double-click events without a press first. The empty area is still reported, with
    // -1 as its row.
    for (const QPoint& p : {cellCentre(1, 0), below}) {
        QMouseEvent dc(QEvent::MouseButtonDblClick, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dc);
    }
    EXPECT_EQ(dbl, QList<qsizetype>({1, -1}));

    // Without full-row selection a sub-item is empty space to the mouse.
    view->setFullRowSelect(false);
    EXPECT_EQ(view->rowAt(cellCentre(0, 1)), -1);
    EXPECT_EQ(view->rowAt(cellCentre(0, 0)), 0);
}

TEST_F(ListViewTest, KeysReachTheOwnerFirstAndMayBeKeptFromTheList)
{
    fill({R("a", {"1"}), R("b", {"2"}), R("c", {"3"})});
    showView();
    view->setCurrentRow(0);
    QList<int> keys;
    bool swallow = false;
    // The handler gets the live event and decides by accepting it. Qt creates events already
    // accepted, so the view has to tell the handler's choice from that starting state, or the
    // first key would never move the row.
    QObject::connect(view.get(), &ListView::keyPressed, [&](QKeyEvent* e) {
        keys.append(e->key());
        if (swallow)
            e->accept();
    });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &down);
    EXPECT_EQ(view->currentRow(), 1);
    swallow = true;
    // A fresh event is used so that no accepted state carries over from the first.
    QKeyEvent down2(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &down2);
    // The owner saw the second key but kept it, so the current row stays at 1.
    EXPECT_EQ(view->currentRow(), 1);
    EXPECT_EQ(keys, QList<int>({Qt::Key_Down, Qt::Key_Down}));
}

TEST_F(ListViewTest, HeaderClicksAreReportedUnlessTheHeaderIsFlat)
{
    fill({R("b", {"b"}), R("a", {"a"})});
    showView();
    QList<int> columns;
    QObject::connect(view.get(), &ListView::columnClick, [&](int c) { columns.append(c); });
    QHeaderView* h = view->header();
    auto clickHeader = [&](int section) {
        // Aims at the middle of the section, because a press near its edge would start a resize
        // instead of a click.
        const QPoint p(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
    };
    clickHeader(1);
    EXPECT_EQ(columns, QList<int>({1}));
    // The click is only reported: the owner decides about sorting.
    EXPECT_EQ(keysInOrder(*view), QStringList({"b", "a"}));
    // No sort was asked for, so the header shows no arrow either.
    EXPECT_FALSE(h->isSortIndicatorShown());

    view->setFlatHeaders(true);
    clickHeader(0);
    // The list still holds the single earlier entry, so the click on a flat header was not
    // reported.
    EXPECT_EQ(columns, QList<int>({1}));
    view->setFlatHeaders(false);
    clickHeader(0);
    EXPECT_EQ(columns, QList<int>({1, 0}));
}

// Sorting follows the user's locale where it has a collation, and still
// ignores case in the C locale.
TEST_F(ListViewTest, SortIgnoresCaseInEveryLocale)
{
    // The expected lists differ in where "Élan" goes. A collation treats "É" as a form of "e",
    // which puts it after "eagle"; the C locale compares characters by code, and "é" comes after
    // "z".
    struct Case {
        QLocale locale;
        QStringList ascending;
    } cases[] = {
        {QLocale::c(), {"Apple", "apple", "eagle", "Zorro", "Élan"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {"Apple", "apple", "eagle", "Élan", "Zorro"}},
        {QLocale(QLocale::German, QLocale::Germany), {"Apple", "apple", "eagle", "Élan", "Zorro"}},
    };
    // A default-constructed QLocale is a copy of the current default, kept here so it can be put
    // back.
    const QLocale saved;
    for (const Case& c : cases) {
        // Set before the view exists, so the view works with this locale whether it reads it when
        // built or when sorting.
        QLocale::setDefault(c.locale);
        ListView v;
        v.addColumn("Title");
        for (const QString& t : QStringList{"Zorro", "Apple", "Élan", "eagle", "apple"})
            v.addRow(R(t, {t}));
        v.sortBy(0, Qt::AscendingOrder);
        EXPECT_EQ(texts(v), c.ascending) << c.locale.name().toStdString();
        // Inserting into the sorted list agrees with the sort.
        v.addRow(R("x", {"ELAN"}));
        // Keeps the order that inserting produced; the full sort that follows must agree, or the
        // two would be using different comparisons.
        const QStringList inserted = texts(v);
        v.setSorted(true);   // sorting again moves nothing
        EXPECT_EQ(texts(v), inserted) << c.locale.name().toStdString();
        v.sortBy(0, Qt::DescendingOrder);
        QStringList desc = texts(v);
        // The extra row is not in the expected table, so it is taken out before comparing.
        desc.removeOne("ELAN");
        QStringList expect = c.ascending;
        // Reversing also flips the tied pair to "apple", "Apple", which the swap below undoes.
        std::reverse(expect.begin(), expect.end());
        std::swap(expect[expect.indexOf("apple")], expect[expect.indexOf("Apple")]);   // ties keep order
        EXPECT_EQ(desc, expect) << c.locale.name().toStdString();
    }
    // The default locale is shared by the whole process, so later tests would inherit the last
    // one. The loop uses EXPECT, not ASSERT, so a failed check still reaches this line.
    QLocale::setDefault(saved);
}
