/*
 * Converts between UTF-16 text and single bytes through one constant table that both directions
 * share, so each undoes the other's mapping. The encoding side asks fromUnicode() about one code
 * point at a time, while decoding starts from a Latin-1 conversion and patches it through
 * toUnicode(). Nothing is kept between calls.
 */
#include "core/Win1252.h"

#include <array>

namespace platform::win1252 {
namespace {

// Bytes 0x80..0x9F; zero marks the undefined ones, which keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98..9F
};

} // namespace

QChar toUnicode(unsigned char byte)
{
    // Byte 0x80 reads entry 0 and gives U+20AC; 0x81 finds zero in entry 1 and falls through to
    // U+0081.
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0)
        return QChar(kHigh[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

bool fromUnicode(char32_t cp, unsigned char* byte)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        *byte = static_cast<unsigned char>(cp);
        return true;
    }
    if (cp >= 0x80 && cp <= 0x9F) {
        // A C1 control has a byte only where the code page left that byte undefined.
        if (kHigh[cp - 0x80] != 0)
            return false;
        *byte = static_cast<unsigned char>(cp);
        return true;
    }
    // The position gives the byte: U+2122 is entry 25, so 0x80 + 25 yields 0x99.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        // The bound on i + 1 keeps a high surrogate ending the text from reading past it; it then
        // counts as unpaired.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            out.append('?');
            continue;
        }
        unsigned char b = 0;
        out.append(fromUnicode(cp, &b) ? static_cast<char>(b) : '?');
    }
    return out;
}

QString decode(const char* bytes, qsizetype size)
{
    // Latin-1 but for 80..9F; those bytes are rare, so fix them afterwards.
    QString out = QString::fromLatin1(bytes, size);
    QChar* to = nullptr;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0x9F) {
            // Indexes match because Latin-1 gives one QChar per byte.
            if (!to)
                to = out.data();
            to[i] = toUnicode(b);
        }
    }
    return out;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

bool canEncode(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Even a valid pair fails, as no code point above U+FFFF has a byte.
        if (c.isSurrogate())
            return false;
        unsigned char b = 0;
        if (!fromUnicode(c.unicode(), &b))
            return false;
    }
    return true;
}

} // namespace platform::win1252
