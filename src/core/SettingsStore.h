#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QList>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// The per-user store of named text values of application "Korvel Scenecase",
// section "General". Keys compare without regard to case: a key written as
// "SeptxtSubtitles" and read as "SepTxtSubtitles" is one value. Backed by an
// INI file. Every write (a Batch's at its end) reads the file again under
// its lock, changes only its own keys and replaces the file whole through
// the atomic write path, so other running copies' keys stay and a failed
// write leaves the old file as it was.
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

    // The writes of a dialog's OK, made against what the dialog was shown
    // (lower-cased keys): while the batch lasts, a save of the value shown
    // leaves the key alone, so what another running copy stored meanwhile
    // stays; the other saves are read back at once and reach the file
    // together, in one write, at end(). False (with the reason in *error)
    // when that write failed: the file keeps all its old values then. A
    // batch dropped without end() writes nothing.
    class Batch {
    public:
        Batch(SettingsStore& store, const QHash<QString, QString>& shown);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool end(QString* error = nullptr);
        // When end() changes the text the file holds under key, the same
        // write stores under fromKey the text the file held for it just
        // before (read under the file's lock, so another copy's latest
        // value) and under toKey the new one: a record of the change that
        // stands or falls with it.
        void recordChange(const QString& key, const QString& fromKey, const QString& toKey);

    private:
        SettingsStore* store_;
    };

    // Reads the file again, as another running copy may have written it;
    // false, keeping what was read before, when it cannot be read.
    bool reload();

    // Why the last write of the file failed; "" after one that worked.
    QString lastError() const { return lastError_; }

    static bool parseBool(const QString& text, bool* ok);
    // A number as stored: "." or a single decimal comma ("3412,5"), blanks
    // around it ignored; ok false for anything else or a value out of range.
    static double parseNumber(const QString& text, bool* ok);
    static QString formatNumber(double value);

private:
    // A value to store, or none to remove the key.
    using Change = std::pair<QString, std::optional<QString>>;
    using Entry = std::pair<QString, QVariant>;
    // The entry of key (exact spelling first, then any capitals); -1 when none.
    qsizetype indexOf(const QString& key) const;
    struct Record {
        QString key, fromKey, toKey;
    };
    bool write(const QList<Change>& changes, bool clearAll, QString* error, const QList<Record>& records = {});
    QString file_;
    // The file as last read or written: keys ("Section/key" past the top
    // level) with their values.
    QList<Entry> entries_;
    QString setAside_;
    QString lastError_;
    struct Pending {
        QHash<QString, QString> shown;      // lower-cased key -> value
        QHash<QString, Change> saved;       // lower-cased key -> change
        QList<Record> records;
    };
    std::unique_ptr<Pending> batch_;
};

} // namespace platform
