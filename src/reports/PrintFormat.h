#pragma once
// Numbers in printed lists: reading the number a cell's text holds, and the
// display formats of a print layout ("#.##", "#,###.##", "($#,###.##)").
// A format is read by this code alone and is never handed to printf-style
// or argument formatting.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace sc::print {

struct CellNumber {
    double value = 0;
    int decimals = 0;   // digits written after the decimal separator
};

// The first number in a text ("$19.99", "120 min", "12,99 EUR", "-3"): a run
// of digits with "." and ","; when both occur the later kind is the decimal
// separator, and one kind occurring once is one too ("1,5" is 1.5) while
// several of one kind group digits ("1.234.567"). A "-" right before the
// first digit makes it negative. nullopt when the text holds no digit.
std::optional<CellNumber> NumberIn(QStringView text);

// A number through a display format. Sections split by ";" serve positive,
// negative and zero values; in a section "0" is a digit always shown, "#" a
// digit shown when it counts, "." the decimal separator, "," after a digit
// placeholder groups thousands, "%" multiplies by 100, "\x" and "..." are
// literal, every other character is printed as it stands. Halves round away
// from zero; a decimal separator with no digit after it is left out. A format
// without any digit placeholder is no number format: the result is empty.
// Separators are the locale's.
QString FormatNumber(double value, const QString& format, const QLocale& locale);

// A cell as printed: the text as stored, or its number through the format
// when a format is set and the text holds a number.
QString FormatCell(const QString& text, const QString& format, const QLocale& locale);

// A number without a layout format: `decimals` places, thousands grouped
// when `grouped`.
QString PlainNumber(double value, int decimals, bool grouped, const QLocale& locale);

}   // namespace sc::print
