#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Fixed-width fields of the record files: text padded with blanks, and
// 16-bit little-endian integers. Text is single-byte Windows-1252 where it
// fits that code page (files written in Windows-1252 read as before), else
// UTF-8, so a path in any script can be kept. Every function checks
// that the field lies inside the buffer and throws std::out_of_range when it
// does not.
namespace platform::record {

// The bytes a text field stores for text: Windows-1252 when every character
// has its byte there, else UTF-8.
QByteArray encodeText(const QString& text);
// True when text fits width bytes without being cut.
bool fitsText(const QString& text, int width);

// Stores text cut to width bytes (a UTF-8 text only between characters) or
// padded with blanks to width.
void putText(QByteArray& buf, qsizetype offset, int width, const QString& text);

// The field as stored: padding, NULs and all. Bytes that are valid UTF-8
// with multi-byte sequences are UTF-8, anything else Windows-1252.
QString getText(const QByteArray& buf, qsizetype offset, int width);

// The field as a reader shows it: empty when the field is empty, else the
// text up to its first NUL without the blanks at either end (only blanks;
// other characters stay).
QString getTrimmed(const QByteArray& buf, qsizetype offset, int width);

// Empties a field the way the program does: one NUL, then blanks.
void putNul(QByteArray& buf, qsizetype offset, int width);

// A field whose first character is NUL is empty; this covers both the
// assigned form (NUL + blanks) and a field never assigned (width zero bytes).
bool isEmpty(const QByteArray& buf, qsizetype offset, int width);

// width zero bytes: the never-assigned form.
bool isZero(const QByteArray& buf, qsizetype offset, int width);

qint16 getInt16(const QByteArray& buf, qsizetype offset);
void putInt16(QByteArray& buf, qsizetype offset, qint16 value);

// Blanks removed at both ends; tabs and other white space are kept, like the
// fields were written.
QString trimBlanks(const QString& text);

} // namespace platform::record
