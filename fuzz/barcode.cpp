// What the bar-code reader types and what the maker's service answers:
// decoded codes are digits only and never longer than their piece, every
// answer field lies between its two markers, and the answer's link can
// only name a picture file by a bare name.
#include "FuzzSupport.h"

#include "online/Barcode.h"
#include "online/Covershots.h"

using namespace online;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const QString digits = DecodeReaderPart(text);
    FUZZ_CHECK(digits.size() <= text.trimmed().size(), text);
    for (QChar c : digits)
        FUZZ_CHECK(c >= '0' && c <= '9', digits);
    const auto code = DecodeReaderInput(text);
    FUZZ_CHECK(code.has_value() == (text.count('.') >= 3), text);
    if (code)
        FUZZ_CHECK(code->Code.size() + code->Serial.size() + code->Type.size() <= text.size(), text);
    const QUrl url = UpcAnswerUrl(OnlineHosts::defaults(), text);
    FUZZ_CHECK(url.isEmpty() || url.host() == QUrl(OnlineHosts::defaults().Maker).host(), url.toString());

    const UpcAnswer a = ParseUpcAnswer(text);
    FUZZ_CHECK(a.values.size() == UpcFields().size(), text);
    for (size_t i = 0; i < a.values.size(); ++i) {
        const QString marker = QLatin1String(UpcFields()[i].marker);
        FUZZ_CHECK(a.values[i].isEmpty() || text.contains(marker + a.values[i] + marker), marker);
    }
    FUZZ_CHECK(a.covershotLink.size() <= text.size(), text);
    const QString name = CovershotFileName(a.covershotLink);
    FUZZ_CHECK(!IsPlainPictureName(name) || (!name.contains('/') && !name.contains('\\')), name);
    return 0;
}
