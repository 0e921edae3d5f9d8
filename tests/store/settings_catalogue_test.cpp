/*
 * Checks the settings catalogue from two sides: the list of keys and default values that a first
 * run writes, and the typed readers that turn a stored text into a bool, a number or a text. The
 * list takes the program folder as its argument and the window places from the primary screen, so
 * a QGuiApplication has to be running. The readers work on the settings of a Module, whose AppDir
 * is set first because a default is derived from it. Number and bool readers fall back to the
 * catalogue's default when the stored text is unusable; the text reader does not.
 */
#include "testutil.h"

#include "core/SettingsStore.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSet>

class SettingsCatalogueTest : public TempHome {};

TEST_F(SettingsCatalogueTest, FirstRunDefaultsAreTheSeventyFourKeysInOrder)
{
    const auto defs = sc::firstRunDefaults("/films/app/");
    ASSERT_EQ(defs.size(), 74u);
    EXPECT_EQ(defs.front().first, "Email");
    EXPECT_EQ(defs[12].first, "AppDir");
    EXPECT_EQ(defs[12].second, "/films/app/");
    EXPECT_EQ(defs.back().first, "OneClickReportRefresh");
    EXPECT_EQ(defs.back().second, "False");
    // Readers find a key whatever its capitals, so two keys that differ only in case would be one
    // setting with two defaults.
    QSet<QString> lower;
    for (const auto& [k, v] : defs)
        lower.insert(k.toLower());
    EXPECT_EQ(lower.size(), 74) << "no key twice, whatever its capitals";

    auto valueOf = [&](const char* key) {
        for (const auto& [k, v] : defs)
            if (k == QLatin1String(key))
                return v;
        // The marker keeps an absent key apart from one whose default is empty, such as
        // ReportLastUsed.
        return QStringLiteral("<missing>");
    };
    const struct {
        const char* key;
        const char* value;
    } fixed[] = {{"Height", "5310"},          {"Width", "8535"},           {"PictureFolder", "/films/app/Pictures"},
                 {"SepTxtExtras", ", "},      {"SepTxtGenre", " / "},      {"StartupTab", "All Formats"},
                 {"DateFormat", "yy-mm-dd"},  {"Stars", "8"},              {"DateDownloadAR", "01-01-00"},
                 {"ReportLastUsed", ""},      {"Version", "3.0"},          {"UseStatusCart", "1"},
                 {"Email", "support@example.com"}};
    for (const auto& f : fixed)
        EXPECT_EQ(valueOf(f.key), f.value) << f.key;
    // The folders a first run cannot know start in the home folder, not at "/".
    for (const char* key : {"ExportFolder", "URFolder", "ARFolder"})
        EXPECT_EQ(valueOf(key), QDir::homePath()) << key;
}

TEST_F(SettingsCatalogueTest, WindowPlacesAreCentredOnThePrimaryScreenWithADotWhateverTheLocale)
{
    // A default-constructed QLocale holds the current default. It is put back right after the
    // call, before the first check, so that a failure cannot leave the German locale to later
    // tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto defs = sc::firstRunDefaults("/a/");
    QLocale::setDefault(before);

    const QSize px = QGuiApplication::primaryScreen()->geometry().size();
    // Places count 15 units to the pixel. Each is half the screen less half the window: Left takes
    // off 4267.5, half the default Width of 8535. A screen 1920 pixels wide gives 28800 / 2 -
    // 4267.5 = 10132.5, a fraction that a German locale would write with a comma.
    const double w = px.width() * 15.0, h = px.height() * 15.0;
    const struct {
        const char* key;
        double value;
    } places[] = {{"Left", w / 2 - 4267.5},      {"Top", h / 2 - 2655},         {"PictureLeft", w / 2 - 1882.5},
                  {"PictureTop", h / 2 - 2167.5}, {"ReportLeft", w / 2 - 4275}, {"ReportTop", h / 2 - 3150}};
    for (const auto& p : places) {
        QString stored;
        for (const auto& [k, v] : defs)
            if (k == QLatin1String(p.key))
                stored = v;
        EXPECT_FALSE(stored.contains(',')) << p.key << " " << stored.toStdString();
        bool ok = false;
        EXPECT_DOUBLE_EQ(stored.toDouble(&ok), p.value) << p.key;
        EXPECT_TRUE(ok) << p.key;
    }
}

TEST_F(SettingsCatalogueTest, TypedReadersFallBackToTheFirstRunDefault)
{
    sc::Module m;
    m.AppDir = appDir();
    // FullRowSelection defaults to true and GridLines to false, so an unusable text shows which
    // default was taken. A key outside the catalogue reads as false.
    const struct {
        const char* key;
        const char* stored;   // nullptr = missing
        bool expect;
    } bools[] = {
        {"FullRowSelection", nullptr, true},   {"FullRowSelection", "", true},  {"FullRowSelection", "x", true},
        {"FullRowSelection", "False", false},  {"FullRowSelection", "0", false}, {"GridLines", nullptr, false},
        {"GridLines", "True", true},           {"GridLines", "1", true},         {"OneClickReportRefresh", "", false},
        {"gridlines", "-1", true},             {"NoSuchKey", "", false},
    };
    for (const auto& c : bools) {
        // Keys repeat from row to row; without the removal a nullptr row would read the text saved
        // by an earlier one.
        m.Settings.remove(c.key);
        if (c.stored)
            sc::saveSetting(m, c.key, c.stored);
        EXPECT_EQ(sc::settingBool(m, c.key), c.expect) << c.key << " = " << (c.stored ? c.stored : "(missing)");
    }

    // Infinity from "1e999" and "nan" are no usable whole numbers and give the default. A stored
    // "0" is a real value and stays 0, and blanks around a number are ignored.
    const struct {
        const char* key;
        const char* stored;
        long long expect;
    } ints[] = {{"Stars", nullptr, 8}, {"Stars", "", 8},      {"Stars", "abc", 8}, {"Stars", "12", 12},
                {"Stars", " 14 ", 14}, {"Height", "1e999", 5310}, {"DownloadCastMax", "nan", 6},
                {"NumberFormat", "0", 0}, {"NoSuchKey", "", 0}};
    for (const auto& c : ints) {
        m.Settings.remove(c.key);
        if (c.stored)
            sc::saveSetting(m, c.key, c.stored);
        EXPECT_EQ(sc::settingInt(m, c.key), c.expect) << c.key << " = " << (c.stored ? c.stored : "(missing)");
    }

    sc::saveSettingNumber(m, "Left", 3412.5);
    EXPECT_EQ(sc::settingText(m, "left"), "3412.5");
    EXPECT_DOUBLE_EQ(sc::settingDouble(m, "LEFT"), 3412.5);
    // Written in a number format with a decimal comma: the number, not the default.
    sc::saveSetting(m, "Left", "3412,5");
    EXPECT_DOUBLE_EQ(sc::settingDouble(m, "Left"), 3412.5);
    // The half is rounded up: 9000.5 becomes 9001, where rounding to the even neighbour would give
    // 9000.
    sc::saveSetting(m, "ReportWidth", "9000,5");
    EXPECT_EQ(sc::settingInt(m, "ReportWidth"), 9001);
    // This writer stores 1 rather than True; the table of bools above shows that settingBool
    // accepts both spellings.
    sc::saveSettingBool01(m, "ESC", true);
    EXPECT_EQ(sc::settingText(m, "ESC"), "1");
    // Texts are read as stored: a missing key is empty, not its default.
    EXPECT_EQ(sc::settingText(m, "DateFormat"), "");
    // The default is looked up apart from the stored settings, and PictureFolder's is built from
    // the module's AppDir at that moment.
    EXPECT_EQ(sc::settingDefault(m, "dateformat"), "yy-mm-dd");
    EXPECT_EQ(sc::settingDefault(m, "PictureFolder"), appDir() + "Pictures");
    EXPECT_EQ(sc::settingDefault(m, "DefaultDatabase"), "");
}
