#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace platform {

// The per-user store of named text values of application "Korvel Scenecase",
// section "General". Keys compare without regard to case: a key written as
// "SeptxtSubtitles" and read as "SepTxtSubtitles" is one value. Backed by an
// INI file; every write is flushed at once so other processes see it.
class SettingsStore {
public:
    // Default file: <config folder>/Korvel Scenecase.ini.
    SettingsStore();
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString defaultFile();

    // A settings file that cannot be read (not text, or not INI) is set
    // aside under this name when the store opens, and the store starts
    // empty; "" when the file was read.
    QString setAsideFile() const { return setAside_; }

    bool contains(const QString& key) const;
    // The stored text, or def when the key is missing.
    QString get(const QString& key, const QString& def = QString()) const;
    void save(const QString& key, const QString& value);
    void remove(const QString& key);
    // Removes every section and key of the application.
    void deleteApplication();
    QStringList keys() const;
    QString fileName() const;

    // Typed readers: fall back when the value is missing, empty or unreadable.
    // Booleans accept both stored families ("1"/"0" and "True"/"False").
    bool getBool(const QString& key, bool fallback) const;
    long long getInt(const QString& key, long long fallback) const;
    double getDouble(const QString& key, double fallback) const;
    // Numbers are written with "." whatever the locale; whole values without
    // a fraction.
    void saveNumber(const QString& key, double value);
    void saveBool01(const QString& key, bool value);

    static bool parseBool(const QString& text, bool* ok);
    // A number as stored: "." or a single decimal comma ("3412,5"), blanks
    // around it ignored; ok false for anything else or a value out of range.
    static double parseNumber(const QString& text, bool* ok);
    static QString formatNumber(double value);

private:
    QString actualKey(const QString& key) const;
    std::unique_ptr<QSettings> s_;
    QString setAside_;
};

} // namespace platform
