/*
 * Reads and writes fields in place in a caller's buffer, whose size never changes here. The
 * functions that take a buffer pass through check before they touch a byte. A text field carries
 * no mark of its encoding: putText picks one from the characters, and getText has to infer it from
 * the bytes.
 */
#include "core/RecordIO.h"

#include "core/Win1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

namespace platform::record {
namespace {

void check(const QByteArray& buf, qsizetype offset, qsizetype width)
{
    // A field may end exactly at the buffer's end, so width 0 at offset size() passes.
    if (offset < 0 || width < 0 || offset + width > buf.size())
        throw std::out_of_range("record field outside its buffer");
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Valid UTF-8 holding at least one multi-byte sequence.
bool isMultiByteUtf8(const char* bytes, qsizetype size)
{
    // Plain ASCII is the same in both encodings, so it is left to the Windows-1252 branch of
    // getText.
    if (std::all_of(bytes, bytes + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    // The decoder returns a lazy object; converting it to QString is what runs the decoding and
    // sets the error state. The text itself is thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(QByteArrayView(bytes, size)));
    return !utf8.hasError();
}

} // namespace

QByteArray encodeText(const QString& text)
{
    return win1252::canEncode(text) ? win1252::encode(text) : text.toUtf8();
}

bool fitsText(const QString& text, int width) { return encodeText(text).size() <= width; }

void putText(QByteArray& buf, qsizetype offset, int width, const QString& text)
{
    check(buf, offset, width);
    const bool utf8 = !win1252::canEncode(text);
    const QByteArray bytes = utf8 ? text.toUtf8() : win1252::encode(text);
    // For example, two letters of two bytes each (C5 82 C5 82) in width 3: n starts at 3, where 82
    // is a continuation byte, and steps back to 2. One letter is stored, then one blank.
    qsizetype n = qMin<qsizetype>(bytes.size(), width);
    // A cut inside a character would leave bytes that read as another text.
    if (utf8 && n < bytes.size())
        while (n > 0 && isContinuation(bytes[n]))
            --n;
    char* p = buf.data() + offset;
    std::copy(bytes.constData(), bytes.constData() + n, p);
    std::fill(p + n, p + width, ' ');
}

QString getText(const QByteArray& buf, qsizetype offset, int width)
{
    check(buf, offset, width);
    const char* p = buf.constData() + offset;
    // A lone E9 followed by a blank is not valid UTF-8 and is read as Windows-1252, while C5 82 is
    // read as one UTF-8 character.
    return isMultiByteUtf8(p, width) ? QString::fromUtf8(p, width) : win1252::decode(p, width);
}

QString trimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == u' ')
        ++b;
    while (e > b && text.at(e - 1) == u' ')
        --e;
    return text.mid(b, e - b);
}

QString getTrimmed(const QByteArray& buf, qsizetype offset, int width)
{
    if (isEmpty(buf, offset, width))
        return QString();
    // A slot may be padded with NULs instead of blanks (written by other
    // programs, or filled before it was assigned): the text ends there.
    QString text = getText(buf, offset, width);
    // Cutting comes before trimming, so blanks between the text and the NUL go too: "ab", blank,
    // NUL gives "ab".
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return trimBlanks(text);
}

void putNul(QByteArray& buf, qsizetype offset, int width)
{
    check(buf, offset, width);
    // With width 0 the byte at p[0] would belong to the next field or lie past the buffer.
    if (width == 0)
        return;
    char* p = buf.data() + offset;
    p[0] = '\0';
    std::fill(p + 1, p + width, ' ');
}

bool isEmpty(const QByteArray& buf, qsizetype offset, int width)
{
    check(buf, offset, width);
    return width == 0 || buf.at(offset) == '\0';
}

bool isZero(const QByteArray& buf, qsizetype offset, int width)
{
    check(buf, offset, width);
    for (qsizetype i = 0; i < width; ++i)
        if (buf.at(offset + i) != '\0')
            return false;
    return true;
}

qint16 getInt16(const QByteArray& buf, qsizetype offset)
{
    check(buf, offset, 2);
    // The step through unsigned char matters where char is signed: a low byte of FE would
    // otherwise be sign-extended and fill the high byte with ones. FE FF reads as 0xFFFE, which is
    // -2.
    const auto lo = static_cast<quint16>(static_cast<unsigned char>(buf.at(offset)));
    const auto hi = static_cast<quint16>(static_cast<unsigned char>(buf.at(offset + 1)));
    return static_cast<qint16>(static_cast<quint16>(lo | (hi << 8)));
}

void putInt16(QByteArray& buf, qsizetype offset, qint16 value)
{
    check(buf, offset, 2);
    const auto u = static_cast<quint16>(value);
    buf[offset] = static_cast<char>(u & 0xFF);
    buf[offset + 1] = static_cast<char>((u >> 8) & 0xFF);
}

} // namespace platform::record
