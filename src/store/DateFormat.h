#pragma once
#include <QDate>
#include <QLocale>
#include <QString>

namespace sc {

// A date written with a pattern of the "DateFormat" kind: "d" "dd" day,
// "ddd" "dddd" short and full weekday name, "m" "mm" month, "mmm" "mmmm"
// short and full month name, "yy" "yyyy" year, "y" day of the year, "w"
// weekday (Sunday 1), "ww" week of the year (weeks start on Sunday, week 1
// holds 1 January), "q" quarter, "/" the locale's date separator. Text in
// double quotes and a character after "\" stand as they are, as does every
// other character. Names are in the locale's language. An empty pattern
// gives the locale's short date.
QString FormatDate(const QDate& date, const QString& pattern, const QLocale& locale = QLocale());

// The separator of the locale's short date ("/" when it has none).
QString DateSeparator(const QLocale& locale = QLocale());

} // namespace sc
