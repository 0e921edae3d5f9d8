/*
 * Checks the fixed-layout binary records that hold column widths, pick lists, standard values and
 * send-to entries: first their offsets, then their behaviour in memory, then their files. The file
 * tests save through one module and then compare raw bytes or load them into a second module from
 * fresh(), so nothing left in memory can pass for stored data. Failures are steered by two global
 * switches, the atomic-write hook and the next dialog answer, and both must be set before the call
 * that meets them. The last test holds the shipped files against lists of allowed names and
 * minimum sizes.
 */
#include "testutil.h"

#include "core/AtomicFile.h"
#include "core/Dialogs.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/PrefRecords.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>

using platform::Dialogs;
using sc::ColumnArray;
using sc::ColumnsRecord;
using sc::SendToList;
using sc::StandardsRecord;
using sc::ValuesRecord;

namespace {

// The rented-titles list of a main window, as far as the column files see it.
class RentHooks : public sc::MainWindowHooks {
public:
    // What the list reports when columns are saved. Left unset, it offers no widths at all, which
    // is different from offering zeros.
    std::optional<std::array<double, 3>> widths;
    // Stays empty until a load hands widths over, so a test can tell "never called" from "called
    // with zeros".
    std::optional<std::array<int, 3>> applied;
    std::optional<std::array<double, 3>> rentColumnWidths() const override { return widths; }
    void setRentColumnWidths(const std::array<int, 3>& twips) override { applied = twips; }
};

// The same seed gives the same bytes on every run. UntouchedBytesRoundTripExactly relies on this
// to rebuild a file's contents from its seed instead of keeping a copy.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

// Builds the expected contents of a text field: the text at the left, the rest filled with blanks.
// The text must not be longer than the width; cut values are spelt out in the tests instead.
QByteArray padded(const QByteArray& text, int width, char pad = ' ')
{
    return text + QByteArray(width - text.size(), pad);
}

// Ties a file name to its record length and its load and save functions, so that one loop can put
// all four records through the same round trip.
struct FileKind {
    const char* file;
    int length;
    std::function<bool(sc::Module&)> load, save;
};

// The order counts: the round-trip test gives the entries seeds 7, 8, 9 and 10 in turn and later
// rebuilds the send-to file from seed 10. A new entry before the last one would shift that seed.
const FileKind kFiles[] = {
    {"Data01.kll", ColumnsRecord::Length, sc::LoadColumns, sc::SaveColumns},
    {"Data02.kll", ValuesRecord::Length, sc::LoadValues, sc::SaveValues},
    {"data03.kll", StandardsRecord::Length, sc::LoadStandards, sc::SaveStandards},
    {"Data08.kll", SendToList::Length, sc::LoadSendTos, sc::SaveSendTos},
};

} // namespace

// Gives each test a module whose AppDir is the program folder of the temporary home, so loads and
// saves work on files that the test can also read and write directly.
class PrefRecordsTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<sc::Module>();
        m->AppDir = appDir();
    }
    // The hook is global, so one that refuses writes would also fail the saves of later tests. The
    // retry hook also refers to a local variable of its test body and must not be called once that
    // is gone. The module goes before the home it points into.
    void TearDown() override
    {
        platform::setAtomicWriteHook({});
        m.reset();
        TempHome::TearDown();
    }
    // A second module over the same folder, with records nobody has filled. A value found in it
    // after a load can only have come from the file.
    std::unique_ptr<sc::Module> fresh()
    {
        auto n = std::make_unique<sc::Module>();
        n->AppDir = appDir();
        return n;
    }
    // Hidden files are listed too, so a temporary file left behind by a save would show up. The
    // sort goes by character code, which puts capitals before small letters: "DATA08.KLL" comes
    // before "data02.kll".
    QStringList appFiles() const
    {
        QStringList f = QDir(appDir()).entryList(QDir::Files | QDir::Hidden);
        std::sort(f.begin(), f.end());
        return f;
    }

    std::unique_ptr<sc::Module> m;
};

// ------------------------------------------------------------------ layouts

TEST(PrefLayout, ColumnArraysAndEntries)
{
    // Each entry takes 27 bytes, 25 for the name and 2 for the width, and the arrays follow one
    // another: 61 * 27 = 1647 is where Tape starts. Rent stores 5 entries but uses only up to 3,
    // so the stored count and the last usable entry have to be kept apart.
    struct Case { ColumnArray a; int offset, entries, last; } cases[] = {
        {ColumnArray::All, 0, 61, 60},        {ColumnArray::Tape, 1647, 61, 60}, {ColumnArray::LD, 3294, 61, 60},
        {ColumnArray::DVD, 4941, 61, 60},     {ColumnArray::Rent, 6588, 5, 3},   {ColumnArray::Customers, 6723, 16, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnsRecord::arrayOffset(c.a), c.offset);
        EXPECT_EQ(ColumnsRecord::entryCount(c.a), c.entries);
        EXPECT_EQ(ColumnsRecord::lastEntry(c.a), c.last);
        EXPECT_EQ(ColumnsRecord::entryOffset(c.a, 2), c.offset + 54);
        // Entries count from 0, so the entry count itself is the first index outside the array. It
        // must give -1 and not the offset of the next array.
        EXPECT_EQ(ColumnsRecord::entryOffset(c.a, c.entries), -1);
    }
    // The last Customers entry has to end exactly at the record length: 6723 + 15 * 27 + 27 =
    // 7155.
    EXPECT_EQ(ColumnsRecord::entryOffset(ColumnArray::Customers, 15) + 27, ColumnsRecord::Length);
    EXPECT_EQ(ColumnsRecord::arrayByName("Customers"), ColumnArray::Customers);
    EXPECT_FALSE(ColumnsRecord::arrayByName("LaserDiscs").has_value());
}

TEST(PrefLayout, PickListsInStoredOrder)
{
    // Every list has 31 slots, 0 to 30, so each offset is the one before plus 31 times its width:
    // Genre takes 31 * 30 = 930 bytes and Country starts there. Status is the exception, since its
    // slots carry more than the 30 bytes of text.
    struct Case { const char* list; int width, offset; } cases[] = {
        {"Genre", 30, 0},          {"Country", 40, 930},      {"Video Norm", 10, 2170}, {"SP / EP", 20, 2480},
        {"Source", 30, 3100},      {"Aspect Ratio", 20, 4030}, {"Sound Mix", 30, 4650}, {"Region Code", 50, 5580},
        {"CLV / CAV", 15, 7130},   {"System", 10, 7595},      {"Packaging", 20, 7905},  {"Color", 30, 8525},
        {"Language", 40, 9455},    {"Extras", 50, 10695},     {"Format", 10, 12245},    {"Studio", 30, 12555},
        {"Status", 30, 13485},     {"Retailer", 30, 14942},
    };
    ASSERT_EQ(ValuesRecord::listNames().size(), 18);
    int i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ValuesRecord::listNames().at(i++), c.list);
        EXPECT_EQ(ValuesRecord::slotWidth(c.list), c.width) << c.list;
        EXPECT_EQ(ValuesRecord::listOffset(c.list), c.offset) << c.list;
    }
    // A Status slot is 47 bytes: 30 for the text, 15 for the colour as text and 2 for the bold
    // flag. Slot 2 therefore starts 94 bytes into the list, and the whole list takes 31 * 47 =
    // 1457 bytes, up to Retailer at 14942.
    EXPECT_EQ(ValuesRecord::slotOffset("Status", 2), 13485 + 94);
    EXPECT_EQ(ValuesRecord::slotOffset("Retailer", 30) + 30, ValuesRecord::Length);
    // Names compare exactly.
    EXPECT_EQ(ValuesRecord::listIndex("SP / EP"), 3);
    EXPECT_EQ(ValuesRecord::listIndex("sp / ep"), -1);
    EXPECT_EQ(ValuesRecord::slotOffset("Genre", 31), -1);
}

TEST(PrefLayout, StandardsFieldsAtTheirOffsets)
{
    // The offset counts from the start of the medium's own block; the loop below adds the base of
    // the medium.
    struct F { const char* name; int width, at; };
    const std::vector<F> tape = {
        {"Title", 50, 0}, {"Number", 10, 50}, {"Genre", 50, 60}, {"Country", 50, 110}, {"Year", 10, 160},
        {"Runtime", 10, 170}, {"Rating", 50, 180}, {"Date", 10, 230}, {"Released", 10, 240},
        {"Language", 50, 250}, {"Subtitles", 50, 300}, {"Aspect Ratio", 20, 350}, {"Sound Mix", 50, 370},
        {"Color", 50, 420}, {"Video Norm", 50, 470}, {"Status", 50, 520}, {"Length", 10, 570},
        {"Position", 15, 580}, {"Channel", 20, 595}, {"System", 50, 615}, {"SP / EP", 30, 665},
        {"Source", 50, 695}, {"THX Certified", 10, 745}, {"Box Set", 10, 755}, {"Closed Captioned", 10, 765},
        {"Studio", 50, 775}, {"Retailer", 50, 825}, {"Price", 10, 875}, {"Price Paid", 10, 885},
        {"Director", 50, 895}, {"Producer", 50, 945}, {"Writer", 50, 995}, {"Cinematographer", 50, 1045},
        {"Editor", 50, 1095}, {"Composer", 50, 1145}};
    // Fields of the same name may differ in width between media: Runtime has 50 bytes here and 10
    // for tapes, Aspect Ratio 10 instead of 20. Widths and offsets therefore have to be looked up
    // by medium and field together.
    const std::vector<F> dvd = {
        {"Title", 50, 0}, {"Number", 10, 50}, {"Genre", 50, 60}, {"Country", 50, 110}, {"Year", 10, 160},
        {"Runtime", 50, 170}, {"Rating", 50, 220}, {"Date", 10, 270}, {"Released", 10, 280},
        {"Language", 50, 290}, {"Subtitles", 50, 340}, {"Aspect Ratio", 10, 390}, {"Sound Mix", 50, 400},
        {"Color", 50, 450}, {"Video Norm", 50, 500}, {"Status", 50, 550}, {"Region Code", 50, 600},
        {"Discs", 5, 650}, {"Chapters", 5, 655}, {"Bitrate", 10, 660}, {"Packaging", 50, 670},
        {"THX Certified", 10, 720}, {"Box Set", 10, 730}, {"Closed Captioned", 10, 740},
        {"16:9 Enhanced", 10, 750}, {"Interactive Menus", 10, 760}, {"Format", 10, 770}, {"Studio", 50, 780},
        {"Retailer", 50, 830}, {"Price", 10, 880}, {"Price Paid", 10, 890}, {"Director", 50, 900},
        {"Producer", 50, 950}, {"Writer", 50, 1000}, {"Cinematographer", 50, 1050}, {"Editor", 50, 1100},
        {"Composer", 50, 1150}};
    const std::vector<F> ld = {
        {"Title", 50, 0}, {"Number", 10, 50}, {"Genre", 50, 60}, {"Country", 50, 110}, {"Year", 10, 160},
        {"Runtime", 10, 170}, {"Rating", 50, 180}, {"Date", 10, 230}, {"Released", 10, 240},
        {"Language", 50, 250}, {"Subtitles", 50, 300}, {"Aspect Ratio", 20, 350}, {"Sound Mix", 50, 370},
        {"Color", 50, 420}, {"Video Norm", 50, 470}, {"Status", 50, 520}, {"CLV / CAV", 20, 570},
        {"Sides", 10, 590}, {"Chapters", 5, 600}, {"THX Certified", 10, 605}, {"Closed Captioned", 10, 615},
        {"Box Set", 10, 625}, {"Studio", 50, 635}, {"Retailer", 50, 685}, {"Price", 10, 735},
        {"Price Paid", 10, 745}, {"Director", 50, 755}, {"Producer", 50, 805}, {"Writer", 50, 855},
        {"Cinematographer", 50, 905}, {"Editor", 50, 955}, {"Composer", 50, 1005}};
    // Each base is the sum of the blocks before it: the tape block ends at 1145 + 50 = 1195, and
    // the DVD block of 1200 bytes brings the LD block to 2395.
    const struct { const char* medium; int base; const std::vector<F>& fields; } media[] = {
        {"Tape", 0, tape}, {"DVD", 1195, dvd}, {"LD", 2395, ld}};

    EXPECT_EQ(StandardsRecord::media(), QStringList({"Tape", "DVD", "LD"}));
    for (const auto& md : media) {
        EXPECT_EQ(StandardsRecord::mediumOffset(md.medium), md.base);
        QStringList names;
        for (const F& f : md.fields) {
            names << f.name;
            EXPECT_EQ(StandardsRecord::fieldWidth(md.medium, f.name), f.width) << md.medium << " " << f.name;
            EXPECT_EQ(StandardsRecord::fieldOffset(md.medium, f.name), md.base + f.at) << md.medium << " " << f.name;
        }
        // Compares the order as well as the names, since the stored order is what fixes the
        // offsets.
        EXPECT_EQ(StandardsRecord::fieldNames(md.medium), names);
    }
    EXPECT_EQ(StandardsRecord::fieldOffset("LD", "Composer") + 50, StandardsRecord::Length);
    EXPECT_FALSE(StandardsRecord::hasField("Tape", "Region Code"));
    EXPECT_TRUE(StandardsRecord::fieldNames("LaserDisc").isEmpty());
}

// ------------------------------------------------------------------ in memory

TEST(PrefMemory, ColumnWidthsAreClampedToTheSixteenBitField)
{
    // Widths are rounded to the nearest twip and then held between 0 and 32767, the largest value
    // of the signed 16-bit field. Without the upper limit 40000 would wrap to a negative number.
    // NaN fits no range and has to become 0.
    struct Case { double twips; qint16 stored; } cases[] = {
        {1440, 1440}, {1439.6, 1440}, {40000, 32767}, {32767.4, 32767}, {-5, 0}, {0, 0}, {std::nan(""), 0},
    };
    ColumnsRecord c;
    for (const Case& k : cases) {
        ASSERT_TRUE(c.setWidth(ColumnArray::DVD, 4, k.twips));
        EXPECT_EQ(c.width(ColumnArray::DVD, 4), k.stored) << k.twips;
    }
    // Rent entries run from 0 to 4; a width outside them is refused with false.
    EXPECT_FALSE(c.setWidth(ColumnArray::Rent, 5, 100));
}

TEST(PrefMemory, EmptyingAStatusSlotKeepsItsColourAndWeight)
{
    ValuesRecord v;
    v.setValue("Status", 3, "Wanted");
    v.setStatusColor(3, 32768);
    v.setStatusBold(3, true);
    EXPECT_EQ(v.findStatus("Wanted"), 3);
    // Statuses compare with their exact case, and 0 means not found, so callers have to treat a
    // result of 0 as no slot.
    EXPECT_EQ(v.findStatus("wanted"), 0);
    v.setNul("Status", 3);
    EXPECT_TRUE(v.isEmpty("Status", 3));
    EXPECT_EQ(v.statusColor(3), 32768);
    EXPECT_TRUE(v.statusBold(3));
    // An emptied slot must not be found by searching for the empty text.
    EXPECT_EQ(v.findStatus(""), 0);
    EXPECT_FALSE(v.setValue("Genres", 1, "x"));
    // A record that never held "Wanted" has to come out byte for byte the same, so emptying leaves
    // no rest of the old text behind in the slot.
    ValuesRecord ref;
    ref.setNul("Status", 3);
    ref.setStatusColor(3, 32768);
    ref.setStatusBold(3, true);
    EXPECT_EQ(v.bytes(), ref.bytes());
}

TEST(PrefMemory, ColourNumbersReadTheLeadingNumber)
{
    // Blanks before the number are skipped and reading stops at the first character that is not a
    // digit, so "12abc" gives 12. Text without a number counts as 0, which is what an empty colour
    // field yields.
    struct Case { const char* text; qint64 n; } cases[] = {
        {"255            ", 255}, {"  16711680", 16711680}, {"12abc", 12}, {"", 0}, {"abc", 0}, {"-1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValuesRecord::leadingNumber(c.text), c.n) << c.text;
    // Red sits in the lowest byte and blue in the third: 255 is pure red, and a blue of 192 (0xC0)
    // becomes 0xC00000. This is the reverse of the usual RRGGBB order.
    EXPECT_EQ(ValuesRecord::toColor(255), QColor(255, 0, 0));
    EXPECT_EQ(ValuesRecord::fromColor(QColor(0, 0, 192)), 0xC00000);
}

TEST(PrefMemory, SendToEntries)
{
    SendToList s;
    EXPECT_TRUE(s.isUnused(1));
    // Exactly 150 bytes with the slash, the full width of the path field; the next one is a single
    // byte over.
    const QString fits = "/" + QString(149, 'p');
    const QString tooLong = "/" + QString(150, 'p');
    EXPECT_TRUE(s.setDatabase(2, fits));
    EXPECT_EQ(s.database(2), fits);
    // A path that does not fit is refused, not cut; a path in any script
    // fits when its bytes do.
    EXPECT_FALSE(s.setDatabase(2, tooLong));
    EXPECT_EQ(s.database(2), fits);
    const QString cyrillic = QString::fromUtf8("/home/\u0416\u0435\u043d\u044f/x.twdb");
    EXPECT_TRUE(s.setDatabase(2, cyrillic));
    EXPECT_EQ(s.database(2), cyrillic);
    // The limit counts bytes in UTF-8 and not characters: 75 letters of two bytes each and the
    // slash make 151, though the text has only 76 characters.
    EXPECT_FALSE(s.setDatabase(2, "/" + QString(75, QChar(0x416))));   // 151 bytes
    EXPECT_EQ(s.database(2), cyrillic);

    // A caption that starts with a blank leaves the entry unused, even though entry 2 holds a path
    // at this point.
    EXPECT_TRUE(s.setCaption(2, " Away"));
    EXPECT_TRUE(s.isUnused(2));
    // Captions are cut to their 30 bytes, unlike paths: a shortened caption is still readable,
    // while a shortened path would name another file.
    s.setCaption(3, QString(35, 'c'));
    EXPECT_EQ(s.caption(3), QString(30, 'c'));
    s.setCaption(4, "Home");
    s.setDatabase(4, "/data/My Collection.twdb");
    EXPECT_EQ(s.find(" Home  "), 4);
    EXPECT_EQ(s.homePath(), "/data/My Collection.twdb");
    s.clear(4);
    // Entries count from 1, so entry 4 starts at 3 * 180. Clearing fills caption and path with
    // blanks, not with NUL bytes, and the entry still has to count as unused.
    EXPECT_EQ(s.bytes().mid(3 * 180, 180), QByteArray(180, ' '));
    EXPECT_TRUE(s.isUnused(4));
    EXPECT_EQ(s.homePath(), "");
}

// ------------------------------------------------------------------ files

TEST_F(PrefRecordsTest, FirstRunSendToFile)
{
    const QString home = appDir() + "My Collection.twdb";
    ASSERT_TRUE(m->SendTos.setCaption(1, "Home"));
    ASSERT_TRUE(m->SendTos.setDatabase(1, home));
    ASSERT_TRUE(sc::SaveSendTos(*m));

    const QByteArray file = readAll(appDir() + "Data08.kll");
    // Twenty entries of 180 bytes each, a caption of 30 and a path of 150. The whole record is
    // written even when only one entry is filled.
    ASSERT_EQ(file.size(), 3600);
    EXPECT_EQ(file.left(30), padded("Home", 30));
    EXPECT_EQ(file.mid(30, 150), padded(home.toLatin1(), 150));
    // The 19 entries never set stay NUL, while the one that was set is filled up with blanks. Both
    // forms occur in the same file, so the reader has to cope with either.
    EXPECT_EQ(file.mid(180), QByteArray(3420, '\0'));

    auto n = fresh();
    ASSERT_TRUE(sc::LoadSendTos(*n));
    EXPECT_EQ(n->SendTos.homePath(), home);
    for (int i = 2; i <= 20; ++i)
        EXPECT_TRUE(n->SendTos.isUnused(i));
}

TEST_F(PrefRecordsTest, MissingValuesFileIsCreatedEmptyAndLaterSavedWhole)
{
    // A missing file is no error: the load succeeds, leaves an empty file in its place and keeps
    // every slot empty. Only a later save brings the file to its full length.
    ASSERT_TRUE(sc::LoadValues(*m));
    EXPECT_EQ(appFiles(), QStringList({"Data02.kll"}));
    EXPECT_EQ(readAll(appDir() + "Data02.kll").size(), 0);
    for (const QString& list : ValuesRecord::listNames())
        for (int k = 1; k <= 30; ++k)
            ASSERT_TRUE(m->Values.isEmpty(list, k)) << list.toStdString() << k;

    ASSERT_TRUE(sc::SaveValues(*m));
    EXPECT_EQ(readAll(appDir() + "Data02.kll"), QByteArray(15872, '\0'));
}

TEST_F(PrefRecordsTest, ValuesFileBytes)
{
    // A red, bold status; a genre longer than its slot.
    m->Values.setValue("Status", 1, "Lost");
    m->Values.setStatusColor(1, 255);
    m->Values.setStatusBold(1, true);
    m->Values.setValue("Genre", 2, QString(35, 'g'));
    // Slot 30 is the last of the last list, so a wrong slot width anywhere before it would move
    // this text. The two special characters test the 8-bit encoding.
    m->Values.setValue("Retailer", 30, QString::fromUtf8("Caf\u00e9 \u20ac"));
    ASSERT_TRUE(sc::SaveValues(*m));

    const QByteArray f = readAll(appDir() + "Data02.kll");
    ASSERT_EQ(f.size(), 15872);
    // Slot 0 is left out by the callers' numbering, so status 1 starts 47 bytes into the list,
    // with its colour 30 and its bold flag 45 bytes further on.
    EXPECT_EQ(f.mid(13485 + 47, 30), padded("Lost", 30));
    EXPECT_EQ(f.mid(13485 + 47 + 30, 15), padded("255", 15));
    // True is stored as the 16-bit number -1, hence both bytes are FF.
    EXPECT_EQ(f.mid(13485 + 47 + 45, 2), QByteArray("\xFF\xFF"));
    // Genre slot 2 lies at 2 * 30 = 60. The 35 letters are cut to 30, and the NUL bytes at 90
    // prove that the rest did not run over into slot 3.
    EXPECT_EQ(f.mid(60, 30), QByteArray(30, 'g'));
    EXPECT_EQ(f.mid(90, 30), QByteArray(30, '\0'));
    // One byte per character in the Windows-1252 code page: e with acute is E9 and the euro sign
    // 80. In UTF-8 the same text would take more bytes.
    EXPECT_EQ(f.mid(14942 + 30 * 30, 30), padded("Caf\xe9 \x80", 30));

    auto n = fresh();
    ASSERT_TRUE(sc::LoadValues(*n));
    EXPECT_EQ(n->Values.statusText(1), "Lost");
    EXPECT_EQ(n->Values.statusColor(1), 255);
    EXPECT_TRUE(n->Values.statusBold(1));
    EXPECT_EQ(n->Values.value("Genre", 2), QString(30, 'g'));
    EXPECT_EQ(n->Values.value("Retailer", 30), QString::fromUtf8("Caf\u00e9 \u20ac"));
    EXPECT_EQ(n->Values.rawValue("Genre", 2).size(), 30);
}

TEST_F(PrefRecordsTest, ColumnsFileBytesAndRentWidths)
{
    RentHooks hooks;
    // One width for each case: a fraction to round, one above the 16-bit limit and a negative one.
    // The save takes them from the list and puts them into the Rent entries 1 to 3.
    hooks.widths = std::array<double, 3>{3000.4, 50000, -20};
    // Main does not own the hooks; it points at a local object, which has to stay alive during
    // each load and save.
    m->Main = &hooks;
    m->Columns.setName(ColumnArray::DVD, 1, "Title");
    m->Columns.setWidth(ColumnArray::DVD, 1, 1440);
    m->Columns.setName(ColumnArray::Customers, 1, "Name");
    ASSERT_TRUE(sc::SaveColumns(*m));

    const QByteArray f = readAll(appDir() + "Data01.kll");
    ASSERT_EQ(f.size(), 7155);
    EXPECT_EQ(f.mid(4941 + 27, 25), padded("Title", 25));
    // Low byte first: 1440 is 0x05A0.
    EXPECT_EQ(f.mid(4941 + 27 + 25, 2), QByteArray("\xA0\x05"));
    // Rent starts at 6588, so the width of entry 1 is at 6588 + 27 + 25 = 6640, and the next two
    // follow 27 bytes apart.
    EXPECT_EQ(f.mid(6640, 2), QByteArray("\xB8\x0B"));   // 3000
    EXPECT_EQ(f.mid(6667, 2), QByteArray("\xFF\x7F"));   // clamped to 32767
    EXPECT_EQ(f.mid(6694, 2), QByteArray("\0\0", 2));     // no negative width
    EXPECT_EQ(f.mid(6723 + 27, 25), padded("Name", 25));

    // Loading hands the three widths back to the list.
    auto n = fresh();
    RentHooks list;
    n->Main = &list;
    ASSERT_TRUE(sc::LoadColumns(*n));
    ASSERT_TRUE(list.applied.has_value());
    EXPECT_EQ(*list.applied, (std::array<int, 3>{3000, 32767, 0}));
    EXPECT_EQ(n->Columns.name(ColumnArray::DVD, 1), "Title");
    EXPECT_EQ(n->Columns.width(ColumnArray::DVD, 1), 1440);

    // Without a rented-titles list the stored widths stay.
    auto o = fresh();
    ASSERT_TRUE(sc::LoadColumns(*o));
    ASSERT_TRUE(sc::SaveColumns(*o));
    EXPECT_EQ(readAll(appDir() + "Data01.kll"), f);
}

TEST_F(PrefRecordsTest, StandardsFileBytes)
{
    m->Standards.setValue("DVD", "16:9 Enhanced", "Yes");
    m->Standards.setValue("LD", "Sides", "2");
    m->Standards.setValue("Tape", "Status", "Owned");
    m->Standards.setNul("Tape", "Status");
    EXPECT_FALSE(m->Standards.setValue("Tape", "16:9 Enhanced", "Yes"));
    ASSERT_TRUE(sc::SaveStandards(*m));

    const QByteArray f = readAll(appDir() + "data03.kll");
    ASSERT_EQ(f.size(), 3450);
    EXPECT_EQ(f.mid(1195 + 750, 10), padded("Yes", 10));
    EXPECT_EQ(f.mid(2395 + 590, 10), padded("2", 10));
    // An emptied field is marked by a NUL in its first byte and blanks after it, so nothing of
    // "Owned" is left.
    EXPECT_EQ(f.mid(520, 50), QByteArray(1, '\0') + QByteArray(49, ' '));

    auto n = fresh();
    ASSERT_TRUE(sc::LoadStandards(*n));
    EXPECT_EQ(n->Standards.value("DVD", "16:9 Enhanced"), "Yes");
    EXPECT_TRUE(n->Standards.isEmpty("Tape", "Status"));
    EXPECT_EQ(n->Standards.value("Tape", "Status"), "");
    // Title was never set and is NUL throughout; it has to count as empty just like the field with
    // one NUL and 49 blanks.
    EXPECT_TRUE(n->Standards.isEmpty("Tape", "Title"));
}

TEST_F(PrefRecordsTest, UntouchedBytesRoundTripExactly)
{
    quint32 seed = 7;
    for (const FileKind& k : kFiles) {
        // Longer than the record: the bytes after it are left alone as well.
        const QByteArray original = randomBytes(k.length + 13, seed++);
        writeAll(appDir() + k.file, original);
        ASSERT_TRUE(k.load(*m)) << k.file;
        ASSERT_TRUE(k.save(*m)) << k.file;
        EXPECT_EQ(readAll(appDir() + k.file), original) << k.file;
    }
    // And one field changed changes just that field.
    m->SendTos.setCaption(20, "Archive");
    ASSERT_TRUE(sc::SaveSendTos(*m));
    // The send-to file was the fourth in the loop, so its seed was 10. Entry 20 starts at 19 * 180
    // = 3420, and only its 30 caption bytes may differ.
    QByteArray expected = randomBytes(SendToList::Length + 13, 10);
    expected.replace(19 * 180, 30, padded("Archive", 30));
    EXPECT_EQ(readAll(appDir() + "Data08.kll"), expected);
    EXPECT_EQ(appFiles().size(), 4);
}

TEST_F(PrefRecordsTest, ShortFileLeavesTheFieldsItDoesNotHold)
{
    m->Values.setValue("Genre", 1, "Before");
    m->Values.setValue("Country", 1, "Before");
    m->Values.setValue("Retailer", 5, "Kept");
    ValuesRecord onFile;
    onFile.setValue("Genre", 1, "Drama");
    // The slot is 40 bytes wide, but the file will end after 20 of them. The text itself would fit
    // into those 20, so the check further down shows that a field counts only when all its bytes
    // are there.
    onFile.setValue("Country", 0, "Cut off");
    // The whole Genre list and half of Country slot 0.
    writeAll(appDir() + "Data02.kll", onFile.bytes().left(930 + 20));

    ASSERT_TRUE(sc::LoadValues(*m));
    EXPECT_EQ(m->Values.value("Genre", 1), "Drama");
    EXPECT_TRUE(m->Values.isEmpty("Country", 0));
    EXPECT_EQ(m->Values.value("Country", 1), "Before");
    EXPECT_EQ(m->Values.value("Retailer", 5), "Kept");
    // Loading a short file does not lengthen it.
    EXPECT_EQ(readAll(appDir() + "Data02.kll").size(), 950);
}

TEST_F(PrefRecordsTest, FilesAreFoundWhateverTheCaseOfTheirNames)
{
    SendToList s;
    s.setCaption(1, "Home");
    s.setDatabase(1, "/x/Home.twdb");
    writeAll(appDir() + "DATA08.KLL", s.bytes());
    ValuesRecord v;
    v.setValue("Genre", 1, "Drama");
    writeAll(appDir() + "data02.kll", v.bytes());

    ASSERT_TRUE(sc::LoadSendTos(*m));
    ASSERT_TRUE(sc::LoadValues(*m));
    EXPECT_EQ(m->SendTos.homePath(), "/x/Home.twdb");
    EXPECT_EQ(m->Values.value("Genre", 1), "Drama");

    m->Values.setValue("Genre", 2, "Comedy");
    ASSERT_TRUE(sc::SaveValues(*m));
    ASSERT_TRUE(sc::SaveSendTos(*m));
    // Saved over the files as they are spelt; no second file appears.
    EXPECT_EQ(appFiles(), QStringList({"DATA08.KLL", "data02.kll"}));
    ValuesRecord back;
    // Puts the raw bytes straight into the record, so the check does not depend on the load
    // function.
    back.bytes() = readAll(appDir() + "data02.kll");
    EXPECT_EQ(back.value("Genre", 2), "Comedy");
}

TEST_F(PrefRecordsTest, FailedSaveLeavesTheOldFileAndReportsIt)
{
    m->Values.setValue("Genre", 1, "Old");
    ASSERT_TRUE(sc::SaveValues(*m));
    const QByteArray old = readAll(appDir() + "Data02.kll");

    platform::setAtomicWriteHook([](const QString&) { return false; });
    m->Values.setValue("Genre", 1, "New");
    // The answer is set before the save, since the dialog comes up inside it. Cancel ends the
    // attempt and makes the save return false.
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(sc::SaveValues(*m));
    EXPECT_EQ(readAll(appDir() + "Data02.kll"), old);
    EXPECT_EQ(appFiles(), QStringList({"Data02.kll"}));
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_TRUE(Dialogs::shownTexts().at(0).contains("Data02.kll"));
    // The failed save keeps the new value in memory, so the user's change is not lost and can be
    // saved again.
    EXPECT_EQ(m->Values.value("Genre", 1), "New");

    // Retry after the disk has room again writes the new record.
    int calls = 0;
    // Refuses the first write and lets the second through: calls is 1 on the first attempt, and 1
    // > 1 is false. Saving can therefore succeed only by really trying again.
    platform::setAtomicWriteHook([&calls](const QString&) { return ++calls > 1; });
    Dialogs::setNextAnswer(Dialogs::Answer::Retry);
    EXPECT_TRUE(sc::SaveValues(*m));
    ValuesRecord back;
    back.bytes() = readAll(appDir() + "Data02.kll");
    EXPECT_EQ(back.value("Genre", 1), "New");
}

TEST_F(PrefRecordsTest, UnreadableFileLeavesTheRecordAsItWas)
{
    m->Columns.setName(ColumnArray::All, 1, "Title");
    QDir().mkpath(appDir() + "Data01.kll");   // a folder where the file should be
    RentHooks hooks;
    m->Main = &hooks;
    Dialogs::setNextAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(sc::LoadColumns(*m));
    EXPECT_EQ(m->Columns.name(ColumnArray::All, 1), "Title");
    // The widths must not reach the list after a failed load, or it would be resized from a record
    // that was never read.
    EXPECT_FALSE(hooks.applied.has_value());
    EXPECT_EQ(Dialogs::shownTexts().size(), 1);
}

// ------------------------------------------------------------------ shipped files

namespace {
// Column names that all four title arrays may use; the names belonging to one medium are added to
// them in the test.
const QStringList kShared = {
    "Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Released", "Date", "Language",
    "Subtitles", "Aspect Ratio", "Sound Mix", "Color", "Extras", "Video Norm", "Status", "Studio", "Retailer",
    "Price", "Price Paid", "THX Certified", "Closed Captioned", "Box Set", "Director", "Producer", "Writer",
    "Cinematographer", "Editor", "Composer", "StarsMovie", "StarsAudio", "StarsVideo", "StarsExtras", "URL",
    "Customer", "RentDate"};
}

TEST_F(PrefRecordsTest, ShippedFilesGiveANewUserAUsefulProgram)
{
    for (const char* f : {"Data01.kll", "Data02.kll", "data03.kll"})
        ASSERT_TRUE(QFile::copy(shareDir() + f, appDir() + f)) << f;
    ASSERT_TRUE(sc::LoadColumns(*m));
    ASSERT_TRUE(sc::LoadValues(*m));
    ASSERT_TRUE(sc::LoadStandards(*m));

    const QStringList tapeOwn = {"System", "SP / EP", "Source", "Length", "Position", "Channel"};
    const QStringList ldOwn = {"CLV / CAV", "Sides", "Chapters"};
    const QStringList dvdOwn = {"Region Code", "Discs", "Chapters", "Bitrate", "Format", "Packaging",
                                "Interactive Menus", "16:9 Enhanced"};
    const QStringList customer = {"Name", "ID", "Street", "Zip Code", "City", "State", "Country", "Phone",
                                  "Cellular", "Fax", "Email", "Homepage"};
    // Rent is missing here because only the widths of its three entries are checked, further down.
    const struct { ColumnArray a; QStringList allowed; const char* first; } arrays[] = {
        {ColumnArray::All, kShared, "Title"},          {ColumnArray::Tape, kShared + tapeOwn, "Title"},
        {ColumnArray::LD, kShared + ldOwn, "Title"},   {ColumnArray::DVD, kShared + dvdOwn, "Title"},
        {ColumnArray::Customers, customer, "Name"},
    };
    for (const auto& a : arrays) {
        EXPECT_EQ(m->Columns.name(a.a, 1), a.first);
        int used = 0;
        // Counts the filled entries from 1 up to the first empty one, stopping at the last usable
        // entry. The loop after it then demands that everything beyond is empty, so no column can
        // hide behind a gap.
        while (used < ColumnsRecord::lastEntry(a.a) && !m->Columns.isEmpty(a.a, used + 1))
            ++used;
        EXPECT_GE(used, 3);
        for (int k = 1; k <= ColumnsRecord::lastEntry(a.a); ++k) {
            if (k > used) {
                EXPECT_TRUE(m->Columns.isEmpty(a.a, k)) << "gap before entry " << k;
                continue;
            }
            EXPECT_TRUE(a.allowed.contains(m->Columns.name(a.a, k))) << m->Columns.name(a.a, k).toStdString();
            EXPECT_GT(m->Columns.width(a.a, k), 300);
        }
    }
    for (int k = 1; k <= 3; ++k)
        EXPECT_GT(m->Columns.width(ColumnArray::Rent, k), 300);

    for (const QString& list : ValuesRecord::listNames()) {
        QStringList values = m->Values.values(list);
        EXPECT_GE(values.size(), 3) << list.toStdString();
        // removeDuplicates returns how many values it took out, so 0 means that each value is
        // listed once.
        EXPECT_EQ(values.removeDuplicates(), 0) << list.toStdString();
    }
    const int owned = m->Values.findStatus("Owned");
    ASSERT_GT(owned, 0);
    for (int k = 1; k <= 30 && !m->Values.isEmpty("Status", k); ++k) {
        const qint16 bold = m->Values.statusBoldFlag(k);
        EXPECT_TRUE(bold == 0 || bold == -1);
        // The stored colour has to be the plain decimal number and nothing else. Reading alone
        // would not notice text after the number, since only the leading digits count.
        EXPECT_EQ(m->Values.statusColorText(k).trimmed(), QString::number(m->Values.statusColor(k)));
    }

    for (const QString& medium : StandardsRecord::media()) {
        EXPECT_EQ(m->Standards.value(medium, "Status"), "Owned");
        EXPECT_TRUE(m->Standards.isEmpty(medium, "Title"));
        for (const QString& field : StandardsRecord::fieldNames(medium)) {
            // A preset is either marked empty or has text to show; a field that is neither would
            // give the user a blank default.
            if (!m->Standards.isEmpty(medium, field)) {
                EXPECT_FALSE(m->Standards.value(medium, field).isEmpty()) << field.toStdString();
            }
        }
    }
}
