/*
 * Exercises both directions of pick list editing on records held in memory: AddStandards turns one
 * medium's stored standards into edit rows, and UpdateValues writes edit rows back into the
 * numbered slots of a named list. Each test builds its own record, so nothing carries over between
 * tests. Within a test the order matters, because later checks rely on the slots and the refresh
 * flag that earlier calls left behind. Two helpers convert between edit rows and plain string
 * lists.
 */
#include "testutil.h"

#include "store/PickListEditing.h"
#include "store/PrefRecords.h"

using sc::EditRow;
using sc::EditRows;
using sc::StandardsRecord;
using sc::ValuesRecord;

namespace {

// Fills only the text of each row; the value stays null, and the last two members, which the
// status test uses for colour and bold, stay 0 and false.
EditRows rowsOf(const QStringList& texts)
{
    EditRows rows;
    for (const QString& t : texts)
        rows.rows.push_back({t, QString(), 0, false});
    return rows;
}

// Keeps row order in both modes, so an index found in the list of texts also picks the matching
// entry from the list of values.
QStringList texts(const EditRows& rows, bool values = false)
{
    QStringList out;
    for (const EditRow& r : rows.rows)
        out << (values ? r.value : r.text);
    return out;
}

} // namespace

TEST(AddStandards, ListsEachMediumInItsOwnOrderWithRowOneSelected)
{
    StandardsRecord standards;
    // Every field is set to NUL before the three values go in; running this loop afterwards would
    // wipe them.
    for (const QString& medium : StandardsRecord::media())
        for (const QString& field : StandardsRecord::fieldNames(medium))
            standards.setNul(medium, field);
    standards.setValue("Tape", "THX Certified", "Yes");   // stored padded with blanks
    standards.setValue("LD", "CLV / CAV", "  CAV ");
    standards.setValue("DVD", "Region Code", "2");

    const struct {
        const char* medium;
        int rows;
        int from;   // rows `from`.. hold `next`
        QStringList next;
    } cases[] = {
        {"Tape", 35, 15, {"System", "Length", "Position", "Channel", "Status", "SP / EP", "Source"}},
        {"DVD", 37, 15, {"Status", "Bitrate", "Region Code", "Discs", "Chapters", "Packaging"}},
        {"LD", 32, 15, {"Status", "CLV / CAV", "Sides", "Chapters", "THX Certified"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medium);
        // The list starts with one row to show that AddStandards replaces the content: appending
        // would give Tape 36 rows, not 35.
        EditRows list = rowsOf({"left over"});
        sc::AddStandards(standards, c.medium, list);
        // A fatal check, since front() below must not be reached with an empty list.
        ASSERT_EQ(int(list.rows.size()), c.rows);
        EXPECT_EQ(list.selected, 0);
        EXPECT_EQ(list.rows.front().text, "Title");
        EXPECT_EQ(texts(list).mid(c.from, c.next.size()), c.next);
        // Every row names a field of that medium, each once.
        QStringList names = texts(list);
        // Sorting both sides takes order out of the comparison but keeps repeats, so a doubled or
        // absent field still fails.
        names.sort();
        QStringList fields = StandardsRecord::fieldNames(c.medium);
        fields.sort();
        EXPECT_EQ(names, fields);
    }

    EditRows tape;
    sc::AddStandards(standards, "Tape", tape);
    const QStringList values = texts(tape, true);
    EXPECT_EQ(values.at(texts(tape).indexOf("THX Certified")), "Yes");
    EXPECT_EQ(values.at(texts(tape).indexOf("Title")), "");   // NUL: no standard
    EditRows ld;
    sc::AddStandards(standards, "LD", ld);
    EXPECT_EQ(texts(ld, true).at(texts(ld).indexOf("CLV / CAV")), "CAV");

    EditRows other = rowsOf({"left over"});
    // The medium must match exactly, including case. An unknown word still clears the list and
    // sets the selection to -1; only the first pass starts with a row to clear.
    for (const char* word : {"tape", "LaserDisc", ""}) {
        sc::AddStandards(standards, word, other);
        EXPECT_TRUE(other.rows.empty()) << word;
        EXPECT_EQ(other.selected, -1) << word;
    }
}

TEST(UpdateValues, WritesRowsIntoSlotsAndEmptiesTheRest)
{
    ValuesRecord values;
    for (int k = 0; k <= 3; ++k)
        values.setValue("Genre", k, QStringLiteral("G%1").arg(k));
    bool refresh = false;

    // The only value removed: slots 1..30 empty, slot 0 untouched.
    ASSERT_TRUE(sc::UpdateValues(values, "Genre", EditRows{}, refresh));
    for (int k = 1; k <= ValuesRecord::LastSlot; ++k)
        EXPECT_TRUE(values.isEmpty("Genre", k)) << k;
    EXPECT_EQ(values.value("Genre", 0), "G0");
    EXPECT_EQ(values.rawValue("Genre", 1).at(0), QChar(0));
    EXPECT_FALSE(refresh);

    // Row order is slot order; a long value is cut to the slot's width.
    const QString fifty(50, QLatin1Char('x'));
    ASSERT_TRUE(sc::UpdateValues(values, "Genre", rowsOf({"Drama", fifty, " Action "}), refresh));
    EXPECT_EQ(values.values("Genre"), (QStringList{"Drama", fifty.left(30), "Action"}));
    // The raw slot keeps the leading blank and is padded to 30 characters; trimming happens when
    // the value is read, which is why the list above shows "Action".
    EXPECT_EQ(values.rawValue("Genre", 3), QString(" Action ").leftJustified(30, ' '));
    EXPECT_TRUE(values.isEmpty("Genre", 4));
    EXPECT_FALSE(refresh);

    // A 31st row has no slot; nothing spills into the next list.
    QStringList many;
    for (int i = 1; i <= 31; ++i)
        many << QStringLiteral("C%1").arg(i);
    // Must be captured before the write, to serve as the reference for spotting an overrun from
    // Country.
    const QString nextList = values.rawValue("Video Norm", 0);
    ASSERT_TRUE(sc::UpdateValues(values, "Country", rowsOf(many), refresh));
    // C31 is dropped without an error: the call still returns true.
    EXPECT_EQ(values.values("Country"), many.mid(0, 30));
    EXPECT_EQ(values.rawValue("Video Norm", 0), nextList);

    // A name that is not exactly a list's changes nothing.
    const QByteArray before = values.bytes();
    for (const char* name : {"genre", "SP/EP", "Languages", ""})
        EXPECT_FALSE(sc::UpdateValues(values, name, rowsOf({"x"}), refresh)) << name;
    EXPECT_EQ(values.bytes(), before);
    EXPECT_FALSE(refresh);
}

TEST(UpdateValues, StatusRowsCarryColourAndWeightAndAskForRefilledLists)
{
    ValuesRecord values;
    values.setValue("Status", 1, "Owned");
    values.setStatusColor(1, 0xff0000);
    values.setStatusBold(1, true);
    values.setValue("Status", 2, "Lent");
    values.setStatusColor(2, 0x00ff00);
    bool refresh = false;

    EditRows rows;
    // Colours are plain integers with red in the low byte, so 255 is red and 0xff0000 is not.
    rows.rows.push_back({"Wanted", QString(), 255, true});   // red, bold
    rows.rows.push_back({"Owned", QString(), 0xff0000, true});
    ASSERT_TRUE(sc::UpdateValues(values, "Status", rows, refresh));
    EXPECT_TRUE(refresh);
    EXPECT_EQ(values.statusText(1), "Wanted");
    // The colour is stored as decimal text padded to 15 characters: three digits and 12 blanks.
    EXPECT_EQ(values.statusColorText(1), "255" + QString(12, ' '));
    EXPECT_EQ(values.statusBoldFlag(1), -1);
    EXPECT_EQ(values.statusText(2), "Owned");
    // "Owned" moved from slot 1 to slot 2, and its row's colour replaced the 0x00ff00 that "Lent"
    // had there.
    EXPECT_EQ(values.statusColor(2), 0xff0000);
    EXPECT_TRUE(values.statusBold(2));
    // Slot 2 lost "Lent": only its text was emptied before "Owned" landed;
    // a slot no row reaches keeps its colour behind the empty text.
    EXPECT_TRUE(values.isEmpty("Status", 3));

    ASSERT_TRUE(sc::UpdateValues(values, "Status", EditRows{}, refresh));
    EXPECT_TRUE(values.isEmpty("Status", 1));
    // 255 and bold are left over from "Wanted", so test a slot for emptiness before relying on its
    // colour or weight.
    EXPECT_EQ(values.statusColor(1), 255);
    EXPECT_TRUE(values.statusBold(1));

    // Any other list leaves the flag as it was.
    refresh = false;
    ASSERT_TRUE(sc::UpdateValues(values, "Genre", rowsOf({"Drama"}), refresh));
    EXPECT_FALSE(refresh);
}
