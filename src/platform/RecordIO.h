#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Fixed-width fields of the record files: single-byte Windows-1252 text
// padded with blanks, and 16-bit little-endian integers. Every function
// checks that the field lies inside the buffer and throws std::out_of_range
// when it does not.
namespace platform::record {

// Stores text cut to width characters or padded with blanks to width.
void putText(QByteArray& buf, qsizetype offset, int width, const QString& text);

// The field's width characters as stored: padding, NULs and all.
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
