#pragma once
// Prices are free text ("$19.99", "19,99 EUR"). These read the amount, the
// decimal separator and the text around the number, and write amounts back
// with the same look. Amounts are whole hundredths.

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace sc {

// The amount in hundredths: the digits up to the first "." or "," and at
// most two after it; every other character is skipped, so a text without
// digits is 0. Never negative; an amount beyond 64 bits reads as the largest one.
qint64 PriceAmount(const QString& text);
// "," when the text holds "," and no "."; "." otherwise.
QString PriceSeparator(const QString& text);
// The text before the first digit, "." or ","; the whole text when it has none.
QString PricePrefix(const QString& text);
// The text after the last digit, "." or ","; the whole text when it has none.
QString PriceSuffix(const QString& text);

// mode "Price": PriceAmount as a qint64; "Sep", "Pre", "Post": the texts
// above; any other mode: an invalid QVariant.
QVariant GetPrice(const QString& text, const QString& mode);

// Hundredths as text: at least three digits, "-" for a negative amount, the
// separator before the last two digits (5 -> "0.05", -5 -> "-0.05").
QString FormatAmount(qint64 hundredths, const QString& separator);
// 100 - Int(100 x part / whole) as text; "" when whole is 0.
QString PercentSaved(qint64 part, qint64 whole);

// The savings display of the editors for a price and a paid text:
// "$5.00  ·  25%"; "" when the paid text is empty.
QString SavingsText(const QString& price, const QString& paid);

// The sums of the collection-value dialog.
class ValueTotals {
public:
    // Takes one title with its price and paid texts: the last title with a
    // prefix (suffix) sets it for all; a title without a paid amount counts
    // as bought at its price. Counting is the caller's (addCount).
    void add(const QString& price, const QString& paid);
    void addCount(qint64 n);

    qint64 count() const { return count_; }
    qint64 value() const { return value_; }
    qint64 spent() const { return spent_; }
    qint64 saved() const { return value_ - spent_; }

    QString numberText() const;
    QString valueText() const;
    QString spentText() const;
    QString savedText() const;
    QString percentText() const;

private:
    QString withLook(qint64 amount) const;

    qint64 count_ = 0, value_ = 0, spent_ = 0;
    QString sep_, pre_, post_;
};

} // namespace sc
