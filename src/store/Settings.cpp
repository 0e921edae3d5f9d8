/*
 * Keeps the catalogue of first-run settings and reads or writes single values of the store in
 * Module::Settings. firstRunDefaults builds the catalogue from the program folder and the screen
 * size; settingDefault searches it, and the typed readers turn to settingDefault when the stored
 * text cannot be parsed. settingInt goes through settingDouble and so shares its fallback. The
 * readers keep no copy and ask the store on each call, while LoadStatusSwitches copies its seven
 * switches into fields of Module.
 */
#include "store/Settings.h"

#include "core/SettingsStore.h"
#include "store/Module.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace sc {
namespace {

constexpr double kTwipsPerPixel = 15.0;

// The primary screen in twips; a run without a screen (a tool) assumes
// 1024 x 768 pixels.
QSizeF screenTwips()
{
    QSize px(1024, 768);
    // The cast gives null for a plain QCoreApplication and also when no application object exists;
    // the assumed size then stands and gives 15360 x 11520 twips.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            px = s->geometry().size();
    return QSizeF(px.width() * kTwipsPerPixel, px.height() * kTwipsPerPixel);
}

QString num(double v) { return platform::SettingsStore::formatNumber(v); }

} // namespace

QString defaultSupportEmail() { return QStringLiteral("support@example.com"); }
QString defaultPageUrl() { return QStringLiteral("https://www.example.com/scenecase/"); }

// appDir is joined to "Pictures" as it stands, so it must already end with its slash. Keys have to
// stay unique: settingDefault takes the first match and a later duplicate would never be found.
std::vector<std::pair<QString, QString>> firstRunDefaults(const QString& appDir)
{
    const QSizeF scr = screenTwips();
    // Each centred place is half the screen less half the window. At 1024 x 768 pixels halfW is
    // 7680, and with a "Width" of 8535 "Left" becomes 7680 - 4267.5 = 3412.5. The numbers
    // subtracted below are half of the matching width and height entries, so change them together.
    const double halfW = scr.width() / 2, halfH = scr.height() / 2;
    // The export and download folders start as the user's home folder,
    // where the user may write (the file-system root is no place for them).
    const QString root = QDir::homePath();
    // Order matters: it is the order a first run writes them.
    return {
        {"Email", defaultSupportEmail()},
        {"PageURL", defaultPageUrl()},
        {"ESC", "0"},
        {"Height", "5310"},
        {"Width", "8535"},
        {"Left", num(halfW - 4267.5)},
        {"Top", num(halfH - 2655)},
        {"RRTape", "0"},
        {"SaveColumnWidth", "1"},
        {"SaveWindowPosition", "1"},
        {"SaveWindowSize", "1"},
        {"WindowState", "0"},
        {"AppDir", appDir},
        {"Version", "3.0"},
        {"Update", "0"},
        {"NumberFormat", "3"},
        {"DragRent", "0"},
        {"PrintFontName", "Arial"},
        {"PrintFontSize", "9"},
        {"DateFormat", "yy-mm-dd"},
        {"GridLines", "0"},
        {"FullRowSelection", "1"},
        {"SearchColumns", "0"},
        {"PictureBorder", "0"},
        {"SepChkLanguages", "1"},
        {"SepChkSubtitles", "1"},
        {"SepChkExtras", "1"},
        {"SepTxtLanguages", " / "},
        {"SepTxtSubtitles", " / "},
        {"SepTxtExtras", ", "},
        {"RentHistory", "1"},
        {"SepChkGenre", "1"},
        {"SepChkCountry", "1"},
        {"SepTxtGenre", " / "},
        {"SepTxtCountry", " / "},
        {"TabTapes", "1"},
        {"TabLDs", "1"},
        {"TabDVDs", "1"},
        {"StartupTab", "All Formats"},
        {"AskRentHistory", "1"},
        {"StandardsOverwrite", "1"},
        {"PictureLeft", num(halfW - 1882.5)},
        {"PictureTop", num(halfH - 2167.5)},
        {"PictureWidth", "3765"},
        {"PictureHeight", "4335"},
        {"PictureFormat", "0"},
        {"PictureFolder", appDir + "Pictures"},
        {"ReportLeft", num(halfW - 4275)},
        {"ReportTop", num(halfH - 3150)},
        {"ReportHeight", "6300"},
        {"ReportWidth", "8550"},
        {"ReportLastUsed", ""},
        {"UseStatusAll", "1"},
        {"UseStatusTape", "1"},
        {"UseStatusDVD", "1"},
        {"UseStatusLD", "1"},
        {"UseStatusRent", "1"},
        {"UseStatusSearch", "1"},
        {"UseStatusCart", "1"},
        {"Stars", "8"},
        {"DownloadDefCountry", "USA"},
        {"DownloadCharacter", "1"},
        {"DownloadCastMax", "6"},
        {"DownloadAKA", "1"},
        {"DateDownloadAR", "01-01-00"},
        {"DateDownloadUR", "01-01-00"},
        {"URFolder", root},
        {"ARFolder", root},
        {"ExportFolder", root},
        {"UPCScanDownloadCovershot", "1"},
        {"UPCScanOverwrite", "1"},
        {"StartUpShowReport", "0"},
        {"StartUpShowShowPicture", "0"},
        {"OneClickReportRefresh", "False"},
    };
}

QStringList recentFileKeys()
{
    QStringList keys;
    for (int i = 1; i <= 8; ++i)
        keys << QStringLiteral("File%1").arg(i);
    return keys;
}

// Rebuilds the catalogue on each call, screen size included, so the default of a window place
// follows the present screen. An empty result can also belong to a known key, such as
// "ReportLastUsed".
QString settingDefault(const Module& m, const QString& key)
{
    for (const auto& [k, v] : firstRunDefaults(m.AppDir))
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

// Unlike the typed readers this one does not turn to the catalogue: a missing key stays empty.
QString settingText(const Module& m, const QString& key) { return m.Settings.get(key); }

bool settingBool(const Module& m, const QString& key)
{
    bool ok = false;
    const bool v = platform::SettingsStore::parseBool(m.Settings.get(key), &ok);
    if (ok)
        return v;
    // The right side of && runs after the parse has set ok, so a default that is no boolean gives
    // false.
    return platform::SettingsStore::parseBool(settingDefault(m, key), &ok) && ok;
}

long long settingInt(const Module& m, const QString& key)
{
    const double d = settingDouble(m, key);
    // Rounds halves away from zero: a "Left" of 3412.5 is read as 3413.
    return std::llround(d);
}

double settingDouble(const Module& m, const QString& key)
{
    bool ok = false;
    const double d = platform::SettingsStore::parseNumber(m.Settings.get(key), &ok);
    if (ok)
        return d;
    // ok is used a second time here and now tells whether the default could be parsed; if not, the
    // result is 0.
    const double def = platform::SettingsStore::parseNumber(settingDefault(m, key), &ok);
    return ok ? def : 0.0;
}

// The three writers change the store alone. A switch field in m, such as UseStatusAll, keeps its
// old value until LoadStatusSwitches runs again.
void saveSetting(Module& m, const QString& key, const QString& value) { m.Settings.save(key, value); }

void saveSettingNumber(Module& m, const QString& key, double value) { m.Settings.saveNumber(key, value); }

void saveSettingBool01(Module& m, const QString& key, bool value) { m.Settings.saveBool01(key, value); }

void LoadStatusSwitches(Module& m)
{
    // The fallback is given here as true and not looked up; it agrees with the "1" these keys have
    // in the catalogue.
    auto on = [&m](const char* key) { return m.Settings.getBool(QLatin1String(key), true); };
    m.UseStatusAll = on("UseStatusAll");
    m.UseStatusTape = on("UseStatusTape");
    m.UseStatusDVD = on("UseStatusDVD");
    m.UseStatusLD = on("UseStatusLD");
    m.UseStatusRent = on("UseStatusRent");
    m.UseStatusSearch = on("UseStatusSearch");
    m.UseStatusCart = on("UseStatusCart");
}

} // namespace sc
