#include "core/SettingsStore.h"

#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <cmath>

namespace platform {
namespace {

// A file we wrote is UTF-8 text without the control characters below
// blank, which QSettings escapes. DEL and the controls past it it writes as
// they are, so they may stand in a file of ours. Anything else was damaged
// on the way.
bool looksLikeText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true;   // missing or unreadable: nothing to set aside
    const QByteArray bytes = f.readAll();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

QString freeName(const QString& base)
{
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = base + QString::number(i);
    return name;
}

} // namespace

QString SettingsStore::defaultFile() { return configFolder() + QStringLiteral("Korvel Scenecase.ini"); }

SettingsStore::SettingsStore() : SettingsStore(defaultFile()) {}

SettingsStore::SettingsStore(const QString& iniFile)
{
    QDir().mkpath(QFileInfo(iniFile).absolutePath());
    // Top-level keys of an INI-format QSettings are written under [General].
    s_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    if (s_->status() != QSettings::FormatError && looksLikeText(iniFile))
        return;
    // Writing to a store read from a damaged file would replace it: keep the
    // file for the person to look at and start afresh.
    s_.reset();
    const QString aside = freeName(iniFile + QStringLiteral(".damaged"));
    if (QFile::rename(iniFile, aside) || (QFile::copy(iniFile, aside) && QFile::remove(iniFile)))
        setAside_ = aside;
    s_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const { return s_->fileName(); }

QString SettingsStore::actualKey(const QString& key) const
{
    if (s_->contains(key))
        return key;
    const QStringList all = s_->childKeys();
    for (const QString& k : all)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

bool SettingsStore::contains(const QString& key) const { return !actualKey(key).isEmpty(); }

QString SettingsStore::get(const QString& key, const QString& def) const
{
    const QString k = actualKey(key);
    if (k.isEmpty())
        return def;
    return s_->value(k).toString();
}

void SettingsStore::save(const QString& key, const QString& value)
{
    QString k = actualKey(key);
    if (k.isEmpty())
        k = key;
    s_->setValue(k, value);
    s_->sync();
}

void SettingsStore::remove(const QString& key)
{
    const QString k = actualKey(key);
    if (!k.isEmpty()) {
        s_->remove(k);
        s_->sync();
    }
}

void SettingsStore::deleteApplication()
{
    s_->clear();
    s_->sync();
}

QStringList SettingsStore::keys() const { return s_->allKeys(); }

double SettingsStore::parseNumber(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    // Values taken from windows were written in the person's number format.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool num = false;
    const double d = t.toDouble(&num);
    *ok = num && std::isfinite(d);
    return *ok ? d : 0.0;
}

bool SettingsStore::parseBool(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    bool num = false;
    const double d = parseNumber(t, &num);
    if (num)
        return d != 0.0;
    *ok = false;
    return false;
}

bool SettingsStore::getBool(const QString& key, bool fallback) const
{
    bool ok = false;
    const bool v = parseBool(get(key), &ok);
    return ok ? v : fallback;
}

long long SettingsStore::getInt(const QString& key, long long fallback) const
{
    bool ok = false;
    const double d = parseNumber(get(key), &ok);
    return ok ? std::llround(d) : fallback;
}

double SettingsStore::getDouble(const QString& key, double fallback) const
{
    bool ok = false;
    const double d = parseNumber(get(key), &ok);
    return ok ? d : fallback;
}

QString SettingsStore::formatNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'g', 15);
}

void SettingsStore::saveNumber(const QString& key, double value) { save(key, formatNumber(value)); }

void SettingsStore::saveBool01(const QString& key, bool value) { save(key, value ? "1" : "0"); }

} // namespace platform
