/*
 * Checks how INI-style text is parsed, edited and written back, comparing whole output strings so
 * that order, blank lines and line ends count as much as values. Text goes in through parse, or a
 * document starts empty and is filled by setValue; toText then gives the result. Two tests parse
 * that result again, to show that what was written reads back with the same structure. Each test
 * builds its own documents, so they share no state.
 */
#include "formats/ProfileDocument.h"

#include <gtest/gtest.h>

using sc::ProfileDocument;

namespace {

// Expects bare "\n" input: text already holding "\r\n" would come out as "\r\r\n".
QString crlf(QString s)
{
    s.replace("\n", "\r\n");
    return s;
}

} // namespace

TEST(ProfileDocumentTest, SettingKeepsExistingKeysInPlaceAndAddsNewOnesAtTheEndOfTheirSection)
{
    ProfileDocument doc = ProfileDocument::parse(crlf("; kept\n"
                                                      "[A]\n"
                                                      "one=1\n"
                                                      "note without equals\n"
                                                      "two=2\n"
                                                      "\n"
                                                      "[B]\n"
                                                      "x=y\n"));
    doc.setValue("a", "ONE", "first");   // names without regard to case
    doc.setValue("A", "three", "3");      // after the last key, before the blank line
    doc.setValue("C", "new", "c");        // a new section at the end
    // Section C already follows B here, so the new key has to go in ahead of C. An empty value
    // still gets its line, "z=".
    doc.setValue("B", "z", "");
    EXPECT_EQ(doc.toText(), crlf("; kept\n"
                                 "[A]\n"
                                 "one=first\n"
                                 "note without equals\n"
                                 "two=2\n"
                                 "three=3\n"
                                 "\n"
                                 "[B]\n"
                                 "x=y\n"
                                 "z=\n"
                                 "\n"
                                 "[C]\n"
                                 "new=c\n"));
    EXPECT_EQ(doc.sections(), (QStringList{"A", "B", "C"}));
    // The line without an equals sign survives in the text but is not listed as a key.
    EXPECT_EQ(doc.keys("a"), (QStringList{"one", "two", "three"}));
}

TEST(ProfileDocumentTest, ReadsValuesWholeFromEitherLineEnd)
{
    const QString longValue = QString("x").repeated(300);
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end);
        const QString text = QString("[S]\n  Key  = two  blanks  \nLong=%1\nEmpty=\nsub=a=b\n[s]\nKey=second\n")
                                 .arg(longValue)
                                 .replace("\n", end);
        const ProfileDocument doc = ProfileDocument::parse(text);
        // Blanks around the key name are dropped, while those after the equals sign belong to the
        // value.
        EXPECT_EQ(doc.value("s", "key"), " two  blanks  ");   // the first section of a name counts
        EXPECT_EQ(doc.value("S", "Long"), longValue);
        EXPECT_EQ(doc.value("S", "Empty"), "");
        // Only the first equals sign divides a line, so "sub=a=b" gives "a=b".
        EXPECT_EQ(doc.value("S", "sub"), "a=b");
        // value tells a missing key (nullopt) from an empty one (""); text gives "" for a missing
        // key.
        EXPECT_EQ(doc.value("S", "Missing"), std::nullopt);
        EXPECT_EQ(doc.value("T", "Key"), std::nullopt);
        EXPECT_EQ(doc.text("T", "Key"), "");
    }
}

TEST(ProfileDocumentTest, AValueCannotStartALineOfItsOwn)
{
    ProfileDocument doc;
    doc.setValue("Properties", "Title", "Heat\r\n[Basics]\nFormat=DVD\rX");
    // Each line break becomes one blank, and "\r\n" counts as a single break: "Heat\r\n[Basics]"
    // turns into "Heat [Basics]".
    EXPECT_EQ(doc.toText(), "[Properties]\r\nTitle=Heat [Basics] Format=DVD X\r\n");
    EXPECT_EQ(ProfileDocument::parse(doc.toText()).sections(), QStringList{"Properties"});
}

TEST(ProfileDocumentTest, NamesThatLookSpecialAreOrdinaryKeys)
{
    // Keys with "/", ":" and blanks, which some INI readers take apart.
    ProfileDocument doc;
    for (const char* k : {"SP / EP", "16:9 Enhanced", "CLV / CAV", "Price Paid"})
        doc.setValue("More Properties", k, k);
    const ProfileDocument back = ProfileDocument::parse(doc.toText());
    EXPECT_EQ(back.keys("More Properties"), (QStringList{"SP / EP", "16:9 Enhanced", "CLV / CAV", "Price Paid"}));
    // Lookup ignores case for these names too, yet the value keeps its capitals.
    EXPECT_EQ(back.value("more properties", "sp / ep"), "SP / EP");
    EXPECT_EQ(doc.toText(), "[More Properties]\r\nSP / EP=SP / EP\r\n16:9 Enhanced=16:9 Enhanced\r\n"
                            "CLV / CAV=CLV / CAV\r\nPrice Paid=Price Paid\r\n");
}
