#include "core/SettingsStore.h"

#include "core/AtomicFile.h"
#include "core/FileFault.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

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

// The file format's escapes, so the file reads back with the same values
// (and as the format's own writer would have written it).
void appendKey(QByteArray& out, QStringView key)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/')
            out += '\\';
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                 u == u'-' || u == u'.')
            out += char(u);
        else if (u <= 0xFF)
            out += QByteArray("%") + hex[u >> 4] + hex[u & 15];
        else
            out += QByteArray("%U") + hex[(u >> 12) & 15] + hex[(u >> 8) & 15] + hex[(u >> 4) & 15] + hex[u & 15];
    }
}

void appendText(QByteArray& out, const QString& text, bool plainBytes = false)
{
    const qsizetype start = out.size();
    bool quotes = false;
    bool hexBefore = false;   // a \x escape goes on while hex digits follow
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u';' || u == u',' || u == u'=')
            quotes = true;
        const bool hexDigit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (hexBefore && hexDigit) {
            out += "\\x" + QByteArray::number(uint(u), 16);
            continue;
        }
        hexBefore = false;
        switch (u) {
        case 0: out += "\\0"; hexBefore = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(u);
            break;
        default:
            if (u <= 0x1F || (plainBytes && u >= 0x7F)) {
                out += "\\x" + QByteArray::number(uint(u), 16);
                hexBefore = true;
            } else if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(text[i]).toUtf8();
            }
        }
    }
    if (quotes || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// One value: text (a leading "@" doubled, as the format marks its typed
// values with it), a list, bytes; what else a file may hold is never the
// program's and is kept as its text.
void appendValue(QByteArray& out, const QVariant& v)
{
    auto asText = [](const QString& s) { return s.startsWith(u'@') ? u'@' + s : s; };
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        out += "@Invalid()";
        return;
    case QMetaType::QByteArray:
        appendText(out, QStringLiteral("@ByteArray(") + QString::fromLatin1(v.toByteArray()) + u')', true);
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QStringList items = v.toStringList();
        if (items.isEmpty()) {
            out += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendText(out, asText(items[i]));
        }
        return;
    }
    default:
        appendText(out, asText(v.toString()));
    }
}

// The file's text: the top-level keys under [General], other sections after.
QByteArray iniText(const QList<std::pair<QString, QVariant>>& entries)
{
    QList<QString> sections{QString()};
    QHash<QString, QByteArray> lines;
    for (const auto& [key, value] : entries) {
        const qsizetype slash = key.indexOf(u'/');
        const QString section = slash < 0 ? QString() : key.left(slash);
        if (!lines.contains(section) && !section.isEmpty())
            sections.append(section);
        QByteArray& out = lines[section];
        appendKey(out, slash < 0 ? QStringView(key) : QStringView(key).mid(slash + 1));
        out += '=';
        appendValue(out, value);
        out += '\n';
    }
    QByteArray text;
    for (const QString& section : std::as_const(sections)) {
        const auto it = lines.constFind(section);
        if (it == lines.constEnd())
            continue;
        if (!text.isEmpty())
            text += '\n';
        text += '[';
        if (section.isEmpty())
            text += "General";
        else if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            text += '%' + section.toLatin1();   // a section of that name, not the top level
        else
            appendKey(text, section);
        text += "]\n";
        text += *it;
    }
    return text;
}

// The file as the format's reader reads it; nullopt when it is no INI
// file or could not be read. The reader keeps what it read per file (links
// resolved) and takes a file of the same size and time, to the
// millisecond, as unchanged, which misses changes; so it reads a copy under
// a name it has never seen.
std::optional<QList<std::pair<QString, QVariant>>> readEntries(const QString& file)
{
    static std::atomic<quint64> reads{0};
    QList<std::pair<QString, QVariant>> out;
    QFile in(file);
    if (!in.exists())
        return out;
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty())
        return out;
    const QString copy = QDir::tempPath() + QStringLiteral("/.scenecase-settings-%1-%2.ini")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(++reads);
    {
        QFile c(copy);
        if (!c.open(QIODevice::WriteOnly | QIODevice::NewOnly) || c.write(bytes) != bytes.size() || !c.flush()) {
            c.close();
            QFile::remove(copy);
            return std::nullopt;
        }
    }
    bool ok = true;
    {
        QSettings q(copy, QSettings::IniFormat);
        ok = q.status() != QSettings::FormatError;
        const QStringList keys = ok ? q.allKeys() : QStringList();
        for (const QString& k : keys)
            out.append({k, q.value(k)});
    }
    QFile::remove(copy);
    if (!ok)
        return std::nullopt;
    return out;
}

// Why no lock file could be made beside file: the reason making and filling
// a file there meets now.
QString whyNoFileBeside(const QString& file)
{
    const QFileInfo info(file);
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".scenecase-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray bytes(256, '\n');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return probe.errorString();
    return QStringLiteral("The settings file's lock could not be made.");
}

} // namespace

QString SettingsStore::defaultFile() { return configFolder() + QStringLiteral("Korvel Scenecase.ini"); }

SettingsStore::SettingsStore() : SettingsStore(defaultFile()) {}

SettingsStore::SettingsStore(const QString& iniFile) : file_(QFileInfo(iniFile).absoluteFilePath())
{
    QDir().mkpath(QFileInfo(file_).absolutePath());
    if (reload())
        return;
    // Writing to a store read from a damaged file would replace it: keep the
    // file for the person to look at and start afresh.
    const QString aside = freeName(file_ + QStringLiteral(".damaged"));
    if (QFile::rename(file_, aside) || (QFile::copy(file_, aside) && QFile::remove(file_)))
        setAside_ = aside;
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const { return file_; }

qsizetype SettingsStore::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key)
            return i;
    // Keys of other sections are not the program's.
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (!entries_[i].first.contains(u'/') && entries_[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool SettingsStore::contains(const QString& key) const
{
    if (batch_) {
        const auto it = batch_->saved.constFind(key.toLower());
        if (it != batch_->saved.constEnd())
            return it->second.has_value();
    }
    return indexOf(key) >= 0;
}

QString SettingsStore::get(const QString& key, const QString& def) const
{
    if (batch_) {
        const auto it = batch_->saved.constFind(key.toLower());
        if (it != batch_->saved.constEnd())
            return it->second ? *it->second : def;
    }
    const qsizetype i = indexOf(key);
    return i < 0 ? def : entries_[i].second.toString();
}

void SettingsStore::save(const QString& key, const QString& value)
{
    if (batch_) {
        const QString folded = key.toLower();
        const auto shown = batch_->shown.constFind(folded);
        if (shown != batch_->shown.constEnd() && *shown == value)
            batch_->saved.remove(folded);
        else
            batch_->saved.insert(folded, {key, value});
        return;
    }
    write({{key, value}}, false, nullptr);
}

void SettingsStore::remove(const QString& key)
{
    if (batch_) {
        const QString folded = key.toLower();
        if (batch_->shown.contains(folded))
            batch_->saved.insert(folded, {key, std::nullopt});
        else
            batch_->saved.remove(folded);
        return;
    }
    if (indexOf(key) >= 0)
        write({{key, std::nullopt}}, false, nullptr);
}

void SettingsStore::deleteApplication() { write({}, true, nullptr); }

QStringList SettingsStore::keys() const
{
    QStringList out;
    for (const auto& e : entries_)
        out.append(e.first);
    return out;
}

bool SettingsStore::reload()
{
    auto read = readEntries(file_);
    if (!read || !looksLikeText(file_))
        return false;
    entries_ = std::move(*read);
    return true;
}

bool SettingsStore::write(const QList<Change>& changes, bool clearAll, QString* error, const QList<Record>& records)
{
    auto fail = [&](const QString& why) {
        lastError_ = why;
        if (error)
            *error = why;
        return false;
    };
    // The same lock as the file format's own writer takes: another running
    // copy's read, change and write of the file never interleaves with ours.
    const QString lockName = file_ + QStringLiteral(".lock");
    QLockFile lock(lockName);
    if (!lock.tryLock(10000)) {
        if (lock.error() == QLockFile::LockFailedError)
            return fail(QStringLiteral("The settings file is locked by another program."));
        // Qt keeps no reason for a lock file it could not make or fill.
        return fail(whyNoFileBeside(file_));
    }
    if (const FileFault fault = fileFault(lockName);
        fault.error && (fault.room < 0 || fault.room < QFileInfo(lockName).size())) {
        lock.unlock();
        return fail(QString::fromLocal8Bit(std::strerror(fault.error)));
    }
    // What is on disk now, another copy's latest keys included.
    QList<Entry> entries;
    if (!clearAll) {
        auto read = readEntries(file_);
        if (read)
            entries = std::move(*read);
        else
            entries = entries_;   // a file damaged meanwhile: ours stand
    }
    const auto find = [&entries](const QString& key) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < entries.size() && at < 0; ++i)
            if (entries[i].first == key)
                at = i;
        for (qsizetype i = 0; i < entries.size() && at < 0; ++i)
            if (!entries[i].first.contains(u'/') && entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
                at = i;
        return at;
    };
    QList<Change> all = changes;
    for (const Record& r : records) {
        for (const auto& [key, value] : changes) {
            if (!value || key.compare(r.key, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype at = find(key);
            const QString before = at < 0 ? QString() : entries[at].second.toString();
            if (before != *value) {
                all.append({r.fromKey, before});
                all.append({r.toKey, *value});
            }
        }
    }
    for (const auto& [key, value] : std::as_const(all)) {
        const qsizetype at = find(key);
        if (!value) {
            if (at >= 0)
                entries.removeAt(at);
        } else if (at >= 0) {
            entries[at].second = *value;
        } else {
            entries.append({key, *value});
        }
    }
    QString why;
    if (!writeFileAtomic(file_, iniText(entries), &why))
        return fail(why);
    entries_ = std::move(entries);
    lastError_.clear();
    return true;
}

SettingsStore::Batch::Batch(SettingsStore& store, const QHash<QString, QString>& shown) : store_(&store)
{
    store.batch_ = std::make_unique<Pending>();
    store.batch_->shown = shown;
}

SettingsStore::Batch::~Batch()
{
    if (store_)
        store_->batch_.reset();
}

bool SettingsStore::Batch::end(QString* error)
{
    if (!store_)
        return true;
    SettingsStore& store = *store_;
    store_ = nullptr;
    const std::unique_ptr<Pending> pending = std::move(store.batch_);
    if (pending->saved.isEmpty())
        return true;
    QList<Change> changes;
    for (const Change& c : std::as_const(pending->saved))
        changes.append(c);
    return store.write(changes, false, error, pending->records);
}

void SettingsStore::Batch::recordChange(const QString& key, const QString& fromKey, const QString& toKey)
{
    if (store_ && store_->batch_)
        store_->batch_->records.append({key, fromKey, toKey});
}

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
