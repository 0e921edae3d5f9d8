/*
 * Checks the conversion between Windows-1252 bytes and UTF-16 in both directions. It starts with a
 * round trip over the whole byte range, goes on to sample bytes with fixed characters, and ends
 * with text that has no byte form. The bytes Windows-1252 leaves undefined, such as 0x81, are
 * expected as the C1 control of the same number, so they survive the round trip too.
 */
#include "core/Win1252.h"

#include <gtest/gtest.h>

#include <QSet>

namespace cp = platform::win1252;

TEST(Win1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = cp::decode(all);
    // One UTF-16 unit per byte, the zero byte included, so decoding has to go by length and not
    // stop at a terminator.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp::encode(text), all);
    EXPECT_TRUE(cp::canEncode(text));
    // No two bytes share a character, or one of them could not come back.
    QSet<char16_t> seen;
    for (QChar c : text)
        seen.insert(c.unicode());
    EXPECT_EQ(seen.size(), 256);
}

TEST(Win1252, TableOfTheHighBytes)
{
    struct Case { unsigned char byte; char16_t ch; } cases[] = {
        {0x41, u'A'},     {0x80, 0x20AC},   {0x81, 0x0081},   {0x82, 0x201A}, {0x8A, 0x0160},
        {0x8D, 0x008D},   {0x8E, 0x017D},   {0x8F, 0x008F},   {0x90, 0x0090}, {0x92, 0x2019},
        {0x96, 0x2013},   {0x99, 0x2122},   {0x9D, 0x009D},   {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xE9, 0x00E9},   {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp::toUnicode(c.byte).unicode(), c.ch) << int(c.byte);
        unsigned char back = 0;
        // The comparison below means something only once the conversion has filled back.
        ASSERT_TRUE(cp::fromUnicode(c.ch, &back)) << int(c.byte);
        EXPECT_EQ(back, c.byte);
    }
}

TEST(Win1252, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    // "\x80" "5" is split because a hex escape takes in every hex digit that follows it.
    struct Case { QString text; QByteArray bytes; bool encodable; } cases[] = {
        {QString::fromUtf8("Caf\u00e9 \u20ac5"), QByteArray("Caf\xe9 \x80" "5"), true},
        {QString::fromUtf8("\u0416ena"), QByteArray("?ena"), false},                 // Cyrillic
        {QString::fromUtf8("a\U0001F600b"), QByteArray("a?b"), false},                // outside the BMP: one '?'
        {QString(QChar(0x0080)), QByteArray("?"), false},                            // C1 code of a defined byte
        {QString(QChar(0xD800)) + "x", QByteArray("?x"), false},                    // lone surrogate
        {QString::fromUtf8("\u0152uvre \u2018q\u2019"), QByteArray("\x8cuvre \x91q\x92"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp::encode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(cp::canEncode(c.text), c.encodable) << c.text.toStdString();
    }
}
