/*
 * Turns IMDb pages into candidates, editions and property lists by searching for fixed markers and
 * cutting out the text between them. Each parser first runs the page through KillHTMLChars, then
 * narrows it to a section or block and reads its values there. A marker that is not found gives
 * -1, which the following searches pass along, so a value whose markers are incomplete is left out
 * or empty. The editions parsers store a position in each key, and the details parsers use it to
 * find the same block again, so both need the same page text. The settings supply separators, the
 * preferred country and the cast limit.
 */
#include "online/ImdbParsers.h"

#include "core/SettingsStore.h"
#include "core/Win1252.h"
#include "store/Common.h"
#include "store/PrefRecords.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace online {

// ---- property list ----

QString PropertyList::displayName(const QString& key)
{
    static const QList<QPair<QString, QString>> names = {
        {"Title", "Title"}, {"Year", "Year"}, {"Genre", "Genre"}, {"Country", "Country"},
        {"Runtime", "Runtime"}, {"Rating", "Rating"}, {"Color", "Color"}, {"Language", "Language"},
        {"AlternativeTitles", "Alternative Titles"}, {"Director", "Director"}, {"Producer", "Producer"},
        {"Writer", "Writer"}, {"Cinematographer", "Cinematographer"}, {"Editor", "Editor"},
        {"Composer", "Composer"}, {"Cast", "Cast"}, {"Released", "Released"}, {"Subtitles", "Subtitles"},
        {"AspectRatio", "Aspect Ratio"}, {"SoundMix", "Sound Mix"}, {"VideoNorm", "Video Norm"},
        {"RegionCode", "Region Code"}, {"Chapters", "Chapters"}, {"Bitrate", "Bitrate"},
        {"Format", "Format"}, {"Packaging", "Packaging"}, {"Studio", "Studio"}, {"Price", "Price"},
        {"THXCertified", "THX Certified"}, {"ClosedCaptioned", "Closed Captioned"},
        {"169Enhanced", "16:9 Enhanced"}, {"Sides", "Sides"}, {"CLVCAV", "CLV / CAV"},
        {"DiscFormat", "Disc Format"}, {"Extras", "Extras"}, {"Notes", "Notes"},
    };
    for (const auto& n : names)
        if (n.first == key)
            return n.second;
    // A key without an entry in the table is shown under its own name.
    return key;
}

int PropertyList::find(const QString& key) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Key == key)
            return int(i);
    return -1;
}

// A key occurs once in the list. Adding it again replaces the value and keeps its place, so
// details read later can override title-level values without changing the order.
void PropertyList::add(const QString& key, const QString& value)
{
    const int i = find(key);
    if (i >= 0) {
        entries_[size_t(i)].Value = value;
        return;
    }
    PropertyEntry e;
    e.Key = key;
    e.Name = displayName(key);
    e.Value = value;
    entries_.push_back(e);
}

QString PropertyList::value(const QString& key) const
{
    const int i = find(key);
    return i >= 0 ? entries_[size_t(i)].Value : QString();
}

// Unlike add, this leaves the list as it is when the key is not there.
void PropertyList::setValue(const QString& key, const QString& value)
{
    const int i = find(key);
    if (i >= 0)
        entries_[size_t(i)].Value = value;
}

// Marks the entries present at this moment, including those an earlier parser added. The parsers
// therefore call it last; anything added afterwards would stay unmarked by it.
void PropertyList::finish()
{
    for (auto& e : entries_) {
        e.Bold = true;
        e.Checked = true;
    }
}

QStringList PropertyList::keys() const
{
    QStringList k;
    for (const auto& e : entries_)
        k << e.Key;
    return k;
}

// ---- settings ----

QString ReadSeparator(const platform::SettingsStore& s, const QString& list)
{
    // The switch is "0"/"1" from the first run, "False"/"True" from the
    // settings dialog.
    bool ok = false;
    // Only a switch that reads clearly as off selects the default separator. A switch that cannot
    // be parsed counts as on, and the stored text is used even if it is empty.
    const bool on = platform::SettingsStore::parseBool(s.get("SepChk" + list), &ok);
    if (ok && !on)
        return QStringLiteral(" / ");
    return s.get("SepTxt" + list);
}

ImdbOptions ImdbOptions::fromSettings(const platform::SettingsStore& s, const QString& imageAddress)
{
    ImdbOptions o;
    o.SepCountry = ReadSeparator(s, "Country");
    o.SepGenre = ReadSeparator(s, "Genre");
    o.SepLanguages = ReadSeparator(s, "Languages");
    o.SepSubtitles = ReadSeparator(s, "Subtitles");
    o.DefCountry = s.get("DownloadDefCountry");
    o.AKA = s.getBool("DownloadAKA", false);
    // The numeric value of the stored text: "3abc" is 3.
    const qint64 n = sc::ValuesRecord::leadingNumber(s.get("DownloadCastMax"));
    // A negative number becomes 0, which lists no cast, and a number too large for an int is held
    // at INT_MAX instead of wrapping round.
    o.CastMax = int(std::clamp<qint64>(n, 0, INT_MAX));
    o.Character = s.getBool("DownloadCharacter", false);
    o.ImageAddress = imageAddress;
    return o;
}

QString ImdbPermissionText()
{
    return QStringLiteral(
        "Scenecase was unable to retrieve information from the Internet Movie Database. This problem can be "
        "solved when you register yourself at the Internet Movie Database. Note that your browser has to be "
        "Cookie-enabled.\n\n"
        "Would you like to register now?");
}

// ---- text helpers ----

namespace {

// Positions are 0-based here; -1 is "not found". A search marked lower
// ignores letter case, which is what searching the lower-cased text for a
// lower-case marker amounts to, without shifting any position.
int at(const QString& t, const QString& x, int from = 0, bool lower = false)
{
    // Qt counts a negative start from the end of the string, so a -1 handed on from a failed
    // search would find something near the end. This check is what lets callers chain searches.
    if (from < 0 || from > t.size())
        return -1;
    return int(t.indexOf(x, from, lower ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

// The first x at or after from and before limit; -1 when there is none.
int atBefore(const QString& t, const QString& x, int from, int limit, bool lower = false)
{
    if (from < 0 || from > limit || limit > t.size())
        return -1;
    // The view ends at limit, so a match has to lie wholly before it; a marker that starts before
    // limit but runs across it is not found.
    return int(QStringView(t).left(limit).indexOf(x, from, lower ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

// A marker searched again and again from positions that only grow: the text
// is searched once, so a page without the marker costs no more than one with.
class Forward {
public:
    Forward(const QString& t, QString x, bool lower = false) : t_(t), x_(std::move(x)), lower_(lower) {}
    int next(int from)
    {
        // A negative start is refused without touching the remembered search, so a failed lookup
        // by the caller does not disturb later calls.
        if (from < 0)
            return -1;
        // A remembered hit stays valid while from has not passed it: a hit at 50 searched from 10
        // also answers 30, but 60 needs a new search. A remembered miss answers every later start.
        // A start before lastFrom_ searches again, as the text before it was not covered.
        if (from < lastFrom_ || (found_ >= 0 && found_ < from)) {
            found_ = at(t_, x_, from, lower_);
            lastFrom_ = from;
        }
        return found_;
    }

private:
    // Only a reference is held, so the text must outlive this object and stay unchanged while it
    // is in use.
    const QString& t_;
    const QString x_;
    const bool lower_;
    // INT_MAX makes the first call search, since any ordinary start lies below it.
    int lastFrom_ = INT_MAX;
    int found_ = -1;
};

// Takes from up to but not including to. Callers must keep to at or after from, because Qt's mid
// reads a length of -1 as the whole rest of the string.
QString cut(const QString& t, int from, int to)
{
    return t.mid(from, to - from);
}

QString dropLast(QString s, int n = 1)
{
    s.chop(n);
    return s;
}

// The piece from the marker to the first end after it; nothing when either
// is missing.
std::optional<QString> piece(const QString& t, const QString& marker, const QString& end, bool endLower = false)
{
    // The result begins with the marker itself and stops before the end. The end is searched
    // behind the marker, so an equal text further up the page cannot close the piece.
    const int m = at(t, marker);
    if (m < 0)
        return std::nullopt;
    const int e = at(t, end, m + int(marker.size()), endLower);
    if (e < 0)
        return std::nullopt;
    return cut(t, m, e);
}

// For every marker in text: the text between the next ">" and the next end.
QStringList linkTexts(const QString& text, const QString& marker, const QString& end, bool endLower)
{
    QStringList out;
    int pos = 0;
    for (;;) {
        const int q = at(text, marker, pos);
        if (q < 0)
            break;
        const int a = at(text, ">", q + int(marker.size()));
        const int b = a < 0 ? -1 : at(text, end, a + 1, endLower);
        // A link without its ">" or its end stops the loop; the texts collected so far are kept.
        if (a < 0 || b < 0)
            break;
        out << cut(text, a + 1, b);
        // Going on behind the end makes each round move forward, and a marker repeated inside a
        // link's text is not counted as another link.
        pos = b + int(end.size());
    }
    return out;
}

// The small-text value after a marker: behind the marker the first
// "smalltxt", the first ">" after it, then up to the next "</font>".
std::optional<QString> smallText(const QString& block, const QString& marker)
{
    const int m = at(block, marker);
    if (m < 0)
        return std::nullopt;
    // The 8 in the next search is the length of "smalltxt". Nothing limits these searches to the
    // marker's own row, so the first small text further down the block is taken.
    const int s = at(block, "smalltxt", m + int(marker.size()), true);
    const int g = s < 0 ? -1 : at(block, ">", s + 8);
    const int e = g < 0 ? -1 : at(block, "</font>", g + 1, true);
    if (e < 0)
        return std::nullopt;
    return cut(block, g + 1, e);
}

bool allDigits(const QString& s)
{
    // An empty text is not a number here. The comparison accepts only 0 to 9, where QChar's
    // isDigit would also take digits of other scripts.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A name loses a parenthesised suffix and the character before it.
QString withoutSuffix(QString name)
{
    const int p = int(name.indexOf('('));
    // "Jane Doe (II)" has its bracket at 9, so the first 8 characters, "Jane Doe", remain. With
    // the bracket at 0 or 1 the name becomes empty; qMax keeps the length from turning negative,
    // which left would read as the whole string.
    if (p >= 0)
        name = name.left(qMax(0, p - 1));
    return name;
}

QString removeAll(QString s, const QStringList& parts)
{
    for (const QString& p : parts)
        sc::ReplaceChar(s, p, QString());
    return s;
}

// Entries shared by the two edition-details parsers.
void addRuntime(const QString& block, PropertyList& list)
{
    const int mi = at(block, "minutes");
    // At position 0 there is no number in front, and the backward search below would start at -1,
    // which Qt takes as the last character.
    if (mi <= 0)
        return;
    const int gt = int(block.lastIndexOf('>', mi - 1));
    if (gt < 0)
        return;
    // In ">95 minutes<" the cut gives "95 ", the space is dropped and the value becomes "95 min".
    list.add("Runtime", dropLast(cut(block, gt + 1, mi)) + " min");
}

QString videoNorm(const QString& block)
{
    QString v;
    // The loop does not stop at a hit, so the last name found wins: a block with both NTSC and PAL
    // gives PAL. With none of them the text stays empty.
    for (const char* n : {"NTSC", "PAL", "SECAM"})
        if (at(block, QLatin1String(n)) >= 0)
            v = QLatin1String(n);
    return v;
}

QString closedCaptioned(const QString& block)
{
    const auto v = smallText(block, "Closed Captioning:");
    return v && v->compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QStringLiteral("No")
                                                                            : QStringLiteral("Yes");
}

// The block of an edition: from its position to the next edition marker
// (or the end of the page); nothing when the key does not fit the page.
std::optional<QString> editionBlock(const QString& page, const Edition& e, QChar letter, const QString& next,
                                    bool nextLower)
{
    if (e.Key.size() < 2 || e.Key[0] != letter)
        return std::nullopt;
    bool ok = false;
    // Keys count from 1, so "D501" means index 500. That index is a ">" behind the edition's own
    // marker, which is why the search for the next marker finds the following edition and not this
    // one.
    const int k = e.Key.mid(1).toInt(&ok) - 1;
    if (!ok || k < 0 || k >= page.size())
        return std::nullopt;
    // The last edition has no marker after it and takes the rest of the page.
    const int end = at(page, next, k, nextLower);
    return end < 0 ? page.mid(k) : cut(page, k, end);
}

} // namespace

// ---- KillHTMLChars ----

QString KillHTMLChars(const QString& page)
{
    // First "&amp;" becomes "&" (only "amp;" right after "&"), then the
    // references 191 to 255 are decoded: "&amp;#233;" gives the letter.
    QString t = page;
    // This has to come before the loop, which would otherwise see "&amp;#233;" as a plain "&"
    // followed by other text. The replacement makes one pass, so "&amp;amp;" ends as "&amp;".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    QString out;
    out.reserve(t.size());
    const int n = int(t.size());
    int i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == '&' && i + 1 < n && t[i + 1] == '#') {
            int j = i + 2;
            // At most three digits are read and a ";" must follow at once. "&#1234;" therefore
            // stops before the 4 and stays as it is. The test against 128 keeps out digits of
            // other scripts.
            while (j < n && j - (i + 2) < 3 && t[j].isDigit() && t[j].unicode() < 128)
                ++j;
            if (j > i + 2 && j < n && t[j] == ';') {
                const int code = QStringView(t).mid(i + 2, j - (i + 2)).toInt();
                // References outside this range, such as "&#160;", are left in the text unchanged.
                if (code >= 191 && code <= 255) {
                    out += platform::win1252::toUnicode(static_cast<unsigned char>(code));
                    i = j + 1;
                    continue;
                }
            }
        }
        // When a reference is not decoded only its "&" is copied here; the following characters
        // pass through the loop one by one.
        out += c;
        ++i;
    }
    return out;
}

// ---- search page ----

TitlesResult ParseIMDbTitles(const QString& page)
{
    TitlesResult r;
    // Checked first, so that a refusal is reported by the flag alone, without candidates.
    if (at(page, "<title>imdb:permission denied</title>", 0, true) >= 0) {
        r.PermissionDenied = true;
        return r;
    }
    const QString t = KillHTMLChars(page);

    // The site answered with the title page itself.
    const int d = at(t, "/Details?");
    if (d >= 0) {
        // "/Details?" is 9 characters long, and the 7 behind it must all be digits to serve as a
        // title number.
        const QString number = t.mid(d + 9, 7);
        const int s = at(t, "<strong class=", 0, true);
        const int g = s < 0 ? -1 : at(t, ">", s);
        const int e = g < 0 ? -1 : at(t, " <small>", g + 1, true);
        if (number.size() == 7 && allDigits(number) && e >= 0) {
            Candidate c;
            // Built in the same form as the keys of the result list below, so a look-up can treat
            // both alike.
            c.Key = "/Title?" + number + "-1";
            c.Text = cut(t, g + 1, e);
            const int y = at(t, "/Sections/Years/");
            // The marker has 16 characters and the year is the 4 behind it. Without it the
            // candidate is listed by its title alone.
            if (y >= 0)
                c.Text += " (" + t.mid(y + 16, 4) + ")";
            r.Candidates.push_back(c);
            r.DirectHit = true;
        }
    }

    // Links above the Movies heading are not results. Without the heading, only a direct hit found
    // above is returned.
    const int movies = at(t, ">Movies</A></H2>");
    if (movies < 0)
        return r;
    int pos = movies;
    int n = 1;
    for (;;) {
        const int p = at(t, "/Title?", pos);
        if (p < 0)
            break;
        const QString number = t.mid(p + 7, 7);
        if (number.size() < 7 || !allDigits(number)) {
            // Not a title link we could ever look up.
            pos = p + 7;
            continue;
        }
        // The link text starts 16 characters behind p: 7 for "/Title?", 7 digits, and 2 that close
        // the attribute and the tag.
        const int e = at(t, "</A>", p + 16);
        if (e < 0)
            break;
        Candidate c;
        // The running number keeps keys apart when a title is listed twice: the second candidate
        // could be "/Title?1234567-2". It counts accepted candidates, so skipped links leave no
        // gap.
        c.Key = t.mid(p, 14) + '-' + QString::number(n);
        c.Text = cut(t, p + 16, e);
        c.Text.remove('\r');
        c.Text.remove('\n');
        // The 14 characters from the link's end show whether alternative titles follow directly.
        // If they do, they belong to this candidate up to the next title link.
        if (t.mid(e, 14) == QLatin1String("</A><BR>...aka")) {
            const int next = at(t, "/Title?", e);
            QString akaPiece = next < 0 ? t.mid(e) : cut(t, e, next);
            // Line breaks and bold tags can stand between "...aka" and "<I>"; they are removed so
            // that the 10-character marker below matches.
            akaPiece = removeAll(akaPiece, {"\r", "\n", "<B>", "</B>"});
            int from = 0;
            for (;;) {
                const int q = at(akaPiece, "...aka <I>", from);
                const int end = q < 0 ? -1 : at(akaPiece, "</I>", q + 10);
                if (end < 0)
                    break;
                c.Children << cut(akaPiece, q + 10, end);
                from = end + 4;
            }
        }
        r.Candidates.push_back(c);
        pos = e + 4;
        ++n;
    }
    return r;
}

// ---- title page ----

void ParseIMDbMain(const QString& page, const ImdbOptions& opt, PropertyList& list)
{
    const QString t = KillHTMLChars(page);
    const int ti = at(t, "<TITLE>");
    const int paren = ti < 0 ? -1 : at(t, "(", ti + 7);
    // Always listed; empty when the page does not name it.
    const QString title = paren < 0 ? QString() : dropLast(cut(t, ti + 7, paren));
    list.add("Title", title);

    const int y = at(t, "/Sections/Years/");
    if (y >= 0)
        list.add("Year", t.mid(y + 16, 4));

    if (const auto p = piece(t, ">Genre<", "<BR><BR>")) {
        QString v = linkTexts(*p, "/Sections/Genres", "</A>", false).join(opt.SepGenre);
        // Applied to the joined text, so it covers the genre wherever it stands among the others.
        sc::ReplaceChar(v, "Sci-Fi", "Science-Fiction");
        list.add("Genre", v);
    }
    if (const auto p = piece(t, ">Country<", "</TD></TR>"))
        list.add("Country", linkTexts(*p, "/Sections/Countries", "</A>", false).join(opt.SepCountry));
    if (const auto p = piece(t, ">Runtime<", "</TD></TR>")) {
        // Only the runtime of the preferred country is used. With "USA" and a cell holding
        // "USA:120" the digits behind the colon give "120 min"; a cell that does not name the
        // country gives no entry.
        const int c = at(*p, opt.DefCountry);
        const int colon = c < 0 ? -1 : at(*p, ":", c + int(opt.DefCountry.size()));
        if (colon >= 0) {
            int end = colon + 1;
            while (end < p->size() && p->at(end) >= '0' && p->at(end) <= '9')
                ++end;
            // Without a digit directly behind the colon nothing is added, rather than a bare "
            // min".
            if (end > colon + 1)
                list.add("Runtime", cut(*p, colon + 1, end) + " min");
        }
    }
    if (const auto p = piece(t, ">Certification<", "</TD></TR>")) {
        // The colon is part of the marker, so "USA:PG-13</A>" gives "PG-13" and the country's name
        // elsewhere in the cell does not match.
        const QString marker = opt.DefCountry + ':';
        const int c = at(*p, marker);
        const int e = c < 0 ? -1 : at(*p, "</A>", c + int(marker.size()));
        if (e >= 0)
            list.add("Rating", cut(*p, c + int(marker.size()), e));
    }
    if (const auto p = piece(t, ">Color<", "</TD></TR>"))
        list.add("Color", at(*p, ">Black and White<") >= 0 ? QStringLiteral("Color / Black & White")
                                                           : QStringLiteral("Color"));
    if (const auto p = piece(t, ">Language<", "</TD></TR>"))
        list.add("Language", linkTexts(*p, "/Sections/Languages", "</A>", false).join(opt.SepLanguages));
    if (const auto p = piece(t, ">Also Known As: <", "</TD></TR>")) {
        QStringList titles;
        int from = 0;
        for (;;) {
            const int br = at(*p, "<BR>", from);
            // Each alternative title runs from a "<BR>" to the next bracket: "<BR>Other Name
            // (1990)" gives "Other Name". The search then goes on behind that bracket.
            const int open = br < 0 ? -1 : at(*p, "(", br + 4);
            if (open < 0)
                break;
            titles << dropLast(cut(*p, br + 4, open));
            from = open + 1;
        }
        const QString joined = titles.join(" / ");
        // With the AKA setting on, the main title read above is put in front of the alternative
        // ones.
        list.add("AlternativeTitles", opt.AKA ? title + " / " + joined : joined);
    }
    list.finish();
}

// ---- credits page ----

void ParseIMDbCredits(const QString& page, const ImdbOptions& opt, PropertyList& list)
{
    const QString t = KillHTMLChars(page);

    static const QList<QPair<QString, QString>> crew = {
        {">Directed by<", "Director"},         {">Produced by<", "Producer"},
        {">Writing credits<", "Writer"},       {">Cinematography by<", "Cinematographer"},
        {">Film Editing by<", "Editor"},       {">Original music by<", "Composer"},
    };
    for (const auto& [marker, key] : crew) {
        // The section ends with its table, so names from the next group are not picked up. A group
        // whose heading is missing adds no entry, while one that is present adds its entry even if
        // no name remains.
        const auto p = piece(t, marker, "</table>", true);
        if (!p)
            continue;
        QStringList names;
        Forward rowEnds(*p, "</tr>", true), roles(*p, "<td>(", true);
        int pos = 0;
        for (;;) {
            const int q = at(*p, "/Name?", pos);
            const int a = q < 0 ? -1 : at(*p, ">", q + 6);
            const int b = a < 0 ? -1 : at(*p, "</a>", a + 1, true);
            if (b < 0)
                break;
            // Must be set before the producer test: its continue would otherwise come back to the
            // same link and never end.
            pos = b + 4;
            if (key == QLatin1String("Producer")) {
                // A producer with a role in brackets ("(associate producer)")
                // in the next cell of the row is left out.
                const int rowEnd = rowEnds.next(b);
                const int role = roles.next(b);
                // The marker has 5 characters and must fit before the row's end. With the row
                // ending at 200, a role at 150 belongs to this name, while one at 230 belongs to a
                // later row and the name is kept. Without a row end, any later role counts.
                if (role >= 0 && (rowEnd < 0 || role + 5 <= rowEnd))
                    continue;
            }
            names << withoutSuffix(cut(*p, a + 1, b));
        }
        list.add(key, names.join(", "));
    }

    QStringList cast;
    if (const auto p = piece(t, ">Cast<", "</table>", true)) {
        static const QString cellTag = QStringLiteral("<td valign=\"top\">");
        Forward cells(*p, cellTag, true), cellEnds(*p, "</td>", true);
        int pos = 0;
        // A limit of 0 skips the loop, and Cast is then listed with an empty value.
        while (cast.size() < opt.CastMax) {
            const int q = at(*p, "/Name?", pos);
            const int a = q < 0 ? -1 : at(*p, ">", q + 6);
            const int b = a < 0 ? -1 : at(*p, "</a>", a + 1, true);
            if (b < 0)
                break;
            QString entry = withoutSuffix(cut(*p, a + 1, b));
            pos = b + 4;
            if (opt.Character) {
                QString character;
                // The character is expected in the next top-aligned cell behind the actor's link.
                const int tag = cells.next(b + 4);
                if (tag >= 0) {
                    const int inCell = tag + int(cellTag.size());
                    // The tag start has 8 characters. A cell that begins with a link gives the
                    // link's text; any other cell gives its plain content.
                    if (p->mid(inCell, 8).compare(QLatin1String("<a href="), Qt::CaseInsensitive) == 0) {
                        const int g = at(*p, ">", inCell);
                        const int e = g < 0 ? -1 : at(*p, "</a>", g + 1, true);
                        if (e >= 0) {
                            character = cut(*p, g + 1, e);
                            // Moving behind the character's link keeps the next round from taking
                            // that link for another actor.
                            pos = e + 4;
                        }
                    } else {
                        const int e = cellEnds.next(inCell);
                        if (e >= 0) {
                            // The last character before "</td>" is dropped, so a cell holding
                            // "Captain " gives "Captain". The 5 below is the length of "</td>".
                            character = dropLast(cut(*p, inCell, e));
                            pos = e + 5;
                        }
                    }
                }
                // An actor without a character is listed by name alone, without empty brackets.
                if (!character.isEmpty())
                    entry += " (" + character + ")";
            }
            cast << entry;
        }
    }
    list.add("Cast", cast.join(", "));
    list.finish();
}

// ---- editions pages ----

std::vector<Edition> ParseIMDbDiscsDVD(const QString& page)
{
    std::vector<Edition> out;
    const QString t = KillHTMLChars(page);
    // The loop has no step of its own; h is moved to the next heading inside the body, before the
    // first continue, so a heading without an end is skipped and the loop still advances.
    for (int h = at(t, "<h3>", 0, true); h >= 0;) {
        // An edition's searches stay inside its block, up to the next "<h3>".
        const int next = at(t, "<h3>", h + 4, true);
        const int limit = next < 0 ? int(t.size()) : next;
        // Searching starts behind the 4 characters of "<h3>", so this finds the end of the tag
        // that follows the heading, and the title begins right after it.
        const int g = atBefore(t, ">", h + 4, limit);
        const int e = g < 0 ? -1 : atBefore(t, "</h3>", g + 1, limit, true);
        h = next;
        if (e < 0)
            continue;
        Edition ed;
        // Stored as g + 1, and editionBlock takes the 1 off again. The position refers to the
        // converted text in t, not to the page as passed in.
        ed.Key = "D" + QString::number(g + 1);
        // The 4 characters dropped are the room of a closing "</A>". "Film</A><BR>Uncut</A>" is
        // cut to "Film</A><BR>Uncut", and the replacement below makes it "Film: Uncut".
        ed.Title = dropLast(cut(t, g + 1, e), 4);
        sc::ReplaceChar(ed.Title, "</A><BR>", ": ");
        ed.Icon = 2;

        const int regions = atBefore(t, "/Sections/DVDs/Regions", g, limit);
        const int fontEnd = regions < 0 ? -1 : atBefore(t, "</font>", regions, limit, true);
        // Without its end the block is unknown and the columns stay empty.
        const QString block = fontEnd < 0 ? QString() : cut(t, g, fontEnd);

        const int l = at(block, "/Labels/");
        if (l >= 0) {
            const int a = at(block, ">", l);
            const int b = a < 0 ? -1 : at(block, "</a>", a + 1, true);
            if (b >= 0)
                ed.Studio = cut(block, a + 1, b);
        }
        const int r1 = at(block, "/Regions/");
        const int r2 = r1 < 0 ? -1 : at(block, "/Regions/", r1 + 1);
        if (r2 >= 0) {
            const int a = at(block, "</a>", r2, true);
            // The country stands behind the second region link: 4 characters for "</a>" and 2
            // separators are skipped, so "</a>, USA" gives "USA". It runs to the end of the block,
            // which was cut at the "</font>".
            if (a >= 0)
                ed.Country = block.mid(a + 6);
        }
        const int rel = at(block, "Released:");
        if (rel >= 0) {
            // Skips the 9 characters of the marker and 5 more in front of the date. If that lies
            // beyond the block, the search returns -1 and the column stays empty.
            const int from = rel + 9 + 5;
            const int b = at(block, "<b>", from, true);
            if (b >= 0)
                ed.Released = cut(block, from, b);
        }
        // Reached even when the columns could not be read; an edition needs only its title and key
        // to be listed.
        out.push_back(ed);
    }
    return out;
}

std::vector<Edition> ParseIMDbDiscsLD(const QString& page)
{
    std::vector<Edition> out;
    const QString t = KillHTMLChars(page);
    for (int dt = at(t, "Disc Title:"); dt >= 0;) {
        // An edition's searches stay inside its block, up to the next "Disc Title:".
        const int next = at(t, "Disc Title:", dt + 11);
        const int limit = next < 0 ? int(t.size()) : next;
        const int s = atBefore(t, "smalltxt", dt, limit, true);
        const int d = s < 0 ? -1 : atBefore(t, ">", s, limit);
        const int e = d < 0 ? -1 : atBefore(t, "</font>", d + 1, limit, true);
        // Set before the continue, as in the DVD list, so that an incomplete entry does not hold
        // up the loop.
        dt = next;
        if (e < 0)
            continue;
        Edition ed;
        ed.Key = "L" + QString::number(d + 1);
        ed.Title = cut(t, d + 1, e);
        ed.Icon = 3;
        // Unlike a DVD's, this block reaches to the next edition, so the studio, price and release
        // date may stand anywhere behind the title.
        const QString block = cut(t, d, limit);

        const int bc = at(block, "<b class=", 0, true);
        const int a = bc < 0 ? -1 : at(block, ">", bc);
        const int b = a < 0 ? -1 : at(block, "</b>", a + 1, true);
        if (b >= 0) {
            ed.Studio = cut(block, a + 1, b);
            // If the first bold text with a class is "Color", the block names no studio in that
            // place, and the column shows that it is unknown.
            if (ed.Studio == QLatin1String("Color"))
                ed.Studio = QStringLiteral("???");
        }
        const int lp = at(block, ">List Price:<");
        if (lp >= 0) {
            const int pe = at(block, "</font", lp, true);
            // The country is derived from the currency of the price. The tests run in order and a
            // later hit replaces an earlier one: "$" gives USA, "HK$" gives Hong Kong, and a "DM"
            // would override both. A price with none of these signs leaves the country empty.
            const QString price = pe < 0 ? block.mid(lp) : cut(block, lp, pe);
            if (price.contains('$'))
                ed.Country = price.contains(QLatin1String("HK")) ? QStringLiteral("Hong Kong")
                                                                 : QStringLiteral("USA");
            if (price.contains('Y'))
                ed.Country = QStringLiteral("Japan");
            if (price.contains(QLatin1String("DM")))
                ed.Country = QStringLiteral("Germany");
            if (price.contains(QChar(0x00A3)))
                ed.Country = QStringLiteral("UK");
        } else {
            ed.Country = QStringLiteral("???");
        }
        const int ri = at(block, "Released in");
        if (ri >= 0) {
            // The marker has 11 characters and one separator follows, so "Released in 1995</font>"
            // gives "1995".
            const int from = ri + 11 + 1;
            const int re = at(block, "</font>", from, true);
            if (re >= 0)
                ed.Released = cut(block, from, re);
        }
        out.push_back(ed);
    }
    return out;
}

// ---- edition details ----

bool ParseIMDbDiscsDVDDetails(const QString& page, const Edition& edition, const ImdbOptions& opt,
                              PropertyList& list)
{
    const QString t = KillHTMLChars(page);
    // The key only fits the page its edition was read from. On another page its position could
    // still be in range and point into unrelated text, so the caller has to keep page and edition
    // together.
    const auto blk = editionBlock(t, edition, 'D', "<h3>", true);
    if (!blk)
        return false;
    const QString& block = *blk;

    addRuntime(block, list);

    const int ra = at(block, "Rating:");
    const int src = ra < 0 ? -1 : at(block, "src=", ra + 7, true);
    if (src >= 0) {
        QString v = cut(block, ra + 7, src);
        list.add("Rating", dropLast(v.mid(1), 2));
    } else if (ra < 0) {
        // Read only when the block has no "Rating:" at all. If that marker is there without an
        // image behind it, no rating is added and one already in the list stays.
        if (const auto v = smallText(block, "Certificate:"))
            list.add("Rating", *v);
    }

    if (!edition.Released.isEmpty())
        list.add("Released", edition.Released);

    const int so = at(block, "Sound:");
    if (so >= 0) {
        // Limits the links to this table row. The subtitle rows use the same "/Subtitles/"
        // addresses, and their links would otherwise be listed as languages.
        const int re = at(block, "</tr>", so, true);
        const QString row = re < 0 ? block.mid(so) : cut(block, so, re);
        const QString v = linkTexts(row, "/Subtitles/", "</a>", true).join(opt.SepLanguages);
        // An empty result is not added, so a language already taken from the title page is kept.
        if (!v.isEmpty())
            list.add("Language", v);
    }
    const int su = at(block, "Subtitles:");
    if (su >= 0) {
        const int re = at(block, "</tr>", su, true);
        const QString row = re < 0 ? block.mid(su) : cut(block, su, re);
        QStringList subs = linkTexts(row, "/Subtitles/", "</a>", true);
        // Without links the subtitles are plain cells.
        if (subs.isEmpty()) {
            int pos = 0;
            for (;;) {
                const int q = at(row, "td colspan", pos, true);
                const int a = q < 0 ? -1 : at(row, ">", q);
                const int b = a < 0 ? -1 : at(row, "</td>", a + 1, true);
                if (b < 0)
                    break;
                subs << cut(row, a + 1, b);
                pos = b + 5;
            }
        }
        QString v = subs.join(opt.SepSubtitles);
        // Tested before the removal: a row that holds only "<I>none</I>" still adds Subtitles,
        // with an empty value, and so replaces an earlier one.
        if (!v.isEmpty()) {
            v = removeAll(v, {"(captions)", "<I>none</I>"});
            list.add("Subtitles", v);
        }
    }
    const int ar = at(block, "/AspectRatios/");
    if (ar >= 0) {
        const int a = at(block, ">", ar);
        const int b = a < 0 ? -1 : at(block, "</a>", a + 1, true);
        // "1.85 : 1" becomes "1.85:1".
        if (b >= 0)
            list.add("AspectRatio", cut(block, a + 1, b).remove(' '));
    }

    QStringList parts;
    // Asked anew before each part, so only the first Dolby track carries the name and the order of
    // the tests matters. A block with "5.1" and "2.0 Surround" gives "Dolby Digital 5.1 / 2.0
    // Surround".
    auto hasDolby = [&] { return parts.join(" / ").contains(QLatin1String("Dolby")); };
    // "2.0 Mono" and "1.0" both name the mono track: it is listed once.
    auto add = [&](const QString& part) {
        if (!parts.contains(part))
            parts << part;
    };
    const bool has20 = block.contains(QLatin1String("2.0"));
    const bool surround = block.contains(QLatin1String("Surround"));
    if (block.contains(QLatin1String("5.1")))
        add("Dolby Digital 5.1");
    if (has20 && surround)
        add(hasDolby() ? "2.0 Surround" : "Dolby 2.0 Surround");
    if (has20 && !surround)
        add(hasDolby() ? "2.0" : "Dolby Digital 2.0");
    if (block.contains(QLatin1String("2.0 Mono")))
        add(hasDolby() ? "1.0" : "Dolby Digital 1.0");
    if (block.contains(QLatin1String("1.0")))
        add(hasDolby() ? "1.0" : "Dolby Digital 1.0");
    if (block.contains(QLatin1String("DTS")))
        add("DTS");
    if (!parts.isEmpty())
        list.add("SoundMix", parts.join(" / "));

    // Added even when no norm was found; the value is then empty.
    list.add("VideoNorm", videoNorm(block));

    const int rc = at(block, "/Regions/");
    // The region is the one character behind the 9-character marker, so "/Regions/1" gives "Code
    // 1". The size test avoids a "Code " without a number when the block ends there.
    if (rc >= 0 && rc + 9 < block.size())
        list.add("RegionCode", "Code " + block.mid(rc + 9, 1));
    if (const auto v = smallText(block, ">Chapter stops:<"))
        list.add("Chapters", *v);
    if (const auto v = smallText(block, ">Average bitrate:<"))
        list.add("Bitrate", *v + " mbps");

    // The tests are not exclusive and the last hit counts: a block naming both SS-SL and DS-RSDL
    // gives "DS-DL". The RSDL variants are listed as DL.
    QString format;
    if (block.contains(QLatin1String("SS-SL")))
        format = "SS-SL";
    if (block.contains(QLatin1String("SS-RSDL")))
        format = "SS-DL";
    if (block.contains(QLatin1String("DS-SL")))
        format = "DS-SL";
    if (block.contains(QLatin1String("DS-RSDL")))
        format = "DS-DL";
    if (!format.isEmpty())
        list.add("Format", format);

    const int pk = at(block, "/Packaging/");
    if (pk >= 0) {
        const int a = at(block, ">", pk);
        const int b = a < 0 ? -1 : at(block, "</a>", a + 1, true);
        if (b >= 0)
            list.add("Packaging", cut(block, a + 1, b));
    }
    // Taken from the edition, where the list parser already read it, and not searched again in the
    // block.
    list.add("Studio", edition.Studio);
    if (const auto v = smallText(block, ">List Price:<"))
        list.add("Price", *v);
    list.add("THXCertified", block.contains(QLatin1String("thx.gif")) ? "Yes" : "No");
    list.add("ClosedCaptioned", closedCaptioned(block));
    // These switches depend only on whether the text occurs in the block, so they are always
    // listed, with "Yes" or "No".
    list.add("169Enhanced", block.contains(QLatin1String("Anamorphic")) ? "Yes" : "No");
    list.finish();
    return true;
}

bool ParseIMDbDiscsLDDetails(const QString& page, const Edition& edition, const ImdbOptions& opt,
                             PropertyList& list)
{
    const QString t = KillHTMLChars(page);
    const auto blk = editionBlock(t, edition, 'L', "Disc Title:", false);
    if (!blk)
        return false;
    const QString& block = *blk;
    const QString images = opt.ImageAddress;

    addRuntime(block, list);

    static const QList<QPair<QString, QString>> ratings = {
        {"/r.gif", "R"}, {"/pg-13.gif", "PG-13"}, {"/pg.gif", "PG"}, {"/g.gif", "G"}};
    bool rated = false;
    // The first image found decides. The slash in front of each name matters: without it "g.gif"
    // would also be found at the end of "pg.gif".
    for (const auto& [image, rating] : ratings) {
        // With no image address the bare "/r.gif" would match an image in any folder, so the
        // images are then ignored and the certificate text is used.
        if (!images.isEmpty() && at(block, images + image, 0, true) >= 0) {
            list.setValue("Rating", rating);
            rated = true;
            break;
        }
    }
    if (!rated)
        if (const auto v = smallText(block, "Certificate:"))
            list.add("Rating", *v);

    if (!edition.Released.isEmpty())
        list.add("Released", edition.Released);
    if (const auto v = smallText(block, "Language:"))
        list.add("Language", *v);
    if (const auto v = smallText(block, "Subtitles:"))
        list.add("Subtitles", *v);
    const int ar = at(block, "aspectratio");
    if (ar >= 0) {
        const int a = at(block, ">", ar);
        const int b = a < 0 ? -1 : at(block, "</b>", a + 1, true);
        if (b >= 0)
            list.add("AspectRatio", cut(block, a + 1, b).remove(' '));
    }
    QStringList sound;
    if (!images.isEmpty() && at(block, images + "/dolbysur.gif", 0, true) >= 0)
        sound << "Dolby Digital Surround";
    if (!images.isEmpty() && at(block, images + "/dts.jpg", 0, true) >= 0)
        sound << "DTS";
    // Added even when neither image is present, so an earlier SoundMix is replaced by an empty
    // value. The DVD parser adds it only when a track was found.
    list.add("SoundMix", sound.join(" / "));
    list.add("VideoNorm", videoNorm(block));

    const int si = at(block, ">Sides:<");
    if (si >= 0) {
        const int s = at(block, "smalltxt", si);
        const int g = s < 0 ? -1 : at(block, ">", s);
        // Only one character is taken, so the number of sides has to be a single digit directly
        // behind the tag.
        if (g >= 0 && g + 1 < block.size())
            list.add("Sides", block.mid(g + 1, 1));
    }
    if (const auto v = smallText(block, ">Chapter stops:<"))
        list.add("Chapters", *v);
    const bool clv = block.contains(QLatin1String("CLV"));
    const bool cav = block.contains(QLatin1String("CAV"));
    // Both names in one block mean that the sides differ and give "Mix"; with neither, the entry
    // is listed empty.
    list.add("CLVCAV", clv && cav ? "Mix" : clv ? "CLV" : cav ? "CAV" : "");
    list.add("Studio", edition.Studio);
    if (const auto v = smallText(block, ">List Price:<"))
        list.add("Price", *v);
    list.add("THXCertified", at(block, "thxld.jpg", 0, true) >= 0 ? "Yes" : "No");
    list.add("ClosedCaptioned", closedCaptioned(block));
    // Marks the whole list again, since the entries added above start out without the marks.
    list.finish();
    return true;
}

} // namespace online
