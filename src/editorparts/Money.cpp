/*
 * Reads prices out of free text and writes amounts back with the look of the text they came from.
 * PriceAmount turns a text into whole hundredths, the separator, prefix and suffix readers pick up
 * its look, and FormatAmount writes the number again. SavingsText does this for one title, while
 * ValueTotals keeps running sums and the last look it was given. Amounts and sums too large for 64
 * bits stop at the largest value instead of wrapping.
 */
#include "editorparts/Money.h"

#include <limits>

namespace sc {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Holds 100 times any 64-bit amount, so PercentSaved can multiply before it divides.
__extension__ typedef __int128 Wide;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); }

qint64 addClamped(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // PriceAmount never gives a negative amount, so the price sums can only overflow upward, where
    // kMax is the nearest value.
    return __builtin_add_overflow(a, b, &sum) ? kMax : sum;
}

QString wideText(Wide v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    QString digits;
    while (v != 0) {
        // The remainder takes the sign of v, so each digit is made positive by itself (-25 gives
        // 5, then 2); negating v as a whole would overflow for the smallest value.
        const int d = int(v % 10);
        digits.prepend(QLatin1Char(char('0' + (d < 0 ? -d : d))));
        v /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

qint64 PriceAmount(const QString& text)
{
    qint64 amount = 0;
    int state = 1;   // 1 whole part, 2 first decimal, 3 second decimal, 4 done
    bool clamped = false;
    auto append = [&](QChar c) {
        if (clamped)
            return;
        if (__builtin_mul_overflow(amount, qint64(10), &amount) ||
            __builtin_add_overflow(amount, qint64(c.unicode() - '0'), &amount)) {
            // A failed builtin leaves the wrapped result in amount, so it is overwritten here, and
            // clamped keeps later digits and zeros from changing it.
            amount = kMax;
            clamped = true;
        }
    };
    for (const QChar c : text) {
        // Further decimals are cut, not rounded: "19.999" gives 1999.
        if (state == 4)
            break;
        if (isDigit(c)) {
            append(c);
            if (state > 1)
                ++state;
        } else if (isMark(c) && state == 1) {
            state = 2;
        }
    }
    // Pads to two decimals: "5" and "5." get two zeros (500), "5.5" ends in state 3 and gets one
    // (550).
    const int zeros = state <= 2 ? 2 : state == 3 ? 1 : 0;
    for (int i = 0; i < zeros; ++i)
        append(QLatin1Char('0'));
    return amount;
}

QString PriceSeparator(const QString& text)
{
    return text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')) ? QStringLiteral(",")
                                                                                 : QStringLiteral(".");
}

QString PricePrefix(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isDigit(text[i]) || isMark(text[i]))
            return text.left(i);
    return text;
}

QString PriceSuffix(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (isDigit(text[i]) || isMark(text[i]))
            return text.mid(i + 1);
    return text;
}

QVariant GetPrice(const QString& text, const QString& mode)
{
    if (mode == QLatin1String("Price"))
        return QVariant(PriceAmount(text));
    if (mode == QLatin1String("Sep"))
        return PriceSeparator(text);
    if (mode == QLatin1String("Pre"))
        return PricePrefix(text);
    if (mode == QLatin1String("Post"))
        return PriceSuffix(text);
    return QVariant();
}

QString FormatAmount(qint64 hundredths, const QString& separator)
{
    const bool negative = hundredths < 0;
    // The magnitude of the smallest amount does not fit its own type.
    const quint64 magnitude = negative ? quint64(0) - quint64(hundredths) : quint64(hundredths);
    QString digits = QString::number(magnitude);
    while (digits.size() < 3)
        digits.prepend(QLatin1Char('0'));
    if (negative)
        digits.prepend(QLatin1Char('-'));
    // The place is counted from the end, so the "-" already in front does not shift it: "-005"
    // becomes "-0.05".
    digits.insert(digits.size() - 2, separator);
    return digits;
}

QString PercentSaved(qint64 part, qint64 whole)
{
    if (whole == 0)
        return QString();
    // Int() rounds down, also for a negative quotient.
    const Wide num = Wide(100) * part;
    Wide q = num / whole;
    // Division cuts toward zero, so an inexact negative quotient is lowered by one: -100 / 3 gives
    // -33, then -34. With 2000 paid of 3000, 66.67 becomes 66 and the result is 34.
    if ((num % whole != 0) && ((num < 0) != (whole < 0)))
        --q;
    return wideText(Wide(100) - q);
}

QString SavingsText(const QString& price, const QString& paid)
{
    if (paid.isEmpty())
        return QString();
    const qint64 p = PriceAmount(price);
    const qint64 a = PriceAmount(paid);
    // Both amounts are 0 or more, so neither difference can overflow.
    const qint64 d = p >= a ? p - a : -(a - p);
    return PricePrefix(price) + FormatAmount(d, PriceSeparator(price)) + PriceSuffix(price) +
           QStringLiteral("  \u00B7  ") + PercentSaved(a, p) + QLatin1Char('%');
}

void ValueTotals::add(const QString& price, const QString& paid)
{
    // Unlike prefix and suffix, the separator is replaced by each title, and a price without a
    // mark sets it to ".".
    sep_ = PriceSeparator(price);
    if (const QString pre = PricePrefix(price); !pre.isEmpty())
        pre_ = pre;
    if (const QString post = PriceSuffix(price); !post.isEmpty())
        post_ = post;
    const qint64 v = PriceAmount(price);
    const qint64 a = PriceAmount(paid);
    value_ = addClamped(value_, v);
    // A paid text that reads as 0, "0.00" included, counts as the price.
    spent_ = addClamped(spent_, a != 0 ? a : v);
}

void ValueTotals::addCount(qint64 n) { count_ = addClamped(count_, n); }

QString ValueTotals::withLook(qint64 amount) const
{
    // Depends on addCount, not add: until a count is given, the sums show as a bare "0".
    if (count_ == 0)
        return QStringLiteral("0");
    return pre_ + FormatAmount(amount, sep_) + post_;
}

QString ValueTotals::numberText() const { return QString::number(count_); }
QString ValueTotals::valueText() const { return withLook(value_); }
QString ValueTotals::spentText() const { return withLook(spent_); }
QString ValueTotals::savedText() const { return withLook(saved()); }

QString ValueTotals::percentText() const
{
    if (count_ == 0)
        return QStringLiteral("0%");
    return PercentSaved(spent_, value_) + QLatin1Char('%');
}

} // namespace sc
