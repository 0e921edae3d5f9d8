/*
 * Splits a profile text into lines that keep their raw form, so that writing it back changes only
 * what was set. Parsing files each line under the preamble or the latest section and notes where a
 * key's value begins; reading and setting then cut the raw line at that offset. Both find their
 * target through the same two index lookups, which return the first match. A section's line list
 * is never empty, as its header is stored first wherever a section is made.
 */
#include "formats/ProfileDocument.h"

namespace sc {

namespace {

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The name of a section header line ("[Name]", blanks around allowed), or
// nullopt for any other line.
std::optional<QString> headerName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    // The first closing bracket ends the name and whatever follows it is ignored: "[ Disc ] x"
    // gives "Disc".
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed().toString();
}

QString singleLine(const QString& value)
{
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString v = value;
    // The pair goes first, so that CR LF becomes one blank and not two.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

ProfileDocument ProfileDocument::parse(QStringView text)
{
    ProfileDocument doc;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(pos, end - pos);
        if (line.endsWith(u'\r'))
            line.chop(1);
        pos = next;

        if (const auto name = headerName(line)) {
            // The header's raw line is kept beside the trimmed name, so its blanks and trailing
            // text survive toText().
            doc.sections_.push_back({*name, {{line.toString(), QString(), 0}}});
            continue;
        }
        if (doc.sections_.empty()) {
            doc.preamble_.push_back(line.toString());
            continue;
        }
        Line l{line.toString(), QString(), 0};
        const qsizetype eq = line.indexOf(u'=');
        // A line that starts with "=" has no name and stays a plain line, as does one whose name
        // is blank or starts with ";".
        if (eq > 0) {
            const QString key = line.left(eq).trimmed().toString();
            if (!key.isEmpty() && !key.startsWith(u';')) {
                l.key = key;
                // For "Year = 1999" the "=" is at 5, so valueAt is 6, the key is "Year" and the
                // value " 1999" with its blank.
                l.valueAt = eq + 1;
            }
        }
        doc.sections_.back().lines.push_back(std::move(l));
    }
    return doc;
}

qsizetype ProfileDocument::sectionIndex(const QString& name) const
{
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sameName(sections_[i].name, name))
            return qsizetype(i);
    return -1;
}

qsizetype ProfileDocument::keyIndex(const Section& s, const QString& key)
{
    // Starts past the header; lines without a key are skipped so that an empty name matches none
    // of them.
    for (size_t i = 1; i < s.lines.size(); ++i)
        if (!s.lines[i].key.isEmpty() && sameName(s.lines[i].key, key))
            return qsizetype(i);
    return -1;
}

std::optional<QString> ProfileDocument::value(const QString& section, const QString& key) const
{
    const qsizetype si = sectionIndex(section);
    if (si < 0)
        return std::nullopt;
    const Section& s = sections_[size_t(si)];
    const qsizetype ki = keyIndex(s, key);
    if (ki < 0)
        return std::nullopt;
    const Line& l = s.lines[size_t(ki)];
    return l.raw.mid(l.valueAt);
}

void ProfileDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString v = singleLine(value);
    qsizetype si = sectionIndex(section);
    if (si < 0) {
        // A new section at the end, after an empty line unless the text
        // already ends with one.
        if (!sections_.empty()) {
            if (!sections_.back().lines.back().raw.trimmed().isEmpty())
                sections_.back().lines.push_back({QString(), QString(), 0});
        } else if (!preamble_.empty() && !preamble_.back().trimmed().isEmpty()) {
            preamble_.push_back(QString());
        }
        sections_.push_back({section, {{QLatin1Char('[') + section + QLatin1Char(']'), QString(), 0}}});
        si = qsizetype(sections_.size()) - 1;
    }
    // Taken only now, since adding a section above may move the vector's elements.
    Section& s = sections_[size_t(si)];
    if (const qsizetype ki = keyIndex(s, key); ki >= 0) {
        Line& l = s.lines[size_t(ki)];
        // Keeps the key's spelling and the blanks before "=": "Year = 1999" set to "2000" becomes
        // "Year =2000".
        l.raw = l.raw.left(l.valueAt) + v;
        return;
    }
    // After the last line of the section that is not empty.
    size_t at = s.lines.size();
    // Blank lines that part this section from the next stay below the new key: with header, "A=1"
    // and an empty line, at goes from 3 to 2. It stops at 1, so the header stays first.
    while (at > 1 && s.lines[at - 1].raw.trimmed().isEmpty())
        --at;
    s.lines.insert(s.lines.begin() + qsizetype(at), {key + QLatin1Char('=') + v, key, key.size() + 1});
}

QStringList ProfileDocument::sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

QStringList ProfileDocument::keys(const QString& section) const
{
    QStringList out;
    // A key that occurs twice is listed twice, though value() reads only the first.
    if (const qsizetype si = sectionIndex(section); si >= 0)
        for (const Line& l : sections_[size_t(si)].lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QString ProfileDocument::toText() const
{
    QString out;
    const QLatin1String crlf("\r\n");
    for (const QString& l : preamble_)
        out += l + crlf;
    for (const Section& s : sections_)
        for (const Line& l : s.lines)
            out += l.raw + crlf;
    return out;
}

} // namespace sc
