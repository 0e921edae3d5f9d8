#pragma once
// A printed list: the rows handed to a print laid out on pages by a print
// layout. The pages are worked out once (sorting, grouping, totals, page and
// column breaks); each page is then described as placed lines and cells in
// twips from the paper's top left corner, and painted from that description
// with QPainter on any paint device.

#include "reports/PrintLayout.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPagedPaintDevice;

namespace dao {
class Recordset;
}

namespace sc::print {

// The rows of a print: the fields read and their texts, row by row. A cell
// is the number of its text among the texts of its field, so a value that
// repeats (media, years, genres) is held once; the texts sit in blocks that
// never move, so a long list is read without the copies of a growing array.
class PrintTable {
public:
    PrintTable() = default;
    explicit PrintTable(QStringList fields);

    const QStringList& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;   // letter case ignored; -1 when missing
    qsizetype rowCount() const { return fields_.isEmpty() ? 0 : cells_.size() / fields_.size(); }
    const QString& cell(qsizetype row, int field) const
    {
        return texts_[size_t(field)].at(qsizetype(cells_.at(row * fields_.size() + field)));
    }
    // One row, its texts in the order of fields().
    void addRow(const QStringList& texts);

private:
    friend PrintTable ReadPrintTable(dao::Recordset& rs, const PrintLayout& layout);
    // Values in blocks of 2^Bits that stay where they are.
    template <typename T, int Bits>
    class Blocks {
    public:
        const T& at(qsizetype i) const { return blocks_[size_t(i >> Bits)][size_t(i & kMask)]; }
        qsizetype size() const { return size_; }
        qsizetype add(T value)
        {
            if ((size_ & kMask) == 0)
                blocks_.push_back(std::make_unique<T[]>(size_t(kMask) + 1));
            blocks_.back()[size_t(size_ & kMask)] = std::move(value);
            return size_++;
        }

    private:
        static constexpr qsizetype kMask = (qsizetype(1) << Bits) - 1;
        std::vector<std::unique_ptr<T[]>> blocks_;
        qsizetype size_ = 0;
    };
    QStringList fields_;
    Blocks<quint32, 16> cells_;
    std::vector<Blocks<QString, 12>> texts_;   // per field
};

// Widths of one-line texts in one font: lists repeat their values, and
// measuring a text costs as much as shaping it. The cache is bounded by the
// memory it holds, not by its number of texts, so the unique titles of a long
// list are each measured once.
class TextWidths {
public:
    explicit TextWidths(qint64 maxBytes = qint64(64) << 20) : maxBytes_(maxBytes) { }
    double width(const QFontMetricsF& fm, const QString& text);
    qint64 measured() const { return measured_; }   // texts measured so far
    qsizetype size() const { return cache_.size(); }

private:
    QHash<QString, double> cache_;
    qint64 bytes_ = 0, maxBytes_, measured_ = 0;
};

// The fields a layout shows, groups or sorts by (IDs as the layout names them).
QStringList FieldsUsed(const PrintLayout& layout);

// Every field the layout shows, groups or sorts by that the recordset has,
// for every record in the recordset's order. Leaves the recordset at its end.
PrintTable ReadPrintTable(dao::Recordset& rs, const PrintLayout& layout);

// What the tokens of titles, headers and footers stand for.
struct PrintContext {
    QString databaseName;   // <db>
    QString recordSource;   // <rs>
    QString layoutFile;     // <rf>
    QDateTime now;          // <d> ... <ttt>
    QLocale locale;         // dates, times and number separators
};

// Replaces the tokens of a title, header or footer text in one pass.
QString ReplaceTokens(const QString& text, int page, int pageCount, const PrintContext& ctx);

enum class LineKind { Title, ColumnTitles, GroupTop, Detail, GroupBottom, GrandTotal, Header, Footer };

struct PlacedCell {
    QString text;
    QRectF rect;   // twips
    Qt::Alignment align = Qt::AlignLeft;
};

struct PlacedLine {
    LineKind kind = LineKind::Detail;
    int level = 0;   // grouping level of group lines, 0 the outermost
    int style = 0;   // Style
    QRectF rect;     // the whole line, its spaces before and after included
    QRectF box;      // the line without those spaces: background and border lines
    bool wrap = false;
    std::vector<PlacedCell> cells;
};

// One column of the detail lines, from the left edge of its newspaper column.
struct DetailColumn {
    QString id, title;
    int field = -1;   // in the PrintTable
    int layoutField = -1;
    double x = 0, width = 0;   // twips
    Qt::Alignment align = Qt::AlignLeft;
};

class PrintDocument {
public:
    // paper: the sheet in its printing orientation, in twips.
    PrintDocument(PrintLayout layout, std::shared_ptr<const PrintTable> table, QSizeF paper, PrintContext ctx);
    ~PrintDocument();
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    const PrintLayout& layout() const;
    QSizeF paper() const;
    int pageCount() const;
    // Why nothing can be printed (margins leaving no room), or empty.
    QString problem() const;
    // Fields the layout shows, groups or sorts by that the rows do not have.
    QStringList missingFields() const;

    int newspaperColumns() const;
    double newspaperColumnWidth() const;
    double newspaperColumnLeft(int column) const;
    const std::vector<DetailColumn>& detailColumns() const;
    QRectF body() const;   // between header and footer

    // Page p (from 0) as placed lines: header, title, column titles, group
    // lines, detail lines, totals and footer.
    std::vector<PlacedLine> pageLines(int page) const;
    // The page's border lines.
    std::vector<QLineF> pageRules(int page) const;

    // The font of a style, sized in twips.
    QFont font(int style) const;

    // Paints one page; the painter's unit is the twip, origin the paper's
    // top left corner (see PaintPages for a device).
    void paintPage(QPainter& painter, int page) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Sets the device's orientation from the layout and its margins to 0, so
// painting starts at the paper's corner; returns the paper in twips.
QSizeF PreparePageDevice(QPagedPaintDevice& device, const PrintLayout& layout);

// Paints pages from..to (from 0, inclusive) on a printer or PDF writer that
// PreparePageDevice set up; `progress` is told each page done and may answer
// false to stop. False when the device could not be painted on.
bool PaintPages(const PrintDocument& doc, QPagedPaintDevice& device, int from, int to,
    const std::function<bool(int page)>& progress = {});

}   // namespace sc::print
