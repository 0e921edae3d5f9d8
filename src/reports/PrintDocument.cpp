/*
 * Lays out the rows of a table as the pages of a list with headings, totals, header and footer,
 * and paints them on a paged device. The constructor plans the whole print once: fonts, columns,
 * page geometry, row order, lines and their heights, then pages, each step building on what
 * earlier ones left in the shared Impl. What is kept per page is only where its lines stand;
 * pageLines() makes the texts and boxes of one page when asked. paintPage() draws these, and
 * PaintPages() runs it over a range of pages. Lengths are twips throughout, except the column
 * widths read from the layout, which are inches.
 */
#include "reports/PrintDocument.h"

#include "core/dao.h"
#include "reports/PrintFormat.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sc::print {

namespace {

// An inch has 72 points and 1440 twips, so 1440 / 72 = 20; the two constants have to agree.
constexpr double kTwipsPerPoint = 20;
constexpr double kTwipsPerInch = 1440;
constexpr double kCellPad = 60;         // between a cell's text and its sides
constexpr double kTextPad = 20;         // above and below the text of a line
constexpr double kGutter = 360;         // between newspaper columns
constexpr double kBlockGap = 120;       // between header, list and footer
constexpr double kMinColumn = 720;      // narrowest newspaper column
constexpr double kDefaultWidth = 720;   // a 0-width column when no room is left
// A style with this background is not filled at all, so whatever lies under the text stays
// visible.
constexpr int kWhite = 0xFFFFFF;

// Red is the lowest byte and blue the third: 0x0000FF is pure red here, not blue. Bits above the
// third byte are dropped.
QColor rgb(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Widths in twips: half a point, one point and two points. Any other value gives 0, which
// paintPage takes as no line.
double borderWidth(int border)
{
    switch (border) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 40;
    default: return 0;
    }
}

// Line breaks of stored texts ("\r\n") as the painter wants them.
QString forWrap(const QString& s)
{
    // Without a carriage return the text is handed back as it is, sharing its data instead of
    // copying it.
    if (!s.contains(u'\r'))
        return s;
    QString t = s;
    t.remove(u'\r');
    return t;
}

QString oneLine(const QString& s)
{
    if (!s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString t = s;
    // The pair goes first: "a\r\nb" becomes "a b". Replacing the single characters first would
    // leave two spaces.
    t.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    return t;
}

// Sums of one aggregated column over a group.
struct Acc {
    // The sum and the sum of squares are enough for average and standard deviation, so a group
    // needs one pass and keeps no values.
    double sum = 0, sumSq = 0;
    qint64 numbers = 0, nonEmpty = 0;
    // Starting from the infinities, the first number replaces both limits. They mean nothing while
    // numbers is 0, so aggregateText tests that before showing them.
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    // Most decimals seen in a number of the column, at most 4; totals are shown with as many.
    int decimals = 0;

    // An empty cell counts nowhere. A filled cell without a number raises nonEmpty only, so Count
    // includes it while sum, average and limits pass it by.
    void add(bool filled, const std::optional<CellNumber>& n)
    {
        if (!filled)
            return;
        ++nonEmpty;
        if (!n)
            return;
        ++numbers;
        sum += n->value;
        sumSq += n->value * n->value;
        max = std::max(max, n->value);
        min = std::min(min, n->value);
        // Numbers with 2 and 6 decimals give 4: the cap applies to each number before the larger
        // one is kept.
        decimals = std::max(decimals, std::min(n->decimals, 4));
    }
};

// Puts the seconds behind the minutes of the locale's short pattern, so its order and day half
// stay: "h:mm AP" becomes "h:mm:ss AP". A pattern that has seconds already is used unchanged.
QString timeWithSeconds(const QTime& t, const QLocale& l)
{
    QString pattern = l.timeFormat(QLocale::ShortFormat);
    if (!pattern.contains(u's')) {
        const qsizetype m = pattern.lastIndexOf(u'm');
        if (m >= 0)
            pattern.insert(m + 1, QStringLiteral(":ss"));
    }
    return l.toString(t, pattern);
}

}   // namespace

// ------------------------------------------------------------ rows

PrintTable::PrintTable(QStringList fields) : fields_(std::move(fields)), texts_(size_t(fields_.size())) { }

// Letter case is ignored and the first match wins; -1 when the table has no such field.
int PrintTable::fieldIndex(const QString& name) const
{
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Appends one cell per field, so cells_ runs row by row: with 3 fields the third row takes entries
// 6 to 8. Each cell is the number its field's own text store returned. A short row is filled up
// with empty texts and surplus texts are ignored.
void PrintTable::addRow(const QStringList& texts)
{
    for (qsizetype i = 0; i < fields_.size(); ++i)
        cells_.add(quint32(texts_[size_t(i)].add(i < texts.size() ? texts[i] : QString())));
}

// Names the fields that have to be read: those shown, those grouped by and those sorted by, in
// this order. A field named twice, in whatever letter case, is listed once in its first spelling.
QStringList FieldsUsed(const PrintLayout& l)
{
    QStringList out;
    auto add = [&out](const QString& id) {
        for (const QString& o : std::as_const(out))
            if (o.compare(id, Qt::CaseInsensitive) == 0)
                return;
        out << id;
    };
    for (const QString& id : l.detail)
        add(id);
    for (const QString& id : l.groups)
        add(id);
    // A field may sort the list without being printed; sortRows still needs its values.
    for (const LayoutField& f : l.fields)
        if (f.sort != int(SortOrder::None))
            add(f.id);
    return out;
}

// Reads only the fields the layout uses. Names the recordset lacks are left out here without
// notice; resolveColumns later misses them in the table and reports them.
PrintTable ReadPrintTable(dao::Recordset& rs, const PrintLayout& layout)
{
    std::vector<int> indexes;
    QStringList names;
    for (const QString& id : FieldsUsed(layout)) {
        const int i = rs.fieldIndex(id);
        if (i >= 0) {
            indexes.push_back(i);
            names << rs.fieldName(i);
        }
    }
    PrintTable t(names);
    if (indexes.empty())
        return t;
    // Lists repeat most of their values (media, years, genres, prices): a
    // value read again is the text read first. Each field remembers a
    // bounded number of values, so one of unique values (titles) costs a
    // look-up and no more.
    constexpr qsizetype kRemembered = 4096;
    // One memory per field, since the numbers stored in it count within that field's own texts.
    std::vector<QHash<QByteArray, quint32>> seen(indexes.size());
    rs.readAll(indexes, [&t, &seen, n = int(indexes.size())](const dao::Recordset::RowView& r) {
        for (int j = 0; j < n; ++j) {
            const QByteArrayView u = r.utf8(j);
            QHash<QByteArray, quint32>& known = seen[size_t(j)];
            // This key only borrows the row's bytes for the look-up, so a value seen before costs
            // no allocation. The key inserted further down is a deep copy and does not depend on
            // the row's buffer.
            const auto it = known.constFind(QByteArray::fromRawData(u.data(), u.size()));
            if (it != known.constEnd()) {
                t.cells_.add(*it);
                continue;
            }
            const auto i = quint32(t.texts_[size_t(j)].add(QString::fromUtf8(u)));
            // Once 4096 values are remembered, a new one is stored each time it is met, so equal
            // texts can have different numbers. Nothing may compare cells by number; sortRows
            // compares the texts.
            if (known.size() < kRemembered)
                known.insert(u.toByteArray(), i);
            t.cells_.add(i);
        }
    });
    return t;
}

// ------------------------------------------------------------ tokens

QString ReplaceTokens(const QString& text, int page, int pageCount, const PrintContext& ctx)
{
    QString out;
    out.reserve(text.size());
    // Date and time come from the context and not from the clock, so a print that runs past
    // midnight shows the same date on its pages.
    const QDate date = ctx.now.date();
    const QTime time = ctx.now.time();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'<') {
            const qsizetype close = text.indexOf(u'>', i + 1);
            // At most 5 places between the brackets leave room for 4 characters, the length of the
            // longest token, "line". In "a < b <p>" the first bracket is 6 places from the closing
            // one, so it is copied as text and the scan still finds "<p>" behind it.
            if (close > i && close - i <= 5) {
                const QString token = text.mid(i + 1, close - i - 1).toLower();
                QString value;
                bool known = true;
                if (token == QLatin1String("p"))
                    value = QString::number(page);
                else if (token == QLatin1String("n"))
                    value = QString::number(pageCount);
                else if (token == QLatin1String("line"))
                    value = QStringLiteral("\n");
                else if (token == QLatin1String("db"))
                    value = ctx.databaseName;
                else if (token == QLatin1String("rs"))
                    value = ctx.recordSource;
                else if (token == QLatin1String("rf"))
                    value = ctx.layoutFile;
                else if (token == QLatin1String("d"))
                    value = ctx.locale.toString(date, QLocale::ShortFormat);
                else if (token == QLatin1String("dd"))
                    value = ctx.locale.toString(date, QStringLiteral("d MMM yyyy"));
                else if (token == QLatin1String("ddd"))
                    value = ctx.locale.toString(date, QLocale::LongFormat);
                else if (token == QLatin1String("t"))
                    value = ctx.locale.toString(time, QLocale::ShortFormat);
                else if (token == QLatin1String("tt"))
                    value = timeWithSeconds(time, ctx.locale);
                else if (token == QLatin1String("ttt"))
                    value = ctx.locale.toString(time, QLocale::LongFormat);
                else
                    known = false;
                if (known) {
                    // The value goes straight to the output and the scan continues behind the
                    // bracket, so a database name that contains "<p>" is printed as it stands.
                    out += value;
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// ------------------------------------------------------------ document

struct PrintDocument::Impl {
    PrintLayout L;
    std::shared_ptr<const PrintTable> T;
    QSizeF paper;
    PrintContext ctx;

    // Set by makeGeometry when the list has no room; the constructor then stops and the document
    // has no pages.
    QString problem;
    QStringList missing;

    std::array<QFont, StyleCount> fonts;
    // A vector because font metrics cannot be made without a font; makeFonts appends one per
    // style, in the order of fonts.
    std::vector<QFontMetricsF> metrics;

    // Widths of one-line texts by style.
    mutable std::array<TextWidths, StyleCount> widths;
    // Fills the mutable cache although it is const, so one document may not be painted by two
    // threads at the same time.
    double width(int s, const QString& text) const { return widths[size_t(s)].width(fm(s), text); }

    // Geometry, twips.
    QRectF bodyRect;   // between header and footer
    // The list keeps half a block gap, 60 twips, from the upper and lower edge of bodyRect, where
    // the page rules are drawn.
    double contentTop = 0, contentBottom = 0;
    // A height of 0 means that the block is not printed, and other methods test for just that.
    double headerH = 0, footerH = 0, titleH = 0, columnTitlesH = 0;
    int columns = 1;
    double columnWidth = 0;
    // Only columns found in the table. Their x counts from the left edge of a newspaper column, so
    // one set serves the columns side by side.
    std::vector<DetailColumn> detail;
    // Vectors of Acc run parallel to this one: entry k sums up detail[aggregated[k]].
    std::vector<int> aggregated;   // detail column indexes with an aggregate
    bool columnTitles = false;

    // Groups and lines.
    struct GroupField {
        int field = -1;   // in the table
        // sortRows and pageLines read through this pointer, so the fields in L have to stay put
        // once resolveColumns has run.
        const LayoutField* lf = nullptr;
    };
    std::vector<GroupField> groupFields;
    // One run of rows with the same value at one level; level 0 is the outermost. A value that
    // returns under another outer group gets a new entry.
    struct Group {
        int level = 0;
        QString value;
        std::vector<Acc> acc;   // per aggregated column
    };
    std::vector<Group> groups;
    // Sums over all rows: the last line of the list, and the whole that percentages refer to.
    std::vector<Acc> grand;

    struct Line {
        LineKind kind;
        quint8 level;
        bool keep;      // keep with the next line (widow and orphan control)
        qint64 index;   // row for details, group for group lines
        float height;
    };
    std::vector<Line> lines;
    std::vector<qint64> order;                  // rows in printing order
    // Indexed by the row's number in the table, not by its place in the printing order.
    std::vector<std::vector<int>> groupRanks;   // per grouping level: the rank of each row's value

    struct Placed {
        // From 0 on it is an index into lines.
        qint64 line;   // -1 column titles, -2 the report title
        // -1 for the report title, which spans the whole body instead of one newspaper column.
        int column;
        float y, h;
    };
    std::vector<Placed> placed;
    // Holds one entry more than there are pages, so the last page has an end as well; pageCount()
    // relies on it.
    std::vector<size_t> pageStart;   // placed entries of page p: [pageStart[p], pageStart[p + 1])

    const TextStyle& style(int s) const { return L.styles[size_t(s)]; }
    const QFontMetricsF& fm(int s) const { return metrics[size_t(s)]; }
    // The height of a single unwrapped line. With a font 240 high, 40 before and none after it is
    // 40 + 2 * 20 + 240 = 320.
    double lineHeight(int s) const { return style(s).before + style(s).after + 2 * kTextPad + fm(s).height(); }
    double textHeight(int s, const QString& text, double width) const
    {
        // The huge height keeps the measurement from being limited downwards. The width is kept at
        // 1 or more for columns narrower than their padding.
        return fm(s).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), Qt::TextWordWrap, text).height();
    }
    // With columns 5000 wide, column 1 starts 5360 right of the body's edge. Columns count from 0.
    double columnLeft(int c) const { return bodyRect.left() + c * (columnWidth + kGutter); }

    void makeFonts();
    void resolveColumns();
    void makeGeometry();
    void sortRows();
    void buildLines();
    void paginate();
    QString aggregateText(int detailColumn, const Acc& a) const;
    void addLabelAndTotals(PlacedLine& pl, double left, const QString& label, const std::vector<Acc>* acc) const;
    PlacedLine header(bool top, int page) const;
};

// The text alone is the key, so one cache may serve only one font; Impl has one per style. Texts
// return on page after page, and a look-up is cheaper than measuring them again.
double TextWidths::width(const QFontMetricsF& fm, const QString& text)
{
    auto it = cache_.constFind(text);
    if (it != cache_.constEnd())
        return *it;
    // The text itself is mostly shared with the rows; count it anyway, with
    // the hash's own entry.
    const qint64 cost = 2 * text.size() + 64;
    // At the limit everything is dropped at once, which needs no record of what was used last. The
    // cost is an estimate: 10 characters count as 84 bytes.
    if (bytes_ + cost > maxBytes_) {
        cache_.clear();
        bytes_ = 0;
    }
    ++measured_;
    bytes_ += cost;
    return *cache_.insert(text, fm.horizontalAdvance(text));
}

void PrintDocument::Impl::makeFonts()
{
    for (int s = 0; s < StyleCount; ++s) {
        const TextStyle& st = style(s);
        QFont f(st.fontName.trimmed().isEmpty() ? QStringLiteral("Sans Serif") : st.fontName.trimmed());
        // An empty size reads as 0: the usual 10 points then.
        const double points = st.fontSize > 0 ? std::min(st.fontSize, 200.0) : 10.0;
        // One font pixel stands for one twip: 10 points become 200 pixels. Measured widths are
        // then twips without conversion, and the painter's scale brings them to the device's size.
        f.setPixelSize(std::max(1, int(std::lround(points * kTwipsPerPoint))));
        f.setBold(st.bold);
        f.setItalic(st.italic);
        f.setUnderline(st.underline);
        f.setStrikeOut(st.strikeThru);
        // Pixel sizes in twips are huge; hinting would only bend the metrics.
        f.setHintingPreference(QFont::PreferNoHinting);
        fonts[size_t(s)] = f;
        // Appended in the order of the styles, because fm() finds them by style number; this makes
        // the method one to run once per document.
        metrics.emplace_back(f);
    }
}

// Matches the layout's names with the fields the table has. A shown or grouped field that is
// missing is left out and the print goes on without it; its name is noted once for
// missingFields().
void PrintDocument::Impl::resolveColumns()
{
    auto noteMissing = [this](const QString& id) {
        if (!missing.contains(id, Qt::CaseInsensitive))
            missing << id;
    };
    for (const QString& id : L.detail) {
        const int lf = L.fieldIndex(id);
        const int f = T->fieldIndex(id);
        if (f < 0) {
            noteMissing(id);
            continue;
        }
        DetailColumn c;
        c.id = L.fields[size_t(lf)].id;
        c.title = L.fields[size_t(lf)].title;
        c.field = f;
        c.layoutField = lf;
        detail.push_back(c);
    }
    for (const QString& id : L.groups) {
        const int f = T->fieldIndex(id);
        if (f < 0) {
            noteMissing(id);
            continue;
        }
        groupFields.push_back({f, L.field(id)});
    }
    // A missing sort field is only reported here; sortRows passes it by.
    for (const LayoutField& f : L.fields)
        if (f.sort != int(SortOrder::None) && T->fieldIndex(f.id) < 0)
            noteMissing(f.id);
    // Runs after the loop above because the indexes count the columns that were kept, not the
    // entries of the layout.
    for (size_t i = 0; i < detail.size(); ++i)
        if (L.fields[size_t(detail[i].layoutField)].aggregate != int(Aggregate::None))
            aggregated.push_back(int(i));
    // One column with a title is enough to reserve the title line for the whole list.
    for (const DetailColumn& c : detail)
        columnTitles = columnTitles || !c.title.trimmed().isEmpty();
}

// Divides the paper into header, body and footer, and the body into newspaper and detail columns.
// It needs the metrics and the resolved columns, and leaves problem set when the list does not
// fit.
void PrintDocument::Impl::makeGeometry()
{
    // A negative margin counts as 0; header() treats the upper and lower one alike.
    const double left = std::max(0.0, L.left), right = std::max(0.0, L.right);
    const double top = std::max(0.0, L.top), bottom = std::max(0.0, L.bottom);
    const double width = paper.width() - left - right;

    // The parts between the bars stand side by side, so the one with the most lines decides:
    // "A<line>B|C" needs two. The tokens are replaced first because "<line>" is what makes the
    // breaks; page 1 of 1 will do, as page numbers add none.
    auto blockHeight = [this](int s, const QString& text) {
        if (text.isEmpty())
            return 0.0;
        double h = 0;
        for (const QString& part : text.split(u'|'))
            h = std::max(h,
                double(std::max<qsizetype>(1, ReplaceTokens(part, 1, 1, ctx).count(u'\n') + 1)) * fm(s).lineSpacing());
        return style(s).before + style(s).after + 2 * kTextPad + h;
    };
    // A text of bars alone has only empty parts and takes no room.
    const bool hasHeader = !L.header.trimmed().isEmpty() && L.header.trimmed() != QLatin1String("|") &&
        L.header.trimmed() != QLatin1String("||");
    const bool hasFooter = !L.footer.trimmed().isEmpty() && L.footer.trimmed() != QLatin1String("|") &&
        L.footer.trimmed() != QLatin1String("||");
    headerH = hasHeader ? blockHeight(StyleHeader, L.header) : 0;
    footerH = hasFooter ? blockHeight(StyleFooter, L.footer) : 0;
    // The gap belongs to the block: without a header the body starts right at the margin.
    const double bodyTop = top + (headerH > 0 ? headerH + kBlockGap : 0);
    const double bodyBottom = paper.height() - bottom - (footerH > 0 ? footerH + kBlockGap : 0);
    bodyRect = QRectF(left, bodyTop, width, bodyBottom - bodyTop);
    contentTop = bodyTop + kBlockGap / 2;
    contentBottom = bodyBottom - kBlockGap / 2;

    // The limit of 100 is applied before the conversion, since a huge number would not fit into an
    // int.
    columns = std::max(1, int(std::min(L.columns, 100.0)));
    // Takes columns away until the rest are wide enough. With 3000 twips and 4 columns, (3000 - 3
    // * 360) / 4 = 480 is too narrow; 3 columns get (3000 - 2 * 360) / 3 = 760 and stay.
    while (columns > 1 && (width - kGutter * (columns - 1)) / columns < kMinColumn)
        --columns;
    columnWidth = (width - kGutter * (columns - 1)) / columns;

    columnTitlesH = columnTitles ? lineHeight(StyleDetailTitle) : 0;
    const double rowH = lineHeight(StyleDetailBody);
    // A column must hold at least its titles and one row of a single line. paginate counts on this
    // when it moves the list to a fresh page.
    if (width < kMinColumn || contentBottom - contentTop < columnTitlesH + rowH) {
        problem = QStringLiteral("The margins of the layout leave no room for the list on the page.");
        return;
    }

    // Detail columns: inches; 0-width columns share what the others leave,
    // and columns wider than the newspaper column together are narrowed
    // in proportion.
    double fixed = 0;
    int shares = 0;
    for (DetailColumn& c : detail) {
        const double w = L.fields[size_t(c.layoutField)].width;
        // Converts and adds up in one step. The columns without a width are only counted, and get
        // theirs in the next loop.
        if (w > 0)
            fixed += (c.width = w * kTwipsPerInch);
        else
            ++shares;
    }
    // With 9000 twips, 5760 fixed and 2 open columns, each gets (9000 - 5760) / 2 = 1620. With
    // 8640 fixed only 180 would remain, so each gets 720 and the scale below brings the total of
    // 10080 back to 9000.
    const double share = shares ? std::max(kDefaultWidth, (columnWidth - fixed) / shares) : 0;
    double total = 0;
    for (DetailColumn& c : detail) {
        if (c.width <= 0)
            c.width = share;
        total += c.width;
    }
    // Columns are narrowed but not widened: when all have a width and need less than the column,
    // the rest stays free on the right.
    const double scale = total > columnWidth ? columnWidth / total : 1.0;
    double x = 0;
    for (DetailColumn& c : detail) {
        const LayoutField& f = L.fields[size_t(c.layoutField)];
        c.width *= scale;
        c.x = x;
        x += c.width;
        switch (Align(f.align)) {
        case Align::Left: c.align = Qt::AlignLeft; break;
        case Align::Center: c.align = Qt::AlignHCenter; break;
        case Align::Right: c.align = Qt::AlignRight; break;
        // Without a choice of its own, a column with a format is set to the right and one without
        // to the left.
        case Align::Default: c.align = f.format.isEmpty() ? Qt::AlignLeft : Qt::AlignRight; break;
        }
    }

    // The number of pages is not known before paginate, so the title is measured as page 1 of 1;
    // pageLines fills in the real numbers.
    const QString title = ReplaceTokens(L.reportTitle, 1, 1, ctx);
    if (!title.trimmed().isEmpty()) {
        titleH = style(StyleReportTitle).before + style(StyleReportTitle).after + 2 * kTextPad +
            textHeight(StyleReportTitle, forWrap(title), width - 2 * kCellPad);
        // A title taller than the body is cut to it. It then fills the first page and paginate
        // starts the list on the second.
        titleH = std::min(titleH, contentBottom - contentTop);
    }
}

// Sorts row numbers and leaves the table as it is. The ranks it leaves behind also tell buildLines
// where groups change.
void PrintDocument::Impl::sortRows()
{
    const qsizetype n = T->rowCount();
    order.resize(size_t(n));
    // The table's own order, which stays in force when there is nothing to sort by.
    std::iota(order.begin(), order.end(), 0);

    struct Key {
        int field;
        bool descending;
    };
    std::vector<Key> keys;
    // The first key on a field wins; a second one could not change the order, as rows that reach
    // it are equal in that field.
    auto addKey = [&keys](int field, int sort) {
        for (const Key& k : keys)
            if (k.field == field)
                return;
        keys.push_back({field, sort == int(SortOrder::Descending)});
    };
    // Group fields come before the sort fields, otherwise the rows of one group would not stand
    // together. A group field without a sort order is sorted ascending.
    for (const GroupField& g : groupFields)
        addKey(g.field, g.lf->sort);
    for (const LayoutField& f : L.fields) {
        const int field = T->fieldIndex(f.id);
        if (f.sort != int(SortOrder::None) && field >= 0)
            addKey(field, f.sort);
    }
    // No keys also means no groups, and without rows buildLines compares none, so groupRanks may
    // stay empty.
    if (keys.empty() || n == 0) {
        return;
    }

    // Each key's distinct values are ranked once with the collator ("Part 2"
    // before "Part 10", letter case ignored); rows then compare by rank.
    QCollator collator(ctx.locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::vector<int>> ranks;
    for (const Key& k : keys) {
        // Numbers the distinct texts in the order they are met. Collator comparisons then grow
        // with the distinct values instead of the rows.
        QHash<QString, int> ids;
        std::vector<QString> distinct;
        std::vector<int> rowId(static_cast<size_t>(n));
        for (qsizetype r = 0; r < n; ++r) {
            const QString v = T->cell(r, k.field).trimmed();
            auto it = ids.constFind(v);
            if (it == ids.constEnd()) {
                it = ids.insert(v, int(distinct.size()));
                distinct.push_back(v);
            }
            rowId[size_t(r)] = *it;
        }
        std::vector<int> byValue(distinct.size());
        std::iota(byValue.begin(), byValue.end(), 0);
        std::sort(byValue.begin(), byValue.end(),
            [&](int a, int b) { return collator.compare(distinct[size_t(a)], distinct[size_t(b)]) < 0; });
        std::vector<int> rank(distinct.size());
        int current = 0;
        for (size_t i = 0; i < byValue.size(); ++i) {
            // Texts the collator finds equal share a rank: "jazz", "Jazz" and "Rock" get 0, 0 and
            // 1. Without this, two spellings would form two groups.
            if (i > 0 && collator.compare(distinct[size_t(byValue[i - 1])], distinct[size_t(byValue[i])]) != 0)
                ++current;
            rank[size_t(byValue[i])] = current;
        }
        // Turns the number of each row's text into its rank, in place.
        for (int& id : rowId)
            id = rank[size_t(id)];
        ranks.push_back(std::move(rowId));
    }
    // Stable, so rows equal in all keys keep the order they had in the table.
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int ra = ranks[k][size_t(a)], rb = ranks[k][size_t(b)];
            if (ra != rb)
                return keys[k].descending ? ra > rb : ra < rb;
        }
        return false;
    });
    // Group breaks follow the same ranks.
    groupRanks.clear();
    // Each group field has exactly one key, because addKey refused doubles; the result has one
    // entry per level, in the order of groupFields.
    for (const GroupField& g : groupFields)
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k].field == g.field)
                groupRanks.push_back(ranks[k]);
}

// Walks the sorted rows once, writes the lines of the list with their heights and adds up the
// totals on the way. Pages do not matter yet; the keep marks tell paginate what belongs together.
void PrintDocument::Impl::buildLines()
{
    const qsizetype n = T->rowCount();
    const int levels = int(groupFields.size());
    const bool widow = L.widowOK;
    // Bottom lines carry the totals: without any there is nothing to print.
    const bool below = !aggregated.empty() && L.subtotalPosition != int(SubtotalPosition::Above);
    const double detailH = lineHeight(StyleDetailBody);
    // 0 means no limit. A smaller limit than one line of text is raised to that, so a row does not
    // lose its only line.
    const double maxH = L.maxHeight > 0 ? std::max(L.maxHeight, detailH) : 0;
    const TextStyle& body = style(StyleDetailBody);
    const double extra = body.before + body.after + 2 * kTextPad;

    grand.assign(aggregated.size(), Acc{});
    // The running group of each level, as an index into groups.
    std::vector<qint64> open(size_t(levels), -1);
    lines.reserve(size_t(n) + 16);

    // Takes the group from open, so it has to run before a new group of that level overwrites the
    // entry.
    auto closeLevel = [&](int level) {
        if (!below)
            return;
        if (widow && !lines.empty())
            lines.back().keep = true;
        // The styles of the bottom lines run backwards from the first level's, hence the minus.
        // pageLines must pick the same style, or the text would not suit the height reserved here.
        lines.push_back({LineKind::GroupBottom, quint8(level), false, open[size_t(level)],
            float(lineHeight(StyleHeading1Bottom - level))});
    };

    std::vector<std::optional<CellNumber>> numbers(aggregated.size());
    std::vector<char> filled(aggregated.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 row = order[size_t(i)];
        // The outermost level that changes with this row; levels stands for none. The first row
        // opens all of them.
        int change = i == 0 ? 0 : levels;
        // Compares ranks with the row printed before. A change further out starts the inner groups
        // anew even when their values stay: with levels year and genre, a new year opens a new
        // genre group too.
        for (int level = 0; i > 0 && level < levels; ++level)
            if (groupRanks[size_t(level)][size_t(row)] != groupRanks[size_t(level)][size_t(order[size_t(i - 1)])]) {
                change = level;
                break;
            }
        // Innermost first, so subtotals come before the total that includes them.
        if (i > 0)
            for (int level = levels - 1; level >= change; --level)
                closeLevel(level);
        for (int level = change; level < levels; ++level) {
            Group g;
            g.level = level;
            // The spelling of the first row stands for the group; later rows may differ from it in
            // letter case.
            g.value = T->cell(row, groupFields[size_t(level)].field).trimmed();
            g.acc.assign(aggregated.size(), Acc{});
            open[size_t(level)] = qint64(groups.size());
            groups.push_back(std::move(g));
            // With widow control a heading stays with the next line. Headings in a row form a
            // chain that ends with the first detail row.
            lines.push_back({LineKind::GroupTop, quint8(level), widow, open[size_t(level)],
                float(lineHeight(StyleHeading1Top + level))});
        }

        // Each cell is read as a number once and then added to the grand total and to the open
        // group of each level, so no total is derived from another.
        for (size_t k = 0; k < aggregated.size(); ++k) {
            const QString& text = T->cell(row, detail[size_t(aggregated[k])].field);
            filled[k] = !text.trimmed().isEmpty();
            numbers[k] = filled[k] ? NumberIn(text) : std::nullopt;
            grand[k].add(filled[k], numbers[k]);
            for (int level = 0; level < levels; ++level)
                groups[size_t(open[size_t(level)])].acc[k].add(filled[k], numbers[k]);
        }

        double h = detailH;
        if (L.wordWrap) {
            double text = fm(StyleDetailBody).height();
            for (const DetailColumn& c : detail) {
                const QString& v = T->cell(row, c.field);
                const double inner = c.width - 2 * kCellPad;
                // Wrapping is slow to measure, so it is done only for a cell with a line break or
                // one wider than its room. The tallest cell decides the height of the row.
                if (v.contains(u'\n') || fm(StyleDetailBody).horizontalAdvance(v) > inner)
                    text = std::max(text,
                        textHeight(StyleDetailBody,
                            forWrap(FormatCell(v, L.fields[size_t(c.layoutField)].format, ctx.locale)), inner));
            }
            h = extra + text;
        }
        // A row above the limit keeps the limit's height, and paintPage clips its text to the
        // cell.
        if (maxH > 0)
            h = std::min(h, maxH);
        lines.push_back({LineKind::Detail, 0, false, row, float(h)});
    }
    // Closes the groups of the last row; a table without rows has opened none.
    if (n > 0)
        for (int level = levels - 1; level >= 0; --level)
            closeLevel(level);
    // Printed for a table without rows too. Its index is -1, as it belongs to neither a row nor a
    // group.
    if (!aggregated.empty()) {
        if (widow && !lines.empty())
            lines.back().keep = true;
        lines.push_back({LineKind::GrandTotal, 0, false, -1, float(lineHeight(StyleHeading1Bottom))});
    }
}

// Gives each line a page, a column and a height, filling the columns from left to right before it
// turns the page. It works with the heights alone and looks at no text.
void PrintDocument::Impl::paginate()
{
    placed.clear();
    pageStart.assign(1, 0);
    const double rowH = lineHeight(StyleDetailBody);
    int page = 0, col = 0;
    double y = 0;
    bool content = false;

    auto startColumn = [&] {
        // A title that fills the first page sends the list to the next one.
        if (page == 0 && contentTop + titleH + columnTitlesH + rowH > contentBottom) {
            col = 0;
            page = 1;
            pageStart.push_back(placed.size());
        }
        // The title spans the whole body, so on the first page the columns beside the first one
        // start below it as well.
        y = page == 0 ? contentTop + titleH : contentTop;
        if (columnTitles) {
            placed.push_back({-1, col, float(y), float(columnTitlesH)});
            y += columnTitlesH;
        }
        // A fresh column accepts its first line whatever its height. Without this mark a line
        // taller than a column would be moved on for ever.
        content = false;
    };
    auto nextColumn = [&] {
        if (++col >= columns) {
            col = 0;
            ++page;
            pageStart.push_back(placed.size());
        }
        startColumn();
    };

    if (titleH > 0)
        placed.push_back({-2, -1, float(contentTop), float(titleH)});
    startColumn();
    // Line heights were rounded to float when stored; the tolerance keeps a line that fits exactly
    // from being sent on by the rounding.
    constexpr double eps = 1e-3;
    for (size_t i = 0; i < lines.size();) {
        // Lines kept together move as one when they do not fit.
        size_t j = i;
        double unit = lines[i].height;
        // Follows the chain of keep marks from i to j and adds the heights. A heading of 300 with
        // a first row of 280 needs 580, so with 400 left both move on.
        while (lines[j].keep && j + 1 < lines.size())
            unit += lines[++j].height;
        if (content && y + unit > contentBottom + eps)
            nextColumn();
        for (size_t k = i; k <= j; ++k) {
            const double h = lines[k].height;
            // Only for chains taller than a column: these are broken between two lines after all.
            if (content && y + h > contentBottom + eps)
                nextColumn();
            // A line taller than a whole column is cut at its foot.
            const double fit = std::max(0.0, std::min(h, contentBottom - y));
            placed.push_back({qint64(k), col, float(y), float(fit)});
            y += fit;
            content = true;
        }
        i = j + 1;
    }
    // The end of the last page. A list without lines still has one page with its titles.
    pageStart.push_back(placed.size());
}

// Gives the text of one total, with k counting in aggregated and not in the detail columns. A
// total that cannot be worked out is empty, not 0.
QString PrintDocument::Impl::aggregateText(int k, const Acc& a) const
{
    const LayoutField& f = L.fields[size_t(detail[size_t(aggregated[size_t(k)])].layoutField)];
    const QLocale& loc = ctx.locale;
    // The column's own format comes first; when there is none or it yields no text, the number is
    // written plainly.
    auto show = [&](double v, int decimals, bool grouped) {
        if (!f.format.isEmpty()) {
            const QString s = FormatNumber(v, f.format, loc);
            if (!s.isEmpty())
                return s;
        }
        return PlainNumber(v, decimals, grouped, loc);
    };
    switch (Aggregate(f.aggregate)) {
    case Aggregate::None: return QString();
    // Counts filled cells, also those without a number.
    case Aggregate::Count: return show(double(a.nonEmpty), 0, true);
    case Aggregate::Sum: return a.numbers ? show(a.sum, a.decimals, true) : QString();
    case Aggregate::Average:
        // Divides by the cells with a number, not by the rows, and shows two decimals or more.
        return a.numbers ? show(a.sum / double(a.numbers), std::max(2, a.decimals), true) : QString();
    case Aggregate::Max: return a.numbers ? show(a.max, a.decimals, false) : QString();
    case Aggregate::Min: return a.numbers ? show(a.min, a.decimals, false) : QString();
    // The deviation of a sample, dividing by n - 1, so it needs two numbers. For 2, 4 and 6 it is
    // (56 - 12 * 12 / 3) / 2 = 4, and the root is 2. Rounding can bring the difference just below
    // 0, hence the limit before the root.
    case Aggregate::StdDev: {
        if (a.numbers < 2)
            return QString();
        const double n = double(a.numbers);
        const double var = std::max(0.0, (a.sumSq - a.sum * a.sum / n) / (n - 1));
        return show(std::sqrt(var), std::max(2, a.decimals), true);
    }
    case Aggregate::Percent: {
        // The group's sum as a share of the sum over every row.
        const double whole = grand[size_t(k)].sum;
        if (!a.numbers || whole == 0)
            return QString();
        const double part = a.sum / whole;
        if (f.format.isEmpty())
            return PlainNumber(part * 100, 1, true, loc) + u'%';
        // A format with a percent sign gets the share itself; another gets it times 100 and the
        // sign is added. For 50 out of 200 that is 0.25 in the first case and 25 in the second.
        if (f.format.contains(u'%'))
            return show(part, 1, true);
        const QString s = FormatNumber(part * 100, f.format, loc);
        return (s.isEmpty() ? PlainNumber(part * 100, 1, true, loc) : s) + u'%';
    }
    }
    return QString();
}

// Adds the cells of a heading or total line: the label on the left and each total under its own
// column. A null acc stands for a label without totals.
void PrintDocument::Impl::addLabelAndTotals(
    PlacedLine& pl, double left, const QString& label, const std::vector<Acc>* acc) const
{
    const QRectF& box = pl.box;
    const double top = box.top() + kTextPad, height = std::max(0.0, box.height() - 2 * kTextPad);
    const double width = pl.rect.width();
    if (!acc || aggregated.empty()) {
        pl.cells.push_back({label, QRectF(left + kCellPad, top, width - 2 * kCellPad, height), Qt::AlignLeft});
        return;
    }
    const DetailColumn& first = detail[size_t(aggregated.front())];
    // The label ends where the first column with a total begins. When that is the leftmost column
    // there is no room for a cell of its own.
    if (first.x > 0)
        pl.cells.push_back({label, QRectF(left + kCellPad, top, first.x - 2 * kCellPad, height), Qt::AlignLeft});
    for (size_t k = 0; k < aggregated.size(); ++k) {
        const DetailColumn& c = detail[size_t(aggregated[k])];
        QString text = aggregateText(int(k), (*acc)[k]);
        // In the leftmost column label and total share one cell, as in "Total: 12".
        if (c.x <= 0)
            text = label + QStringLiteral(": ") + text;
        pl.cells.push_back({text, QRectF(left + c.x + kCellPad, top, c.width - 2 * kCellPad, height), c.align});
    }
}

// Built anew for each page because of the page numbers, and not part of placed. It needs the
// finished pageStart for the number of pages.
PlacedLine PrintDocument::Impl::header(bool top, int page) const
{
    PlacedLine pl;
    pl.kind = top ? LineKind::Header : LineKind::Footer;
    pl.style = top ? StyleHeader : StyleFooter;
    pl.wrap = true;
    const double h = top ? headerH : footerH;
    // The footer hangs from the lower margin upwards, the header from the upper one downwards.
    const double y = top ? std::max(0.0, L.top) : paper.height() - std::max(0.0, L.bottom) - h;
    pl.rect = QRectF(bodyRect.left(), y, bodyRect.width(), h);
    const TextStyle& st = style(pl.style);
    pl.box = pl.rect.adjusted(0, st.before, 0, -st.after);
    QStringList parts = (top ? L.header : L.footer).split(u'|');
    // "A" alone is the left part and "|A" the middle one; what is missing is filled with empty
    // texts.
    while (parts.size() < 3)
        parts << QString();
    // Bars beyond the second belong to the right part.
    const QString right = parts.mid(2).join(u'|');
    const std::array<QString, 3> texts{parts[0], parts[1], right};
    const std::array<Qt::Alignment, 3> aligns{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // The three parts share this one cell and differ only in alignment, so each may use the full
    // width while the others are short.
    const QRectF cell = pl.box.adjusted(kCellPad, kTextPad, -kCellPad, -kTextPad);
    for (size_t i = 0; i < 3; ++i) {
        const QString t = ReplaceTokens(texts[i].trimmed(), page + 1, int(pageStart.size()) - 1, ctx);
        if (!t.isEmpty())
            pl.cells.push_back({t, cell, aligns[i]});
    }
    return pl;
}

// The order of the steps is fixed: heights need fonts and columns, lines need widths and the
// sorted rows, pages need the lines.
PrintDocument::PrintDocument(
    PrintLayout layout, std::shared_ptr<const PrintTable> table, QSizeF paper, PrintContext ctx)
    : d_(std::make_unique<Impl>())
{
    d_->L = std::move(layout);
    // Without a table the document works on an empty one, so the methods need no test for null.
    d_->T = table ? std::move(table) : std::make_shared<const PrintTable>();
    d_->paper = paper;
    d_->ctx = std::move(ctx);
    d_->makeFonts();
    d_->resolveColumns();
    d_->makeGeometry();
    if (!d_->problem.isEmpty()) {
        // One entry means no pages, and the methods that take a page then return nothing.
        d_->pageStart.assign(1, 0);
        return;
    }
    d_->sortRows();
    d_->buildLines();
    d_->paginate();
}

PrintDocument::~PrintDocument() = default;

const PrintLayout& PrintDocument::layout() const { return d_->L; }
QSizeF PrintDocument::paper() const { return d_->paper; }
int PrintDocument::pageCount() const { return int(d_->pageStart.size()) - 1; }
QString PrintDocument::problem() const { return d_->problem; }
QStringList PrintDocument::missingFields() const { return d_->missing; }
int PrintDocument::newspaperColumns() const { return d_->columns; }
double PrintDocument::newspaperColumnWidth() const { return d_->columnWidth; }
double PrintDocument::newspaperColumnLeft(int column) const { return d_->columnLeft(column); }
const std::vector<DetailColumn>& PrintDocument::detailColumns() const { return d_->detail; }
QRectF PrintDocument::body() const { return d_->bodyRect; }
QFont PrintDocument::font(int style) const { return d_->fonts[size_t(style)]; }

// Makes the lines of one page, counted from 0, with formatted texts and final boxes. Nothing is
// kept, so each call formats them again; a page out of range gives an empty list.
std::vector<PlacedLine> PrintDocument::pageLines(int page) const
{
    const Impl& d = *d_;
    std::vector<PlacedLine> out;
    if (page < 0 || page >= pageCount())
        return out;
    const int count = pageCount();
    if (d.headerH > 0)
        out.push_back(d.header(true, page));
    for (size_t i = d.pageStart[size_t(page)]; i < d.pageStart[size_t(page) + 1]; ++i) {
        const Impl::Placed& p = d.placed[i];
        PlacedLine pl;
        const double left = p.column < 0 ? d.bodyRect.left() : d.columnLeft(p.column);
        const double width = p.column < 0 ? d.bodyRect.width() : d.columnWidth;
        pl.rect = QRectF(left, p.y, width, p.h);
        if (p.line == -2) {
            pl.kind = LineKind::Title;
            pl.style = StyleReportTitle;
        } else if (p.line == -1) {
            pl.kind = LineKind::ColumnTitles;
            pl.style = StyleDetailTitle;
        } else {
            const Impl::Line& line = d.lines[size_t(p.line)];
            pl.kind = line.kind;
            pl.level = line.level;
            switch (line.kind) {
            case LineKind::GroupTop: pl.style = StyleHeading1Top + line.level; break;
            // Styles are chosen as in buildLines; a change has to be made in both places.
            case LineKind::GroupBottom: pl.style = StyleHeading1Bottom - line.level; break;
            case LineKind::GrandTotal: pl.style = StyleHeading1Bottom; break;
            default: pl.style = StyleDetailBody; break;
            }
        }
        const TextStyle& st = d.style(pl.style);
        // The box is the line without its space before and after. A line cut at the foot may be
        // shorter than these: with a height of 50 and 40 on either side the box shrinks to height
        // 0, and paintPage leaves it out.
        const double boxTop = std::min(pl.rect.bottom(), pl.rect.top() + st.before);
        const double boxBottom = std::max(boxTop, pl.rect.bottom() - st.after);
        pl.box = QRectF(pl.rect.left(), boxTop, pl.rect.width(), boxBottom - boxTop);
        const double cellTop = pl.box.top() + kTextPad;
        const double cellH = std::max(0.0, pl.box.height() - 2 * kTextPad);

        switch (pl.kind) {
        case LineKind::Title: {
            pl.wrap = true;
            const int a = int(d.L.titleAlign);
            const Qt::Alignment align = a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft;
            pl.cells.push_back({forWrap(ReplaceTokens(d.L.reportTitle, page + 1, count, d.ctx)),
                QRectF(left + kCellPad, cellTop, width - 2 * kCellPad, cellH), align});
            break;
        }
        case LineKind::ColumnTitles:
            for (const DetailColumn& c : d.detail)
                pl.cells.push_back(
                    {oneLine(c.title), QRectF(left + c.x + kCellPad, cellTop, c.width - 2 * kCellPad, cellH), c.align});
            break;
        case LineKind::Detail: {
            pl.wrap = d.L.wordWrap;
            const qint64 row = d.lines[size_t(p.line)].index;
            for (const DetailColumn& c : d.detail) {
                const QString v =
                    FormatCell(d.T->cell(row, c.field), d.L.fields[size_t(c.layoutField)].format, d.ctx.locale);
                pl.cells.push_back({pl.wrap ? forWrap(v) : oneLine(v),
                    QRectF(left + c.x + kCellPad, cellTop, c.width - 2 * kCellPad, cellH), c.align});
            }
            break;
        }
        case LineKind::GroupTop:
        case LineKind::GroupBottom: {
            const Impl::Group& g = d.groups[size_t(d.lines[size_t(p.line)].index)];
            const LayoutField* f = d.groupFields[size_t(g.level)].lf;
            // Rows with an empty value form a group too, and its heading needs something to show.
            const QString value =
                g.value.isEmpty() ? QStringLiteral("(none)") : oneLine(FormatCell(g.value, f->format, d.ctx.locale));
            if (pl.kind == LineKind::GroupTop) {
                const QString name = f->title.trimmed().isEmpty() ? f->id : f->title.trimmed();
                // A position that is neither Above nor Below prints the totals twice: this test
                // lets them into the heading, the one in buildLines adds the bottom line.
                const bool above = d.L.subtotalPosition != int(SubtotalPosition::Below);
                d.addLabelAndTotals(pl, left, name + QStringLiteral(": ") + value, above ? &g.acc : nullptr);
            } else {
                d.addLabelAndTotals(pl, left, QStringLiteral("Total ") + value, &g.acc);
            }
            break;
        }
        case LineKind::GrandTotal: d.addLabelAndTotals(pl, left, QStringLiteral("Total"), &d.grand); break;
        case LineKind::Header:
        case LineKind::Footer: break;
        }
        out.push_back(std::move(pl));
    }
    if (d.footerH > 0)
        out.push_back(d.header(false, page));
    return out;
}

// Gives the lines around the body and between the newspaper columns. The chosen border is taken
// apart into four flags, since several choices share the same lines.
std::vector<QLineF> PrintDocument::pageRules(int page) const
{
    const Impl& d = *d_;
    std::vector<QLineF> out;
    if (page < 0 || page >= pageCount())
        return out;
    const int b = int(d.L.pageBorders);
    const bool top = b == BordersTop || b == BordersTopBottom || b == BordersAround || b == BordersColumnsTopBottom ||
        b == BordersAll;
    const bool bottom = b == BordersBottom || b == BordersTopBottom || b == BordersAround ||
        b == BordersColumnsTopBottom || b == BordersAll;
    const bool sides = b == BordersAround || b == BordersAll;
    const bool cols = b == BordersColumns || b == BordersColumnsTopBottom || b == BordersAll;
    const QRectF r = d.bodyRect;
    if (top)
        out.emplace_back(r.topLeft(), r.topRight());
    if (bottom)
        out.emplace_back(r.bottomLeft(), r.bottomRight());
    if (sides) {
        out.emplace_back(r.topLeft(), r.bottomLeft());
        out.emplace_back(r.topRight(), r.bottomRight());
    }
    if (cols) {
        // On the first page the rules between columns start below the title, which runs across
        // them.
        const double from = page == 0 ? d.contentTop + d.titleH : r.top();
        for (int c = 1; c < d.columns; ++c) {
            // The middle of the gutter, 180 twips left of the next column.
            const double x = d.columnLeft(c) - kGutter / 2;
            out.emplace_back(QPointF(x, from), QPointF(x, r.bottom()));
        }
    }
    return out;
}

// Expects a painter whose unit is the twip and whose origin is the paper's corner. It leaves pen
// and font changed, so the caller has to save them if they matter.
void PrintDocument::paintPage(QPainter& painter, int page) const
{
    const Impl& d = *d_;
    int currentStyle = -1;
    for (const PlacedLine& pl : pageLines(page)) {
        const TextStyle& st = d.style(pl.style);
        if (pl.box.height() <= 0)
            continue;
        if (st.back != kWhite)
            painter.fillRect(pl.box, rgb(st.back));
        for (const auto& [border, edge] : {std::pair{st.top, 0}, std::pair{st.bottom, 1}}) {
            const double w = borderWidth(border);
            if (w <= 0)
                continue;
            QPen pen(rgb(st.color));
            pen.setWidthF(w);
            painter.setPen(pen);
            // The border has taken the pen; this makes the text below set font and colour again.
            currentStyle = -1;
            // The pen is centred on its line, so half its width is added to keep the border inside
            // the box.
            const double y = edge == 0 ? pl.box.top() + w / 2 : pl.box.bottom() - w / 2;
            painter.drawLine(QPointF(pl.box.left(), y), QPointF(pl.box.right(), y));
        }
        // Each change of pen or font is written into a PDF page again.
        if (pl.style != currentStyle) {
            painter.setFont(d.fonts[size_t(pl.style)]);
            painter.setPen(rgb(st.text));
            currentStyle = pl.style;
        }
        const QFontMetricsF& m = d.fm(pl.style);
        for (const PlacedCell& c : pl.cells) {
            if (c.text.isEmpty() || c.rect.width() <= 0)
                continue;
            if (pl.wrap) {
                // Restoring removes the clip and leaves font and pen as they were, so currentStyle
                // stays right.
                painter.save();
                painter.setClipRect(c.rect.adjusted(-kCellPad, -kTextPad, kCellPad, kTextPad));
                painter.drawText(c.rect, int(c.align | Qt::AlignTop | Qt::TextWordWrap), c.text);
                painter.restore();
                continue;
            }
            // Rows and column titles keep to their columns; a total may
            // reach into the free room beside it rather than be cut.
            const bool cut = pl.kind == LineKind::Detail || pl.kind == LineKind::ColumnTitles;
            QString text = c.text;
            double w = d.width(pl.style, text);
            if (cut && w > c.rect.width()) {
                text = m.elidedText(text, Qt::ElideRight, c.rect.width());
                // Measured directly and not through the cache: the shortened text depends on the
                // column's width.
                w = m.horizontalAdvance(text);
            }
            double x = c.rect.left();
            // The text is drawn from a point, so alignment is worked out here. A total wider than
            // its cell gets an x left of the cell and grows into the room there.
            if (c.align & Qt::AlignRight)
                x = c.rect.right() - w;
            else if (c.align & Qt::AlignHCenter)
                x = c.rect.left() + (c.rect.width() - w) / 2;
            // The painter takes the baseline, which lies one ascent below the top of the text.
            painter.drawText(QPointF(x, c.rect.top() + m.ascent()), text);
        }
    }
    const std::vector<QLineF> rules = pageRules(page);
    if (!rules.empty()) {
        QPen pen(Qt::black);
        pen.setWidthF(10);
        painter.setPen(pen);
        for (const QLineF& l : rules)
            painter.drawLine(l);
    }
}

// Sets up the device and returns its paper in twips, to be given to the PrintDocument. A4 upright
// is 595 by 842 points, so 11900 by 16840. It has to run before a painter is active on the device.
QSizeF PreparePageDevice(QPagedPaintDevice& device, const PrintLayout& layout)
{
    device.setPageOrientation(
        layout.orientation == int(Orientation::Landscape) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Positions count from the paper's corner and the layout brings its own margins, so those of
    // the device must not shift or shrink the page.
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
    else
        device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    return device.pageLayout().fullRect(QPageLayout::Point).size() * kTwipsPerPoint;
}

namespace {

#if defined(__GLIBC__)
// The PDF writer allocates and frees its page and compression buffers for
// every page. By default the allocator hands that memory back to the system
// each time and asks for it again for the next page, page faults and all:
// a third of the time of a long print. For the print it keeps it; afterwards
// the usual limits return and what is free goes back.
class KeepFreedMemory {
public:
    explicit KeepFreedMemory(bool on) : on_(on)
    {
        // These limits hold for the whole process, not only for the print. Blocks up to 32 MiB
        // then come from the heap, and up to 64 MiB of free memory at its end is kept.
        if (on_) {
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        }
    }
    ~KeepFreedMemory()
    {
        if (on_) {
            // 128 KiB is glibc's own starting value for both limits.
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            mallopt(M_TRIM_THRESHOLD, 128 * 1024);
            malloc_trim(0);
        }
    }
    // A copy would put the limits back when it is destroyed, while the print is still running.
    KeepFreedMemory(const KeepFreedMemory&) = delete;
    KeepFreedMemory& operator=(const KeepFreedMemory&) = delete;

private:
    bool on_;
};
#else
// With other C libraries the class does nothing, which spares PaintPages a condition of its own.
struct KeepFreedMemory {
    explicit KeepFreedMemory(bool) { }
};
#endif

}   // namespace

// Prints the pages from `from` to `to`, both counted from 0 and included, cut to what the document
// has. False means that the device failed to start, to turn the page or to finish.
bool PaintPages(const PrintDocument& doc, QPagedPaintDevice& device, int from, int to,
    const std::function<bool(int page)>& progress)
{
    from = std::max(0, from);
    to = std::min(to, doc.pageCount() - 1);
    // Only for nine pages or more. It stands before the painter so that it is destroyed after it,
    // when the painter's memory has been freed.
    const KeepFreedMemory keep(to - from >= 8);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device dots per twip: at 1200 dpi it is 1200 / 1440, about 0.83. The axes are kept apart
    // because their resolutions may differ.
    const double sx = device.logicalDpiX() / kTwipsPerInch, sy = device.logicalDpiY() / kTwipsPerInch;
    for (int p = from; p <= to; ++p) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on.
        if (p > from && !device.newPage()) {
            painter.end();
            return false;
        }
        // Without saving, the scale would multiply from page to page.
        painter.save();
        painter.scale(sx, sy);
        doc.paintPage(painter, p);
        painter.restore();
        // Stopping here is no failure: the pages painted so far are finished properly and the
        // result is that of end().
        if (progress && !progress(p))
            break;
    }
    return painter.end();
}

}   // namespace sc::print
