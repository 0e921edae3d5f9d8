/*
 * Checks the fixed-width fields that the record functions read and write inside a QByteArray:
 * blank-padded text, signed 16-bit integers and fields marked empty. The tests write at an offset,
 * compare the raw bytes and read the field back. Text is stored one byte per character where the
 * code page allows it and as UTF-8 otherwise, so reading has to tell the two forms apart from the
 * bytes alone.
 */
#include "core/RecordIO.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rec = platform::record;

namespace {
// A buffer of a filler byte, so a write outside its field shows.
QByteArray filled(int size) { return QByteArray(size, '\xAA'); }
}

TEST(RecordIO, TextIsCutOrPaddedToItsWidthAndStaysInsideItsField)
{
    // Widths count bytes. Three two-byte letters need 6 bytes, so width 5 keeps two of them and
    // pads the last byte with a blank. The four-byte emoji does not fit in width 3 at all, which
    // leaves the field blank. In the last case one letter outside the code page turns the whole
    // text into UTF-8, the accented one included.
    struct Case { QString text; int width; QByteArray stored; } cases[] = {
        {"abc", 5, "abc  "},
        {"abcdefgh", 5, "abcde"},
        {"", 3, "   "},
        {QString::fromUtf8("\u00e9\u20ac"), 4, QByteArray("\xe9\x80  ")},
        {"Genre value that is far too long for its slot", 10, "Genre valu"},
        // Text the code page cannot hold is kept as UTF-8, cut only between characters.
        {QString::fromUtf8("\u0416x"), 4, QByteArray("\xd0\x96x ")},
        {QString::fromUtf8("\u0416\u0416\u0416"), 5, QByteArray("\xd0\x96\xd0\x96 ")},
        {QString::fromUtf8("\U0001F600xyz"), 6, QByteArray("\xf0\x9f\x98\x80xy")},
        {QString::fromUtf8("\U0001F600xyz"), 3, "   "},
        {QString::fromUtf8("\u00e9\u0416"), 4, QByteArray("\xc3\xa9\xd0\x96")},
    };
    for (const Case& c : cases) {
        // Two filler bytes stand before the field and two after it.
        QByteArray buf = filled(c.width + 4);
        rec::putText(buf, 2, c.width, c.text);
        EXPECT_EQ(buf.mid(2, c.width), c.stored) << c.text.toStdString();
        EXPECT_EQ(buf.left(2), QByteArray("\xAA\xAA"));
        EXPECT_EQ(buf.right(2), QByteArray("\xAA\xAA"));
        // What was stored reads back as the text it holds.
        EXPECT_TRUE(c.text.startsWith(rec::getText(buf, 2, c.width).trimmed())) << c.text.toStdString();
    }
}

TEST(RecordIO, FieldsReadAsUtf8OnlyWhenTheyAreMultiByteUtf8)
{
    // A byte such as E9 announces a UTF-8 sequence, but the bytes after it must lie between 80 and
    // BF. Four E9 in a row break that rule and are read as four single-byte letters.
    const struct {
        QByteArray stored;
        QString read;
    } cases[] = {
        // Files in Windows-1252.
        {QByteArray("Caf\xe9 \x80 "), QString::fromUtf8("Caf\u00e9 \u20ac ")},
        {QByteArray("\xe9\xe9\xe9\xe9"), QString::fromUtf8("\u00e9\u00e9\u00e9\u00e9")},
        {QByteArray("\xc3 x "), QString::fromUtf8("\u00c3 x ")},   // a lone lead byte
        {QByteArray("plain "), "plain "},
        // UTF-8 with multi-byte sequences.
        {QByteArray("/home/\xd0\x96/"), QString::fromUtf8("/home/\u0416/")},
        {QByteArray("\xe6\x98\xa0\xe7\x94\xbb  "), QString::fromUtf8("\u6620\u753b  ")},
        {QByteArray("\xf0\x9f\x98\x80 "), QString::fromUtf8("\U0001F600 ")},
    };
    for (const auto& c : cases) {
        const QByteArray buf = c.stored;
        EXPECT_EQ(rec::getText(buf, 0, int(buf.size())), c.read) << c.stored.toHex().toStdString();
    }
    // The limit applies to stored bytes, not characters: 76 Cyrillic letters take 152 bytes and
    // are refused, while 75 take exactly 150.
    EXPECT_TRUE(rec::fitsText(QString(150, QChar(0xE9)), 150));          // one byte each
    EXPECT_FALSE(rec::fitsText(QString(76, QChar(0x416)), 150));         // two bytes each
    EXPECT_TRUE(rec::fitsText(QString(75, QChar(0x416)), 150));
}

TEST(RecordIO, EmptyFieldsInBothForms)
{
    QByteArray buf(12, '\0');
    EXPECT_TRUE(rec::isEmpty(buf, 0, 6));
    EXPECT_TRUE(rec::isZero(buf, 0, 6));
    EXPECT_EQ(rec::getTrimmed(buf, 0, 6), "");

    // Writing a text first shows that putNul replaces old content: one NUL, then blanks up to the
    // width. That form is empty but not zero.
    rec::putText(buf, 0, 6, "x");
    rec::putNul(buf, 0, 6);
    EXPECT_EQ(buf.left(6), QByteArray("\0     ", 6));
    EXPECT_TRUE(rec::isEmpty(buf, 0, 6));
    EXPECT_FALSE(rec::isZero(buf, 0, 6));
    EXPECT_EQ(rec::getTrimmed(buf, 0, 6), "");
    EXPECT_EQ(rec::getText(buf, 0, 6), QString(QChar(0)) + "     ");

    // A blank first is not empty, a NUL later does not make it empty.
    rec::putText(buf, 6, 6, " x");
    EXPECT_FALSE(rec::isEmpty(buf, 6, 6));
    // The second field now holds y, NUL and blanks, so its first byte decides that it is not
    // empty.
    buf[6] = 'y';
    buf[7] = '\0';
    EXPECT_FALSE(rec::isEmpty(buf, 6, 6));
}

TEST(RecordIO, TrimmingRemovesBlanksOnly)
{
    QByteArray buf(10, ' ');
    // Blanks go from both ends, including the four of padding, but the tab is content and stays.
    rec::putText(buf, 0, 10, "  a b\t");
    EXPECT_EQ(rec::getTrimmed(buf, 0, 10), "a b\t");
    EXPECT_EQ(rec::trimBlanks("   "), "");
}

TEST(RecordIO, ATextEndsAtItsFirstNul)
{
    // The text is cut at the NUL before blanks are trimmed. In the third case the opposite order
    // would leave the two blanks after Heat. The explicit size 10 is needed because the literals
    // contain NULs.
    const struct {
        QByteArray stored;
        const char* read;
    } cases[] = {{QByteArray("Heat\0\0\0\0\0\0", 10), "Heat"},
                 {QByteArray(" Heat \0\0 x\0", 10), "Heat"},
                 {QByteArray("Heat  \0   ", 10), "Heat"},
                 {QByteArray("a\0b       ", 10), "a"},
                 {QByteArray("\0Heat     ", 10), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(rec::getTrimmed(c.stored, 0, 10), QString(c.read));
        // The field itself keeps what it holds.
        EXPECT_EQ(rec::getText(c.stored, 0, 10).size(), 10);
    }
}

TEST(RecordIO, SixteenBitIntegersAreSignedLittleEndian)
{
    // 1440 is 0x05A0, so A0 comes first and 05 second. 255 has its low byte full and must not come
    // back as -1.
    struct Case { qint16 value; QByteArray bytes; } cases[] = {
        {1440, QByteArray("\xA0\x05", 2)}, {-1, QByteArray("\xFF\xFF", 2)}, {0, QByteArray("\0\0", 2)},
        {32767, QByteArray("\xFF\x7F", 2)}, {-32768, QByteArray("\x00\x80", 2)}, {255, QByteArray("\xFF\x00", 2)},
    };
    for (const Case& c : cases) {
        QByteArray buf = filled(4);
        rec::putInt16(buf, 1, c.value);
        EXPECT_EQ(buf.mid(1, 2), c.bytes) << c.value;
        EXPECT_EQ(buf.at(0), '\xAA');
        EXPECT_EQ(buf.at(3), '\xAA');
        EXPECT_EQ(rec::getInt16(buf, 1), c.value);
    }
}

TEST(RecordIO, FieldsOutsideTheBufferAreRefused)
{
    // Offset plus width may reach the buffer's size but not pass it: 6 + 5 and 9 + 2 give 11 and
    // throw, 5 + 5 gives 10 and is accepted.
    QByteArray buf(10, '\0');
    EXPECT_THROW(rec::putText(buf, 6, 5, "x"), std::out_of_range);
    EXPECT_THROW(rec::getText(buf, -1, 2), std::out_of_range);
    EXPECT_THROW(rec::putInt16(buf, 9, 1), std::out_of_range);
    EXPECT_THROW(rec::putNul(buf, 10, 1), std::out_of_range);
    // A refused write throws before it changes a byte.
    EXPECT_EQ(buf, QByteArray(10, '\0'));
    EXPECT_NO_THROW(rec::putText(buf, 5, 5, "x"));
}
