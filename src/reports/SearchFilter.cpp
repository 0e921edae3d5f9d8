/*
 * Turns the rows of a search, each a property with a criterion, into one filter expression, and
 * tells beforehand whether a criterion can be used. CriterionTerm writes the term of one row, and
 * BuildFilter joins these terms. CriterionProblem compiles a term from the same function, so the
 * check sees the quoting and operators that the search will use. The property lists are fixed
 * tables handed out by reference.
 */
#include "reports/SearchFilter.h"

#include "core/DaoCriteria.h"
#include "core/Error.h"
#include "store/PrefRecords.h"

namespace sc::search {

const QStringList& BaseProperties()
{
    static const QStringList p = {
        "Title",        "Number",          "Genre",         "Country",          "Year",
        "Runtime",      "Rating",          "Date",          "Language",         "Subtitles",
        "Extras",       "Aspect Ratio",    "Sound Mix",     "Color",            "Video Norm",
        "Studio",       "Price",           "THX Certified", "Closed Captioned", "Director",
        "Writer",       "Producer",        "Cast",          "Notes",            "URL",
        "Released",     "Status",          "Retailer",      "Price Paid",       "Box Set",
        "Alternative Titles", "Cinematographer", "Editor",  "Composer"};
    return p;
}

const QStringList& MediumProperties()
{
    static const QStringList p = {"Source",  "SP / EP",     "System",  "Sides",
                                  "CLV / CAV", "Chapters",  "Region Code", "Discs",
                                  "Format",  "Packaging",   "Interactive Menus", "16:9 Enhanced",
                                  "Length",  "Position",    "Channel", "Bitrate"};
    return p;
}

const QStringList& PropertiesLacking(const QString& mediumKey)
{
    static const QStringList tape = {"Sides",     "CLV / CAV",         "Chapters",      "Region Code", "Discs",
                                     "Format",    "Packaging",         "Interactive Menus", "16:9 Enhanced",
                                     "Bitrate"};
    static const QStringList dvd = {"Source", "SP / EP", "System", "Sides", "CLV / CAV", "Length", "Position",
                                    "Channel"};
    static const QStringList ld = {"Source",    "SP / EP",           "System",        "Region Code", "Discs",
                                   "Format",    "Packaging",         "Interactive Menus", "16:9 Enhanced",
                                   "Bitrate",   "Length",            "Position",      "Channel"};
    // Static like the others, because the function returns a reference and an unknown key still
    // needs a list that outlives the call.
    static const QStringList none;
    if (mediumKey == QLatin1String("Tape"))
        return tape;
    if (mediumKey == QLatin1String("DVD"))
        return dvd;
    if (mediumKey == QLatin1String("LD"))
        return ld;
    return none;
}

bool IsYesNoProperty(const QString& property)
{
    static const QStringList yesNo = {"Box Set", "Closed Captioned", "Interactive Menus", "16:9 Enhanced",
                                      "THX Certified"};
    return yesNo.contains(property);
}

QStringList CriterionChoices(const QString& property, const ValuesRecord& values)
{
    static const QStringList sameName = {"Genre",  "Country",     "Video Norm", "SP / EP",   "Source",
                                         "Aspect Ratio", "Sound Mix", "Color",  "System",    "Region Code",
                                         "CLV / CAV", "Packaging", "Studio",    "Format",    "Extras",
                                         "Retailer"};
    if (sameName.contains(property))
        return values.values(property);
    // Both properties draw on the one stored Language list; there is no separate list for
    // Subtitles here.
    if (property == QLatin1String("Language") || property == QLatin1String("Subtitles"))
        return values.values(QStringLiteral("Language"));
    if (property == QLatin1String("Status")) {
        QStringList out;
        // Slots count from 1 and blank ones are left out, so a position in the result is not a
        // slot number.
        for (int slot = 1; slot <= ValuesRecord::LastSlot; ++slot)
            if (!values.isEmpty(QStringLiteral("Status"), slot))
                out << values.statusText(slot);
        return out;
    }
    if (IsYesNoProperty(property))
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    return {};
}

QString UnsuitableCriteriaText() { return QStringLiteral("You entered an unsuitable Criteria for the selected Property."); }

QString AsteriskText() { return QStringLiteral("The Asterisk ('*') may not be a part of the Criteria String."); }

QString BadPatternText()
{
    return QStringLiteral("The Criteria String is not a valid Search Pattern. Every '[' needs its ']', and a "
                          "range such as [a-z] must go from the lower to the higher character.");
}

QString CriterionProblem(const QString& property, const QString& criterion)
{
    // Either word passes in any letter case. An empty criterion, or a combination such as "Yes OR
    // No", is refused for these properties.
    if (IsYesNoProperty(property) && criterion.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0 &&
        criterion.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
        return UnsuitableCriteriaText();
    // CriterionTerm puts its own asterisks around the text, so one typed by the user is turned
    // away before the term is built.
    if (criterion.contains(QLatin1Char('*')))
        return AsteriskText();
    // The engine would refuse the pattern only at the search; say so now.
    try {
        // The compiled result is dropped; what counts is whether compiling throws. The term is
        // built for a partial match, with the asterisks in place.
        dao::compileCriteria(CriterionTerm(property, criterion, false), {property});
    } catch (const platform::Error&) {
        return BadPatternText();
    }
    return {};
}

QString CriterionTerm(const QString& property, const QString& criterion, bool wholeWord)
{
    const QString w = wholeWord ? QString() : QStringLiteral("*");
    QString c = criterion;
    // Quotes are doubled before the term is put together, so O'Neil becomes O''Neil while the
    // quotes that delimit the pattern stay single. Doing it later would double those too.
    c.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString field = QLatin1Char('[') + property + QLatin1Char(']');
    // For Title and "Alien AND Aliens" without whole word this first gives [Title] like '*Alien
    // AND Aliens*'. The replacement below closes the pattern and opens a new one at the operator:
    // [Title] like '*Alien*' and [Title] like '*Aliens*'.
    QString term = field + QLatin1String(" like '") + w + c + w + QLatin1Char('\'');
    // Upper-case operators between blanks split the criterion; any other
    // spelling is searched for as text.
    term.replace(QLatin1String(" AND "), w + QLatin1String("' and ") + field + QLatin1String(" like '") + w);
    term.replace(QLatin1String(" OR "), w + QLatin1String("' or ") + field + QLatin1String(" like '") + w);
    return term;
}

QString BuildFilter(const QList<QPair<QString, QString>>& rows, bool wholeWord)
{
    // With whole word on, Genre "Drama" and Year "1999" give ([Genre] like 'Drama') and ([Year]
    // like '1999'), followed by a blank.
    QStringList groups;
    for (const auto& row : rows)
        if (!row.second.isEmpty())
            groups << QLatin1Char('(') + CriterionTerm(row.first, row.second, wholeWord) + QLatin1Char(')');
    if (groups.isEmpty())
        return {};
    return groups.join(QLatin1String(" and ")) + QLatin1Char(' ');
}

} // namespace sc::search
