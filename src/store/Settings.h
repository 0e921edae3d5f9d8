#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace sc {

struct Module;

// The catalogue of the keys of section "General": every key the first run
// writes, with its first-run default, and typed readers that fall back to
// that default when a stored value is missing, empty or unreadable.

// The installation's contact values ("Email", "PageURL").
QString defaultSupportEmail();
QString defaultPageUrl();

// The keys the first run writes, in the order it writes them, with their
// defaults for the given program folder (with its trailing "/"). Window
// places are centred on the primary screen, in twips (15 per pixel).
std::vector<std::pair<QString, QString>> firstRunDefaults(const QString& appDir);

// The recent-files keys "File1" .. "File8".
QStringList recentFileKeys();

// The first-run default of one key (any capitals), for m.AppDir; the empty
// text for a key the catalogue does not hold.
QString settingDefault(const Module& m, const QString& key);

// The stored text, or the empty text when the key is missing.
QString settingText(const Module& m, const QString& key);
// Booleans accept "1"/"0" and "True"/"False".
bool settingBool(const Module& m, const QString& key);
long long settingInt(const Module& m, const QString& key);
double settingDouble(const Module& m, const QString& key);

void saveSetting(Module& m, const QString& key, const QString& value);
// Numbers with "." whatever the locale; whole numbers without a fraction.
void saveSettingNumber(Module& m, const QString& key, double value);
// "1" or "0".
void saveSettingBool01(Module& m, const QString& key, bool value);

// The seven list switches of status colours (UseStatusAll ... UseStatusCart)
// from the store into m; a switch never stored is on.
void LoadStatusSwitches(Module& m);

} // namespace sc
