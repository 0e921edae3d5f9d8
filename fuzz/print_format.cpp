// Display formats of print layouts and the numbers read from cells: no
// format can make the text grow without bound, plain formats give the
// number back, and a number read from a written number is that number.
#include "FuzzSupport.h"

#include "reports/PrintFormat.h"

#include <algorithm>
#include <cmath>

using namespace sc::print;

namespace {
QLocale locales[3];
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    locales[0] = QLocale::c();
    locales[1] = QLocale(QLocale::German, QLocale::Germany);
    locales[2] = QLocale(QLocale::English, QLocale::UnitedStates);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QString text = fuzz::utf8(p[0]);
    const QString format = fuzz::utf8(p[1]);
    const QLocale& loc = locales[p[2].isEmpty() ? 0 : uchar(p[2][0]) % 3];

    const auto n = NumberIn(text);
    FUZZ_CHECK(n.has_value() == std::any_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; }),
               text);
    if (n) {
        FUZZ_CHECK(n->decimals >= 0 && n->decimals <= text.size(), text);
        const QString cell = FormatCell(text, format, loc);
        // Digits of a double are bounded; everything else comes from the format.
        FUZZ_CHECK(cell.size() <= 2 * format.size() + 400 || cell == text, format + "\n" + cell);
    }

    double value = n ? n->value : 0;
    if (!std::isfinite(value))
        value = 0;
    const QString out = FormatNumber(value, format, loc);
    FUZZ_CHECK(out.size() <= 2 * format.size() + 400, format + "\n" + out);

    // A whole number within the exact range through "0": its digits.
    const double whole = std::trunc(std::fmod(value, 1e15)) + 0.0;
    FUZZ_CHECK(FormatNumber(whole, QStringLiteral("0"), QLocale::c()) == QString::number(qint64(whole)),
               QString::number(whole, 'f'));
    // Written plainly and read again, a number stays the number.
    const QString plain = PlainNumber(whole, 0, false, QLocale::c());
    const auto read = NumberIn(plain);
    FUZZ_CHECK(read && read->value == whole, plain);
    return 0;
}
