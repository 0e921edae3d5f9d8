#include "formats/TitleFile.h"

#include "core/Win1252.h"
#include "store/Picture.h"

namespace sc::titlefile {

namespace {

const QString kBasics = QStringLiteral("Basics");
const QString kMoreProperties = QStringLiteral("More Properties");

const QStringList kTapeKeys = {"System", "SP / EP", "Source", "Length", "Position", "Channel"};
const QStringList kDVDKeys = {"Region Code", "Discs",     "Chapters",          "Bitrate",
                              "Format",      "Packaging", "Interactive Menus", "16:9 Enhanced"};
const QStringList kLDKeys = {"CLV / CAV", "Sides", "Chapters"};

// One line of text starting at pos: [pos, end) without its line end, next =
// the start of the following line (text size at the end).
struct LineAt {
    qsizetype end, next;
};
LineAt lineAt(QStringView text, qsizetype pos)
{
    qsizetype nl = text.indexOf(u'\n', pos);
    if (nl < 0)
        return {text.size(), text.size()};
    const qsizetype end = nl > pos && text[nl - 1] == u'\r' ? nl - 1 : nl;
    return {end, nl + 1};
}

bool isHeaderLine(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

// The memo field of a header line, or -1.
int memoIndexOf(QStringView line)
{
    const QStringList& fields = memoFields();
    for (int i = 0; i < fields.size(); ++i)
        if (line == memoHeader(fields[i]))
            return i;
    return -1;
}

// True when only empty lines lie between pos and the next header line or
// the end of the text.
bool headerOrEndFollows(QStringView text, qsizetype pos)
{
    while (pos < text.size()) {
        const LineAt l = lineAt(text, pos);
        const QStringView line = text.mid(pos, l.end - pos);
        if (!line.trimmed().isEmpty())
            return isHeaderLine(line);
        pos = l.next;
    }
    return true;
}

// Where the end mark of a memo that starts at `from` lies; -1 when there is
// none. Preferred is the first mark that closes its line and is followed by
// a header or the end; then the first that closes its line; then the first.
qsizetype memoEnd(QStringView text, qsizetype from)
{
    qsizetype firstClosing = -1;
    for (qsizetype at = text.indexOf(kMemoEnd, from); at >= 0; at = text.indexOf(kMemoEnd, at + 1)) {
        const qsizetype after = at + kMemoEnd.size();
        const bool closesLine = after == text.size() || text[after] == u'\n' ||
                                (text[after] == u'\r' && after + 1 < text.size() && text[after + 1] == u'\n');
        if (!closesLine)
            continue;
        if (firstClosing < 0)
            firstClosing = at;
        if (headerOrEndFollows(text, lineAt(text, after).next))
            return at;
    }
    return firstClosing >= 0 ? firstClosing : text.indexOf(kMemoEnd, from);
}

void setKeys(ProfileDocument& doc, const QString& section, const QStringList& keys, const Title* from)
{
    for (const QString& k : keys)
        doc.setValue(section, k, from ? from->fields.value(k) : QString());
}

const QStringList& keysOf(QChar letter)
{
    static const QStringList none;
    switch (letter.unicode()) {
    case 'T': return kTapeKeys;
    case 'D': return kDVDKeys;
    case 'L': return kLDKeys;
    default: return none;
    }
}

} // namespace

const QStringList& memoFields()
{
    static const QStringList f = {"Extras", "Alternative Titles", "Cast", "Notes"};
    return f;
}

QString memoHeader(const QString& field) { return QStringLiteral("[Memo - ") + field + QLatin1Char(']'); }

QString mediumWord(QChar letter)
{
    switch (letter.unicode()) {
    case 'T': return QStringLiteral("Tape");
    case 'D': return QStringLiteral("DVD");
    case 'L': return QStringLiteral("LaserDisc");
    default: return QString();
    }
}

QChar mediumOf(const QString& format)
{
    for (QChar l : {QLatin1Char('T'), QLatin1Char('D'), QLatin1Char('L')})
        if (format == mediumWord(l))
            return l;
    return QChar();
}

QString extensionOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'T': return QStringLiteral(".twt");
    case 'D': return QStringLiteral(".twd");
    case 'L': return QStringLiteral(".twl");
    default: return QString();
    }
}

bool hasTitleExtension(const QString& path)
{
    for (QChar l : {QLatin1Char('T'), QLatin1Char('D'), QLatin1Char('L')})
        if (path.endsWith(extensionOf(l), Qt::CaseInsensitive))
            return true;
    return false;
}

const std::vector<KeyGroup>& commonKeys()
{
    static const std::vector<KeyGroup> g = {
        {QStringLiteral("Properties"),
         {"Title", "Number", "Genre", "Country", "Year", "Runtime", "Rating", "Date", "Released", "Language",
          "Subtitles", "Aspect Ratio", "Sound Mix", "Color"}},
        {kMoreProperties,
         {"Video Norm", "Status", "Studio", "Retailer", "Price", "Price Paid", "THX Certified", "Closed Captioned",
          "Box Set"}},
        {QStringLiteral("Cast & Crew"), {"Director", "Producer", "Writer", "Cinematographer", "Editor", "Composer"}},
        {QStringLiteral("Notes"), {"URL", "StarsMovie", "StarsVideo", "StarsAudio", "StarsExtras"}},
        {QStringLiteral("Picture"), {"Picture", "Picture Caption"}},
    };
    return g;
}

Content parse(const QString& text)
{
    Content c;
    const QStringView t(text);
    qsizetype pos = 0;
    while (pos < t.size()) {
        const LineAt l = lineAt(t, pos);
        const QStringView line = t.mid(pos, l.end - pos);
        if (line.trimmed().isEmpty()) {
            pos = l.next;
            continue;
        }
        const int memo = memoIndexOf(line);
        if (memo < 0)
            break;   // the profile starts here
        const qsizetype from = l.next;   // one line end after the header
        const qsizetype end = memoEnd(t, from);
        if (end < 0) {
            // No end mark at all: the block holds nothing we can trust.
            if (!c.memos[size_t(memo)])
                c.memos[size_t(memo)] = QString();
            pos = from;
            continue;
        }
        if (!c.memos[size_t(memo)])
            c.memos[size_t(memo)] = t.mid(from, end - from).toString();
        pos = lineAt(t, end).next;
    }
    c.profile = ProfileDocument::parse(t.mid(pos));
    return c;
}

Content parse(const QByteArray& windows1252) { return parse(platform::win1252::decode(windows1252)); }

QString memoArea(const std::array<QString, 4>& memos)
{
    QString out;
    const QLatin1String crlf("\r\n");
    for (size_t i = 0; i < memos.size(); ++i)
        out += crlf + memoHeader(memoFields()[qsizetype(i)]) + crlf + memos[i] + kMemoEnd + crlf;
    return out + crlf;
}

QString toText(const Title& title)
{
    std::array<QString, 4> memos;
    for (size_t i = 0; i < memos.size(); ++i)
        memos[i] = title.fields.value(memoFields()[qsizetype(i)]);

    // Written key by key as a profile writer would, so every key lands where
    // the format puts it: the other media's keys first, empty, then the
    // medium's own, "Chapters" keeping the place it got first.
    ProfileDocument doc;
    doc.setValue(kBasics, QStringLiteral("Format"), mediumWord(title.medium));
    doc.setValue(kBasics, QStringLiteral("Version"), QStringLiteral("3.0"));
    const auto& groups = commonKeys();
    setKeys(doc, groups[0].section, groups[0].keys, &title);
    setKeys(doc, groups[1].section, groups[1].keys, &title);
    const QChar m = title.medium;
    const QChar others[2] = {m == QLatin1Char('T') ? QLatin1Char('D') : QLatin1Char('T'),
                             m == QLatin1Char('L') ? QLatin1Char('D') : QLatin1Char('L')};
    for (QChar o : others)
        setKeys(doc, kMoreProperties, keysOf(o), nullptr);
    setKeys(doc, kMoreProperties, keysOf(m), &title);
    for (size_t g = 2; g < groups.size(); ++g)
        setKeys(doc, groups[g].section, groups[g].keys, &title);
    return memoArea(memos) + doc.toText();
}

QByteArray toBytes(const Title& title, bool* lossless)
{
    const QString text = toText(title);
    if (lossless)
        *lossless = platform::win1252::canEncode(text);
    return platform::win1252::encode(text);
}

std::optional<Title> readTitle(const Content& content)
{
    Title t;
    t.medium = mediumOf(content.profile.text(kBasics, QStringLiteral("Format")));
    if (t.medium.isNull())
        return std::nullopt;
    t.fields = readFields(content, t.medium);
    return t;
}

QHash<QString, QString> readFields(const Content& content, QChar letter)
{
    QHash<QString, QString> fields;
    for (const KeyGroup& g : commonKeys())
        for (const QString& k : g.keys)
            fields.insert(k, content.profile.text(g.section, k));
    for (const QString& k : keysOf(letter))
        fields.insert(k, content.profile.text(kMoreProperties, k));
    for (size_t i = 0; i < content.memos.size(); ++i)
        fields.insert(memoFields()[qsizetype(i)], content.memos[i].value_or(QString()));
    // A picture is a file of the picture folder, never a path.
    fields.insert(QStringLiteral("Picture"), BarePictureName(fields.value(QStringLiteral("Picture"))));
    return fields;
}

std::vector<KeyGroup> viewerKeys(QChar letter)
{
    const auto& common = commonKeys();
    QStringList more = kDVDKeys + common[1].keys;
    if (letter == QLatin1Char('T'))
        more += kTapeKeys;
    else if (letter == QLatin1Char('L'))
        more += QStringList{"CLV / CAV", "Sides"};
    return {{kBasics, {"Version", "Format"}}, common[0], {kMoreProperties, more}, common[2], common[3], common[4]};
}

QString viewerText(QChar letter, const std::array<QString, 4>& memos, const ValueOf& value)
{
    const QLatin1String crlf("\r\n");
    QString out = crlf;
    for (size_t i = 0; i < memos.size(); ++i) {
        out += crlf + memoHeader(memoFields()[qsizetype(i)]) + crlf + memos[i] + kMemoEnd + crlf;
    }
    // Only the DVD keys a hidden box of another medium may hold are kept.
    static const QStringList dvdOnly = {"Bitrate", "Format", "Packaging", "Interactive Menus", "16:9 Enhanced"};
    ProfileDocument doc;
    for (const KeyGroup& g : viewerKeys(letter)) {
        for (const QString& k : g.keys) {
            QString v;
            if (g.section == kBasics)
                v = k == QLatin1String("Version") ? QStringLiteral("3.0") : mediumWord(letter);
            else if (g.section != kMoreProperties || letter == QLatin1Char('D') || !dvdOnly.contains(k))
                v = value(g.section, k);
            doc.setValue(g.section, k, v);
        }
    }
    return out + doc.toText();
}

QString fileName(const QString& title, QChar letter, int number)
{
    QString base = title;
    for (QChar& c : base) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || QStringView(u"<>\\/?*|:").contains(c))
            c = u'_';
    }
    // Leading dots would hide the file, an empty title leave only the extension.
    for (qsizetype i = 0; i < base.size() && base[i] == u'.'; ++i)
        base[i] = u'_';
    if (base.isEmpty())
        base = QStringLiteral("_");
    QString tail;
    if (number > 0)
        tail = QLatin1Char(' ') + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    tail += extensionOf(letter);
    // File names hold at most 255 bytes; a long title is cut, never a
    // character in half.
    const qsizetype room = 255 - tail.toUtf8().size();
    qsizetype bytes = 0, keep = 0;
    while (keep < base.size()) {
        const bool pair = base[keep].isHighSurrogate() && keep + 1 < base.size();
        const qsizetype n = QStringView(base).mid(keep, pair ? 2 : 1).toUtf8().size();
        if (bytes + n > room)
            break;
        bytes += n;
        keep += pair ? 2 : 1;
    }
    base.truncate(keep);
    return base + tail;
}

} // namespace sc::titlefile
