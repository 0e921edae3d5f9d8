// Print layout files: any file is read whole or refused with a message, a
// layout read is written and read again the same, and the written file is
// stable from then on.
#include "FuzzSupport.h"

#include "reports/PrintLayout.h"

using namespace sc::print;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LayoutReadResult r = ParsePrintLayout(bytes, QStringLiteral("fuzz.vrd"));
    if (!r.layout) {
        FUZZ_CHECK(!r.error.isEmpty() && r.error.contains(QLatin1String("fuzz.vrd")), r.error);
        return 0;
    }
    const PrintLayout& l = *r.layout;
    FUZZ_CHECK(int(l.fields.size()) <= kMaxFields && l.groups.size() <= kMaxGroups, QString());
    l.fieldIndex(QStringLiteral("Title"));

    QString error;
    const auto written = PrintLayoutBytes(l, &error);
    if (!written) {
        FUZZ_CHECK(!error.isEmpty(), QString());
        return 0;
    }
    const LayoutReadResult back = ParsePrintLayout(*written, QStringLiteral("again.vrd"));
    FUZZ_CHECK(back.layout.has_value(), back.error + "\n" + QString::fromLatin1(*written));
    FUZZ_CHECK(*back.layout == l, QString::fromLatin1(*written));
    const auto twice = PrintLayoutBytes(*back.layout, &error);
    FUZZ_CHECK(twice && *twice == *written, QString::fromLatin1(*written));
    return 0;
}
