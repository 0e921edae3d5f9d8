// The settings file as found on disk: every key readable under any capitals,
// the typed readers falling back on what they cannot read, and values saved
// and read again (by another store on the same file) unchanged, from a
// file that store takes as it is.
#include "FuzzSupport.h"

#include "core/SettingsStore.h"

#include <QFile>
#include <cmath>

using platform::SettingsStore;

namespace {

// The key with its ASCII letters in upper or lower case.
QString asciiCase(QString k, bool upper)
{
    for (QChar& c : k) {
        if (upper && c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return k;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto p = fuzz::parts(data, size, 3);
    const QString path = fuzz::home() + "settings.ini";
    QFile::remove(path);
    fuzz::writeFile("settings.ini", p[0]);

    {
        SettingsStore s(path);
        const QStringList keys = s.keys();
        for (const QString& k : keys) {
            // Keys of other sections (and what the file format makes of
            // slashes in a name) are not the program's.
            if (k.isEmpty() || k.contains('/'))
                continue;
            FUZZ_CHECK(s.contains(k), k);
            // A key in other capitals is the same key, unless the file holds
            // both spellings (the exact one wins then).
            const QString upper = asciiCase(k, true), lower = asciiCase(k, false);
            bool twin = false;
            for (const QString& other : keys)
                twin = twin || (other != k && other.compare(k, Qt::CaseInsensitive) == 0);
            FUZZ_CHECK(s.contains(upper) && s.contains(lower), k);
            if (!twin)
                FUZZ_CHECK(s.get(lower) == s.get(k) && s.get(upper) == s.get(k), k);
            const QString v = s.get(k);
            bool ok = false;
            const bool b = SettingsStore::parseBool(v, &ok);
            FUZZ_CHECK(ok || s.getBool(k, true) == true, k + "=" + v);
            FUZZ_CHECK(ok || s.getBool(k, false) == false, k + "=" + v);
            FUZZ_CHECK(!ok || s.getBool(k, !b) == b, k + "=" + v);
            if (v.trimmed().isEmpty()) {
                FUZZ_CHECK(s.getInt(k, 77) == 77, k + "=" + v);
                FUZZ_CHECK(s.getDouble(k, 7.5) == 7.5, k + "=" + v);
            } else {
                s.getInt(k, 0);
                s.getDouble(k, 0);
            }
        }
        // A number written is read back as that number.
        double number = QString::fromUtf8(p[2]).toDouble();
        if (!std::isfinite(number))
            number = 0;
        s.saveNumber(QStringLiteral("FuzzNumber"), number);
        FUZZ_CHECK(s.getDouble(QStringLiteral("fuzznumber"), number + 1) == number,
                   SettingsStore::formatNumber(number) + " " + s.get(QStringLiteral("FuzzNumber")));
    }

    // A key and value of the input saved, then read by a second store.
    const QString value = fuzz::utf8(p[1]);
    // The store keeps one line of text per value: keys are plain words.
    const QString key = QStringLiteral("FuzzValue");
    {
        SettingsStore s(path);
        s.save(key, value);
        FUZZ_CHECK(s.get(key) == value, value);
    }
    SettingsStore t(path);
    // A file of our own writing is never taken for a damaged one.
    FUZZ_CHECK(t.setAsideFile().isEmpty(), value);
    FUZZ_CHECK(t.get(key.toUpper()) == value, value + "\n" + t.get(key));
    return 0;
}
