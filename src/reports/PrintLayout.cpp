#include "reports/PrintLayout.h"

#include "platform/AtomicFile.h"
#include "platform/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

// What the file leaves open, decided here and kept by reader and writer:
// - Orientation: 0 portrait, 1 landscape.
// - SubtotalPosition: 0 below the group's rows, 1 in the group's heading line
//   above them, 2 both.
// - Field Width: inches, fractions allowed; 0 gives the column an equal share
//   of the room the other columns leave.
// - Version: any text that is not empty is accepted and written back as it
//   was read; saving a changed layout puts this program's own product text
//   with its version number, as a layout editor does.
// Numbers that name a choice (Sort, Align, Aggregate, border lines, the two
// above) must name one of its choices, and counts stay within the limits in
// the header: anything else makes the whole file unreadable, as a bad number
// does.

namespace sc::print {

namespace {

// ------------------------------------------------------------ profile text

struct Entry {
    QString key, value;
    int line = 0;
};

struct Section {
    QString name;
    int line = 0;
    std::vector<Entry> entries;

    // The first entry of that key, as the profile functions find it.
    const Entry* find(const QString& key) const
    {
        for (const Entry& e : entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
};

std::vector<Section> parseProfile(const QString& text)
{
    std::vector<Section> sections;
    int lineNo = 0;
    for (QStringView raw : QStringView(text).split(u'\n')) {
        ++lineNo;
        const QStringView line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0) {
                sections.push_back({line.mid(1, close - 1).trimmed().toString(), lineNo, {}});
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || sections.empty())
            continue;
        Entry e;
        e.key = line.left(eq).trimmed().toString();
        e.value = line.mid(eq + 1).trimmed().left(kMaxValueLength).toString();
        e.line = lineNo;
        sections.back().entries.push_back(std::move(e));
    }
    return sections;
}

// ------------------------------------------------------------ value forms

struct Broken {
    QString text;
};

class Reader {
public:
    explicit Reader(const QString& text) : sections_(parseProfile(text)) {}

    const Section* section(const QString& name) const
    {
        for (const Section& s : sections_)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }

    QString text(const QString& sec, const QString& key) const
    {
        const Section* s = section(sec);
        const Entry* e = s ? s->find(key) : nullptr;
        return e ? e->value : QString();
    }

    // The leading number of the value; 0 when it has none.
    double lenient(const QString& sec, const QString& key) const
    {
        const QString v = text(sec, key);
        qsizetype i = 0;
        if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
            ++i;
        const qsizetype digitsFrom = i;
        while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128)
            ++i;
        if (i < v.size() && v[i] == u'.') {
            ++i;
            while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128)
                ++i;
        }
        if (i == digitsFrom || (i == digitsFrom + 1 && v[digitsFrom] == u'.'))
            return 0;
        const double d = v.left(i).toDouble();
        return std::clamp(d, -1e9, 1e9);
    }

    // Decimal digits naming one of the choices min..max.
    int strict(const QString& sec, const QString& key, int min, int max, const char* what = nullptr) const
    {
        const Entry& e = required(sec, key);
        bool ok = !e.value.isEmpty() && e.value.size() <= 9;
        for (QChar c : e.value)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            fail(e, QStringLiteral("\"%1\" is not a whole number.").arg(e.value));
        const int n = e.value.toInt();
        if (n < min || n > max)
            fail(e, what ? QStringLiteral("%1 is not %2.").arg(e.value, QLatin1String(what))
                         : QStringLiteral("%1 is not between %2 and %3.")
                               .arg(e.value, QString::number(min), QString::number(max)));
        return n;
    }

    // Decimal digits with an optional fraction.
    double strictFraction(const QString& sec, const QString& key, double max) const
    {
        const Entry& e = required(sec, key);
        const QString& v = e.value;
        int digits = 0, points = 0;
        bool ok = !v.isEmpty() && v.size() <= 20;
        for (QChar c : v) {
            if (c >= u'0' && c <= u'9')
                ++digits;
            else if (c == u'.')
                ++points;
            else
                ok = false;
        }
        ok = ok && digits > 0 && points <= 1 && !v.endsWith(u'.');
        if (!ok)
            fail(e, QStringLiteral("\"%1\" is not a number.").arg(v));
        const double d = v.toDouble();
        if (d > max)
            fail(e, QStringLiteral("%1 is larger than %2.").arg(v, QString::number(max)));
        return d;
    }

    bool flag(const QString& sec, const QString& key) const
    {
        const Entry& e = required(sec, key);
        const QString& v = e.value;
        if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Only plain numbers count, not "1e3" or " 0x1".
        for (QChar c : v)
            ok = ok && ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+');
        if (!ok)
            fail(e, QStringLiteral("\"%1\" is not True, False or a number.").arg(v));
        return d != 0;
    }

    const Entry& required(const QString& sec, const QString& key) const
    {
        const Section* s = section(sec);
        if (!s)
            throw Broken{QStringLiteral("the section [%1] is missing.").arg(sec)};
        const Entry* e = s->find(key);
        if (!e)
            throw Broken{QStringLiteral("line %1: [%2] has no %3 value.").arg(s->line).arg(s->name, key)};
        return *e;
    }

    [[noreturn]] static void fail(const Entry& e, const QString& why)
    {
        throw Broken{QStringLiteral("line %1: %2 %3").arg(e.line).arg(e.key, why)};
    }

    // The lines of the file that name a section: for messages about a value
    // that is missing as a whole.
    int sectionLine(const QString& sec) const
    {
        const Section* s = section(sec);
        return s ? s->line : 0;
    }

private:
    std::vector<Section> sections_;
};

QString styleSection(int i) { return QStringLiteral("Style %1").arg(i); }
QString fieldSection(int i) { return QStringLiteral("Field %1").arg(i); }

// A list section: Count and Field0 .. Field<Count-1>, each naming a field
// section's ID.
QStringList readList(const Reader& r, const QString& sec, int max, const PrintLayout& l)
{
    const int n = r.strict(sec, QStringLiteral("Count"), 0, max);
    QStringList ids;
    for (int i = 0; i < n; ++i) {
        const Entry& e = r.required(sec, QStringLiteral("Field%1").arg(i));
        if (l.fieldIndex(e.value) < 0)
            Reader::fail(e, QStringLiteral("\"%1\" names no field of [Fields].").arg(e.value));
        ids << e.value;
    }
    return ids;
}

PrintLayout readLayout(const Reader& r)
{
    PrintLayout l;
    const QString general = QStringLiteral("General");
    l.version = r.text(general, QStringLiteral("Version"));
    if (l.version.isEmpty())
        throw Broken{r.section(general)
                         ? QStringLiteral("line %1: [General] has no Version.").arg(r.sectionLine(general))
                         : QStringLiteral("the section [General] with its Version is missing.")};

    const QString source = QStringLiteral("RecordSource");
    l.databaseName = r.text(source, QStringLiteral("DataBaseName"));
    l.recordSource = r.text(source, QStringLiteral("RecordSource"));

    const QString g = QStringLiteral("GlobalInfo");
    l.reportTitle = r.text(g, QStringLiteral("ReportTitle"));
    l.titleAlign = r.lenient(g, QStringLiteral("Align"));
    l.header = r.text(g, QStringLiteral("Header"));
    l.footer = r.text(g, QStringLiteral("Footer"));
    l.columns = r.lenient(g, QStringLiteral("Columns"));
    l.pageBorders = r.lenient(g, QStringLiteral("PageBorders"));
    l.top = r.lenient(g, QStringLiteral("Top"));
    l.bottom = r.lenient(g, QStringLiteral("Bottom"));
    l.left = r.lenient(g, QStringLiteral("Left"));
    l.right = r.lenient(g, QStringLiteral("Right"));
    l.subtotalPosition = r.strict(g, QStringLiteral("SubtotalPosition"), 0, 2, "0 (below), 1 (above) or 2 (both)");
    l.wordWrap = r.flag(g, QStringLiteral("WordWrap"));
    l.widowOK = r.flag(g, QStringLiteral("WidowOK"));
    l.maxHeight = r.lenient(g, QStringLiteral("MaxHeight"));
    l.orientation = r.strict(g, QStringLiteral("Orientation"), 0, 1, "0 (portrait) or 1 (landscape)");

    for (int i = 0; i < StyleCount; ++i) {
        const QString s = styleSection(i);
        TextStyle& st = l.styles[size_t(i)];
        st.fontName = r.text(s, QStringLiteral("FontName"));
        st.fontSize = r.lenient(s, QStringLiteral("FontSize"));
        st.bold = r.flag(s, QStringLiteral("FontBold"));
        st.italic = r.flag(s, QStringLiteral("FontItalic"));
        st.underline = r.flag(s, QStringLiteral("FontUnderline"));
        st.strikeThru = r.flag(s, QStringLiteral("FontStrikeThru"));
        st.before = r.lenient(s, QStringLiteral("Before"));
        st.after = r.lenient(s, QStringLiteral("After"));
        st.top = r.strict(s, QStringLiteral("Top"), 0, 3, "0 (none), 1 (thin), 2 (medium) or 3 (thick)");
        st.bottom = r.strict(s, QStringLiteral("Bottom"), 0, 3, "0 (none), 1 (thin), 2 (medium) or 3 (thick)");
        st.color = r.strict(s, QStringLiteral("Color"), 0, 0xFFFFFF);
        st.text = r.strict(s, QStringLiteral("Text"), 0, 0xFFFFFF);
        st.back = r.strict(s, QStringLiteral("Back"), 0, 0xFFFFFF);
    }

    const int n = r.strict(QStringLiteral("Fields"), QStringLiteral("Count"), 0, kMaxFields);
    for (int i = 0; i < n; ++i) {
        const QString s = fieldSection(i);
        LayoutField f;
        f.id = r.text(s, QStringLiteral("ID"));
        f.title = r.text(s, QStringLiteral("Title"));
        f.sort = r.strict(s, QStringLiteral("Sort"), 0, 2, "0 (none), 1 (ascending) or 2 (descending)");
        f.align = r.strict(s, QStringLiteral("Align"), 0, 3, "0 (default), 1 (left), 2 (center) or 3 (right)");
        f.format = r.text(s, QStringLiteral("Format"));
        f.aggregate = r.strict(s, QStringLiteral("Aggregate"), 0, 7);
        f.width = r.strictFraction(s, QStringLiteral("Width"), 1000);
        l.fields.push_back(std::move(f));
    }
    l.groups = readList(r, QStringLiteral("Headers"), kMaxGroups, l);
    l.detail = readList(r, QStringLiteral("Detail"), kMaxFields, l);
    return l;
}

// ------------------------------------------------------------ writing

QString number(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString flag(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

class Writer {
public:
    void section(const QString& name)
    {
        if (!out_.isEmpty())
            out_ += QStringLiteral("\r\n");
        out_ += u'[' + name + QStringLiteral("]\r\n");
    }
    void key(const QString& k, const QString& value)
    {
        // A line break would end the line early and turn the rest into a
        // line of its own.
        QString v = value;
        v.replace(u'\r', u' ').replace(u'\n', u' ');
        out_ += k + QStringLiteral(" = ") + v.trimmed().left(kMaxValueLength) + QStringLiteral("\r\n");
    }
    void key(const QString& k, double v) { key(k, number(v)); }
    void key(const QString& k, int v) { key(k, QString::number(v)); }
    void key(const QString& k, bool v) { key(k, flag(v)); }
    QString text() const { return out_ + QStringLiteral("\r\n"); }

private:
    QString out_;
};

} // namespace

int PrintLayout::fieldIndex(const QString& id) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].id.compare(id, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const LayoutField* PrintLayout::field(const QString& id) const
{
    const int i = fieldIndex(id);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

QString LayoutVersionText() { return QStringLiteral("Scenecase Print Layout (3.0.0)"); }

LayoutReadResult ParsePrintLayout(const QByteArray& bytes, const QString& displayName)
{
    LayoutReadResult res;
    try {
        res.layout = readLayout(Reader(platform::win1252::decode(bytes)));
    } catch (const Broken& b) {
        res.error = QStringLiteral("The print layout \"%1\" cannot be read: %2").arg(displayName, b.text);
    }
    return res;
}

LayoutReadResult ReadPrintLayout(const QString& path)
{
    LayoutReadResult res;
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        res.error = QStringLiteral("The print layout \"%1\" does not exist.").arg(path);
        return res;
    }
    if (fi.size() > kMaxFileSize) {
        res.error = QStringLiteral("The print layout \"%1\" cannot be read: the file is too large to be a layout.")
                        .arg(path);
        return res;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        res.error = QStringLiteral("The print layout \"%1\" cannot be opened: %2").arg(path, f.errorString());
        return res;
    }
    return ParsePrintLayout(f.read(kMaxFileSize), path);
}

std::optional<QByteArray> PrintLayoutBytes(const PrintLayout& l, QString* error)
{
    Writer w;
    w.section(QStringLiteral("General"));
    w.key(QStringLiteral("Version"), l.version.isEmpty() ? LayoutVersionText() : l.version);

    w.section(QStringLiteral("RecordSource"));
    w.key(QStringLiteral("DataBaseName"), l.databaseName);
    w.key(QStringLiteral("RecordSource"), l.recordSource);

    w.section(QStringLiteral("GlobalInfo"));
    w.key(QStringLiteral("ReportTitle"), l.reportTitle);
    w.key(QStringLiteral("Align"), l.titleAlign);
    w.key(QStringLiteral("Header"), l.header);
    w.key(QStringLiteral("Footer"), l.footer);
    w.key(QStringLiteral("Columns"), l.columns);
    w.key(QStringLiteral("PageBorders"), l.pageBorders);
    w.key(QStringLiteral("Top"), l.top);
    w.key(QStringLiteral("Bottom"), l.bottom);
    w.key(QStringLiteral("Left"), l.left);
    w.key(QStringLiteral("Right"), l.right);
    w.key(QStringLiteral("SubtotalPosition"), l.subtotalPosition);
    w.key(QStringLiteral("WordWrap"), l.wordWrap);
    w.key(QStringLiteral("WidowOK"), l.widowOK);
    w.key(QStringLiteral("MaxHeight"), l.maxHeight);
    w.key(QStringLiteral("Orientation"), l.orientation);

    for (int i = 0; i < StyleCount; ++i) {
        const TextStyle& s = l.styles[size_t(i)];
        w.section(styleSection(i));
        w.key(QStringLiteral("FontName"), s.fontName);
        w.key(QStringLiteral("FontSize"), s.fontSize);
        w.key(QStringLiteral("FontBold"), s.bold);
        w.key(QStringLiteral("FontItalic"), s.italic);
        w.key(QStringLiteral("FontUnderline"), s.underline);
        w.key(QStringLiteral("FontStrikeThru"), s.strikeThru);
        w.key(QStringLiteral("Before"), s.before);
        w.key(QStringLiteral("After"), s.after);
        w.key(QStringLiteral("Top"), s.top);
        w.key(QStringLiteral("Bottom"), s.bottom);
        w.key(QStringLiteral("Color"), s.color);
        w.key(QStringLiteral("Text"), s.text);
        w.key(QStringLiteral("Back"), s.back);
    }

    w.section(QStringLiteral("Fields"));
    w.key(QStringLiteral("Count"), int(l.fields.size()));
    for (size_t i = 0; i < l.fields.size(); ++i) {
        const LayoutField& f = l.fields[i];
        w.section(fieldSection(int(i)));
        w.key(QStringLiteral("ID"), f.id);
        w.key(QStringLiteral("Title"), f.title);
        w.key(QStringLiteral("Sort"), f.sort);
        w.key(QStringLiteral("Align"), f.align);
        w.key(QStringLiteral("Format"), f.format);
        w.key(QStringLiteral("Aggregate"), f.aggregate);
        w.key(QStringLiteral("Width"), f.width);
    }
    for (const auto& [name, ids] : {std::pair{QStringLiteral("Headers"), &l.groups},
                                    std::pair{QStringLiteral("Detail"), &l.detail}}) {
        w.section(name);
        w.key(QStringLiteral("Count"), int(ids->size()));
        for (qsizetype i = 0; i < ids->size(); ++i)
            w.key(QStringLiteral("Field%1").arg(i), ids->at(i));
    }

    const QString text = w.text();
    if (!platform::win1252::canEncode(text)) {
        if (error) {
            QString bad;
            for (QChar c : text) {
                unsigned char b;
                if (!platform::win1252::fromUnicode(c.unicode(), &b)) {
                    bad = c.isSurrogate() ? QStringLiteral("?") : QString(c);
                    break;
                }
            }
            *error = QStringLiteral("The layout holds a character (\"%1\") that a print layout file cannot store.")
                         .arg(bad);
        }
        return std::nullopt;
    }
    return platform::win1252::encode(text);
}

bool SavePrintLayout(const PrintLayout& layout, const QString& path, QString* error)
{
    PrintLayout saved = layout;
    saved.version = LayoutVersionText();
    QString why;
    const std::optional<QByteArray> bytes = PrintLayoutBytes(saved, &why);
    if (!bytes || !platform::writeFileAtomic(path, *bytes, &why)) {
        if (error)
            *error = QStringLiteral("The print layout \"%1\" could not be saved: %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace sc::print
