/*
 * Turns a date into text by walking the pattern from left to right. Quoted text, escaped
 * characters and the date separator are handled first; then a run of equal letters is measured and
 * the switch decides how many of them one field takes. Letters left over start the next field.
 */
#include "store/DateFormat.h"

#include <algorithm>

namespace sc {

QString DateSeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    // Letters inside single quotes are literal text of the format, so quoted parts are skipped.
    // "dd.MM.yyyy" gives ".".
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QStringLiteral("/");
}

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Week of the year with weeks starting on Sunday and week 1 the one that
// holds 1 January.
int weekOfYear(const QDate& date)
{
    const QDate first(date.year(), 1, 1);
    // Qt counts Monday as 1 and Sunday as 7; the remainder makes Sunday 0. If 1 January is a
    // Monday, the 6th gives (5 + 1) / 7 + 1 = 1 and Sunday the 7th gives (6 + 1) / 7 + 1 = 2.
    const int firstWeekday = first.dayOfWeek() % 7;   // Sunday 0
    return (date.dayOfYear() - 1 + firstWeekday) / 7 + 1;
}

} // namespace

QString FormatDate(const QDate& date, const QString& pattern, const QLocale& locale)
{
    if (!date.isValid())
        return QString();
    if (pattern.isEmpty())
        return locale.toString(date, QLocale::ShortFormat);

    QString out;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes the rest of the pattern as text.
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += DateSeparator(locale);
            ++i;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        // Case is ignored, so "M" and "m" both mean the month.
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        // Each case below sets this to at least 1, which keeps the loop moving. "ddddd" uses four
        // letters for the weekday name and then one for the day number.
        qsizetype used = 0;
        switch (lower.unicode()) {
        case 'd':
            used = std::min<qsizetype>(run, 4);
            out += used == 1   ? QString::number(date.day())
                   : used == 2 ? twoDigits(date.day())
                   : used == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                               : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            used = std::min<qsizetype>(run, 4);
            out += used == 1   ? QString::number(date.month())
                   : used == 2 ? twoDigits(date.month())
                   : used == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                               : locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            if (run >= 4) {
                used = 4;
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            } else if (run >= 2) {
                used = 2;
                // The added 100 keeps the result positive for years before 1: -5 gives 95.
                out += twoDigits(((date.year() % 100) + 100) % 100);
            } else {
                used = 1;
                out += QString::number(date.dayOfYear());
            }
            break;
        case 'w':
            used = std::min<qsizetype>(run, 2);
            out += used == 1 ? QString::number(date.dayOfWeek() % 7 + 1) : QString::number(weekOfYear(date));
            break;
        case 'q':
            used = 1;
            // May gives (5 - 1) / 3 + 1 = 2.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        default:
            used = 1;
            out += c;
            break;
        }
        i += used;
    }
    return out;
}

} // namespace sc
