// "DateFormat" patterns from the settings: any pattern on any date gives a
// text bounded by the pattern, text without pattern letters stands as it
// is, and the numeric tokens give the date's numbers.
#include "FuzzSupport.h"

#include "store/DateFormat.h"

using sc::FormatDate;

namespace {
QLocale locales[3];
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    locales[0] = QLocale::c();
    locales[1] = QLocale(QLocale::German, QLocale::Germany);
    locales[2] = QLocale(QLocale::Japanese, QLocale::Japan);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const QLocale& loc = locales[data[0] % 3];
    // Any day from year 1 to 9999.
    const qint64 day = (qint64(data[1]) << 16 | qint64(data[2]) << 8 | data[3]) % 3652059;
    const QDate date = QDate(1, 1, 1).addDays(day);
    const QString pattern = fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4)));

    const QString out = FormatDate(date, pattern, loc);
    // The longest token output is a full weekday or month name.
    FUZZ_CHECK(out.size() <= 32 * (pattern.size() + 1) + 64, pattern + "\n" + out);
    if (pattern.isEmpty())
        FUZZ_CHECK(!out.isEmpty(), pattern);

    bool plain = !pattern.isEmpty();
    for (QChar c : pattern)
        plain = plain && !QStringLiteral("dDmMyYwWqQ\"\\/").contains(c);
    if (plain)
        FUZZ_CHECK(out == pattern, pattern + "\n" + out);

    FUZZ_CHECK(FormatDate(date, QStringLiteral("yyyy"), loc) == QString::number(date.year()).rightJustified(4, '0') ||
                   FormatDate(date, QStringLiteral("yyyy"), loc) == QString::number(date.year()),
               date.toString(Qt::ISODate));
    FUZZ_CHECK(FormatDate(date, QStringLiteral("d\\.m"), loc) ==
                   QString::number(date.day()) + '.' + QString::number(date.month()),
               date.toString(Qt::ISODate));
    FUZZ_CHECK(FormatDate(date, QStringLiteral("\"") + pattern.left(8).remove('"') + "\"", loc) ==
                   pattern.left(8).remove('"'),
               pattern);
    return 0;
}
