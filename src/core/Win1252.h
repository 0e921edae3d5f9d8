#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

namespace platform::win1252 {

// The single-byte Windows-1252 code page of the record files, with our own
// table. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// decode to the C1 control of the same number and encode back to it, so any
// byte string survives a decode/encode round trip.

// One byte to its character.
QChar toUnicode(unsigned char byte);

// One character to its byte; false when the code page has no byte for it.
bool fromUnicode(char32_t codePoint, unsigned char* byte);

// Characters without a byte become '?'; a character outside the Basic
// Multilingual Plane becomes one '?', so the byte count equals the number of
// characters a person sees.
QByteArray encode(const QString& text);

QString decode(const QByteArray& bytes);
QString decode(const char* bytes, qsizetype size);

// True when encode() keeps every character of text.
bool canEncode(const QString& text);

} // namespace platform::win1252
