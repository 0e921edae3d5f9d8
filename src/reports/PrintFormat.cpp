/*
 * Turns a number, or a cell text holding one, into display text under a format pattern of up to
 * three sections: positive, negative and zero. FormatCell finds the number with NumberIn and hands
 * it to FormatNumber, which splits the pattern into sections, tokenizes them, picks one by sign
 * and result, and has formatSection write it. PlainNumber skips the pattern and takes a fixed
 * number of decimals, but shares digitsOf and groupDigits, so both ways round alike. Patterns use
 * "." and "," whatever the locale; the locale supplies the separators written out. Nothing is kept
 * between calls.
 */
#include "reports/PrintFormat.h"

#include <cmath>
#include <vector>

namespace sc::print {

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSeparator(QChar c) { return c == u'.' || c == u','; }

// Zero is a digit place that is always filled, Hash one that is left out when not needed.
enum class Tok { Literal, Zero, Hash, Point, Comma, Percent };

struct Token {
    Tok kind;
    QString text;   // for literals
};

// One section of a format as tokens; quotes and backslashes make literals.
std::vector<Token> tokenize(QStringView section)
{
    std::vector<Token> out;
    // Neighbouring literals are joined into one token. An empty quoted literal still adds a token,
    // so its section does not count as empty.
    auto literal = [&out](const QString& s) {
        if (!out.empty() && out.back().kind == Tok::Literal)
            out.back().text += s;
        else
            out.push_back({Tok::Literal, s});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        switch (c.unicode()) {
        case '0': out.push_back({Tok::Zero, {}}); break;
        case '#': out.push_back({Tok::Hash, {}}); break;
        case '.': out.push_back({Tok::Point, {}}); break;
        case ',': out.push_back({Tok::Comma, {}}); break;
        case '%': out.push_back({Tok::Percent, {}}); break;
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < section.size())
                literal(section[++i]);
            break;
        case '"': {
            const qsizetype end = section.indexOf(u'"', i + 1);
            // An unclosed quote runs to the end of the section. Backslashes within quotes are
            // plain text, as in sections().
            const qsizetype stop = end < 0 ? section.size() : end;
            literal(section.mid(i + 1, stop - i - 1).toString());
            i = stop;
            break;
        }
        default: literal(c);
        }
    }
    return out;
}

// The sections of a format, split at ";" outside quotes and escapes.
std::vector<QStringView> sections(QStringView format)
{
    // The views point into the caller's format string, which must outlive them. There is at least
    // one section, even for an empty format.
    std::vector<QStringView> out;
    qsizetype from = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\\' && !quoted)
            ++i;
        else if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted) {
            out.push_back(format.mid(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(format.mid(from));
    return out;
}

bool hasPlaceholder(const std::vector<Token>& toks)
{
    for (const Token& t : toks)
        if (t.kind == Tok::Zero || t.kind == Tok::Hash)
            return true;
    return false;
}

QString groupDigits(const QString& digits, const QString& separator)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right: with 1234567 a separator goes in where 6 and then 3 digits
        // remain, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// Digits of |value| rounded to `decimals` places, halves away from zero:
// the integer digits and exactly `decimals` fraction digits.
void digitsOf(double value, int decimals, QString* intDigits, QString* fracDigits)
{
    const double p = std::pow(10.0, decimals);
    double scaled = std::fabs(value) * p;
    // A nudge against binary fractions just below a half (2.675 is stored
    // as 2.67499...), kept under a half so it never moves a whole number
    // (a 15-digit code stays itself).
    scaled = std::round(scaled + std::min(0.25, 1e-7 * std::max(1.0, scaled * 1e-8)));
    // Rounding the scaled value as one whole number lets a carry reach the integer part: 9.995
    // with 2 decimals becomes 1000, split into 10 and 00.
    const QString all = QString::number(scaled, 'f', 0);
    // Padding keeps at least one integer digit: 0.05 with 2 decimals is 5, padded to 005 and split
    // into 0 and 05.
    QString padded = all.rightJustified(decimals + 1, u'0');
    *intDigits = padded.left(padded.size() - decimals);
    *fracDigits = padded.right(decimals);
}

// Works in two passes: the first counts placeholders to settle the digits, the second writes them
// among the literals. With #,##0.00 and comma and point as separators, 1234.5 gives 1234 and 50,
// then 1,234.50. The sign is left to the caller.
QString formatSection(double value, const std::vector<Token>& toks, const QLocale& locale)
{
    int intZeros = 0, fracZeros = 0, fracAll = 0;
    bool afterPoint = false, grouping = false, percent = false, seenIntPlaceholder = false;
    for (const Token& t : toks) {
        switch (t.kind) {
        case Tok::Point: afterPoint = true; break;
        case Tok::Zero:
        case Tok::Hash:
            if (afterPoint) {
                ++fracAll;
                fracZeros += t.kind == Tok::Zero;
            } else {
                intZeros += t.kind == Tok::Zero;
                seenIntPlaceholder = true;
            }
            break;
        case Tok::Comma:
            if (!afterPoint && seenIntPlaceholder)
                grouping = true;
            break;
        case Tok::Percent: percent = true; break;
        case Tok::Literal: break;
        }
    }
    // Must come before digitsOf so that rounding applies to the percentage: 0.256 under 0% gives
    // 26%.
    if (percent)
        value *= 100;

    QString intDigits, fracDigits;
    digitsOf(value, fracAll, &intDigits, &fracDigits);
    // Only places asked for by # may lose their zeros: 1.5 under 0.0# keeps one decimal, and 3
    // under 0.## has none left.
    while (fracDigits.size() > fracZeros && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    while (intDigits.size() > 1 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    // Without a 0 before the point a lone zero is dropped, so 0.5 under #.00 starts with the
    // decimal point.
    if (intDigits == QLatin1String("0") && intZeros == 0)
        intDigits.clear();
    // Padding comes before grouping so that added zeros are grouped too: 7 under 0,000 becomes
    // 0007, then 0,007.
    intDigits = intDigits.rightJustified(intZeros, u'0');
    if (grouping)
        intDigits = groupDigits(intDigits, locale.groupSeparator());

    QString out;
    bool intDone = false, pointDone = false;
    afterPoint = false;
    for (const Token& t : toks) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Percent: out += u'%'; break;
        case Tok::Comma:
            // Grouping commas are placed with the digits; others print.
            if (afterPoint || !seenIntPlaceholder)
                out += locale.groupSeparator();
            break;
        case Tok::Zero:
        case Tok::Hash:
            // The first integer placeholder writes all the integer digits; later ones write
            // nothing.
            if (!afterPoint && !intDone) {
                out += intDigits;
                intDone = true;
            }
            break;
        case Tok::Point:
            afterPoint = true;
            // A pattern such as .00 has no integer placeholder, so the integer digits go out here:
            // 12.5 still shows its 12.
            if (!intDone) {
                out += intDigits;
                intDone = true;
            }
            // All fraction digits are written at the point, which itself disappears when none are
            // left.
            if (!pointDone && !fracDigits.isEmpty())
                out += locale.decimalPoint() + fracDigits;
            pointDone = true;
            break;
        }
    }
    return out;
}

}   // namespace

// Reads the first number in a text, with a minus counted only directly before it. Gives nullopt
// when there is no digit.
std::optional<CellNumber> NumberIn(QStringView text)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A separator belongs to the number only when a digit follows, so .5 starts one and the
        // full stop after "12." stays out.
        if (isDigit(text[i]) || (isSeparator(text[i]) && i + 1 < text.size() && isDigit(text[i + 1]))) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    const bool negative = start > 0 && text[start - 1] == u'-';
    qsizetype end = start;
    while (end < text.size() &&
        (isDigit(text[end]) || (isSeparator(text[end]) && end + 1 < text.size() && isDigit(text[end + 1]))))
        ++end;
    const QStringView run = text.mid(start, end - start);
    const qsizetype points = run.count(u'.'), commas = run.count(u',');
    // With both separators present the last one is the decimal: 1.234,5 is 1234.5. A single
    // separator is the decimal too, while one kind repeated, as in 1,234,567, only groups and
    // leaves this null.
    QChar decimal;
    if (points && commas)
        decimal = run.lastIndexOf(u'.') > run.lastIndexOf(u',') ? u'.' : u',';
    else if (points == 1)
        decimal = u'.';
    else if (commas == 1)
        decimal = u',';
    QString plain;
    int decimals = 0;
    bool inFraction = false;
    for (QChar c : run) {
        if (isDigit(c)) {
            plain += c;
            decimals += inFraction;
        } else if (c == decimal) {
            plain += u'.';
            inFraction = true;
        }
    }
    CellNumber n;
    n.value = plain.toDouble() * (negative ? -1 : 1);
    n.decimals = decimals;
    return n;
}

QString FormatNumber(double value, const QString& format, const QLocale& locale)
{
    // Infinity and NaN have no digits for digitsOf to split.
    if (!std::isfinite(value))
        return QString();
    const std::vector<QStringView> secs = sections(format);
    std::vector<std::vector<Token>> toks;
    for (QStringView s : secs)
        toks.push_back(tokenize(s));
    if (!hasPlaceholder(toks[0]))
        return QString();

    // Which section: the negative one takes the amount without its sign, the
    // zero one a value that rounds to nothing in the first section.
    const bool negative = value < 0;
    const std::vector<Token>* sec = &toks[0];
    bool sign = negative;
    // A negative section without a placeholder is passed over, and the first section is used with
    // a minus in front.
    if (negative && toks.size() > 1 && hasPlaceholder(toks[1])) {
        sec = &toks[1];
        sign = false;
    }
    QString text = formatSection(std::fabs(value), *sec, locale);
    bool allZero = true;
    for (QChar c : text)
        allZero = allZero && !(c >= u'1' && c <= u'9');
    if (allZero) {
        // The zero section may be literals alone, so 0 under 0;-0;none gives none.
        if (toks.size() > 2 && !toks[2].empty())
            return formatSection(0, toks[2], locale);
        // A negative amount that rounds to zero goes back to the first section: -0.001 under
        // 0.00;(0.00) gives 0.00, not (0.00).
        if (sec != &toks[0])
            text = formatSection(0, toks[0], locale);
        sign = false;
    }
    return sign ? u'-' + text : text;
}

// The formatted number replaces the whole cell, so "90 min" under 0.0 becomes 90.0. The text is
// returned unchanged when the format is empty, no number is found or the result is empty.
QString FormatCell(const QString& text, const QString& format, const QLocale& locale)
{
    if (format.isEmpty())
        return text;
    const std::optional<CellNumber> n = NumberIn(text);
    if (!n)
        return text;
    const QString s = FormatNumber(n->value, format, locale);
    return s.isEmpty() ? text : s;
}

QString PlainNumber(double value, int decimals, bool grouped, const QLocale& locale)
{
    QString intDigits, fracDigits;
    digitsOf(value, decimals, &intDigits, &fracDigits);
    while (intDigits.size() > 1 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    QString out = grouped ? groupDigits(intDigits, locale.groupSeparator()) : intDigits;
    if (decimals > 0)
        out += locale.decimalPoint() + fracDigits;
    // The sign is judged on the rounded digits, so -0.004 with 2 decimals gives 0.00 without a
    // minus.
    bool zero = true;
    for (QChar c : intDigits + fracDigits)
        zero = zero && c == u'0';
    return value < 0 && !zero ? u'-' + out : out;
}

}   // namespace sc::print
