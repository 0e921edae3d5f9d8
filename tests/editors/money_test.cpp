/*
 * Checks the functions that turn typed texts into values and back: prices, savings and totals,
 * dates, the next free number and the cutting of a pick value. No window or collection is needed.
 * Amounts are whole hundredths in 64 bits, so 1250 stands for 12.50; a price text is split into
 * amount, separator, prefix and suffix, and the savings and totals put such parts together again.
 * The tables pair an input with its result, and the text streamed after a check names the row that
 * failed.
 */
#include "editorparts/Insertions.h"
#include "editorparts/Money.h"
#include "store/DateFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Turns a QString into a std::string so that a failed check can print it.
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

// ------------------------------------------------------------------ prices

TEST(Prices, AmountInHundredths)
{
    // The first separator starts the decimals and two digits after it count, so "1,234.56" is
    // 1.23, or 123. Further digits are cut, not rounded: "12.345" gives 1234. A minus sign is
    // ignored, blanks between digits are skipped, and a text without digits gives 0.
    const QList<std::pair<QString, qint64>> cases = {
        {"$12.5", 1250}, {"12", 1200}, {".5", 50}, {"abc", 0}, {"", 0}, {"1,234.56", 123},
        {"$19.99", 1999}, {"19,99 EUR", 1999}, {"12.345", 1234}, {"-5.00", 500}, {"0.05", 5},
        {"1.2.3", 123}, {"EUR 1 000,5", 100050},
        // Many digits: exact up to 64 bits, leading zeros cost nothing.
        {"12345678901234567.89", 1234567890123456789}, {"000000000000000000000012.34", 1234},
        {"99999999999999999999", std::numeric_limits<qint64>::max()},
        {"92233720368547758.08", std::numeric_limits<qint64>::max()},
    };
    for (const auto& [text, amount] : cases) {
        EXPECT_EQ(sc::PriceAmount(text), amount) << s(text);
        // GetPrice with "Price" must agree with PriceAmount on every row, including the two that
        // stop at the largest 64-bit value.
        EXPECT_EQ(sc::GetPrice(text, "Price").toLongLong(), amount) << s(text);
    }
}

TEST(Prices, SeparatorPrefixAndSuffix)
{
    struct Case {
        QString text, sep, pre, post;
    };
    // The prefix ends before the first digit or separator and the suffix starts after the last
    // one: "ca. 5 $" gives "ca" and " $", and "DM 10,-" gives "DM " and "-". With neither in the
    // text, as in "free", the whole text is both prefix and suffix. The separator is "." when the
    // text has none.
    const Case cases[] = {
        {"12,50 EUR", ",", "", " EUR"}, {"1,234.56", ".", "", ""},   {"12", ".", "", ""},
        {"EUR 12,50", ",", "EUR ", ""}, {"free", ".", "free", "free"}, {"", ".", "", ""},
        {"$19.99", ".", "$", ""},       {"ca. 5 $", ".", "ca", " $"},   {"DM 10,-", ",", "DM ", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sc::GetPrice(c.text, "Sep").toString(), c.sep) << s(c.text);
        EXPECT_EQ(sc::GetPrice(c.text, "Pre").toString(), c.pre) << s(c.text);
        EXPECT_EQ(sc::GetPrice(c.text, "Post").toString(), c.post) << s(c.text);
    }
    // Part names are case-sensitive; an unknown or empty one gives an invalid QVariant, not a
    // zero.
    EXPECT_FALSE(sc::GetPrice("$5", "price").isValid());
    EXPECT_FALSE(sc::GetPrice("$5", "").isValid());
}

TEST(Prices, AmountsWrittenWithoutExponent)
{
    // The minus must survive when the whole part is 0, as in -5 to "-0.05". The largest amounts
    // must come out digit for digit, which a double could not hold.
    const QList<std::tuple<qint64, QString, QString>> cases = {
        {5, ".", "0.05"}, {1250, ".", "12.50"}, {-5, ".", "-0.05"}, {0, ".", "0.00"}, {-1999, ",", "-19,99"},
        {100, ",", "1,00"}, {std::numeric_limits<qint64>::max(), ".", "92233720368547758.07"},
        {-std::numeric_limits<qint64>::max(), ".", "-92233720368547758.07"},
    };
    for (const auto& [amount, sep, text] : cases)
        EXPECT_EQ(sc::FormatAmount(amount, sep), text) << amount;
}

TEST(Prices, SavingsTexts)
{
    // Savings are price less paid, followed by the percentage: "$30" and "$20" give 1000
    // hundredths and 100 - Int(66.67) = 34. At "20.00" and "20.10" the amount is negative, yet 100
    // - Int(100.5) is 0%. An empty paid text gives an empty result.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"$20.00", "$15.00", "$5.00  \u00B7  25%"},
        {"19,99 EUR", "24,99 EUR", "-5,00 EUR  \u00B7  -25%"},
        {"0.10", "0.05", "0.05  \u00B7  50%"},
        {"20.00", "20.10", "-0.10  \u00B7  0%"},
        {"$30", "$20", "$10.00  \u00B7  34%"},
        {"$30", "", ""},
        {"", "", ""},
        // Without a price there is no percentage.
        {"", "5", "-5.00  \u00B7  %"},
        {"0", "$5", "-5.00  \u00B7  %"},
        // The look comes from the price, never from the paid text.
        {"20 EUR", "$10.00", "10.00 EUR  \u00B7  50%"},
        {"$10", "$10", "$0.00  \u00B7  0%"},
    };
    for (const auto& [price, paid, text] : cases)
        EXPECT_EQ(sc::SavingsText(price, paid), text) << s(price) << " / " << s(paid);
}

TEST(Prices, PercentageRoundsDown)
{
    // The paid amount comes first and the price second. The paid share is rounded down before it
    // is taken from 100, so the saving itself can come out one higher than the exact figure.
    EXPECT_EQ(sc::PercentSaved(2000, 3000), "34");    // 100 - Int(66.67)
    EXPECT_EQ(sc::PercentSaved(3000, 2000), "-50");
    EXPECT_EQ(sc::PercentSaved(2499, 1999), "-25");   // 100 - Int(125.01)
    EXPECT_EQ(sc::PercentSaved(0, 5), "100");
    // A price of 0 gives an empty text, as there is nothing to divide by.
    EXPECT_EQ(sc::PercentSaved(5, 0), "");
    // No overflow on the largest amounts.
    EXPECT_EQ(sc::PercentSaved(std::numeric_limits<qint64>::max(), 1), "-922337203685477580600");
}

TEST(Prices, TotalsTakeTheLastLookAndCountUnpaidAtPrice)
{
    sc::ValueTotals t;
    EXPECT_EQ(t.numberText(), "0");
    // Before any title is added the value is a bare "0", without decimals.
    EXPECT_EQ(t.valueText(), "0");
    EXPECT_EQ(t.percentText(), "0%");

    t.add("$10.00", "");         // bought at its price
    t.add("20,00 EUR", "15,00 EUR");
    t.add("5", "");              // no prefix, no suffix: the earlier ones stay
    // The number shown comes from addCount(), not from how often add() was called.
    t.addCount(3);
    // The value is 1000 + 2000 + 500 = 3500. The unpaid titles count at their price, so the spent
    // sum is 1000 + 1500 + 500 = 3000.
    EXPECT_EQ(t.value(), 3500);
    EXPECT_EQ(t.spent(), 3000);
    EXPECT_EQ(t.numberText(), "3");
    // The look is mixed from three titles: "$" from the first, " EUR" from the second and "." from
    // the third.
    EXPECT_EQ(t.valueText(), "$35.00 EUR");   // separator of the last title
    EXPECT_EQ(t.spentText(), "$30.00 EUR");
    EXPECT_EQ(t.savedText(), "$5.00 EUR");
    EXPECT_EQ(t.percentText(), "15%");        // 100 - Int(85.71)

    sc::ValueTotals over;
    over.add("1.00", "1.05");
    over.addCount(1);
    EXPECT_EQ(over.savedText(), "-0.05");
    EXPECT_EQ(over.percentText(), "-5%");

    sc::ValueTotals free;
    free.add("free", "");
    free.addCount(1);
    // "free" has no digits, so it stands on both sides of the amount, and a value of 0 leaves the
    // percentage without a number.
    EXPECT_EQ(free.valueText(), "free0.00free");
    EXPECT_EQ(free.percentText(), "%");

    // Sums stop at the largest amount instead of turning negative.
    sc::ValueTotals huge;
    huge.add("99999999999999999999", "");
    huge.add("99999999999999999999", "");
    huge.addCount(2);
    EXPECT_EQ(huge.valueText(), "92233720368547758.07");
    // Both sums stop at the same largest amount, so their difference is 0.
    EXPECT_EQ(huge.savedText(), "0.00");
}

// ------------------------------------------------------------------ dates

TEST(DateFormat, PatternsOfTheDateSetting)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate d(2001, 3, 5);   // a Monday
    // Letters count in either case, and quoted or backslashed text is copied as it is. In the last
    // row w is the weekday with Sunday as 1, so Monday is 2; ww is week 10; q is the quarter; y is
    // the day of the year, 31 + 28 + 5 = 64.
    const QList<std::pair<QString, QString>> cases = {
        {"yy-mm-dd", "01-03-05"},
        {"d.m.yyyy", "5.3.2001"},
        {"dd.mm.yy", "05.03.01"},
        {"dddd, mmmm d, yyyy", "Monday, March 5, 2001"},
        {"ddd dd mmm yyyy", "Mon 05 Mar 2001"},
        {"DD-MM-YYYY", "05-03-2001"},
        {"yyyymmdd", "20010305"},
        {"\"Day\" d", "Day 5"},
        {"\\d d", "d 5"},
        {"w ww q y", "2 10 1 64"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(sc::FormatDate(d, pattern, english), text) << s(pattern);

    // Weeks start on Sunday; week 1 holds 1 January.
    EXPECT_EQ(sc::FormatDate(QDate(2001, 1, 6), "ww", english), "1");
    EXPECT_EQ(sc::FormatDate(QDate(2001, 1, 7), "ww", english), "2");
    EXPECT_EQ(sc::FormatDate(QDate(2009, 12, 31), "yy", english), "09");
}

TEST(DateFormat, SlashIsTheLocaleSeparatorAndNamesAreLocal)
{
    const QDate d(2001, 3, 5);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Only the slash is replaced by the locale's separator; the dots in the pattern two checks
    // below are copied. An empty pattern falls back to the locale's short format.
    EXPECT_EQ(sc::FormatDate(d, "dd/mm/yyyy", german), "05.03.2001");
    EXPECT_EQ(sc::FormatDate(d, "dd/mm/yyyy", QLocale(QLocale::English, QLocale::UnitedStates)), "05/03/2001");
    EXPECT_EQ(sc::FormatDate(d, "dddd d. mmmm", german), "Montag 5. M\u00E4rz");
    EXPECT_EQ(sc::FormatDate(d, "", german), german.toString(d, QLocale::ShortFormat));
}

// ------------------------------------------------------------------ numbers and pick values

TEST(NextNumber, FirstFreeNumberInItsFormat)
{
    EXPECT_EQ(sc::NextFreeNumber({"001", "002"}, 3), "003");
    EXPECT_EQ(sc::NextFreeNumber({"001", "003", "1", "2"}, 3), "002");   // '2' does not block '002'
    // Numbers are compared as texts in the wanted width, so "1" does not take "001", nor does "01"
    // take "1" below.
    EXPECT_EQ(sc::NextFreeNumber({"1"}, 3), "001");
    EXPECT_EQ(sc::NextFreeNumber({"1", "2", "4"}, 0), "3");
    EXPECT_EQ(sc::NextFreeNumber({"01", "02"}, 0), "1");
    EXPECT_EQ(sc::NextFreeNumber({}, 5), "00001");
    // Blanks are not trimmed: " 1" and "1 " both leave "1" free.
    EXPECT_EQ(sc::NextFreeNumber({" 1", "1 "}, 0), "1");
    QStringList twoDigits;
    for (int n = 1; n <= 99; ++n)
        twoDigits << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    // The width is a minimum: with 01 to 99 taken, the next number grows to three digits.
    EXPECT_EQ(sc::NextFreeNumber(twoDigits, 2), "100");

    QStringList all;
    for (int n = 1; n <= 100000; ++n)
        all << QString::number(n);
    // With 1 to 100000 all taken the search gives up and returns an empty text, which a caller has
    // to expect.
    EXPECT_EQ(sc::NextFreeNumber(all, 0), "");
}

TEST(PickValues, CutWithItsSeparator)
{
    struct Case {
        QString text, value, sep;
        bool join;
        QString result;
    };
    // With join set, one neighbouring separator goes with the value, so "Drama / Action / War"
    // less "Action" is "Drama / War"; without it the separator stays. The value is found inside a
    // longer word too, as in "ActionDrama", and a value that does not occur leaves the text
    // unchanged.
    const Case cases[] = {
        {"Action Comedy", "Action", " / ", true, " Comedy"},
        {"Drama / Action", "Action", " / ", true, "Drama"},
        {"Drama / Action", "Drama", " / ", true, "Action"},
        {"Drama / Action / War", "Action", " / ", true, "Drama / War"},
        {"Drama / Action", "Action", " / ", false, "Drama / "},
        {"ActionDrama Comedy", "Drama", " / ", false, "Action Comedy"},
        {"Rock & Roll / Pop", "Rock & Roll", " / ", true, "Pop"},
        {"Drama", "War", " / ", true, "Drama"},
        {"Action", "Action", " / ", true, ""},
        {"x/Action", "Action", " / ", true, "x/"},   // fewer characters than the separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(sc::CutPickValue(c.text, c.value, c.sep, c.join), c.result) << s(c.text) << " - " << s(c.value);
}
