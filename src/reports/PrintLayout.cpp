/*
 * Turns the text of a print layout file into a PrintLayout and back. On reading, the bytes are
 * decoded, split into sections and entries with their line numbers, and then picked out key by key
 * through the Reader; the first value that breaks a rule throws Broken, which becomes the error
 * message of the result, so no half-read layout gets out. On writing, the Writer puts the sections
 * out in a fixed order and the result is encoded again. The KeySpec tables tie each key to its
 * struct member for both directions. The field sections must be read before the group and detail
 * lists, because those lists are checked against them.
 */
#include "reports/PrintLayout.h"

#include "core/AtomicFile.h"
#include "core/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <variant>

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

// A value as it stands in the file, the same for reader and writer, so a
// layout read and written again reads back the same: no line break (a lone
// CR included), cut to the longest value and without blanks at either end.
QString valueText(QStringView raw)
{
    // Takes its own copy of the text, so the result does not depend on the buffer the view points
    // into.
    QString v = raw.toString();
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    // The second trim is needed because the cut can fall just after a blank: a value whose 257th
    // character is a blank would otherwise be written with it and come back one character shorter.
    return v.trimmed().left(kMaxValueLength).trimmed();
}

// One "key = value" line. The line number counts from 1 and is kept for the messages about a bad
// value.
struct Entry {
    QString key, value;
    int line = 0;
};

// A section with its entries in file order. Repeated keys all stay in the list, but lookups stop
// at the first, so later ones have no effect.
struct Section {
    QString name;
    int line = 0;
    std::vector<Entry> entries;

    // The first entry of that key, as the profile functions find it.
    const Entry* find(const QString& key) const
    {
        // A linear search does here: a section has few keys, and the order of the entries decides
        // which of two equal keys counts.
        for (const Entry& e : entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
};

// Splits the text into sections without judging it: a line that is neither a heading nor an entry
// is dropped silently. Whether something needed is absent shows later, when the Reader asks for
// it.
std::vector<Section> parseProfile(const QString& text)
{
    std::vector<Section> sections;
    int lineNo = 0;
    for (QStringView raw : QStringView(text).split(u'\n')) {
        ++lineNo;
        // Splitting at line feeds leaves the CR of a CR LF pair at the end of the line; the trim
        // removes it along with any indentation.
        const QStringView line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Text after the closing bracket is ignored. A line with "[" but no "]" gives -1 here
            // and goes on to be tried as an entry.
            if (close > 0) {
                sections.push_back({line.mid(1, close - 1).trimmed().toString(), lineNo, {}});
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=", lines with nothing before it, and entries above the first
        // heading, which would have no section to go to.
        if (eq <= 0 || sections.empty())
            continue;
        Entry e;
        e.key = line.left(eq).trimmed().toString();
        // Only the first "=" divides the line, so "Title = a=b" has the value "a=b".
        e.value = valueText(line.mid(eq + 1));
        e.line = lineNo;
        sections.back().entries.push_back(std::move(e));
    }
    return sections;
}

// ------------------------------------------------------------ value forms

struct Broken {
    // The reason without the layout's name; ParsePrintLayout catches it and puts the name in
    // front.
    QString text;
};

// Looks values up in the parsed text and checks their form. There are two manners: text and
// lenient accept an absent key and give an empty text or 0, while strict, strictFraction and flag
// go through required and throw Broken.
class Reader {
public:
    explicit Reader(const QString& text) : sections_(parseProfile(text)) { }

    // The first section of that name wins, letter case ignored; a second one with the same name is
    // never looked at. The pointer stays valid as long as the Reader.
    const Section* section(const QString& name) const
    {
        for (const Section& s : sections_)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }

    // An absent section, an absent key and an empty value all give the same empty text, so a
    // caller that must tell them apart uses required.
    QString text(const QString& sec, const QString& key) const
    {
        const Section* s = section(sec);
        const Entry* e = s ? s->find(key) : nullptr;
        return e ? e->value : QString();
    }

    // The leading number of the value; 0 when it has none.
    double lenient(const QString& sec, const QString& key) const
    {
        // Scans sign, digits, point and digits, and ignores what follows: "12.5 pt" gives 12.5 and
        // "-3x" gives -3.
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
        // Nothing after the sign, or a lone point, is no number: "-", "." and "-." give 0, while
        // ".5" passes as 0.5.
        if (i == digitsFrom || (i == digitsFrom + 1 && v[digitsFrom] == u'.'))
            return 0;
        const double d = v.left(i).toDouble();
        // The limit keeps later conversions to int in range: 1e9 is below the largest int,
        // 2147483647.
        return std::clamp(d, -1e9, 1e9);
    }

    // Decimal digits naming one of the choices min..max.
    int strict(const QString& sec, const QString& key, int min, int max, const char* what = nullptr) const
    {
        const Entry& e = required(sec, key);
        // At most nine digits, so toInt cannot overflow: 999999999 still fits an int. A sign is no
        // digit, so "-1" is refused as not being a whole number.
        bool ok = !e.value.isEmpty() && e.value.size() <= 9;
        for (QChar c : e.value)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            fail(e, QStringLiteral("\"%1\" is not a whole number.").arg(e.value));
        const int n = e.value.toInt();
        // With the choices in words the message lists them, otherwise it gives the range: an
        // Aggregate of 8 reads "8 is not between 0 and 7."
        if (n < min || n > max)
            fail(e,
                what ? QStringLiteral("%1 is not %2.").arg(e.value, QLatin1String(what))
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
        // ".5" is accepted, "5.", "." and "1.2.3" are not. No sign gets through the loop above, so
        // the result is never negative and only the upper limit is left to check.
        ok = ok && digits > 0 && points <= 1 && !v.endsWith(u'.');
        if (!ok)
            fail(e, QStringLiteral("\"%1\" is not a number.").arg(v));
        const double d = v.toDouble();
        if (d > max)
            fail(e, QStringLiteral("%1 is larger than %2.").arg(v, QString::number(max)));
        return d;
    }

    // True and False in any letter case, or a plain number where everything but zero means true:
    // "-1" is true and "0" is false. An empty value fails the number test and is refused.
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

    // The entry, or Broken when the section or the key is absent. An absent section has no line to
    // name; an absent key is reported at the line of its section's heading.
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
        // The key and the reason go in with one arg call after the line number, so a "%1" inside a
        // value from the file is printed as it stands and not filled in.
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

// The keys of a section in the order they are written, each with its value
// form and where it goes: reader and writer both work from these tables.
enum class Form { Text, Lenient, Strict, Fraction, Flag };

// One row of a table: the key, how its value is read, and the member that holds it. The form and
// the member type must agree: Text with QString, Lenient and Fraction with double, Strict with
// int, Flag with bool. A row that mixes them still compiles and writes, but reading it throws
// std::bad_variant_access, which ParsePrintLayout does not catch.
template <class T> struct KeySpec {
    const char* key;
    Form form;
    std::variant<QString T::*, double T::*, int T::*, bool T::*> member;
    int min = 0, max = 0;            // Strict: the choices; Fraction: max only
    const char* choices = nullptr;   // Strict: the choices in words
};

constexpr const char* kBorderChoices = "0 (none), 1 (thin), 2 (medium) or 3 (thick)";

// The order of the rows is the order in the written file. Strict and Flag keys must be present in
// a file for it to be readable, so adding such a row makes files without that key unreadable.
const KeySpec<PrintLayout> kGlobalInfo[] = {
    {"ReportTitle", Form::Text, &PrintLayout::reportTitle},
    {"Align", Form::Lenient, &PrintLayout::titleAlign},
    {"Header", Form::Text, &PrintLayout::header},
    {"Footer", Form::Text, &PrintLayout::footer},
    {"Columns", Form::Lenient, &PrintLayout::columns},
    {"PageBorders", Form::Lenient, &PrintLayout::pageBorders},
    {"Top", Form::Lenient, &PrintLayout::top},
    {"Bottom", Form::Lenient, &PrintLayout::bottom},
    {"Left", Form::Lenient, &PrintLayout::left},
    {"Right", Form::Lenient, &PrintLayout::right},
    {"SubtotalPosition", Form::Strict, &PrintLayout::subtotalPosition, 0, 2, "0 (below), 1 (above) or 2 (both)"},
    {"WordWrap", Form::Flag, &PrintLayout::wordWrap},
    {"WidowOK", Form::Flag, &PrintLayout::widowOK},
    {"MaxHeight", Form::Lenient, &PrintLayout::maxHeight},
    {"Orientation", Form::Strict, &PrintLayout::orientation, 0, 1, "0 (portrait) or 1 (landscape)"},
};

// Read and written once for every style number. The three colours go up to 0xFFFFFF, which is 255
// in each of red, green and blue.
const KeySpec<TextStyle> kStyle[] = {
    {"FontName", Form::Text, &TextStyle::fontName},
    {"FontSize", Form::Lenient, &TextStyle::fontSize},
    {"FontBold", Form::Flag, &TextStyle::bold},
    {"FontItalic", Form::Flag, &TextStyle::italic},
    {"FontUnderline", Form::Flag, &TextStyle::underline},
    {"FontStrikeThru", Form::Flag, &TextStyle::strikeThru},
    {"Before", Form::Lenient, &TextStyle::before},
    {"After", Form::Lenient, &TextStyle::after},
    {"Top", Form::Strict, &TextStyle::top, 0, 3, kBorderChoices},
    {"Bottom", Form::Strict, &TextStyle::bottom, 0, 3, kBorderChoices},
    {"Color", Form::Strict, &TextStyle::color, 0, 0xFFFFFF},
    {"Text", Form::Strict, &TextStyle::text, 0, 0xFFFFFF},
    {"Back", Form::Strict, &TextStyle::back, 0, 0xFFFFFF},
};

// Here Align is strict, unlike the title's Align in the global table, so a bad alignment of a
// field refuses the file.
const KeySpec<LayoutField> kField[] = {
    {"ID", Form::Text, &LayoutField::id},
    {"Title", Form::Text, &LayoutField::title},
    {"Sort", Form::Strict, &LayoutField::sort, 0, 2, "0 (none), 1 (ascending) or 2 (descending)"},
    {"Align", Form::Strict, &LayoutField::align, 0, 3, "0 (default), 1 (left), 2 (center) or 3 (right)"},
    {"Format", Form::Text, &LayoutField::format},
    {"Aggregate", Form::Strict, &LayoutField::aggregate, 0, 7},
    {"Width", Form::Fraction, &LayoutField::width, 0, 1000},
};

// Fills the members of one table from one section. Values are checked in table order, so of two
// bad values the one whose row comes first is reported, wherever the lines stand in the file.
template <class T, size_t N>
void readSection(const Reader& r, const QString& section, T& into, const KeySpec<T> (&keys)[N])
{
    for (const KeySpec<T>& k : keys) {
        const QString key = QLatin1String(k.key);
        switch (k.form) {
        // An absent Text or Lenient key still assigns, so the defaults in the struct do not
        // survive reading: without a Top key the margin becomes 0, not 1440.
        case Form::Text: into.*std::get<QString T::*>(k.member) = r.text(section, key); break;
        case Form::Lenient: into.*std::get<double T::*>(k.member) = r.lenient(section, key); break;
        case Form::Strict: into.*std::get<int T::*>(k.member) = r.strict(section, key, k.min, k.max, k.choices); break;
        case Form::Fraction: into.*std::get<double T::*>(k.member) = r.strictFraction(section, key, k.max); break;
        case Form::Flag: into.*std::get<bool T::*>(k.member) = r.flag(section, key); break;
        }
    }
}

// A list section: Count and Field0 .. Field<Count-1>, each naming a field
// section's ID.
QStringList readList(const Reader& r, const QString& sec, int max, const PrintLayout& l)
{
    // A Count of 0 gives an empty list. With a Count of 2 both Field0 and Field1 must be there;
    // entries beyond the count are not read.
    const int n = r.strict(sec, QStringLiteral("Count"), 0, max);
    QStringList ids;
    for (int i = 0; i < n; ++i) {
        const Entry& e = r.required(sec, QStringLiteral("Field%1").arg(i));
        // Needs the fields of the layout to be filled already. The ID is kept as the list spells
        // it, which may differ in letter case from the field's own ID.
        if (l.fieldIndex(e.value) < 0)
            Reader::fail(e, QStringLiteral("\"%1\" names no field of [Fields].").arg(e.value));
        ids << e.value;
    }
    return ids;
}

// Builds the layout in one pass and returns it only when everything was accepted; any refusal
// leaves by exception.
PrintLayout readLayout(const Reader& r)
{
    PrintLayout l;
    const QString general = QStringLiteral("General");
    l.version = r.text(general, QStringLiteral("Version"));
    // Version is fetched with text and not required so that an empty value is refused like an
    // absent one.
    if (l.version.isEmpty())
        throw Broken{r.section(general)
                ? QStringLiteral("line %1: [General] has no Version.").arg(r.sectionLine(general))
                : QStringLiteral("the section [General] with its Version is missing.")};

    const QString source = QStringLiteral("RecordSource");
    l.databaseName = r.text(source, QStringLiteral("DataBaseName"));
    l.recordSource = r.text(source, QStringLiteral("RecordSource"));

    readSection(r, QStringLiteral("GlobalInfo"), l, kGlobalInfo);
    for (int i = 0; i < StyleCount; ++i)
        readSection(r, styleSection(i), l.styles[size_t(i)], kStyle);
    // The fields come before the two lists below, since readList looks every ID up in them.
    const int n = r.strict(QStringLiteral("Fields"), QStringLiteral("Count"), 0, kMaxFields);
    for (int i = 0; i < n; ++i) {
        LayoutField f;
        readSection(r, fieldSection(i), f, kField);
        l.fields.push_back(std::move(f));
    }
    l.groups = readList(r, QStringLiteral("Headers"), kMaxGroups, l);
    l.detail = readList(r, QStringLiteral("Detail"), kMaxFields, l);
    return l;
}

// ------------------------------------------------------------ writing

QString number(double v)
{
    // Whole numbers are written without a point, 1440 as "1440". Below 1e15 a double holds them
    // exactly and the conversion to qint64 is in range.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Six places with the trailing zeros taken off: 0.5 becomes "0.500000" and then "0.5". A value
    // that rounds to a whole number also loses its point, 2.0000001 giving "2".
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString flag(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Collects the file text with CR LF line ends. A blank line separates the sections, and text adds
// one more at the end; the byte for byte round trip depends on both.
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
        out_ += k + QStringLiteral(" = ") + valueText(value) + QStringLiteral("\r\n");
    }
    void key(const QString& k, double v) { key(k, number(v)); }
    void key(const QString& k, int v) { key(k, QString::number(v)); }
    // Without this overload a bool would be promoted to int and be written as 1 or 0 instead of
    // True or False.
    void key(const QString& k, bool v) { key(k, flag(v)); }
    QString text() const { return out_ + QStringLiteral("\r\n"); }

private:
    QString out_;
};

// The type of the member picks the key overload, so the form in the table plays no part in
// writing.
template <class T, size_t N>
void writeSection(Writer& w, const QString& section, const T& from, const KeySpec<T> (&keys)[N])
{
    w.section(section);
    for (const KeySpec<T>& k : keys)
        std::visit([&](auto member) { w.key(QLatin1String(k.key), from.*member); }, k.member);
}

}   // namespace

// The first match counts when two fields share an ID.
int PrintLayout::fieldIndex(const QString& id) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].id.compare(id, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointer goes into the fields vector, so adding or removing fields makes it invalid.
const LayoutField* PrintLayout::field(const QString& id) const
{
    const int i = fieldIndex(id);
    return i < 0 ? nullptr : &fields[size_t(i)];
}

QString LayoutVersionText() { return QStringLiteral("Scenecase Print Layout (3.0.0)"); }

// Exactly one part of the result is filled: the layout when all was read, else the error.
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
    // A folder fails this test too and gets the same message as a path that does not exist.
    if (!fi.isFile()) {
        res.error = QStringLiteral("The print layout \"%1\" does not exist.").arg(path);
        return res;
    }
    if (fi.size() > kMaxFileSize) {
        res.error =
            QStringLiteral("The print layout \"%1\" cannot be read: the file is too large to be a layout.").arg(path);
        return res;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        res.error = QStringLiteral("The print layout \"%1\" cannot be opened: %2").arg(path, f.errorString());
        return res;
    }
    // The read has the same limit as the size test, so a file that grows in between still cannot
    // fill the memory.
    return ParsePrintLayout(f.read(kMaxFileSize), path);
}

// The section order here is the file's fixed order. The layout's own version is kept, which lets
// an unchanged layout come out as it was read; SavePrintLayout is the one that replaces it.
std::optional<QByteArray> PrintLayoutBytes(const PrintLayout& l, QString* error)
{
    Writer w;
    w.section(QStringLiteral("General"));
    w.key(QStringLiteral("Version"), l.version.isEmpty() ? LayoutVersionText() : l.version);

    w.section(QStringLiteral("RecordSource"));
    w.key(QStringLiteral("DataBaseName"), l.databaseName);
    w.key(QStringLiteral("RecordSource"), l.recordSource);

    writeSection(w, QStringLiteral("GlobalInfo"), l, kGlobalInfo);
    for (int i = 0; i < StyleCount; ++i)
        writeSection(w, styleSection(i), l.styles[size_t(i)], kStyle);
    w.section(QStringLiteral("Fields"));
    w.key(QStringLiteral("Count"), int(l.fields.size()));
    for (size_t i = 0; i < l.fields.size(); ++i)
        writeSection(w, fieldSection(int(i)), l.fields[i], kField);
    // Both lists have the same shape, Count followed by Field0, Field1 and so on, which is what
    // readList expects.
    for (const auto& [name, ids] :
        {std::pair{QStringLiteral("Headers"), &l.groups}, std::pair{QStringLiteral("Detail"), &l.detail}}) {
        w.section(name);
        w.key(QStringLiteral("Count"), int(ids->size()));
        for (qsizetype i = 0; i < ids->size(); ++i)
            w.key(QStringLiteral("Field%1").arg(i), ids->at(i));
    }

    const QString text = w.text();
    // Tested before encoding, so no text is written with characters replaced or lost. The search
    // below only finds the first culprit for the message.
    if (!platform::win1252::canEncode(text)) {
        if (error) {
            QString bad;
            for (QChar c : text) {
                unsigned char b;
                if (!platform::win1252::fromUnicode(c.unicode(), &b)) {
                    // Half of a surrogate pair cannot be shown by itself, so a question mark
                    // stands in for it.
                    bad = c.isSurrogate() ? QStringLiteral("?") : QString(c);
                    break;
                }
            }
            *error =
                QStringLiteral("The layout holds a character (\"%1\") that a print layout file cannot store.").arg(bad);
        }
        return std::nullopt;
    }
    return platform::win1252::encode(text);
}

bool SavePrintLayout(const PrintLayout& layout, const QString& path, QString* error)
{
    // The version is changed on a copy: the caller's layout keeps its old text, and a caller that
    // goes on using it has to update that itself.
    PrintLayout saved = layout;
    saved.version = LayoutVersionText();
    QString why;
    const std::optional<QByteArray> bytes = PrintLayoutBytes(saved, &why);
    // Nothing is written when the text could not be encoded. Whichever step fails has left its
    // reason in the same string.
    if (!bytes || !platform::writeFileAtomic(path, *bytes, &why)) {
        if (error)
            *error = QStringLiteral("The print layout \"%1\" could not be saved: %2").arg(path, why);
        return false;
    }
    return true;
}

}   // namespace sc::print
