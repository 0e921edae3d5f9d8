/*
 * Checks the settings store: keys that ignore case, values that outlast the object, typed readers
 * with a fallback, and removal of all keys. The tests write raw text with save and read it back
 * through the typed readers, since old values may hold "True", "-1" or a decimal comma. The
 * fixture adds nothing to the temporary home it inherits.
 */
#include "testutil.h"

#include "platform/SettingsStore.h"

using platform::SettingsStore;

class SettingsStoreTest : public TempHome {};

TEST_F(SettingsStoreTest, KeysIgnoreCaseAndValuesPersist)
{
    {
        // The block ends this store before a second one reads the values, so they must come from
        // storage and not from the first object.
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
        // The fallback is the opposite of the expected value, so a text that is not understood
        // cannot pass by luck.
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
        // A single comma counts as the decimal sign; a comma together with a point, or two commas,
        // is no number.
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
    // The integer reader takes the comma form as well and drops the fraction: "3765,4" gives 3765.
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
