#include "testutil.h"

#include "core/SettingsStore.h"

using platform::SettingsStore;

class SettingsStoreTest : public TempHome {};

TEST_F(SettingsStoreTest, KeysIgnoreCaseAndValuesPersist)
{
    {
        SettingsStore s;
        s.save("SeptxtSubtitles", " / ");
        EXPECT_EQ(s.get("SepTxtSubtitles"), " / ");
        s.save("SEPTXTSUBTITLES", ", ");
        EXPECT_EQ(s.keys().size(), 1);
    }
    SettingsStore again;
    EXPECT_EQ(again.get("septxtsubtitles"), ", ");
    EXPECT_EQ(again.get("Missing", "dflt"), "dflt");
    EXPECT_EQ(again.get("Missing"), "");
}

TEST_F(SettingsStoreTest, TypedReadersAcceptBothFamiliesAndFallBack)
{
    SettingsStore s;
    struct Case { const char* stored; bool expect; } cases[] = {
        {"1", true}, {"0", false}, {"True", true}, {"False", false}, {"-1", true}, {"true", true}};
    for (const auto& c : cases) {
        s.save("GridLines", c.stored);
        EXPECT_EQ(s.getBool("GridLines", !c.expect), c.expect) << c.stored;
    }
    s.save("GridLines", "");
    EXPECT_TRUE(s.getBool("GridLines", true));
    s.save("Stars", "abc");
    EXPECT_EQ(s.getInt("Stars", 8), 8);
    s.saveNumber("Left", 3412.5);
    EXPECT_EQ(s.get("Left"), "3412.5");
    s.saveNumber("Top", 2655);
    EXPECT_EQ(s.get("Top"), "2655");
    EXPECT_DOUBLE_EQ(s.getDouble("Left", 0), 3412.5);
}

TEST_F(SettingsStoreTest, NumbersWrittenWithADecimalCommaReadAsTheNumber)
{
    SettingsStore s;
    const struct {
        const char* stored;
        double value;   // -1: the fallback
    } cases[] = {
        {"3412,5", 3412.5}, {" 3412,5 ", 3412.5}, {"3412.5", 3412.5}, {"-2655,25", -2655.25}, {"2655", 2655},
        {"1,234.5", -1}, {"1,2,3", -1}, {"12,5x", -1}, {",", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        s.save("Left", c.stored);
        EXPECT_DOUBLE_EQ(s.getDouble("Left", -1), c.value) << c.stored;
    }
    s.save("PictureWidth", "3765,4");
    EXPECT_EQ(s.getInt("PictureWidth", 0), 3765);
    s.save("GridLines", "0,0");
    EXPECT_FALSE(s.getBool("GridLines", true));
}

TEST_F(SettingsStoreTest, DeleteApplicationRemovesEveryKey)
{
    SettingsStore s;
    s.save("Version", "2.0");
    s.save("File1", "/x.twdb");
    s.deleteApplication();
    EXPECT_TRUE(s.keys().isEmpty());
    EXPECT_FALSE(s.contains("Version"));
}

TEST_F(SettingsStoreTest, WhateverIsSavedIsReadBackByTheNextStart)
{
    QString everyCharacter;
    for (char16_t c = 1; c < 0xFFFF; ++c)
        if (!QChar::isSurrogate(c))
            everyCharacter += QChar(c);
    everyCharacter += QString::fromUtf8("\xF0\x9F\x8E\xAC");   // beyond the first plane
    const struct {
        const char* name;
        QString key, value;
    } cases[] = {
        {"DEL in a recent file", "File1", QString("/films/Alien") + QChar(0x7F) + ".twdb"},
        {"DEL in a date format", "DateFormat", QString("dd") + QChar(0x7F) + "MM.yyyy"},
        {"controls past DEL", "Separator", QString(QChar(0x85)) + QChar(0x9F)},
        {"controls below blank", "SepTxtCast", QString("\t\r\n\x01\x1f")},
        {"every character", "Notes", everyCharacter},
        {"DEL in a key", QString("Odd") + QChar(0x7F) + "Key", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SettingsStore s;
            s.save("Version", "3.0");
            s.save(c.key, c.value);
        }
        SettingsStore next;
        EXPECT_EQ(next.setAsideFile(), "");
        EXPECT_EQ(next.get(c.key), c.value);
        EXPECT_EQ(next.get("Version"), "3.0");
        next.deleteApplication();
    }
}
