/*
 * Holds the rules of the column replacement, free of widgets. A page number selects the columns to
 * offer and the medium letters to edit. For the change itself, ReplaceInTable walks one column and
 * asks Matches whether a value is selected and NewValue what it becomes. Those two depend only on
 * the value and the request, so they can be tried without a database.
 */
#include "reports/ReplaceValues.h"

#include "core/dao.h"
#include "store/Common.h"

#include <optional>

namespace sc::replace {

namespace {

// Built once and shared by reference. Callers that need a different list change a copy of it.
const QStringList& commonColumns()
{
    static const QStringList c = {
        "Number",        "Color",         "Genre",         "Country",          "Year",
        "Runtime",       "Rating",        "Date",          "Language",         "Subtitles",
        "Aspect Ratio",  "Sound Mix",     "THX Certified", "Video Norm",       "Closed Captioned",
        "Director",      "Producer",      "Writer",        "Price",            "Studio",
        "Customer",      "Status",        "Retailer",      "Price Paid",       "Box Set",
        "Alternative Titles", "Cinematographer", "Editor", "Composer",       "Released",
        "Picture",       "Cast",          "Extras"};
    return c;
}

} // namespace

// Tape adds its own columns to the common ones, while DVD and LaserDisc first drop "Released". An
// unknown page gives an empty list.
QStringList FixedColumns(int page)
{
    switch (page) {
    case 0:
    case 5:
        return commonColumns();
    case 1:
        return commonColumns() + QStringList{"System", "SP / EP", "Source", "Length", "Position", "Channel"};
    case 2: {
        // A copy, so removing an entry leaves the shared list as it is.
        QStringList l = commonColumns();
        l.removeAll(QStringLiteral("Released"));
        return l + QStringList{"Packaging", "Format", "Discs", "Region Code", "Chapters", "Interactive Menus",
                               "16:9 Enhanced", "Bitrate"};
    }
    case 3: {
        QStringList l = commonColumns();
        l.removeAll(QStringLiteral("Released"));
        return l + QStringList{"CLV / CAV", "Sides", "Chapters"};
    }
    default:
        return {};
    }
}

QString PageMedia(int page)
{
    switch (page) {
    case 0:
    case 5: return QStringLiteral("TDL");
    case 1: return QStringLiteral("T");
    case 2: return QStringLiteral("D");
    case 3: return QStringLiteral("L");
    default: return {};
    }
}

// The matchCase option plays no part here. With "war" as find text, "Star Wars" is selected, but
// with wholeWord only a value that is "war" in some letter case. An empty find text without
// wholeWord selects every value, which the erasing of a column relies on.
bool Matches(const QString& value, const Request& r)
{
    if (r.wholeWord)
        return value.compare(r.find, Qt::CaseInsensitive) == 0;
    return r.find.isEmpty() || value.contains(r.find, Qt::CaseInsensitive);
}

QString NewValue(const QString& value, const Request& r)
{
    // Replacing nothing by nothing would leave the value as it was, so erasing needs this case of
    // its own.
    if (r.find.isEmpty() && r.replacement.isEmpty())
        return QString();
    // QString::replace works in place, hence the copy.
    QString v = value;
    if (r.matchCase)
        return v.replace(r.find, r.replacement, Qt::CaseSensitive);
    return ReplaceChar(v, r.find, r.replacement);
}

// Returns 0 for an unknown column, otherwise the count that changeAll reports. The callback
// answers with no value for a row that is to stay untouched.
long long ReplaceInTable(dao::Recordset& rs, const Request& r)
{
    const int column = rs.fieldIndex(r.column);
    if (column < 0)
        return 0;
    // One statement over the table, as the engine's own UPDATE would run.
    return rs.changeAll(column, [&r](const QString& value) -> std::optional<QString> {
        if (!Matches(value, r))
            return std::nullopt;
        // Here matchCase takes effect: "Star Wars" passes Matches for "war", yet a case-sensitive
        // replacement finds nothing in it, so the value comes back equal and is not written.
        QString now = NewValue(value, r);
        // A value that stays as it was is not written again.
        if (now == value)
            return std::nullopt;
        return now;
    });
}

QString TitleEraseText()
{
    return QStringLiteral("You are not allowed to erase all Property Values in the Title Column.\n\n"
                          "Please enter a Find Criteria in the 'Find What?' Textbox.");
}

QString DeleteAllQuestionText()
{
    return QStringLiteral("You left both, the 'Find What?' and the 'Replace with...' Textbox blank. This will "
                          "delete absolutely all Values in the selected Column.\n\n"
                          "Do you really want to delete all Values?");
}

QString NoFindText() { return QStringLiteral("You have to enter a Find Criteria into the 'Find What?' Textbox."); }

} // namespace sc::replace
