#pragma once
// Print layouts ("Reports/Print Reports/*.vrd"): how a list of titles is laid
// out on paper. The model holds every section and value of the file; the
// reader refuses a damaged file as a whole with a message naming the file
// and the line, and the writer writes the file back in its fixed order, so
// a layout read and written again is the same file byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace sc::print {

// The eleven text styles, by their section number.
enum Style {
    StyleReportTitle = 0,
    StyleHeading1Top,
    StyleHeading2Top,
    StyleHeading3Top,
    StyleDetailTitle,
    StyleDetailBody,
    StyleHeading3Bottom,
    StyleHeading2Bottom,
    StyleHeading1Bottom,
    StyleHeader,
    StyleFooter,
    StyleCount
};

enum class Border { None = 0, Thin, Medium, Thick };
enum class SortOrder { None = 0, Ascending, Descending };
enum class Align { Default = 0, Left, Center, Right };
enum class Aggregate { None = 0, Sum, Percent, Count, Average, Max, Min, StdDev };

// Where group totals print: below the group's rows, in its heading line above
// them, or both.
enum class SubtotalPosition { Below = 0, Above = 1, Both = 2 };
enum class Orientation { Portrait = 0, Landscape = 1 };

// Page lines: 0 none, 1 bottom, 2 top, 3 top and bottom, 4 around, 5 between
// the newspaper columns, 6 columns with top and bottom, 7 all.
enum PageBorders {
    BordersNone = 0,
    BordersBottom,
    BordersTop,
    BordersTopBottom,
    BordersAround,
    BordersColumns,
    BordersColumnsTopBottom,
    BordersAll
};

struct TextStyle {
    QString fontName = QStringLiteral("Sans Serif");
    double fontSize = 10;   // points
    bool bold = false, italic = false, underline = false, strikeThru = false;
    double before = 0, after = 0;   // twips
    int top = 0, bottom = 0;        // Border
    // Colours as red + 256 x green + 65536 x blue.
    int color = 0, text = 0, back = 0xFFFFFF;

    bool operator==(const TextStyle&) const = default;
};

struct LayoutField {
    QString id;          // the recordset field shown
    QString title;       // column title
    int sort = 0;        // SortOrder
    int align = 0;       // Align
    QString format;      // display format of numbers; empty = as stored
    int aggregate = 0;   // Aggregate
    double width = 1;    // inches; 0 = an equal share of the room left

    bool operator==(const LayoutField&) const = default;
};

struct PrintLayout {
    QString version;
    QString databaseName, recordSource;   // informative only: never opened

    QString reportTitle;
    double titleAlign = 0;                                         // 0 left, 1 centre, 2 right
    QString header, footer;                                        // "left|centre|right"
    double columns = 1;                                            // newspaper columns
    double pageBorders = 0;                                        // PageBorders
    double top = 1440, bottom = 1440, left = 1440, right = 1440;   // margins, twips
    int subtotalPosition = 0;                                      // SubtotalPosition
    bool wordWrap = false;
    bool widowOK = true;
    double maxHeight = 0;   // twips; 0 = no limit
    int orientation = 0;    // Orientation

    std::array<TextStyle, StyleCount> styles{};
    std::vector<LayoutField> fields;
    QStringList groups;   // [Headers]: field IDs, the outermost level first
    QStringList detail;   // [Detail]: field IDs, left to right

    // The field section with this ID (letter case ignored), -1 when none.
    int fieldIndex(const QString& id) const;
    const LayoutField* field(const QString& id) const;

    bool operator==(const PrintLayout&) const = default;
};

// Limits of what a layout may hold.
inline constexpr int kMaxFields = 255;
inline constexpr int kMaxGroups = 3;
inline constexpr int kMaxValueLength = 257;
inline constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// The version text this program writes.
QString LayoutVersionText();

struct LayoutReadResult {
    std::optional<PrintLayout> layout;
    QString error;   // the message for a person when layout is empty
};

// Reads a layout file; `displayName` names it in messages.
LayoutReadResult ParsePrintLayout(const QByteArray& bytes, const QString& displayName);
LayoutReadResult ReadPrintLayout(const QString& path);

// The file text of a layout (its own version text, or this program's when it
// has none); nullopt when a text holds a character the
// file's single-byte code page cannot store (error says which).
std::optional<QByteArray> PrintLayoutBytes(const PrintLayout& layout, QString* error = nullptr);
// Saves a changed layout with this program's version text, through a
// temporary file renamed over the old one; false
// with a message when it failed (the old file is then unchanged).
bool SavePrintLayout(const PrintLayout& layout, const QString& path, QString* error);

}   // namespace sc::print
