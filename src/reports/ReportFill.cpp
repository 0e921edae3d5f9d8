/*
 * Fills report templates with the values of titles. A table of placeholders per medium says which
 * field, flag or counter each one stands for. The template is cut once into literal text and
 * slots, then rendered for each title from a TitleSource that must first be positioned with find.
 * A single fill renders the whole template, while a multi fill repeats only the marked block
 * between an unchanged head and foot. The finished text is at last turned into Windows-1252 bytes.
 */
#include "reports/ReportFill.h"

#include "core/Win1252.h"
#include "core/dao.h"

#include <QDir>
#include <QUrl>

namespace sc::reports {
namespace {

// Decides in render how a value is made: escaped text, escaped text with line breaks, a picture
// link, one of two fixed texts, or a number.
enum class Kind { Field, LongField, Picture, Flag, Counter };
enum class Counter { All, Tape, DVD, LD, Rent };

// One placeholder and its source. Which members count depends on the kind, and the others stay at
// their defaults.
struct Entry {
    QString placeholder;
    Kind kind;
    QString field;       // Field, LongField, Flag
    QString setText;     // Flag
    QString unsetText;   // Flag
    Counter counter = Counter::All;
};

// The placeholder is the field name without its spaces, between percent signs: "Aspect Ratio"
// becomes %AspectRatio% and "SP / EP" becomes %SP/EP%. Other characters are kept.
Entry field(const QString& name)
{
    QString ph = name;
    ph.remove(' ');
    return {'%' + ph + '%', Kind::Field, name, {}, {}};
}
// Has the same placeholder form as a plain field, but its line feeds become HTML line breaks.
Entry longField(const QString& name)
{
    Entry e = field(name);
    e.kind = Kind::LongField;
    return e;
}
// Without an unset text, the placeholder simply vanishes when the field is not "Yes".
Entry flag(const QString& ph, const QString& fieldName, const QString& set, const QString& unset = QString())
{
    return {ph, Kind::Flag, fieldName, set, unset};
}
Entry counter(const QString& ph, Counter c) { return {ph, Kind::Counter, {}, {}, {}, c}; }

// The order counts where placeholders share a percent sign: in "%Title%Number%" the title is cut
// out first, and the remaining "Number%" is plain text.
std::vector<Entry> commonEntries()
{
    return {field("Title"), field("Number"), field("Genre"), field("Country"), field("Year"), field("Runtime"),
            field("Rating"), field("Released"), field("Date"), field("Language"), field("Subtitles"),
            field("Aspect Ratio"), field("Sound Mix"), field("Color"), longField("Extras"), field("Video Norm"),
            field("Status"), field("Studio"), field("Retailer"), field("Price"), field("Price Paid"),
            longField("Alternative Titles"), field("Director"), field("Producer"), field("Writer"),
            field("Cinematographer"), field("Editor"), field("Composer"), longField("Cast"), longField("Notes"),
            field("URL"), Entry{"%Picture%", Kind::Picture, "Picture", {}, {}}, field("Picture Caption")};
}

// The placeholders of a medium in the order they are replaced; empty for an
// unknown medium.
const std::vector<Entry>& entriesFor(const QString& medium)
{
    // All these lists are built on first use and live until the program ends, so the returned
    // reference stays valid. With the empty list a template passes through unchanged.
    static const std::vector<Entry> none;
    static const std::vector<Entry> tape = [] {
        auto v = commonEntries();
        for (const char* f : {"System", "SP / EP", "Source", "Length", "Position", "Channel", "THX Certified",
                              "Closed Captioned", "Box Set"})
            v.push_back(field(QString::fromLatin1(f)));
        return v;
    }();
    static const std::vector<Entry> ld = [] {
        auto v = commonEntries();
        for (const char* f : {"CLV / CAV", "Sides", "Chapters", "THX Certified", "Closed Captioned", "Box Set"})
            v.push_back(field(QString::fromLatin1(f)));
        return v;
    }();
    static const std::vector<Entry> dvd = [] {
        auto v = commonEntries();
        for (const char* f : {"Region Code", "Discs", "Chapters", "Bitrate", "Format", "Packaging", "THX Certified",
                              "Closed Captioned", "Box Set", "Interactive Menus", "16:9 Enhanced"})
            v.push_back(field(QString::fromLatin1(f)));
        return v;
    }();
    // Takes the list by value and returns the extended copy. The DVD-only flags are left out for
    // other media, so their placeholders would stay in the page as text.
    auto withFlagsAndCounters = [](std::vector<Entry> v, bool dvdFlags) {
        v.push_back(flag("%!THXCertified!%", "THX Certified", "THX Certified"));
        v.push_back(flag("%!THX!%", "THX Certified", "THX"));
        v.push_back(flag("%!ClosedCaptioned!%", "Closed Captioned", "Closed Captioned"));
        v.push_back(flag("%!CC!%", "Closed Captioned", "CC"));
        v.push_back(flag("%!BoxSet!%", "Box Set", "Box Set"));
        if (dvdFlags) {
            v.push_back(flag("%!InteractiveMenus!%", "Interactive Menus", "Interactive Menus"));
            v.push_back(flag("%!16:9Enhanced!%", "16:9 Enhanced", "16:9 Enhanced"));
            // Here both states have a text: "16:9" for "Yes" and "4:3" for anything else, an empty
            // field included.
            v.push_back(flag("%!16:9/4:3!%", "16:9 Enhanced", "16:9", "4:3"));
            v.push_back(flag("%!16:9!%", "16:9 Enhanced", "16:9"));
            v.push_back(flag("%!Anamorphic!%", "16:9 Enhanced", "Anamorphic"));
        }
        v.push_back(counter("%!AllCount!%", Counter::All));
        v.push_back(counter("%!TapeCount!%", Counter::Tape));
        v.push_back(counter("%!DVDCount!%", Counter::DVD));
        v.push_back(counter("%!LaserDiscCount!%", Counter::LD));
        v.push_back(counter("%!RentCount!%", Counter::Rent));
        return v;
    };
    static const std::vector<Entry> tapeAll = withFlagsAndCounters(tape, false);
    static const std::vector<Entry> ldAll = withFlagsAndCounters(ld, false);
    static const std::vector<Entry> dvdAll = withFlagsAndCounters(dvd, true);
    if (medium == QLatin1String("T"))
        return tapeAll;
    if (medium == QLatin1String("L"))
        return ldAll;
    if (medium == QLatin1String("D"))
        return dvdAll;
    return none;
}

// A template cut into literal text and placeholder slots. The placeholders
// are looked for one after the other in their order, each only in the text
// the earlier ones left, so what a value holds never matters: the cut is
// made once and serves every title.
struct Compiled {
    struct Piece {
        QString text;
        // An index, not a pointer, so the same cut works with the separate value list made for
        // each title.
        int entry = -1;   // index into the entries, or -1 for literal text
    };
    std::vector<Piece> pieces;
    // Runs parallel to the entries and lets render skip fields the template does not mention.
    std::vector<bool> used;
};

// Starts with the whole text as one piece and splits it entry by entry. "<b>%Title%</b> %Year%"
// first becomes "<b>", slot 0 and "</b> %Year%", and the Year pass then splits the rest into "</b>
// " and slot 4. The caller must render with the same entry list, as the slots are indexes into it.
Compiled compile(const QString& text, const std::vector<Entry>& entries)
{
    Compiled c;
    c.used.assign(entries.size(), false);
    c.pieces.push_back({text, -1});
    for (size_t e = 0; e < entries.size(); ++e) {
        const QString& ph = entries[e].placeholder;
        bool any = false;
        // A quick look first, so the piece list is not rebuilt for a placeholder that does not
        // occur.
        for (const auto& p : c.pieces)
            if (p.entry < 0 && p.text.contains(ph)) {
                any = true;
                break;
            }
        if (!any)
            continue;
        c.used[e] = true;
        std::vector<Compiled::Piece> out;
        out.reserve(c.pieces.size() + 4);
        for (auto& p : c.pieces) {
            // Slots cut by earlier entries are carried over untouched.
            if (p.entry >= 0) {
                out.push_back(std::move(p));
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at; (at = p.text.indexOf(ph, from)) >= 0; from = at + ph.size()) {
                // Adjacent placeholders, or one at the very start, would otherwise leave empty
                // text pieces.
                if (at > from)
                    out.push_back({p.text.mid(from, at - from), -1});
                out.push_back({QString(), int(e)});
            }
            // A hit always moves the position past 0, so 0 means the piece had none and can be
            // moved over whole. Otherwise only the text behind the last hit is left to add.
            if (from == 0)
                out.push_back(std::move(p));
            else if (from < p.text.size())
                out.push_back({p.text.mid(from), -1});
        }
        c.pieces.swap(out);
    }
    return c;
}

// The final return is reached only by a value outside the enum.
long long countOf(const ListCounts& n, Counter c)
{
    switch (c) {
    case Counter::All: return n.all;
    case Counter::Tape: return n.tape;
    case Counter::DVD: return n.dvd;
    case Counter::LD: return n.ld;
    case Counter::Rent: return n.rent;
    }
    return 0;
}

struct TitleFill {
    QString text;
    QString pictureFile;   // bare file name, or "" when the title has none
};

// Fills one copy for the title the source is positioned on (found = false:
// every field empty).
TitleFill render(const Compiled& c, const std::vector<Entry>& entries, const TitleSource& src, bool found,
                 const FillOptions& o, bool pictureBare)
{
    // When the title was not found the source is not asked at all, so no other title's data can
    // slip in.
    auto fieldOf = [&](const QString& name) { return found ? src.field(name) : QString(); };
    TitleFill r;
    // Read even if the template shows no picture, because the callers report the file name in
    // their results. A stored value with a path in it counts as no picture.
    const QString stored = fieldOf(QStringLiteral("Picture"));
    if (isBareFileName(stored))
        r.pictureFile = stored;

    // Each value is worked out once, however often its placeholder occurs.
    std::vector<QString> values(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        if (!c.used[e])
            continue;
        const Entry& en = entries[e];
        switch (en.kind) {
        case Kind::Field: values[e] = htmlEscape(fieldOf(en.field)); break;
        case Kind::LongField:
            // Escaping has to come first, or the inserted break tags would be escaped too and show
            // up as text.
            values[e] = htmlEscape(fieldOf(en.field)).replace(QLatin1Char('\n'), QLatin1String("<br>"));
            break;
        case Kind::Picture:
            // The bare form holds only the encoded file name and so depends on where the page
            // lies. The other form is a full file URL.
            values[e] = htmlEscape(pictureBare ? pictureUrlName(r.pictureFile)
                                               : pictureUrl(o.pictureFolder + r.pictureFile));
            break;
        case Kind::Flag:
            // The comparison is exact, so "yes" in small letters counts as not set.
            values[e] = fieldOf(en.field) == QLatin1String("Yes") ? en.setText : en.unsetText;
            break;
        case Kind::Counter: values[e] = QString::number(countOf(o.counts, en.counter)); break;
        }
    }
    // The final length is summed up first, so the text is appended without growing the buffer step
    // by step.
    qsizetype size = 0;
    for (const auto& p : c.pieces)
        size += p.entry < 0 ? p.text.size() : values[size_t(p.entry)].size();
    r.text.reserve(size);
    for (const auto& p : c.pieces)
        r.text += p.entry < 0 ? p.text : values[size_t(p.entry)];
    return r;
}

} // namespace

// The result is also used to build the template's file name, so changing a name here changes which
// file is looked for. An empty result marks an unknown medium.
QString mediumName(const QString& letter)
{
    if (letter == QLatin1String("T"))
        return QStringLiteral("Tape");
    if (letter == QLatin1String("D"))
        return QStringLiteral("DVD");
    if (letter == QLatin1String("L"))
        return QStringLiteral("LaserDisc");
    return QString();
}

// Moves the recordset itself, and the later field calls read from that position. Without a
// recordset no title is found.
bool RecordsetSource::find(long long id) { return rs_ && rs_->findKey(id); }

// Remembers the position of each field name, including the negative result for a missing one, so
// many titles cost one lookup per name. It needs a recordset, which field checks before calling.
int RecordsetSource::fieldIndexCached(const QString& name) const
{
    auto it = index_.constFind(name);
    if (it != index_.constEnd())
        return *it;
    const int i = rs_->fieldIndex(name);
    index_.insert(name, i);
    return i;
}

// A field the table lacks reads as empty, so one template text can serve tables with different
// fields.
QString RecordsetSource::field(const QString& name) const
{
    if (!rs_)
        return QString();
    const int i = fieldIndexCached(name);
    return i < 0 ? QString() : rs_->field(i);
}

// The position is a pointer into the map, so the map must not change while it is in use. A failed
// search clears it, and field then gives empty texts instead of the previous title's.
bool MapSource::find(long long id)
{
    auto it = titles_.constFind(id);
    current_ = it == titles_.constEnd() ? nullptr : &*it;
    return current_ != nullptr;
}

QString MapSource::field(const QString& name) const { return current_ ? current_->value(name) : QString(); }

// The begin marker alone decides, as fillMulti can do without the end marker.
bool isMultiTemplate(const QString& templateText) { return templateText.contains(kMultiBegin); }

// Goes through the source text once, so the ampersand of an entity just written is not escaped
// again. Both kinds of quotes are covered, which lets a value stand inside an attribute.
QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += ch;
        }
    }
    return out;
}

// The encoded form is pure ASCII, so reading it as Latin-1 loses nothing. "My Film.jpg" becomes
// "My%20Film.jpg", and a slash would be encoded as well.
QString pictureUrlName(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); }

// The path is encoded piece by piece so that its slashes survive: "/films/a#1.jpg" becomes
// "/films/a%231.jpg" behind the scheme. Unencoded, the "#" would start a fragment and cut the file
// name short.
QString pictureUrl(const QString& path)
{
    // A relative picture folder is taken from the program's current directory, not from the folder
    // of the page.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList segments = absolute.split(QLatin1Char('/'));
    for (QString& s : segments)
        s = pictureUrlName(s);
    return QStringLiteral("file://") + segments.join(QLatin1Char('/'));
}

// Accepts a name only if it has no separator of either kind, is not a directory reference and
// holds no null character, because it gets appended to the picture folder.
bool isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar ch : name)
        if (ch == '/' || ch == '\\' || ch.unicode() == 0)
            return false;
    return true;
}

// A missing title still gives a page, with its fields empty, and is counted as missing. Batch
// pages name the picture by its file name only.
FillResult fillSingle(const QString& templateText, TitleSource& titles, long long id, const FillOptions& options)
{
    const auto& entries = entriesFor(options.medium);
    const Compiled c = compile(templateText, entries);
    // Must come before render, which reads from the position set here.
    const bool found = titles.find(id);
    const TitleFill t = render(c, entries, titles, found, options, options.batch);
    FillResult r;
    r.page = t.text;
    // Without a picture this is the folder alone.
    r.picturePath = options.pictureFolder + t.pictureFile;
    r.titlesFilled = found ? 1 : 0;
    r.titlesMissing = found ? 0 : 1;
    return r;
}

// Puts the page together from head, one block per title and foot. A template "A", begin marker,
// "B", end marker, "C" gives for two titles: A, B, end marker, B, end marker, C. The begin marker
// itself is dropped.
FillResult fillMulti(const QString& templateText, TitleSource& titles, const std::vector<long long>& ids,
                     const FillOptions& options)
{
    FillResult r;
    r.multi = true;
    const qsizetype begin = templateText.indexOf(kMultiBegin);
    // Without a begin marker there is no block to repeat, so the last of the ids is filled as a
    // single title, or id 0 if there are none.
    if (begin < 0)
        return fillSingle(templateText, titles, ids.empty() ? 0 : ids.back(), options);

    const qsizetype blockStart = begin + kMultiBegin.size();
    const qsizetype end = templateText.indexOf(kMultiEnd, blockStart);
    QString block, footer;
    if (end >= 0) {
        // The end marker belongs to the block, so it is repeated with each copy.
        block = templateText.mid(blockStart, end + kMultiEnd.size() - blockStart);
        footer = templateText.mid(end + kMultiEnd.size());
    } else {
        // The block runs to the end; the marker still closes every copy, as
        // the report window recognises a multi-title page by it.
        block = templateText.mid(blockStart) + kMultiEnd;
    }

    const auto& entries = entriesFor(options.medium);
    // Only the block is cut, so placeholders in the head and foot stay as they are written.
    const Compiled c = compile(block, entries);
    r.page = templateText.left(begin);
    r.picturePath = options.pictureFolder;
    // With three titles the calls report 2, 3 and 4 of 4. The step is counted before the title is
    // looked up, so missing titles move the bar too and it still reaches the end.
    const int maximum = int(ids.size()) + 1;
    int value = 1;
    for (long long id : ids) {
        if (options.progress)
            options.progress(++value, maximum);
        // A title that is gone gets no copy rather than another's data.
        if (!titles.find(id)) {
            ++r.titlesMissing;
            continue;
        }
        const TitleFill t = render(c, entries, titles, true, options, false);
        r.page += t.text;
        // Titles without a picture add no entry, so this list can be shorter than the number of
        // titles filled.
        if (!t.pictureFile.isEmpty())
            r.pictures << t.pictureFile;
        // Overwritten on each round, so the last title filled decides.
        r.picturePath = options.pictureFolder + t.pictureFile;
        ++r.titlesFilled;
    }
    r.page += footer;
    return r;
}

// A character that Windows-1252 knows becomes its single byte, and any other a numeric HTML
// reference: the Greek capital omega is written with the number 937.
QByteArray encodePage(const QString& page)
{
    QByteArray out;
    out.reserve(page.size());
    // Full code points are needed here. Going by UTF-16 units would split a character beyond
    // U+FFFF into two references that mean nothing.
    const auto ucs4 = page.toUcs4();
    for (char32_t cp : ucs4) {
        unsigned char b = 0;
        if (platform::win1252::fromUnicode(cp, &b))
            out += char(b);
        else
            out += "&#" + QByteArray::number(quint32(cp)) + ';';
    }
    return out;
}

} // namespace sc::reports
