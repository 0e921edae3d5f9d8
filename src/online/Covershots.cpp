/*
 * Reads cover-shot indexes into entries, turns item keys into file names and finds the matching
 * files on a CD-ROM. FindCDIndex yields a version and a path; the same version string then selects
 * the line reader in ReadCovershotIndex and the key shape in CovershotCDSource. Item keys may
 * carry a pairing after "@", which ItemKeyBase removes before a name is worked out. The functions
 * share no changing state, and those that touch the disk just read it.
 */
#include "online/Covershots.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>

namespace online {

QString GetTextBetween(const QString& text, const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty())
        return QString();
    const qsizetype s = text.indexOf(start);
    if (s < 0 || !text.contains(end))
        return QString();
    // Searching from s + 1 lets start and end be the same marker. In "@~@a@~@" the end is found at
    // 4 and the text starts at 3, giving "a"; in "@~@~@" the end is found at 2, inside the start
    // marker, so the result is empty. The test below also catches -1 for no end marker.
    const qsizetype e = text.indexOf(end, s + 1);
    const qsizetype from = s + start.size();
    if (e < from)
        return QString();
    return text.mid(from, e - from);
}

namespace {

std::optional<CovershotEntry> readMarkerLine(const QString& line)
{
    if (!line.contains(QLatin1String("@~@")))
        return std::nullopt;
    CovershotEntry e;
    e.Key = GetTextBetween(line, QStringLiteral("@~@"), QStringLiteral("@~@"));
    e.Title = GetTextBetween(line, QStringLiteral("@#@"), QStringLiteral("@#@"));
    e.Bold = GetTextBetween(line, QStringLiteral("@$@"), QStringLiteral("@$@")) == QLatin1String("1");
    return e;
}

// <a href="KEY">TITLE</a><br>, or the same inside <b> ... </b> for a new one.
std::optional<CovershotEntry> readHtmlLine(const QString& line)
{
    if (!line.contains(QLatin1String("../covershots"), Qt::CaseInsensitive))
        return std::nullopt;
    CovershotEntry e;
    e.Bold = line.startsWith(QLatin1String("<b>"));
    // The key starts after 9 characters, or 12 with the bold tag. The frame is everything but key
    // and title: 9 before the key, 2 for the quote and bracket after it, 8 for the closing tags,
    // so 19; the bold tags add 3 and 4, so 26.
    const int keyAt = e.Bold ? 12 : 9;
    const int frame = e.Bold ? 26 : 19;
    const qsizetype quote = line.indexOf(QLatin1Char('"'), keyAt);
    if (quote < 0)
        return std::nullopt;
    e.Key = line.mid(keyAt, quote - keyAt);
    const qsizetype length = line.size() - e.Key.size() - frame;
    // The title's length is what remains of the line, so a 40-character plain line with a
    // 19-character key leaves 2. The lower limit of 0 matters because a length of -1 would make
    // mid return the rest of the line.
    e.Title = line.mid(quote + 2, qMax<qsizetype>(0, length));
    e.Title.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return e;
}

} // namespace

std::vector<CovershotEntry> ReadCovershotIndex(const QString& text, const QString& version)
{
    std::vector<CovershotEntry> out;
    QSet<QString> keys;
    const bool markers = version == QLatin1String(kIndex301);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // A carriage return left on the line would add 1 to the title length in readHtmlLine and
        // pull a character of the closing tag into the title.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto e = markers ? readMarkerLine(line) : readHtmlLine(line);
        if (!e || e->Key.isEmpty() || keys.contains(e->Key))
            continue;
        // The set is for the duplicate test alone; the vector keeps the order of the index.
        keys.insert(e->Key);
        out.push_back(*e);
    }
    return out;
}

QString ItemKeyBase(const QString& key)
{
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    return at < 0 ? key : key.left(at);
}

std::optional<long long> PairedID(const QString& key)
{
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    // Everything after the first "@" must be a number that fits: "0001.jpg@42" gives 42, while
    // "a@b@7" gives nothing.
    bool ok = false;
    const long long id = key.mid(at + 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QString PairedKey(const QString& key, long long id)
{
    // An earlier pairing is replaced, not extended: "0001.jpg@42" with ID 7 becomes "0001.jpg@7".
    return ItemKeyBase(key) + QLatin1Char('@') + QString::number(id);
}

QString CovershotFileName(const QString& key)
{
    const QString base = ItemKeyBase(key);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // The segment as the server sees it, decoded only afterwards, so an
        // encoded "/" stays inside the name (and makes it unusable).
        const QString path = url.path(QUrl::FullyEncoded);
        return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    }
    // Without a separator both searches give -1, so the whole base is the name. The result is not
    // checked here and may be empty.
    const qsizetype sep = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    return base.mid(sep + 1);
}

bool IsPlainFileName(const QString& name)
{
    // The leading-dot test covers ".", ".." and hidden names at once; the loop below refuses
    // separators, colons and control characters.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

bool IsPlainPictureName(const QString& name)
{
    if (!IsPlainFileName(name))
        return false;
    // Just the part after the last dot counts, so "a.jpg.exe" is refused.
    const QString ext = QFileInfo(name).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

bool LooksLikeJpeg(const QByteArray& data)
{
    // Tests the first three bytes only; a damaged picture with this beginning still passes.
    return data.startsWith("\xFF\xD8\xFF");
}

bool IsDownloaded(const QString& key, const QSet<QString>& downloadedNames)
{
    const QString name = CovershotFileName(key).toLower();
    return !name.isEmpty() && downloadedNames.contains(name);
}

QSet<QString> PictureNamesIn(const QString& folder)
{
    QSet<QString> names;
    // Whatever the letter case of the extension.
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
        const QString ext = QFileInfo(f).suffix().toLower();
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
            names.insert(f.toLower());
    }
    return names;
}

// ---- the CD-ROM ----

QString FindPathNoCase(const QString& root, const QString& relative)
{
    QString path = QDir::cleanPath(root);
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        const QString exact = path + QLatin1Char('/') + part;
        // The exact spelling wins over entries that differ in letter case; the folder is searched
        // only when it is missing. The result may be a file or a folder, so callers test isFile
        // themselves.
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        QString found;
        for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty())
            return QString();
        path += QLatin1Char('/') + found;
    }
    return path;
}

CDIndex FindCDIndex(const QString& root)
{
    CDIndex idx;
    if (root.isEmpty())
        return idx;
    const std::pair<const char*, const char*> order[] = {{kIndex30, "website/scenecase/covershots.htm"},
                                                         {kIndex20, "website/tapewright/covershots.htm"},
                                                         {kIndex301, "website/sc_covershots.phtml"}};
    // The loop has no break on purpose: a later hit overwrites an earlier one, so the array runs
    // from the weakest version to the strongest. Stopping at the first hit would reverse the
    // precedence.
    for (const auto& [version, rel] : order) {
        const QString p = FindPathNoCase(root, QLatin1String(rel));
        if (!p.isEmpty() && QFileInfo(p).isFile()) {
            idx.version = QLatin1String(version);
            idx.path = p;
        }
    }
    return idx;
}

QString CovershotCDSource(const QString& root, const QString& version, const QString& key)
{
    const QString base = ItemKeyBase(key);
    QString name;
    if (version == QLatin1String(kIndex301)) {
        name = base;
    } else {
        // One segment is allowed after the folder: "../covershots/0001.jpg" captures "0001.jpg",
        // while a further slash or backslash makes the match fail.
        static const QRegularExpression form(QStringLiteral("^\\.\\./covershots/([^/\\\\]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = form.match(base);
        if (!m.hasMatch())
            return QString();
        name = m.captured(1);
    }
    if (!IsPlainFileName(name))
        return QString();
    const QString source = FindPathNoCase(root, QStringLiteral("website/covershots/") + name);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return QString();
    // A link inside the disc must not lead out of it.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(source).canonicalFilePath();
    // The closing slash keeps a root "/mnt/cd" from accepting "/mnt/cd2/a.jpg". An empty canonical
    // root must be refused below, because its prefix would be "/" and match any absolute path.
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    if (canonicalRoot.isEmpty() || !canonical.startsWith(prefix))
        return QString();
    return source;
}

bool HasCDTestPicture(const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString p = FindPathNoCase(root, QStringLiteral("website/covershots/0001.jpg"));
    return !p.isEmpty() && QFileInfo(p).isFile();
}

QStringList CDRootCandidates(const QString& configuredRoot)
{
    QStringList roots;
    if (!configuredRoot.trimmed().isEmpty())
        roots << configuredRoot.trimmed();
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QByteArray fs = v.fileSystemType().toLower();
        const bool optical = fs == "iso9660" || fs == "udf" || v.device().startsWith("/dev/sr");
        // A drive without a readable disc is skipped, and a volume equal to the configured root is
        // not listed twice. The configured root itself is not tested for existence.
        if (optical && v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    }
    return roots;
}

} // namespace online
