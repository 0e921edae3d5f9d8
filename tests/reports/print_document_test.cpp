/*
 * Checks the print layout engine from format strings and tokens up to painted pages, mostly by
 * comparing its output with text worked out by hand. The layout tests share one path: a layout and
 * a table built by the helpers go into a PrintDocument with a fixed context, and describe() or
 * everything() turns the placed lines back into something comparable. Lengths are in twips, 1440
 * to the inch, except the column widths of a layout, which are in inches. Each test builds its own
 * layout and changes it before constructing a document from it. The last tests read a table from a
 * real database file and check the cache of text widths.
 */
#include "testutil.h"

#include "core/dao.h"
#include "reports/PrintDocument.h"
#include "reports/PrintFormat.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sc::print;

namespace {

// The paper for all documents here. With the margins of mediaLayout() it leaves 12240 - 2 x 1440 =
// 9360 twips across, a number the column tests rely on.
const QSizeF kLetter(12240, 15840);   // 8.5 x 11 inches in twips
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Sort and aggregate are plain ints because the layout stores its enumerations that way. The
// defaults mean no sorting, no aggregate, no format, and an alignment left to the document to
// choose.
LayoutField field(const char* id, const char* title, double width, int sort = 0, int aggregate = 0,
    const char* format = "", int align = 0)
{
    LayoutField f;
    f.id = id;
    f.title = title;
    f.width = width;
    f.sort = sort;
    f.aggregate = aggregate;
    f.format = format;
    f.align = align;
    return f;
}

// Titles grouped by medium, counted, their prices summed.
PrintLayout mediaLayout()
{
    // Tests change this layout by position, so the order of the fields is part of its contract: 0
    // is Title, 1 Media, 2 Price Paid, 3 Year. The printed columns follow the detail list instead,
    // where Year comes before Price Paid.
    PrintLayout l;
    l.version = "test";
    l.reportTitle = "Films of <db>";
    l.titleAlign = 1;
    l.header = "<db>|<rs>|Page <p> of <n>";
    l.footer = "<rf>||<dd>";
    l.left = l.right = 1440;
    // Half an inch above and below; header and footer are placed against these margins.
    l.top = l.bottom = 720;
    l.fields = {field("Title", "Title", 3, 1, int(Aggregate::Count)), field("Media", "Medium", 1, 1),
        field("Price Paid", "Paid", 1, 0, int(Aggregate::Sum), "#,##0.00"), field("Year", "Year", 0.5)};
    l.groups = {"Media"};
    l.detail = {"Title", "Year", "Price Paid"};
    return l;
}

std::shared_ptr<PrintTable> films()
{
    // The rows are chosen for their edge cases: prices with and without a currency sign or
    // decimals, one empty price, a lower-case title, and two titles that differ in a number, 2 and
    // 10. The prices add up to 39.75. Changing a row changes the expected texts of several tests.
    auto t = std::make_shared<PrintTable>(QStringList{"Title", "Media", "Price Paid", "Year"});
    t->addRow({"Heat", "DVD", "$10.00", "1995"});
    t->addRow({"alien", "DVD", "$5.50", "1979"});
    t->addRow({"Vertigo", "LaserDisc", "$20", "1958"});
    t->addRow({"Brazil", "Tape", "3.25", "1985"});
    t->addRow({"Alien 2", "Tape", "", ""});
    t->addRow({"Alien 10", "Tape", "$1.00", "1986"});
    return t;
}

// Rows named "Film 001" ... with the group value of each.
std::shared_ptr<PrintTable> numbered(const std::vector<QString>& groups)
{
    auto t = std::make_shared<PrintTable>(QStringList{"Title", "Media", "Price Paid", "Year"});
    // Numbers are padded to three digits so that sorting by title keeps the order of the rows up
    // to 999. Each price is 1.00, which makes a sum equal the number of rows it covers.
    for (size_t i = 0; i < groups.size(); ++i)
        t->addRow({QStringLiteral("Film %1").arg(i + 1, 3, 10, QLatin1Char('0')), groups[i], "1.00", "2000"});
    return t;
}

PrintContext context()
{
    // Clock and locale are fixed so that the expected dates and times do not depend on the
    // machine. Day, month and hour have a single digit in the 12-hour clock, which shows whether a
    // format pads them.
    PrintContext c;
    c.databaseName = "My Films";
    c.recordSource = "All";
    c.layoutFile = "All.vrd";
    c.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.locale = kUs;
    return c;
}

const char* kindName(LineKind k)
{
    // The names appear in the expected texts of the tests, so renaming one here means changing
    // those too. The switch has no default; a value outside the listed kinds falls through to the
    // question mark.
    switch (k) {
    case LineKind::Title: return "title";
    case LineKind::ColumnTitles: return "columns";
    case LineKind::GroupTop: return "top";
    case LineKind::Detail: return "row";
    case LineKind::GroupBottom: return "bottom";
    case LineKind::GrandTotal: return "total";
    case LineKind::Header: return "header";
    case LineKind::Footer: return "footer";
    }
    return "?";
}

// The page as "kind: cell|cell" lines.
QStringList describe(const PrintDocument& doc, int page, bool withFrame = false)
{
    // Header and footer are skipped unless asked for, which lets tests treat the first and last
    // entries as list content. A line has as many parts as it has cells, so a subtotal such as
    // "Total DVD: 2|15.50" shows two cells under three columns.
    QStringList out;
    for (const PlacedLine& l : doc.pageLines(page)) {
        if (!withFrame && (l.kind == LineKind::Header || l.kind == LineKind::Footer))
            continue;
        QStringList cells;
        for (const PlacedCell& c : l.cells)
            cells << c.text;
        out << QString::fromLatin1(kindName(l.kind)) + ": " + cells.join('|');
    }
    return out;
}

// Every placed line of the document with its page and newspaper column.
struct Where {
    int page;
    int column;
    PlacedLine line;
};
std::vector<Where> everything(const PrintDocument& doc)
{
    std::vector<Where> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PlacedLine& l : doc.pageLines(p)) {
            // Stays -1 for a line that starts at no newspaper column or is as wide as the whole
            // body. With a single newspaper column the full-width lines therefore get -1 too, so
            // the column is meaningful only for layouts with several. The half twip absorbs
            // rounding in the positions.
            int column = -1;
            for (int c = 0; c < doc.newspaperColumns(); ++c)
                if (qAbs(l.rect.left() - doc.newspaperColumnLeft(c)) < 0.5 && l.rect.width() < doc.body().width())
                    column = c;
            out.push_back({p, column, l});
        }
    return out;
}

}   // namespace

TEST(PrintFormat, NumbersInCellTexts)
{
    struct Case {
        const char* text;
        bool found;
        double value;
        int decimals;
    };
    // The separators are told apart by their use in the text, not by a locale. When both occur,
    // the last one is the decimal sign, so "1.234,50" and "1,234.50" are the same number. A
    // repeated one groups thousands, so "1.234.567" has no decimals. Of several numbers the first
    // counts, and a minus after the digits is not a sign.
    const Case cases[] = {
        {"$19.99", true, 19.99, 2},
        {"120 min", true, 120, 0},
        {"12,99 EUR", true, 12.99, 2},
        {"1.234,50", true, 1234.5, 2},
        {"1,234.50", true, 1234.5, 2},
        {"1.234.567", true, 1234567, 0},
        {"-3", true, -3, 0},
        {"Disc 2 of 3", true, 2, 0},
        {".5", true, 0.5, 1},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"1999-", true, 1999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = NumberIn(QString::fromUtf8(c.text));
        // Stops the test on a mismatch. Where no number is expected, the value and decimals of the
        // case are fillers and are not compared.
        ASSERT_EQ(n.has_value(), c.found);
        if (n) {
            EXPECT_DOUBLE_EQ(n->value, c.value);
            EXPECT_EQ(n->decimals, c.decimals);
        }
    }
}

TEST(PrintFormat, DisplayFormats)
{
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case {
        double value;
        const char* format;
        QLocale locale;
        const char* expected;
    };
    // Rounding goes by the decimal digits a user sees: 2.675 is held in binary as slightly less,
    // yet must give 2.68. Sections split by semicolons serve positive, negative and zero values.
    // With one section a negative number gets its minus before the literal text, as in -($5), and
    // a value that rounds to zero loses its minus. A format without digit places, such as
    // "Currency", gives an empty text.
    const Case cases[] = {
        {1234.5, "#,###.##", c, "1,234.5"},
        {0.5, "#.##", c, ".5"},
        {12, "#.##", c, "12"},
        {1234.567, "#,##0.00", c, "1,234.57"},
        {2.675, "0.00", c, "2.68"},
        {-2.675, "0.00", c, "-2.68"},
        {1234.5, "($#,###.##)", c, "($1,234.5)"},
        {-5, "($#,###.##)", c, "-($5)"},
        {-1234.5, "#,##0.00;(#,##0.00)", c, "(1,234.50)"},
        {0, "#,##0.00;(#,##0.00);\"none\"", c, "none"},
        {0.256, "0.0%", c, "25.6%"},
        {1234.5, "0", c, "1235"},
        {1234567, "#,##0", c, "1,234,567"},
        {7, "000", c, "007"},
        {5, "\"No. \"0", c, "No. 5"},
        {5, "\\#0", c, "#5"},
        {-0.001, "0.00", c, "0.00"},
        {1234.5, "#,##0.00", de, "1.234,50"},
        {5, "Currency", c, ""},
        {5, "", c, ""},
        // Whole numbers of up to 15 digits (codes) print as they are.
        {50012345678902, "0", c, "50012345678902"},
        {777777777777777, "0", c, "777777777777777"},
        {99999999999.99, "0.00", c, "99999999999.99"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.format) + " of " + std::to_string(k.value));
        EXPECT_EQ(FormatNumber(k.value, QString::fromUtf8(k.format), k.locale), QString::fromUtf8(k.expected));
    }
    // Cells: texts without a number, and formats that are none, stay as stored.
    EXPECT_EQ(FormatCell("$19.99", "#,##0.00", c), "19.99");
    EXPECT_EQ(FormatCell("n/a", "#,##0.00", c), "n/a");
    EXPECT_EQ(FormatCell("$19.99", "Currency", c), "$19.99");
    EXPECT_EQ(FormatCell("$19.99", "", c), "$19.99");
    // The format's text is never read as a format of printf or argument style.
    EXPECT_EQ(FormatNumber(3, "%1 %s %n 0", c), "%1 %s %n 300");
}

TEST(PrintTokens, EveryTokenInOnePass)
{
    const PrintContext ctx = context();
    EXPECT_EQ(ReplaceTokens("Page <p> of <n>", 2, 7, ctx), "Page 2 of 7");
    EXPECT_EQ(ReplaceTokens("<db>/<rs>/<rf>", 1, 1, ctx), "My Films/All/All.vrd");
    EXPECT_EQ(ReplaceTokens("a<line>b", 1, 1, ctx), "a\nb");
    EXPECT_EQ(ReplaceTokens("<d>|<dd>|<ddd>", 1, 1, ctx), "3/5/24|5 Mar 2024|Tuesday, March 5, 2024");
    EXPECT_EQ(ReplaceTokens("<t>|<tt>", 1, 1, ctx), "2:07 PM|2:07:09 PM");
    // Only the start is compared, which keeps the test independent of whatever follows the
    // seconds.
    EXPECT_TRUE(ReplaceTokens("<ttt>", 1, 1, ctx).startsWith("2:07:09 PM"));
    // Tokens match in either case, while an unknown token and one without its closing bracket stay
    // as written.
    EXPECT_EQ(ReplaceTokens("<P> <x> <p", 3, 3, ctx), "3 <x> <p");
    // A value holding a token is not replaced again.
    PrintContext tricky = ctx;
    tricky.databaseName = "<p><n>";
    // A second pass over the result would turn it into "49", the page and the page count given
    // here.
    EXPECT_EQ(ReplaceTokens("<db>", 4, 9, tricky), "<p><n>");
}

TEST(PrintDocumentTest, GroupsSubtotalsAndTotals)
{
    const PrintDocument doc(mediaLayout(), films(), kLetter, context());
    ASSERT_TRUE(doc.problem().isEmpty());
    EXPECT_EQ(doc.pageCount(), 1);
    // Rows are ordered by medium and then by title, with "Alien 2" before "Alien 10" because
    // digits compare as numbers. The count of titles joins the label, and the price sum stands in
    // its own column. An empty price prints empty and adds nothing: Tape is 1.00 + 3.25 = 4.25 for
    // three titles. Media has no column of its own, as it is not in the detail list.
    EXPECT_EQ(describe(doc, 0),
        (QStringList{
            "title: Films of My Films",
            "columns: Title|Year|Paid",
            "top: Medium: DVD",
            "row: alien|1979|5.50",
            "row: Heat|1995|10.00",
            "bottom: Total DVD: 2|15.50",
            "top: Medium: LaserDisc",
            "row: Vertigo|1958|20.00",
            "bottom: Total LaserDisc: 1|20.00",
            "top: Medium: Tape",
            "row: Alien 2||",
            "row: Alien 10|1986|1.00",
            "row: Brazil|1985|3.25",
            "bottom: Total Tape: 3|4.25",
            "total: Total: 6|39.75",
        }));
}

TEST(PrintDocumentTest, SubtotalPositionsAndAggregates)
{
    PrintLayout l = mediaLayout();
    // Above moves the subtotals into the group's heading line and drops the bottom lines; the
    // grand total still ends the list.
    l.subtotalPosition = int(SubtotalPosition::Above);
    {
        const PrintDocument doc(l, films(), kLetter, context());
        const QStringList page = describe(doc, 0);
        EXPECT_TRUE(page.contains("top: Medium: Tape: 3|4.25")) << page.join('\n').toStdString();
        EXPECT_TRUE(page.filter("bottom:").isEmpty());
        // last() needs a non-empty list, hence an assertion that ends the test rather than an
        // expectation.
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.last(), "total: Total: 6|39.75");
    }
    l.subtotalPosition = int(SubtotalPosition::Both);
    {
        const PrintDocument doc(l, films(), kLetter, context());
        const QStringList page = describe(doc, 0);
        EXPECT_TRUE(page.contains("top: Medium: Tape: 3|4.25"));
        EXPECT_TRUE(page.contains("bottom: Total Tape: 3|4.25"));
    }

    // Each aggregate over the prices 10, 5.50, 20, 3.25, 1 (one row empty).
    const std::pair<Aggregate, const char*> cases[] = {
        {Aggregate::Sum, "39.75"},
        {Aggregate::Count, "5"},
        {Aggregate::Average, "7.95"},
        {Aggregate::Max, "20.00"},
        {Aggregate::Min, "1.00"},
        {Aggregate::StdDev, "7.51"},
        {Aggregate::Percent, "100.0%"},
    };
    // The empty price is left out of each result, so the average is 39.75 / 5 = 7.95, while the
    // titles in the label still count 6. The deviation divides by one less than the number of
    // values: the squared differences from 7.95 add up to 225.8, and the root of 225.8 / 4 is
    // 7.51.
    for (const auto& [kind, expected] : cases) {
        SCOPED_TRACE(int(kind));
        PrintLayout a = mediaLayout();
        a.fields[2].aggregate = int(kind);
        // Without a format of its own the column falls back to one that suits the aggregate: a
        // count has no decimals, a percentage has one, and the maximum prints as 20.00 although it
        // is stored as "$20".
        a.fields[2].format.clear();
        const PrintDocument doc(a, films(), kLetter, context());
        EXPECT_EQ(describe(doc, 0).last(), QStringLiteral("total: Total: 6|") + expected);
    }
    // Percent: the group's share of the whole sum.
    PrintLayout p = mediaLayout();
    p.fields[2].aggregate = int(Aggregate::Percent);
    p.fields[2].format.clear();
    const PrintDocument doc(p, films(), kLetter, context());
    // LaserDisc holds 20 of 39.75, which is 50.3 percent.
    EXPECT_TRUE(describe(doc, 0).contains("bottom: Total LaserDisc: 1|50.3%"));
}

TEST(PrintDocumentTest, SortingIgnoresCaseOrdersNumbersAndCanDescend)
{
    PrintLayout l = mediaLayout();
    l.groups.clear();
    // Media carries a sort of its own besides being the group, so it is cleared as well to let the
    // title alone decide the order.
    l.fields[1].sort = 0;
    l.fields[0].sort = int(SortOrder::Descending);
    const PrintDocument doc(l, films(), kLetter, context());
    const QStringList rows = describe(doc, 0).filter("row:");
    // Exactly the reverse of the ascending order: 10 comes before 2, and the lower-case "alien"
    // sits next to the other Aliens instead of apart from the capitals.
    EXPECT_EQ(rows,
        (QStringList{"row: Vertigo|1958|20.00", "row: Heat|1995|10.00", "row: Brazil|1985|3.25",
            "row: Alien 10|1986|1.00", "row: Alien 2||", "row: alien|1979|5.50"}));

    // Without any sort the rows keep the recordset's order.
    l.fields[0].sort = 0;
    const PrintDocument unsorted(l, films(), kLetter, context());
    EXPECT_EQ(describe(unsorted, 0).filter("row:").first(), "row: Heat|1995|10.00");
}

TEST(PrintDocumentTest, HeaderAndFooterTokensOnEveryPage)
{
    // One group of 200 rows, enough for more than two pages, so that there is a first, a middle
    // and a last page to look at.
    const PrintDocument doc(mediaLayout(), numbered(std::vector<QString>(200, "DVD")), kLetter, context());
    ASSERT_GT(doc.pageCount(), 2);
    int rows = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QStringList page = describe(doc, p, true);
        ASSERT_FALSE(page.empty());
        // Pages are numbered from 0 in calls but from 1 in print. The total must be known before
        // the first header can be filled in.
        EXPECT_EQ(page.first(), QStringLiteral("header: My Films|All|Page %1 of %2").arg(p + 1).arg(doc.pageCount()));
        // The footer's middle part is empty and yields no cell, hence a single bar between the two
        // texts.
        EXPECT_EQ(page.last(), "footer: All.vrd|5 Mar 2024");
        EXPECT_EQ(page.filter("title:").size(), p == 0 ? 1 : 0);
        // The report title appears on the first page only and pushes the column titles down by one
        // entry there, behind the header.
        EXPECT_EQ(page[p == 0 ? 2 : 1], "columns: Title|Year|Paid");
        rows += int(page.filter("row:").size());
    }
    // Together with the grand total this shows that page breaks neither drop a row nor print one
    // twice.
    EXPECT_EQ(rows, 200);
    EXPECT_EQ(describe(doc, doc.pageCount() - 1).last(), "total: Total: 200|200.00");

    // Header and footer stay inside the margins; the list between them.
    const std::vector<PlacedLine> lines = doc.pageLines(1);
    ASSERT_FALSE(lines.empty());
    // Relies on pageLines() giving the header first and the footer last. The loop below leaves out
    // both ends for the same reason, since they lie outside the body.
    EXPECT_DOUBLE_EQ(lines.front().rect.top(), 720);
    EXPECT_DOUBLE_EQ(lines.back().rect.bottom(), kLetter.height() - 720);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_GE(lines[i].rect.top(), doc.body().top());
        EXPECT_LE(lines[i].rect.bottom(), doc.body().bottom());
    }
}

TEST(PrintDocumentTest, ColumnPositionsFollowTheLayoutWidths)
{
    const PrintDocument doc(mediaLayout(), films(), kLetter, context());
    ASSERT_EQ(doc.detailColumns().size(), 3u);
    // Inches from the left margin: Title 3, Year 0.5, Paid 1.
    const double x[] = {0, 4320, 5040}, w[] = {4320, 720, 1440};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(doc.detailColumns()[i].x, x[i]);
        EXPECT_DOUBLE_EQ(doc.detailColumns()[i].width, w[i]);
    }
    for (const PlacedLine& l : doc.pageLines(0)) {
        if (l.kind != LineKind::Detail)
            continue;
        ASSERT_EQ(l.cells.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Column positions count from the left margin, cell positions from the edge of the
            // paper. A cell is inset by 60 twips on each side, so its text has 120 twips less than
            // the column.
            EXPECT_DOUBLE_EQ(l.cells[i].rect.left(), 1440 + x[i] + 60);
            EXPECT_DOUBLE_EQ(l.cells[i].rect.width(), w[i] - 120);
        }
        // A format makes a column right-aligned unless the layout says otherwise.
        EXPECT_EQ(l.cells[2].align, Qt::AlignRight);
        EXPECT_EQ(l.cells[0].align, Qt::AlignLeft);
    }

    // A 0-width column shares the room that is left; columns too wide for
    // a newspaper column are narrowed in proportion.
    PrintLayout l = mediaLayout();
    l.fields[3].width = 0;
    const PrintDocument share(l, films(), kLetter, context());
    ASSERT_GT(share.detailColumns().size(), 1u);
    // Title and Paid keep their widths, and Year as the only 0-width column takes all of the rest,
    // 3600 twips.
    EXPECT_DOUBLE_EQ(share.detailColumns()[1].width, 9360 - 4320 - 1440);

    l = mediaLayout();
    l.columns = 2;
    const PrintDocument two(l, numbered(std::vector<QString>(120, "DVD")), kLetter, context());
    ASSERT_EQ(two.newspaperColumns(), 2);
    // Two newspaper columns with a gap of 360 twips between them get 4500 each, and the second
    // starts at 1440 + 4500 + 360 = 6300.
    const double column = (9360 - 360) / 2.0;
    EXPECT_DOUBLE_EQ(two.newspaperColumnWidth(), column);
    EXPECT_DOUBLE_EQ(two.newspaperColumnLeft(1), 1440 + column + 360);
    // The three columns want 6480 twips and have 4500, so each shrinks by the same factor: Title
    // from 4320 to 3000, Paid from 1440 to 1000.
    const double scale = column / 6480;
    ASSERT_GT(two.detailColumns().size(), 1u);
    EXPECT_DOUBLE_EQ(two.detailColumns()[1].x, 4320 * scale);
    EXPECT_DOUBLE_EQ(two.detailColumns()[2].width, 1440 * scale);
    // The second newspaper column carries on where the first ends.
    const std::vector<Where> all = everything(two);
    QStringList firstColumn, secondColumn;
    for (const Where& w : all)
        if (w.page == 0 && w.line.kind == LineKind::Detail)
            (w.column == 0 ? firstColumn : secondColumn) << w.line.cells[0].text;
    ASSERT_FALSE(secondColumn.isEmpty());
    // The titles are numbered from 1 without gaps, so the next one after the first column's rows
    // is that column's row count plus one.
    EXPECT_EQ(secondColumn.first(), QStringLiteral("Film %1").arg(firstColumn.size() + 1, 3, 10, QLatin1Char('0')));
    for (const Where& w : all) {
        if (w.line.kind == LineKind::Detail && w.column == 1) {
            EXPECT_DOUBLE_EQ(w.line.cells[0].rect.left(), 1440 + column + 360 + 60);
        }
    }

    // Columns below 1 count as 1.
    l.columns = 0;
    EXPECT_EQ(PrintDocument(l, films(), kLetter, context()).newspaperColumns(), 1);
    l.columns = -3;
    EXPECT_EQ(PrintDocument(l, films(), kLetter, context()).newspaperColumns(), 1);
}

TEST(PrintDocumentTest, WidowControlKeepsHeadingsAndTotalsWithTheirRows)
{
    // Groups of 1 to 7 titles, enough of them for many column breaks.
    std::vector<QString> groups;
    for (int g = 0; g < 90; ++g)
        for (int i = 0; i <= g % 7; ++i)
            groups.push_back(QStringLiteral("G%1").arg(g, 3, 10, QLatin1Char('0')));

    // Counts two kinds of bad breaks: a group heading as the last line of a newspaper column, and
    // a subtotal or grand total as the first line under the column titles. Both look only at
    // neighbouring entries, so everything() must return the lines in the order they are read.
    auto violations = [&](bool widowOK) {
        PrintLayout l = mediaLayout();
        l.widowOK = widowOK;
        l.columns = 2;
        const PrintDocument doc(l, numbered(groups), kLetter, context());
        const std::vector<Where> all = everything(doc);
        int bad = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            // Lines outside the newspaper columns are not judged, but they still end a column:
            // their -1 differs from the column of the line before them.
            if (all[i].column < 0)
                continue;
            const bool lastInColumn =
                i + 1 == all.size() || all[i + 1].column != all[i].column || all[i + 1].page != all[i].page;
            const bool firstAfterTitles = i > 0 && all[i - 1].line.kind == LineKind::ColumnTitles;
            if (lastInColumn && all[i].line.kind == LineKind::GroupTop)
                ++bad;
            if (firstAfterTitles &&
                (all[i].line.kind == LineKind::GroupBottom || all[i].line.kind == LineKind::GrandTotal))
                ++bad;
        }
        return bad;
    };
    EXPECT_EQ(violations(true), 0);
    // The same rows without the control do leave headings or totals alone.
    EXPECT_GT(violations(false), 0);
}

TEST(PrintDocumentTest, WordWrapAndMaximumRowHeight)
{
    auto t = std::make_shared<PrintTable>(QStringList{"Title", "Media", "Price Paid", "Year"});
    const QString longTitle = QString("A very long title of a film that runs on and on ").repeated(6);
    t->addRow({"Short", "DVD", "1", "2000"});
    t->addRow({longTitle, "DVD", "1", "2000"});
    t->addRow({"Two\r\nlines", "DVD", "1", "2000"});
    PrintLayout l = mediaLayout();
    l.groups.clear();
    // Unsorted, so that index 0 is the short title, 1 the long one and 2 the one with a line break
    // in all the height lists below.
    l.fields[0].sort = 0;

    auto heights = [&](const PrintLayout& layout) {
        std::vector<double> h;
        const PrintDocument doc(layout, t, kLetter, context());
        for (const PlacedLine& line : doc.pageLines(0))
            if (line.kind == LineKind::Detail)
                h.push_back(line.rect.height());
        return h;
    };
    const std::vector<double> flat = heights(l);
    ASSERT_EQ(flat.size(), 3u);
    // Without wrapping a row is one line high, whatever its text holds.
    EXPECT_DOUBLE_EQ(flat[1], flat[0]);
    EXPECT_DOUBLE_EQ(flat[2], flat[0]);

    l.wordWrap = true;
    const std::vector<double> wrapped = heights(l);
    ASSERT_EQ(wrapped.size(), 3u);
    EXPECT_DOUBLE_EQ(wrapped[0], flat[0]);
    // The 288 characters need well over three lines in a cell of 4200 twips. The 200 twips are
    // slack, because a row's height need not grow by a full row for each further line.
    EXPECT_GT(wrapped[1], 3 * flat[0] - 200);
    EXPECT_GT(wrapped[2], flat[0]);
    EXPECT_LT(wrapped[2], wrapped[1]);

    l.maxHeight = 600;
    const std::vector<double> capped = heights(l);
    ASSERT_EQ(capped.size(), 3u);
    // The limit cuts rows that would be taller and does not stretch shorter ones.
    EXPECT_DOUBLE_EQ(capped[1], 600);
    EXPECT_DOUBLE_EQ(capped[0], flat[0]);

    // Without wrapping, line breaks of a text become blanks on one line.
    l.wordWrap = false;
    const PrintDocument doc(l, t, kLetter, context());
    // The carriage return and line feed together become one blank, not two.
    EXPECT_TRUE(describe(doc, 0).contains("row: Two lines|2000|1.00"));
}

TEST(PrintDocumentTest, WhatCannotBeShownIsLeftOutAndSaid)
{
    PrintLayout l = mediaLayout();
    l.fields.push_back(field("Region Code", "Region", 0.6));
    l.detail << "Region Code";
    const PrintDocument doc(l, films(), kLetter, context());
    // The table has no such field. The column is dropped and its name reported, rather than
    // printed as an empty column, and the other three stay.
    EXPECT_EQ(doc.missingFields(), QStringList{"Region Code"});
    EXPECT_EQ(doc.detailColumns().size(), 3u);

    // Margins that leave no room: nothing to print, and why.
    l.left = 7000;
    l.right = 6000;
    const PrintDocument none(l, films(), kLetter, context());
    EXPECT_EQ(none.pageCount(), 0);
    EXPECT_FALSE(none.problem().isEmpty());
    // Asking for a page of a document without pages gives an empty list.
    EXPECT_TRUE(none.pageLines(0).empty());

    // Huge margins and fonts of a damaged-but-readable layout never hang.
    l = mediaLayout();
    // Leaves 840 of 15840 twips for the page's content, which is too little for a page.
    l.top = 15000;
    l.bottom = 0;
    EXPECT_EQ(PrintDocument(l, films(), kLetter, context()).pageCount(), 0);
    l = mediaLayout();
    l.styles[StyleReportTitle].fontSize = 200;
    l.reportTitle = QString("Title<line>").repeated(50);
    const PrintDocument tall(l, films(), kLetter, context());
    EXPECT_GE(tall.pageCount(), 2);
    // The oversized title takes up the first page and is not carried over; the list begins on the
    // second with its column titles.
    EXPECT_EQ(describe(tall, 1)[0], "columns: Title|Year|Paid");

    // An empty recordset still prints its page with the totals.
    const PrintDocument empty(mediaLayout(), std::make_shared<PrintTable>(films()->fields()), kLetter, context());
    EXPECT_EQ(empty.pageCount(), 1);
    // No group lines appear because there are no groups. The count of nothing is 0, while the sum
    // of nothing is left empty.
    EXPECT_EQ(
        describe(empty, 0), (QStringList{"title: Films of My Films", "columns: Title|Year|Paid", "total: Total: 0|"}));
}

TEST(PrintDocumentTest, PaintsOnImagesAndPdfFiles)
{
    PrintLayout l = mediaLayout();
    // Stored as red + 256 x green + 65536 x blue, every channel different,
    // so a swap of red and blue prints another colour.
    TextStyle& style = l.styles[StyleHeading1Top];
    style.back = 0x3366CC;    // orange-brown 0xCC6633
    style.color = 0x10C040;   // green 0x40C010, the border line
    style.text = 0x802000;    // dark blue 0x002080
    style.top = 3;
    style.fontSize = 28;
    style.bold = true;
    l.pageBorders = BordersAround;
    const PrintDocument doc(l, numbered(std::vector<QString>(150, "DVD")), kLetter, context());
    ASSERT_GE(doc.pageCount(), 2);

    // A page at 96 dots per inch: the heading's background where the model
    // puts it, and text drawn.
    QImage image(816, 1056, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // paintPage() draws in twips, so the painter is scaled by 1/15, which maps 12240 twips to
        // 816 pixels. The surrounding block ends the painter before the pixels are read.
        p.scale(96.0 / 1440, 96.0 / 1440);
        doc.paintPage(p, 0);
    }
    QRectF heading;
    for (const PlacedLine& line : doc.pageLines(0))
        if (line.kind == LineKind::GroupTop)
            heading = line.box;
    ASSERT_FALSE(heading.isEmpty());
    // Each colour of the style, counted in the heading's box: the
    // background fills it, the border is a line across it, and the
    // letters' strokes are wide enough to hold their pure colour.
    const QRect box = QRectF(heading.topLeft() * (96.0 / 1440), heading.bottomRight() * (96.0 / 1440))
                          .toAlignedRect()
                          .intersected(image.rect());
    // The minimum counts are loose on purpose, as antialiasing blends pixels at edges: a third of
    // the box for the background, one full row for the border, and 30 pixels for the letters.
    const struct {
        const char* role;
        QRgb expect;
        int atLeast;
    } colours[] = {{"background", 0xCC6633, box.width() * box.height() / 3},
                   {"border", 0x40C010, box.width()},
                   {"text", 0x002080, 30}};
    for (const auto& c : colours) {
        int count = 0;
        // bottom() and right() of a QRect are the last pixels inside it, hence the inclusive
        // comparisons. The mask drops the alpha byte, which the expected colours do not have.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == c.expect;
        EXPECT_GE(count, c.atLeast) << c.role;
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    // Looks at the whole page. The heading's background and border have grey values of about 129
    // and 120, above the limit of 100, so dark pixels must come from text or other lines.
    EXPECT_GT(dark, 1000);

    // A PDF with one page per laid-out page.
    QTemporaryDir folder;
    const QString pdf = folder.filePath("list.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // Applies the layout's orientation to the device and returns the paper size in twips. It
        // is compared within 1 twip because the device rounds its size.
        const QSizeF paper = PreparePageDevice(writer, l);
        EXPECT_NEAR(paper.width(), kLetter.width(), 1);
        int told = 0;
        // The page range is inclusive and starts at 0. The callback counts its calls and answers
        // true each time, and it must be called once per page. Leaving the block destroys the
        // writer, so the file is complete when it is read below.
        EXPECT_TRUE(PaintPages(doc, writer, 0, doc.pageCount() - 1, [&](int) { return ++told > 0; }));
        EXPECT_EQ(told, doc.pageCount());
    }
    // Landscape layouts turn the sheet.
    l.orientation = int(Orientation::Landscape);
    {
        QPdfWriter writer(folder.filePath("wide.pdf"));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        const QSizeF paper = PreparePageDevice(writer, l);
        // The layout is turned, not the page size given to the writer, so width and height come
        // back exchanged.
        EXPECT_NEAR(paper.width(), kLetter.height(), 1);
        EXPECT_NEAR(paper.height(), kLetter.width(), 1);
        EXPECT_EQ(writer.pageLayout().orientation(), QPageLayout::Landscape);
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    qsizetype pages = 0;
    // The character after "Page" must not be an s, or the PDF's page tree nodes, of type "Pages",
    // would be counted as well.
    for (auto it = QRegularExpression("/Type\\s*/Page[^s]").globalMatch(QString::fromLatin1(bytes)); it.hasNext();
         it.next())
        ++pages;
    EXPECT_EQ(pages, doc.pageCount());
}

// Every cell of a long read comes back as the file holds it: values that
// repeat (shared as they are read) and unique ones, across the table's
// blocks, with NULL and empty both read as empty.
TEST(PrintTableTest, ALongReadHoldsEveryCellAsTheFileHoldsIt)
{
    QTemporaryDir dir;
    auto db = dao::Database::create(dir.path() + "/rows.db");
    db->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Title TEXT, Genre TEXT, Year TEXT, Notes TEXT)");
    const int rows = 9000;   // 27,000 cells: more than one block of texts
    // The empty entry and the one with an umlaut are there to come back unchanged. Row 2 stores an
    // empty genre, while row 7 has none set at all.
    const QStringList genres{"Drama", "Comedy", "", "Western", "Komödie"};
    auto genreOf = [&genres](int i) { return genres[i % genres.size()]; };
    // More years than a field remembers: the later ones are read on their own.
    auto yearOf = [](int i) { return QString::number(1000 + i % 5000); };
    {
        dao::Transaction tx(*db);
        auto rs = db->openRecordset("T");
        for (int i = 0; i < rows; ++i) {
            rs->addNew();
            rs->setField("Title", QStringLiteral("Film %1").arg(i));
            // Each seventh row leaves Genre unset, which stores NULL.
            if (i % 7)
                rs->setField("Genre", genreOf(i));
            rs->setField("Year", yearOf(i));
            rs->update();
        }
        tx.commit();
    }
    PrintLayout l = mediaLayout();
    // "Cast" is no column of the database table, and the table's Notes column is not in the
    // layout; neither may appear in what is read.
    l.fields = {field("Title", "Title", 2), field("Genre", "Genre", 1), field("Year", "Year", 1),
        field("Cast", "Cast", 1)};
    l.groups.clear();
    l.detail = {"Year", "Title", "Genre", "Cast"};
    auto rs = db->openRecordset("T");
    const PrintTable t = ReadPrintTable(*rs, l);
    // The columns follow the order of the detail list, not that of the layout's fields or of the
    // database, so cell indexes 0, 1 and 2 below are year, title and genre.
    ASSERT_EQ(t.fields(), (QStringList{"Year", "Title", "Genre"}));
    ASSERT_EQ(t.rowCount(), rows);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(t.cell(i, 0), yearOf(i));
        ASSERT_EQ(t.cell(i, 1), QStringLiteral("Film %1").arg(i));
        // A null and an empty QString compare equal, so one comparison covers both ways a genre
        // can be missing.
        ASSERT_EQ(t.cell(i, 2), i % 7 ? genreOf(i) : QString());
    }
    // The read consumes the recordset and leaves it at its end.
    EXPECT_TRUE(rs->eof());
}

// The width cache measures each text once, however many different texts a
// list has; only past its memory bound does it start again.
TEST(PrintTableTest, TextWidthsAreMeasuredOnceUpToTheMemoryBound)
{
    QFont font("Sans Serif");
    font.setPixelSize(200);
    const QFontMetricsF fm(font);
    const int texts = 60000;
    TextWidths widths;
    // The second round asks for the same 60000 texts again. The count of measurements must not
    // grow, so each answer then comes from the cache.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < texts; ++i)
            widths.width(fm, QStringLiteral("Title %1").arg(i));
    EXPECT_EQ(widths.measured(), texts);
    EXPECT_EQ(widths.size(), texts);
    EXPECT_DOUBLE_EQ(widths.width(fm, "Title 7"), fm.horizontalAdvance("Title 7"));

    // A small bound: the cache empties itself and its size stays under it.
    TextWidths small(100 * (2 * 10 + 64));
    for (int i = 0; i < 1000; ++i)
        small.width(fm, QStringLiteral("Text %1").arg(i, 5, 10, QLatin1Char('0')));
    // All 1000 texts differ, so each is measured once even though the cache is emptied in between.
    EXPECT_EQ(small.measured(), 1000);
    EXPECT_LE(small.size(), 100);
    EXPECT_GT(small.size(), 0);
    // The result must be right whether the text is still held or measured again.
    EXPECT_DOUBLE_EQ(small.width(fm, "Text 00999"), fm.horizontalAdvance("Text 00999"));
}
