/*
 * Checks the print layout reader and writer against the shipped layouts and against one fixture
 * file. Most tests take the fixture's bytes, exchange or drop one line with withLine, parse the
 * result and look at the layout or at the error text. The round trips compare written bytes with
 * the bytes read, so they hold the writer to order, spacing and number forms as well as to values.
 * The tests that save work on files under path(), and no test relies on what another one left
 * behind.
 */
#include "testutil.h"

#include "core/AtomicFile.h"
#include "core/Win1252.h"
#include "reports/PrintLayout.h"
#include "store/Schema.h"

#include <QFile>
#include <QRegularExpression>

using namespace sc::print;

namespace {

// The macro is joined to the text beside it while compiling, so the build has to define it as a
// string literal, without a slash at its end.
QString fixture(const QString& name)
{
    return QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/reports/fixtures/print/") + name;
}

// The file is opened without text mode, so its CRLF line ends reach the parser and the byte
// comparisons as they are on disk.
QByteArray fixtureBytes()
{
    QFile f(fixture("Fixture.vrd"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture with one line replaced (the first line equal to `from`, blanks
// ignored), or removed when `to` is null.
QByteArray withLine(const QByteArray& file, const QString& section, const QString& from, const char* to)
{
    // The split is at LF, so a line keeps its CR. Comparisons use the trimmed copy, while the
    // untouched lines go back into the result unchanged.
    QList<QByteArray> lines = file.split('\n');
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = QString::fromLatin1(lines[i]).trimmed();
        // A header switches inSection before the line itself is compared, so a section's own
        // header can be replaced too, as the "[Style 10]" case does. The section also keeps equal
        // lines apart: Top reads 3 in [Style 3] and again in [Style 7], since 7 % 4 is 3.
        if (t.startsWith('['))
            inSection = t.compare('[' + section + ']', Qt::CaseInsensitive) == 0;
        if (inSection && t == from) {
            // The old line's CR went with it, so the new one gets its own, and the join adds the
            // LF. A replacement may hold "\r\n" inside and then becomes two lines, as "Align =
            // 1\r\nAlign = 2" does.
            if (to)
                lines[i] = QByteArray(to) + '\r';
            else
                lines.removeAt(i);
            return lines.join('\n');
        }
    }
    // A line that is not found fails the test here. Without this a mistyped case would parse the
    // unchanged fixture and could pass for the wrong reason.
    ADD_FAILURE() << "no line " << from.toStdString() << " in [" << section.toStdString() << "]";
    return file;
}

// The line number of a line of the fixture (from 1).
int lineOf(const QByteArray& file, const QString& section, const QString& text)
{
    const QList<QByteArray> lines = file.split('\n');
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = QString::fromLatin1(lines[i]).trimmed();
        if (t.startsWith('['))
            inSection = t.compare('[' + section + ']', Qt::CaseInsensitive) == 0;
        if ((inSection || t == '[' + section + ']') && t == text)
            return int(i) + 1;
    }
    // The caller puts this into the pattern "line -1:", which no real line number can match.
    return -1;
}

// A name other than the three media falls through to the table of all formats, which is how
// All.vrd gets its fields.
const sc::schema::Table& recordsetOf(const QString& file)
{
    if (file == "Tape.vrd")
        return sc::schema::tapeTable();
    if (file == "DVD.vrd")
        return sc::schema::dvdTable();
    if (file == "LD.vrd")
        return sc::schema::ldTable();
    return sc::schema::allTable();
}

}   // namespace

class PrintLayoutTest : public TempHome { };

TEST_F(PrintLayoutTest, ShippedLayoutsReadWriteByteForByteAndNameOnlyTheirFields)
{
    for (const QString name : {"All.vrd", "Tape.vrd", "DVD.vrd", "LD.vrd"}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = readAll(shareDir() + "/" + name);
        ASSERT_FALSE(bytes.isEmpty());
        const LayoutReadResult r = ParsePrintLayout(bytes, name);
        ASSERT_TRUE(r.layout) << r.error.toStdString();
        // Latin-1 turns each byte into one character, so this still compares byte for byte, but a
        // failure prints readable text. A refused write counts as empty bytes and so shows up as a
        // difference.
        EXPECT_EQ(QString::fromLatin1(PrintLayoutBytes(*r.layout).value_or(QByteArray())), QString::fromLatin1(bytes));

        const PrintLayout& l = *r.layout;
        const QStringList fields = recordsetOf(name).fieldNames();
        // contains minds letter case, so a shipped layout has to spell its fields just as the
        // schema does, although a layout in other letter case would print as well.
        for (const LayoutField& f : l.fields)
            EXPECT_TRUE(fields.contains(f.id)) << f.id.toStdString();
        EXPECT_FALSE(l.detail.isEmpty());
        EXPECT_EQ(l.groups.size(), 1);
        EXPECT_TRUE(l.header.contains("<p>"));
        // Readable on A4 and Letter: the columns fit the narrower sheet
        // (A4, 8.27 inches) between the margins without being narrowed.
        double width = 0;
        // Column widths are inches and margins are 1/1440 inch, hence the factor. The sheet is
        // 8.27 * 1440 = 11908.8 wide; with margins of 720 on both sides the columns could take up
        // 10468.8. The id can be looked up without a check because the reader refuses a detail
        // column that names no field.
        for (const QString& id : l.detail)
            width += l.field(id)->width * 1440;
        EXPECT_LE(width, 8.27 * 1440 - l.left - l.right);
    }
    // The list of all formats groups by medium.
    const LayoutReadResult all = ReadPrintLayout(shareDir() + "/All.vrd");
    ASSERT_TRUE(all.layout);
    EXPECT_EQ(all.layout->groups, QStringList{"Media"});
}

TEST_F(PrintLayoutTest, FixtureReadsEveryValueAndWritesBackTheSameBytes)
{
    const QByteArray bytes = fixtureBytes();
    const LayoutReadResult r = ParsePrintLayout(bytes, "Fixture.vrd");
    ASSERT_TRUE(r.layout) << r.error.toStdString();
    const PrintLayout& l = *r.layout;
    EXPECT_EQ(l.version, "Layout Designer 5 (5.0.12)");
    EXPECT_EQ(l.databaseName, "C:\\Films\\Old Collection.twdb");
    EXPECT_EQ(l.recordSource, "All");
    EXPECT_EQ(l.reportTitle, "[<rs>] Report Generated at <tt> on <dd>");
    EXPECT_EQ(l.titleAlign, 2);
    EXPECT_EQ(l.footer, "| |<tt>, <ddd>");
    EXPECT_EQ(l.columns, 2);
    EXPECT_EQ(l.pageBorders, BordersAll);
    EXPECT_EQ(l.top, 1000);
    // The margins may have fractions. 800.5 has an exact binary form, so comparing with == is
    // sound here, as it is for the sizes in quarters and eighths below.
    EXPECT_EQ(l.left, 800.5);
    EXPECT_EQ(l.subtotalPosition, int(SubtotalPosition::Both));
    EXPECT_TRUE(l.wordWrap);
    EXPECT_FALSE(l.widowOK);
    EXPECT_EQ(l.maxHeight, 720);
    EXPECT_EQ(l.orientation, int(Orientation::Landscape));
    // The expected values are worked out from the style's number, so a mixed-up style or key gives
    // a wrong value. Style 3, for example, has size 11, is bold and italic, has 30 before and 15
    // after, Top 3 and Bottom 0. The cases further down quote such lines, so changing the fixture
    // means changing them too.
    for (int i = 0; i < StyleCount; ++i) {
        SCOPED_TRACE(i);
        const TextStyle& s = l.styles[size_t(i)];
        EXPECT_EQ(s.fontSize, i % 2 ? 8 + i : 8.25 + i);
        EXPECT_EQ(s.bold, i % 2 == 1);
        EXPECT_EQ(s.italic, i % 3 == 0);
        EXPECT_EQ(s.underline, i == 4);
        EXPECT_EQ(s.strikeThru, i == 6);
        EXPECT_EQ(s.before, 10 * i);
        EXPECT_EQ(s.after, 5 * i);
        EXPECT_EQ(s.top, i % 4);
        EXPECT_EQ(s.bottom, (i + 1) % 4);
        EXPECT_EQ(s.color, i * 65793);
        EXPECT_EQ(s.text, 255 * i);
        EXPECT_EQ(s.back, 16777215 - i);
    }
    ASSERT_EQ(l.fields.size(), 6u);
    EXPECT_EQ(l.fields[2].id, "Price Paid");
    EXPECT_EQ(l.fields[2].format, "($#,###.##)");
    EXPECT_EQ(l.fields[2].aggregate, int(Aggregate::Sum));
    EXPECT_EQ(l.fields[2].width, 0.875);
    EXPECT_EQ(l.fields[1].sort, int(SortOrder::Descending));
    // Year stands in both lists: a field that groups the rows may be a printed column as well.
    EXPECT_EQ(l.groups, (QStringList{"Media", "Year"}));
    EXPECT_EQ(l.detail, (QStringList{"Title", "Genre", "Price Paid", "Year", "Region Code"}));

    // PrintLayoutBytes writes the version held in the layout, so the bytes can match.
    // SavePrintLayout below puts in its own version, which is why that part compares layouts and
    // not bytes.
    EXPECT_EQ(QString::fromLatin1(PrintLayoutBytes(l).value_or(QByteArray())), QString::fromLatin1(bytes));

    // A saved layout carries this program's version; nothing else changes.
    const QString saved = path("Saved.vrd");
    QString error;
    ASSERT_TRUE(SavePrintLayout(l, saved, &error)) << error.toStdString();
    const LayoutReadResult again = ReadPrintLayout(saved);
    ASSERT_TRUE(again.layout);
    EXPECT_EQ(again.layout->version, LayoutVersionText());
    PrintLayout expected = l;
    expected.version = LayoutVersionText();
    EXPECT_EQ(*again.layout, expected);
}

TEST_F(PrintLayoutTest, OrderAndLetterCaseOfSectionsAndKeysDoNotMatter)
{
    const QByteArray bytes = fixtureBytes();
    const PrintLayout original = *ParsePrintLayout(bytes, "f").layout;

    // Sections in reverse order, every key and section name in other case,
    // keys within each section reversed, LF line ends, blanks around "=".
    QStringList sections;
    QString current;
    // Cuts the text into sections: a header ends the section collected so far and starts the next.
    // Blank lines are dropped, and the test for an empty `current` keeps the first header from
    // adding an empty section.
    for (const QString& line : QString::fromLatin1(bytes).remove('\r').split('\n')) {
        if (line.startsWith('[') && !current.isEmpty()) {
            sections << current;
            current.clear();
        }
        if (!line.isEmpty())
            current += line + '\n';
    }
    // No header follows the last section, so it is added here.
    sections << current;
    QString shuffled;
    for (auto it = sections.crbegin(); it != sections.crend(); ++it) {
        QStringList lines = it->split('\n', Qt::SkipEmptyParts);
        // The header is taken off before the keys are reversed. Left among them it would come
        // last, and the keys would fall into the section before.
        const QString head = lines.takeFirst();
        shuffled += head.toUpper() + '\n';
        for (auto l = lines.crbegin(); l != lines.crend(); ++l) {
            const qsizetype eq = l->indexOf('=');
            // The key changes its letter case and the value does not, since values are compared
            // with the original. "Columns = 2" becomes "columns=   2  ". The cut is at the first
            // "=", so a value that holds one stays whole.
            shuffled += l->left(eq).trimmed().toLower() + "=   " + l->mid(eq + 1).trimmed() + "  \n";
        }
        shuffled += '\n';
    }
    const LayoutReadResult r = ParsePrintLayout(shuffled.toLatin1(), "shuffled");
    ASSERT_TRUE(r.layout) << r.error.toStdString();
    EXPECT_EQ(*r.layout, original);
}

TEST_F(PrintLayoutTest, ValueFormsFollowTheirRules)
{
    const QByteArray bytes = fixtureBytes();
    // One changed line and what the layout must then say. A null replacement removes the line.
    struct Case {
        const char* section;
        const char* line;
        const char* replacement;
        std::function<bool(const PrintLayout&)> check;
    };
    // Longer than the limit of 257, so the cut shows. The table below keeps a pointer into
    // longLine and a reference to longText, so both must stay unchanged until the loop is done.
    const QString longText(300, 'x');
    const QByteArray longLine = "ReportTitle = " + longText.toLatin1();
    // The rules depend on the section and not on the key's name alone. A Top that is empty or
    // absent in [GlobalInfo] reads as 0, while in [Style 3] it makes the layout unreadable, as the
    // damaged cases below show.
    const std::vector<Case> cases = {
        // Lenient numbers: the leading number, 0 when there is none.
        {"GlobalInfo", "Top = 1000", "Top =", [](const PrintLayout& l) { return l.top == 0; }},
        {"GlobalInfo", "Top = 1000", "Top = 12abc", [](const PrintLayout& l) { return l.top == 12; }},
        {"GlobalInfo", "Top = 1000", "Top = x12", [](const PrintLayout& l) { return l.top == 0; }},
        {"GlobalInfo", "Top = 1000", nullptr, [](const PrintLayout& l) { return l.top == 0; }},
        {"GlobalInfo", "Columns = 2", "Columns = 0", [](const PrintLayout& l) { return l.columns == 0; }},
        {"Style 3", "FontSize = 11", "FontSize = 8.25pt",
            [](const PrintLayout& l) { return l.styles[3].fontSize == 8.25; }},
        // Flags: True, False or a number.
        {"Style 1", "FontBold = True", "FontBold = 0", [](const PrintLayout& l) { return !l.styles[1].bold; }},
        {"Style 0", "FontBold = False", "FontBold = -1", [](const PrintLayout& l) { return l.styles[0].bold; }},
        {"Style 0", "FontBold = False", "FontBold = true", [](const PrintLayout& l) { return l.styles[0].bold; }},
        // Texts: missing is empty, at most 257 characters.
        {"RecordSource", "RecordSource = All", nullptr, [](const PrintLayout& l) { return l.recordSource.isEmpty(); }},
        {"GlobalInfo", "ReportTitle = [<rs>] Report Generated at <tt> on <dd>", longLine.constData(),
            [&](const PrintLayout& l) { return l.reportTitle == longText.left(257); }},
        // The first of two equal keys counts.
        {"GlobalInfo", "Align = 2", "Align = 1\r\nAlign = 2", [](const PrintLayout& l) { return l.titleAlign == 1; }},
    };
    for (const Case& c : cases) {
        // A null pointer must not be added to a std::string, so a removed line gets a text of its
        // own.
        SCOPED_TRACE(std::string(c.line) + " -> " + (c.replacement ? c.replacement : "(removed)"));
        const LayoutReadResult r = ParsePrintLayout(withLine(bytes, c.section, c.line, c.replacement), "f");
        ASSERT_TRUE(r.layout) << r.error.toStdString();
        EXPECT_TRUE(c.check(*r.layout));
    }
}

// Values the writer cannot write as they were read (a lone CR inside, a cut
// that ends in a blank) are read as the writer writes them, so a layout read,
// written and read again is the same layout.
TEST_F(PrintLayoutTest, ValuesReadAsTheyAreWrittenBack)
{
    const QByteArray bytes = fixtureBytes();
    // 256 letters and the first blank make up the 257 characters that are kept. The cut text then
    // ends in a blank, which the reader drops, so 256 letters remain.
    const QByteArray cutAtBlank = "ReportTitle = " + QByteArray(256, 'x') + "  tail";
    const struct {
        const char* replacement;
        QString title;
    } cases[] = {
        {"ReportTitle = Tapes\rof mine", "Tapes of mine"},
        {cutAtBlank.constData(), QString(256, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        const LayoutReadResult r = ParsePrintLayout(
            withLine(bytes, "GlobalInfo", "ReportTitle = [<rs>] Report Generated at <tt> on <dd>", c.replacement), "f");
        ASSERT_TRUE(r.layout) << r.error.toStdString();
        EXPECT_EQ(r.layout->reportTitle, c.title);
        const auto written = PrintLayoutBytes(*r.layout);
        ASSERT_TRUE(written);
        const LayoutReadResult again = ParsePrintLayout(*written, "g");
        ASSERT_TRUE(again.layout) << again.error.toStdString();
        EXPECT_TRUE(*again.layout == *r.layout);
    }
}

TEST_F(PrintLayoutTest, DamagedLayoutsAreRefusedWithFileAndLine)
{
    const QByteArray bytes = fixtureBytes();
    struct Case {
        const char* section;
        const char* line;
        const char* replacement;
        const char* expected;     // part of the message
        bool lineOfReplacement;   // the message names the replaced line
    };
    // Sections and list entries count from 0. With Count = 7 the reader looks for [Field 6] while
    // the fixture ends at [Field 5], and a Detail count of 6 asks for Field5 after Field4. Numbers
    // are strict here: "1." and "1,5" are refused, where the lenient margins would take the
    // leading number.
    const std::vector<Case> cases = {
        {"General", "Version = Layout Designer 5 (5.0.12)", "Version =", "[General] has no Version", false},
        {"General", "Version = Layout Designer 5 (5.0.12)", nullptr, "[General] has no Version", false},
        {"Style 3", "Top = 3", "Top =", "Top \"\" is not a whole number", true},
        {"Style 3", "Top = 3", nullptr, "[Style 3] has no Top value", false},
        {"Style 3", "Top = 3", "Top = 4", "Top 4 is not 0 (none), 1 (thin), 2 (medium) or 3 (thick)", true},
        {"Style 2", "FontBold = False", "FontBold =", "FontBold \"\" is not True, False or a number", true},
        {"Style 2", "FontBold = False", "FontBold = yes", "FontBold \"yes\" is not True, False or a number", true},
        {"Style 2", "Color = 131586", "Color = -1", "Color \"-1\" is not a whole number", true},
        {"Style 2", "Color = 131586", "Color = 16777216", "Color 16777216 is not between 0 and 16777215", true},
        {"GlobalInfo", "SubtotalPosition = 2", "SubtotalPosition = 1.0", "SubtotalPosition \"1.0\"", true},
        {"GlobalInfo", "Orientation = 1", "Orientation = 2", "Orientation 2 is not 0 (portrait) or 1 (landscape)",
            true},
        {"GlobalInfo", "WordWrap = True", nullptr, "[GlobalInfo] has no WordWrap value", false},
        {"Field 1", "Sort = 2", "Sort = 3", "Sort 3", true},
        {"Field 1", "Aggregate = 0", "Aggregate = 8", "Aggregate 8 is not between 0 and 7", true},
        {"Field 2", "Width = 0.875", "Width = 1.", "Width \"1.\" is not a number", true},
        {"Field 2", "Width = 0.875", "Width = 1,5", "Width \"1,5\" is not a number", true},
        {"Fields", "Count = 6", "Count = 7", "the section [Field 6] is missing", false},
        {"Fields", "Count = 6", "Count = 256", "Count 256 is not between 0 and 255", true},
        {"Headers", "Count = 2", "Count = 4", "Count 4 is not between 0 and 3", true},
        {"Detail", "Field2 = Price Paid", "Field2 = Director", "Field2 \"Director\" names no field of [Fields]", true},
        {"Detail", "Count = 5", "Count = 6", "[Detail] has no Field5 value", false},
        {"Style 10", "[Style 10]", "[Style X]", "the section [Style 10] is missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " -> " + (c.replacement ? c.replacement : "(removed)"));
        const QByteArray damaged = withLine(bytes, c.section, c.line, c.replacement);
        // The bytes are parsed from memory and the path serves the message alone, so no such file
        // has to exist.
        const LayoutReadResult r = ParsePrintLayout(damaged, "/home/x/Reports/Print Reports/Tape.vrd");
        EXPECT_FALSE(r.layout);
        EXPECT_TRUE(r.error.startsWith("The print layout \"/home/x/Reports/Print Reports/Tape.vrd\" cannot be read: "))
            << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.expected)) << r.error.toStdString();
        // The number comes from the undamaged fixture. It holds for the damaged file too, because
        // in these cases one line takes the place of one line. Where something is absent there is
        // no such line, so any line number or the words "is missing" will do.
        const QRegularExpression where = c.lineOfReplacement
            ? QRegularExpression(QStringLiteral("line %1:").arg(lineOf(bytes, c.section, c.line)))
            : QRegularExpression("line \\d+:|is missing");
        EXPECT_TRUE(r.error.contains(where)) << r.error.toStdString();
    }

    // Files that are no layout at all.
    EXPECT_TRUE(ReadPrintLayout(path("none.vrd")).error.contains("does not exist"));
    writeAll(path("empty.vrd"), QByteArray());
    EXPECT_TRUE(ReadPrintLayout(path("empty.vrd")).error.contains("[General] with its Version is missing"));
    // The data starts with a zero byte, so the length must be given; a plain C string would end up
    // empty. The 1 taken off is the literal's own closing zero.
    static const char binary[] = "\x00\xff[General\x00]\nVersion = \x01\n";
    writeAll(path("binary.vrd"), QByteArray(binary, sizeof binary - 1));
    EXPECT_FALSE(ReadPrintLayout(path("binary.vrd")).layout);
    // One byte above the limit, the smallest size that has to be refused.
    writeAll(path("huge.vrd"), QByteArray(kMaxFileSize + 1, 'x'));
    EXPECT_TRUE(ReadPrintLayout(path("huge.vrd")).error.contains("too large"));
}

TEST_F(PrintLayoutTest, SavingKeepsTheFileWhenItCannotBeWritten)
{
    const QString file = path("Tape.vrd");
    writeAll(file, fixtureBytes());
    PrintLayout l = *ReadPrintLayout(file).layout;

    // A character the file's code page lacks is refused, not turned into "?".
    l.reportTitle = QStringLiteral("Films \u65e5\u672c");
    QString error;
    EXPECT_FALSE(SavePrintLayout(l, file, &error));
    EXPECT_TRUE(error.contains("could not be saved")) << error.toStdString();
    EXPECT_EQ(readAll(file), fixtureBytes());

    // A failed write leaves the old file.
    l.reportTitle = QStringLiteral("Films \u00e9t\u00e9");
    platform::setAtomicWriteHook([](const QString&) { return false; });
    EXPECT_FALSE(SavePrintLayout(l, file, &error));
    // The hook holds for later saves too, so it is taken out at once. The check before it is an
    // EXPECT, which does not leave the test early with the hook still set.
    platform::setAtomicWriteHook(nullptr);
    EXPECT_EQ(readAll(file), fixtureBytes());

    // Line breaks in a text cannot start lines of their own.
    l.reportTitle = QStringLiteral("Films\r\n[General]\r\nVersion = x");
    ASSERT_TRUE(SavePrintLayout(l, file, &error)) << error.toStdString();
    const PrintLayout back = *ReadPrintLayout(file).layout;
    // CR and LF become one blank each, hence two blanks in both places. The title stays on its own
    // line, and the version inside it does not replace the real one.
    EXPECT_EQ(back.reportTitle, "Films  [General]  Version = x");
    EXPECT_EQ(back.version, LayoutVersionText());
}
