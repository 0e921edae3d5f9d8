/*
 * Turns the search and item pages of two DVD shops into candidates and property lists, and builds
 * the addresses for both kinds of page. A search parser stores each link it finds as a candidate's
 * key; the matching address function checks that key and makes an address on the configured host
 * from it, or an empty one. The item page then goes to a product parser, which fills a
 * PropertyList and ends with finish(). Parsing rests on fixed pieces of page text: where one is
 * missing, the property is left out, empty or given a default, and the remaining ones are still
 * read. Nothing is kept between calls.
 */
#include "online/ShopParsers.h"

#include "online/PageText.h"
#include "core/SettingsStore.h"

#include <QRegularExpression>
#include <QSet>

namespace online {

using namespace pagetext;

ShopOptions ShopOptions::fromSettings(const platform::SettingsStore& s)
{
    ShopOptions o;
    // Only these four lists use a configurable separator; sound formats are always joined with " /
    // " and people with ", ".
    o.SepGenre = ReadSeparator(s, "Genre");
    o.SepLanguages = ReadSeparator(s, "Languages");
    o.SepSubtitles = ReadSeparator(s, "Subtitles");
    o.SepExtras = ReadSeparator(s, "Extras");
    return o;
}

QString IEUnavailableText()
{
    return QStringLiteral("Scenecase was unable to retrieve information from the Image Entertainment Website. The "
                          "server might be temporarily unavailable. Please try again later.");
}

QString DVDEUnavailableText()
{
    return QStringLiteral("Scenecase was unable to retrieve information from the DVD Empire Website. The server "
                          "might be temporarily unavailable. Please try again later.");
}

QString NoTitlesText() { return QStringLiteral("No Titles match the entered query."); }

namespace {

// The order here is the order in which languages appear in the Language property, whatever the
// order on the page.
const char* const kLanguages[] = {"English", "French",    "Spanish",  "Italian", "Portuguese", "German",
                                  "Japanese", "Cantonese", "Mandarin", "Russian", "Dutch",      "Czech",
                                  "Farsi",   "Norwegian", "Swedish",  "Polish"};

// Anything but "T" and "L", an empty medium included, counts as DVD. IEProductUrl accepts just
// these three results, so a new format has to be added there as well.
QString productFormat(const QString& medium)
{
    if (medium == QLatin1String("T"))
        return QStringLiteral("VHS");
    if (medium == QLatin1String("L"))
        return QStringLiteral("LD");
    return QStringLiteral("DVD");
}

// A link that occurs twice on a page gives one candidate, with the text of its first occurrence.
// The set holds the bare link; the "-1" is added to the key only, and stripRunningNumber takes it
// off again.
void addCandidate(ShopTitlesResult& r, QSet<QString>& seen, const QString& link, const QString& text)
{
    if (seen.contains(link))
        return;
    seen.insert(link);
    Candidate c;
    c.Key = link + QStringLiteral("-1");
    c.Text = text;
    c.Bold = true;
    r.Candidates.push_back(c);
}

// ---- the first site's product page ----

// A label's value: behind the label the first "</div>", the first
// "<div style=" after it and its ">"; then up to the next "</div>".
QString ieLabel(const QString& t, const QString& label)
{
    // Each search runs only if the one before it succeeded, and -1 is handed down to the end, so
    // the single test of e covers every missing piece. 6 and 11 are the lengths of the two tags
    // just found.
    const int l = at(t, label);
    const int d = l < 0 ? -1 : at(t, QStringLiteral("</div>"), l + int(label.size()), true);
    const int s = d < 0 ? -1 : at(t, QStringLiteral("<div style="), d + 6, true);
    const int g = s < 0 ? -1 : at(t, QStringLiteral(">"), s + 11);
    const int e = g < 0 ? -1 : at(t, QStringLiteral("</div>"), g + 1, true);
    if (e < 0)
        return QString();
    QString v = withoutLineBreaks(cut(t, g + 1, e));
    if (label != QLatin1String("* YEAR *"))
        v.remove(QLatin1Char('\t'));
    return v;
}

// For properties that should be absent, rather than present and empty, when the page does not name
// them.
void addIfAny(PropertyList& list, const char* key, const QString& value)
{
    if (!value.isEmpty())
        list.add(QLatin1String(key), value);
}

// Serves discs and tapes alike; dvd changes the wording of the sound formats and adds the region
// and 16X9 properties. The product details are used in a fixed order: picture, sound, color,
// region and captions are read first, then those words are deleted, and subtitles and languages
// are taken from the rest.
void parseIEProduct(const QString& t, const ShopOptions& opt, PropertyList& list, bool dvd)
{
    list.add("Title", between(t, "<TITLE>", "<").value_or(QString()));

    addIfAny(list, "Year", ieLabel(t, "* YEAR *").remove(QLatin1Char(' ')));

    // "Horror, Sci-Fi" and "Horror/Sci-Fi" both split into two genres; once
    // the blanks are gone the comma stands alone.
    QString genre = ieLabel(t, "* GENRE *").remove(QLatin1Char(' '));
    QStringList genres = genre.split(QRegularExpression(QStringLiteral("[/,]")), Qt::SkipEmptyParts);
    // Runs on the split pieces, so "Horror/Sci-Fi" becomes "Horror" and "Science-Fiction", joined
    // with the user's separator.
    for (QString& g : genres)
        g.replace(QLatin1String("Sci-Fi"), QLatin1String("Science-Fiction"));
    addIfAny(list, "Genre", genres.join(opt.SepGenre));

    addIfAny(list, "Runtime", ieLabel(t, "* RUNNING TIME *").replace(QLatin1String("minutes"), QLatin1String("min")));
    addIfAny(list, "Rating", ieLabel(t, "* RATING *"));
    addIfAny(list, "Released",
             ieLabel(t, "* STREET DATE *").remove(QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char('-')));

    QString d = ieLabel(t, "* PRODUCT DETAILS *");

    QString ratio;
    if (d.contains(QLatin1String("Widescreen:"))) {
        // Skips the 10 letters of the word, the colon and a blank: "Widescreen: 2.35:1, Color"
        // gives "2.35:1". Without a comma the value runs to the end of the details.
        const int s = int(d.indexOf(QLatin1String("Widescreen"))) + 10 + 2;
        const int e = at(d, QStringLiteral(","), s);
        ratio = e < 0 ? d.mid(s) : cut(d, s, e);
    } else if (d.contains(QLatin1String("Widescreen"))) {
        ratio = QStringLiteral("Widescreen");
    }
    // Pan & Scan joins a widescreen ratio, as in "2.35:1 / P&S", or stands alone. With neither on
    // the page, the ratio falls back to "1.33:1".
    if (d.contains(QLatin1String("Pan & Scan")))
        ratio = ratio.isEmpty() ? QStringLiteral("P&S") : ratio + QStringLiteral(" / P&S");
    list.add("AspectRatio", ratio.isEmpty() ? QStringLiteral("1.33:1") : ratio);

    // Every later format brings its own leading " / ". Without DTS the text therefore starts with
    // one, which is cut off at the end: " / Dolby Digital 5.1 / Dolby Digital Stereo" loses its
    // first three characters.
    QString sound = d.contains(QLatin1String("DTS")) ? QStringLiteral("DTS") : QString();
    if (d.contains(QLatin1String("5.1 Dolby Digital")))
        sound += QStringLiteral(" / Dolby Digital 5.1");
    if (d.contains(QLatin1String("Surround")))
        sound += dvd ? QStringLiteral(" / Dolby 2.0 Surround") : QStringLiteral(" / Surround");
    if (d.contains(QLatin1String("Stereo")))
        sound += dvd ? QStringLiteral(" / Dolby Digital Stereo") : QStringLiteral(" / Stereo");
    if (d.contains(QLatin1String("Mono")))
        sound += dvd ? QStringLiteral(" / Dolby Digital Mono") : QStringLiteral(" / Mono");
    if (sound.startsWith(QLatin1String(" / ")))
        sound.remove(0, 3);
    addIfAny(list, "SoundMix", sound);

    // Same scheme as for the sound: black and white alone loses the leading " / ", both together
    // give "Color / Black & White", and neither gives "Color".
    QString color = d.contains(QLatin1String("Color")) ? QStringLiteral("Color") : QString();
    if (d.contains(QLatin1String("B&W")))
        color += QStringLiteral(" / Black & White");
    if (color.startsWith(QLatin1String(" / ")))
        color.remove(0, 3);
    list.add("Color", color.isEmpty() ? QStringLiteral("Color") : color);

    if (dvd) {
        // Should both phrases occur, "Region 1" wins because it is tested last. With neither, the
        // property is left out, whereas 169Enhanced always gets Yes or No.
        QString region;
        if (d.contains(QLatin1String("No Region Code")))
            region = QStringLiteral("None");
        if (d.contains(QLatin1String("Region 1")))
            region = QStringLiteral("Code 1");
        addIfAny(list, "RegionCode", region);
        list.add("169Enhanced", d.contains(QLatin1String("16X9")) ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    list.add("ClosedCaptioned",
             d.contains(QLatin1String("Closed Captioned")) ? QStringLiteral("Yes") : QStringLiteral("No"));

    // Must stay behind the tests above, which look for these very words. What remains is mainly
    // the subtitle and language text.
    d = removeEach(d, {"Closed Captioned", "Surround", "Dolby Digital", "Stereo", "Surround", "Enhanced for 16X9 TVs",
                       "Pan & Scan", "Color", "Widescreen:", "B&W", "Region 1", "No Region Code", "5.1", "DTS",
                       "2.35:1", "1.85:1", "1.66:1", "1.77:1", "Full Frame", ", , "});

    const int sub = at(d, QStringLiteral("Subtitles:"));
    if (sub >= 0) {
        // Steps over the 10 characters of the label and the blank after it. With " / " as
        // separator, "English, French, " turns into "English / French / ", and the trailing " / "
        // is chopped.
        QString s = d.mid(sub + 10 + 1);
        s.replace(QLatin1String(", "), opt.SepSubtitles);
        s.remove(QLatin1String("  "));
        if (s.endsWith(QLatin1String(" / ")))
            s.chop(3);
        list.add("Subtitles", s);
        // Cuts the subtitles off, otherwise their languages would be counted as spoken ones in the
        // search below.
        d = d.left(sub);
    }

    QStringList languages;
    for (const char* name : kLanguages)
        if (d.contains(QLatin1String(name)))
            languages << QLatin1String(name);
    // The original language of these pages is English unless they name it;
    // it is listed once.
    if (!d.contains(QLatin1String("Original Language:")) && d.contains(QLatin1String("Additional Languages:"))
        && !languages.contains(QLatin1String("English")))
        languages.prepend(QStringLiteral("English"));
    // A page that names no known language still gets a Language property.
    list.add("Language", languages.isEmpty() ? QStringLiteral("English") : languages.join(opt.SepLanguages));

    addIfAny(list, "Studio", ieLabel(t, "* STUDIO *"));
    addIfAny(list, "Price", ieLabel(t, "* PRICE *"));
    addIfAny(list, "Extras", removeEach(ieLabel(t, "* FEATURES *"), {"<BR>", "&nbsp;"}));
    addIfAny(list, "Director", removeEach(ieLabel(t, "* DIRECTOR(S) *"), {"<BR>"}));
    addIfAny(list, "Cast", removeEach(ieLabel(t, "* ACTOR(S) *"), {"<BR>"}));
    addIfAny(list, "Notes", removeEach(ieLabel(t, "* SUMMARY *"), {"<BR>"}));
    list.finish();
}

// ---- the second site's item page ----

// The text from the second character behind a marker up to the next end.
std::optional<QString> afterMarker(const QString& t, const QString& marker, const QString& end, int from = 0)
{
    const int m = at(t, marker, from, true);
    if (m < 0)
        return std::nullopt;
    // The extra 1 skips the character between the label and its value, usually a blank.
    const int s = m + int(marker.size()) + 1;
    const int e = at(t, end, s, true);
    if (e < 0)
        return std::nullopt;
    return cut(t, s, e);
}

// The piece from a marker to the next end marker.
std::optional<QString> section(const QString& t, const QString& marker, const QString& end)
{
    // The piece includes the marker itself. A marker without a following end gives nothing, not
    // the rest of the page.
    const int m = at(t, marker, 0, true);
    const int e = m < 0 ? -1 : at(t, end, m + int(marker.size()), true);
    if (e < 0)
        return std::nullopt;
    return cut(t, m, e);
}

// The text of the link behind a marker: the first `id` after it, then from
// the next ">" to the next "</a>".
std::optional<QString> linkAfter(const QString& t, const QString& marker, const QString& id)
{
    // Works like ieLabel: a -1 from any step reaches the last test. The id only finds the right
    // link; its value is skipped up to the closing bracket of the tag.
    const int m = at(t, marker, 0, true);
    const int i = m < 0 ? -1 : at(t, id, m + int(marker.size()), true);
    const int g = i < 0 ? -1 : at(t, QStringLiteral(">"), i + int(id.size()));
    const int e = g < 0 ? -1 : at(t, QStringLiteral("</a>"), g + 1, true);
    if (e < 0)
        return std::nullopt;
    return cut(t, g + 1, e);
}

// Ignores letter case, unlike the plain contains calls in this code, which need the exact
// spelling.
bool has(const QString& t, const char* x) { return t.contains(QLatin1String(x), Qt::CaseInsensitive); }

void ciReplace(QString& s, const char* find, const QString& by) { s.replace(QLatin1String(find), by, Qt::CaseInsensitive); }

// Collects the link texts of one crew label, joined with ", ". The list ends at the next bold tag,
// which starts the next label, or at the end of the page. A missing label gives an empty string,
// which addIfAny then leaves out.
QString people(const QString& t, const QString& marker)
{
    const int m = at(t, marker, 0, true);
    if (m < 0)
        return QString();
    // Starts one character late because the marker itself begins with a bold tag, which would
    // otherwise be found as the end.
    const int end = at(t, QStringLiteral("<b>"), m + 1, true);
    const QString p = end < 0 ? t.mid(m + 1) : cut(t, m + 1, end);
    QStringList names;
    int pos = 0;
    for (;;) {
        const int c = at(p, QStringLiteral("cast_id="), pos, true);
        // 8 is the length of "cast_id=". From the quote that ends the link address, two characters
        // on, past the quote and the tag's bracket, the name begins.
        const int q = c < 0 ? -1 : at(p, QStringLiteral("\""), c + 8);
        const int e = q < 0 ? -1 : at(p, QStringLiteral("</a>"), q + 2, true);
        if (e < 0)
            break;
        QString name = cut(p, q + 2, e);
        // A role in parentheses goes, with the blank before it.
        const int paren = int(name.indexOf(QLatin1Char('(')));
        // In "A Name (Role)" the parenthesis is at 7, so the first 6 characters stay. With the
        // parenthesis at 0, qMax prevents left(-1), which would return the whole text instead of
        // none.
        if (paren >= 0)
            name = name.left(qMax(0, paren - 1));
        names << name;
        pos = e + 4;
    }
    return withoutLineBreaks(names.join(QStringLiteral(", ")));
}

} // namespace

// ---- search pages ----

ShopTitlesResult ParseIETitles(const QString& page, const QString& medium)
{
    ShopTitlesResult r;
    if (page.isEmpty()) {
        r.outcome = ShopTitlesResult::Outcome::EmptyPage;
        return r;
    }
    if (page.contains(QLatin1String("There are no titles that match your search."))) {
        r.outcome = ShopTitlesResult::Outcome::NoTitles;
        return r;
    }
    // The format is part of the marker, so links to products of another medium are passed over.
    // IEProductUrl expects keys of exactly this form.
    const QString marker = QStringLiteral("product.asp?ProductFormat=") + productFormat(medium) +
                           QStringLiteral("&ProductID=");
    const QString mouseOut = QStringLiteral("onMouseout=\"window.status=''\">");
    QSet<QString> seen;
    int pos = 0;
    for (;;) {
        // Finds in turn the link, its closing quote, the end of the tag and the end of the text.
        // The first piece missing ends the search, and the candidates found so far are kept.
        const int p = at(page, marker, pos);
        const int q = p < 0 ? -1 : at(page, QStringLiteral("\""), p);
        const int o = q < 0 ? -1 : at(page, mouseOut, q);
        const int e = o < 0 ? -1 : at(page, QStringLiteral("</a>"), o + int(mouseOut.size()), true);
        if (e < 0)
            break;
        addCandidate(r, seen, cut(page, p, q), cut(page, o + int(mouseOut.size()), e));
        pos = e;
    }
    // Covers a page that lacks the "no titles" sentence but has no usable link either.
    if (r.Candidates.empty())
        r.outcome = ShopTitlesResult::Outcome::NoTitles;
    return r;
}

// Handles three kinds of answer: a page saying that nothing was found, the item page of a single
// match, and a list of results. The page title tells the last two apart.
ShopTitlesResult ParseDVDETitles(const QString& page)
{
    ShopTitlesResult r;
    if (page.isEmpty()) {
        r.outcome = ShopTitlesResult::Outcome::EmptyPage;
        return r;
    }
    QString t = KillHTMLChars(page);
    if (t.contains(QLatin1String("No Titles Found."))) {
        r.outcome = ShopTitlesResult::Outcome::NoTitles;
        return r;
    }
    if (!has(t, "<title>dvd empire - search")) {
        // The site answered with the item page itself; a page that is
        // neither gives no candidate.
        const auto title = between(t, QStringLiteral("<title>dvd empire - item -"), QStringLiteral("</title>"), 0, true);
        if (!title) {
            r.outcome = ShopTitlesResult::Outcome::NoTitles;
            return r;
        }
        Candidate c;
        // This key is not a link, and DVDEItemUrl returns an empty address for it. DirectHit tells
        // the caller that the page already in hand is the item page.
        c.Key = QStringLiteral("Direct");
        c.Text = withoutLineBreaks(title->mid(1));
        r.Candidates.push_back(c);
        r.DirectHit = true;
        return r;
    }

    t.remove(QLatin1Char('\t'));
    // Item links ahead of the results heading are not results. Without the heading the loop is not
    // entered and the outcome is NoTitles.
    const int start = at(t, QStringLiteral("results:</b><br>"), 0, true);
    QSet<QString> seen;
    int pos = start;
    const QString item = QStringLiteral("/exec/v4_item.asp?");
    const QString end = QStringLiteral("<dd><font size=");
    // start does not change inside the loop, so this is a test made once; the loop ends at the
    // break, when a link or its end is missing.
    while (start >= 0) {
        const int p = at(t, item, pos, true);
        const int q = p < 0 ? -1 : at(t, QStringLiteral("\""), p);
        const int g = q < 0 ? -1 : at(t, QStringLiteral(">"), q);
        const int e = g < 0 ? -1 : at(t, end, g + 1, true);
        if (e < 0)
            break;
        QString text = removeEach(withoutLineBreaks(cut(t, g + 1, e)), {"</A></B>", "</a></b>"});
        // The two steps leave one blank between groups in parentheses: "(1999)(DVD)" and "(1999)
        // (DVD)" both end up as "(1999) (DVD)".
        text.replace(QLatin1String(") "), QLatin1String(")"));
        text.replace(QLatin1String(")("), QLatin1String(") ("));
        addCandidate(r, seen, cut(t, p, q), text);
        pos = e + int(end.size());
    }
    if (r.Candidates.empty())
        r.outcome = ShopTitlesResult::Outcome::NoTitles;
    return r;
}

// ---- product and item pages ----

void ParseIEDVD(const QString& page, const ShopOptions& opt, PropertyList& list)
{
    parseIEProduct(page, opt, list, true);
}

void ParseIETapeLD(const QString& page, const ShopOptions& opt, PropertyList& list)
{
    parseIEProduct(page, opt, list, false);
}

// Looks up each property by its own label, mostly from the top of the page, so the order of the
// labels hardly matters and a missing one does not disturb the others. Title, Year and RegionCode
// are added in any case.
void ParseDVDEDVD(const QString& page, const ShopOptions& opt, PropertyList& list)
{
    QString t = KillHTMLChars(page);
    // The longer run has to go first: removing 18 blanks from a run of 24 would leave 6 behind.
    t.remove(QString(24, QLatin1Char(' ')));
    t.remove(QString(18, QLatin1Char(' ')));
    t.remove(QLatin1Char('\t'));

    const QString titleMarker = QStringLiteral("<title>dvd empire - item -");
    QString title = between(t, titleMarker, QStringLiteral("("), 0, true).value_or(QString());
    list.add("Title", withoutLineBreaks(chopped(title.mid(1))));

    QString year;
    const int tm = at(t, titleMarker, 0, true);
    const int te = tm < 0 ? -1 : at(t, QStringLiteral("</title>"), tm + int(titleMarker.size()), true);
    // The page title is expected to end in a year in parentheses: for "Name (1999)" the four
    // characters from te - 5 are "1999". The test also fails when either tag is missing, and it
    // keeps a very short title from reading back into the marker.
    if (te - 5 >= tm + int(titleMarker.size()))
        year = t.mid(te - 5, 4);
    list.add("Year", withoutLineBreaks(year));

    if (const auto g = linkAfter(t, QStringLiteral("<b>category:</b>"), QStringLiteral("cat_id=")))
        list.add("Genre", withoutLineBreaks(*g));

    if (const auto v = afterMarker(t, QStringLiteral("<b>length:</b>"), QStringLiteral("mins")))
        list.add("Runtime", withoutLineBreaks(*v) + QStringLiteral("min"));

    const int info = at(t, QStringLiteral("information</b>"), 0, true);
    if (info >= 0) {
        // Searches from the information heading on, so an earlier rating label on the page is not
        // taken.
        if (auto v = afterMarker(t, QStringLiteral("<b>rating:</b>"), QStringLiteral("<br>"), info)) {
            v->remove(QString(16, QLatin1Char(' ')));
            list.add("Rating", withoutLineBreaks(*v));
        }
    }

    if (const auto v = afterMarker(t, QStringLiteral("date:</b>"), QStringLiteral("<br>")))
        list.add("Released", withoutLineBreaks(*v));

    if (const auto video = section(t, QStringLiteral("<b>video:</b>"), QStringLiteral("<br><b>"))) {
        QString ratio;
        if (has(*video, "Widescreen")) {
            // There is no break, so the last match in this list wins: a section naming 2.35:1 and
            // 1.85:1 gives "1.85:1". "Widescreen" stands in when no listed ratio is named.
            for (const char* r : {"2.35:1", "1.85:1", "1.66:1", "1.77:1", "1.78:1"})
                if (video->contains(QLatin1String(r)))
                    ratio = QLatin1String(r);
            if (ratio.isEmpty())
                ratio = QStringLiteral("Widescreen");
        }
        // Standard alone means "1.33:1"; next to a widescreen version it is added as " / P&S".
        if (has(*video, "Standard"))
            ratio = ratio.isEmpty() ? QStringLiteral("1.33:1") : ratio + QStringLiteral(" / P&S");
        addIfAny(list, "AspectRatio", ratio);
        list.add("169Enhanced", has(*video, "(Anamorphic)") ? QStringLiteral("Yes") : QStringLiteral("No"));
    }

    if (const auto audio = section(t, QStringLiteral("<b>audio:</b>"), QStringLiteral("<br><b>"))) {
        QStringList parts;
        for (const char* p : {"Dolby Digital 5.1", "DTS", "Dolby Digital Surround", "Dolby Digital Stereo",
                              "Dolby Digital Mono"})
            if (has(*audio, p))
                parts << QLatin1String(p);
        addIfAny(list, "SoundMix", parts.join(QStringLiteral(" / ")));
        QStringList languages;
        for (const char* name : kLanguages)
            if (audio->contains(QLatin1String(name) + QLatin1Char(':'), Qt::CaseInsensitive))
                languages << QLatin1String(name);
        addIfAny(list, "Language", languages.join(opt.SepLanguages));
        list.add("ClosedCaptioned",
                 audio->contains(QLatin1String("[CC]")) ? QStringLiteral("Yes") : QStringLiteral("No"));
    }

    const int subs = at(t, QStringLiteral("<b>subtitles:</b>"), 0, true);
    if (subs >= 0) {
        if (auto v = between(t, QStringLiteral("<br>"), QStringLiteral("</font>"), subs, true)) {
            QString s = withoutLineBreaks(chopped(*v));
            s.replace(QLatin1String(", "), opt.SepSubtitles);
            s.remove(QLatin1Char('\t'));
            // A disc without subtitles gets no property at all, rather than the page's "[none]".
            if (!s.isEmpty() && !has(s, "[none]"))
                list.add("Subtitles", s);
        }
    }

    // Set for every item; the page is not consulted.
    list.add("RegionCode", QStringLiteral("Code 1"));

    if (const auto s = linkAfter(t, QStringLiteral("<b>studio:</b>"), QStringLiteral("studio_id=")))
        list.add("Studio", withoutLineBreaks(*s));

    // The list price is the first amount behind "list:", and that label is only looked for behind
    // an earlier dollar sign: "$19.99 list: $24.99" gives "$24.99", with the sign kept.
    const int dollar = at(t, QStringLiteral("$"));
    const int listPrice = dollar < 0 ? -1 : at(t, QStringLiteral("list:"), dollar, true);
    const int from = listPrice < 0 ? -1 : at(t, QStringLiteral("$"), listPrice);
    const int to = from < 0 ? -1 : at(t, QStringLiteral("<br>"), from, true);
    if (to >= 0)
        list.add("Price", withoutLineBreaks(cut(t, from, to)));

    if (const auto v = afterMarker(t, QStringLiteral("<b>disc:</b>"), QStringLiteral("<br>")))
        list.add("DiscFormat", withoutLineBreaks(*v));
    if (const auto v = afterMarker(t, QStringLiteral("<b>chapters:</b>"), QStringLiteral("<br>")))
        list.add("Chapters", withoutLineBreaks(*v));
    if (auto v = afterMarker(t, QStringLiteral("<b>packaging:</b>"), QStringLiteral("<br>"))) {
        ciReplace(*v, "Snap Case", QStringLiteral("Snapper Case"));
        list.add("Packaging", withoutLineBreaks(*v));
    }

    const int features = at(t, QStringLiteral("<b>features:</b>"), 0, true);
    if (features >= 0) {
        if (auto v = between(t, QStringLiteral("<br>"), QStringLiteral("</font>"), features, true)) {
            QString x = withoutLineBreaks(chopped(*v));
            // Break tags separate the features, so they become the configured separator before the
            // other tags are dropped.
            ciReplace(x, "<br>", opt.SepExtras);
            x = removeEach(x, {"&nbsp;", "<i>", "</i>", "&#160;"}, Qt::CaseInsensitive);
            if (x.trimmed().compare(QLatin1String("[none]"), Qt::CaseInsensitive) != 0)
                list.add("Extras", x);
        }
    }

    // Each marker has to begin with its bold tag, since people() starts looking for the next label
    // one character behind the marker's start.
    const std::pair<const char*, const char*> crew[] = {{"<b>directors:</b>", "Director"},
                                                        {"<b>producers:</b>", "Producer"},
                                                        {"<b>writers:</b>", "Writer"},
                                                        {"<b>actors:</b>", "Cast"}};
    for (const auto& [marker, key] : crew)
        addIfAny(list, key, people(t, QLatin1String(marker)));

    const int synopsis = at(t, QStringLiteral("<b>synopsis</b>"), 0, true);
    const int size = synopsis < 0 ? -1 : at(t, QStringLiteral("size="), synopsis, true);
    const int nEnd = size < 0 ? -1 : at(t, QStringLiteral("</font>"), size + 11, true);
    if (nEnd >= 0) {
        // The text begins 11 characters from "size=" and stops 4 before the closing font tag. qMax
        // keeps the end from falling before the start when the text is shorter than that.
        QString n = cut(t, size + 11, qMax(size + 11, nEnd - 4));
        n = removeEach(n, {"<I>", "</I>", "<B>", "</B>", "\n", "\r", "<BR>"}, Qt::CaseInsensitive);
        // Puts a blank after every sentence and repairs the side effects: "One.Two. End..."
        // becomes "One. Two.  End. . . ", then the double blank shrinks to one and the spread dots
        // close up again to "...".
        n.replace(QLatin1String("."), QLatin1String(". "));
        n.replace(QLatin1String(".  "), QLatin1String(". "));
        n.replace(QLatin1String(". . ."), QLatin1String("..."));
        n = removeEach(n, {"<br>", "<i>", "</i>", "<b>", "</b>"}, Qt::CaseInsensitive);
        n.replace(QLatin1String(".  "), QLatin1String(". "));
        n.remove(QLatin1Char('\t'));
        list.add("Notes", n);
    }
    list.finish();
}

// ---- addresses ----

namespace {

// scheme://host[:port] of a configured address.
QString siteRoot(const QString& address)
{
    const QUrl u(address);
    return u.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

// A port that is not written out reads as -1, so an address naming its default port does not match
// one that leaves it out.
bool sameSite(const QUrl& url, const QString& configured)
{
    const QUrl c(configured);
    return url.isValid() && url.scheme() == c.scheme() && url.host() == c.host() && url.port() == c.port();
}

// Removes one "-1" only, the one addCandidate appended; a key without it comes back unchanged.
QString stripRunningNumber(QString key)
{
    if (key.endsWith(QLatin1String("-1")))
        key.chop(2);
    return key;
}

} // namespace

QUrl IESearchUrl(const OnlineHosts& hosts, const QString& medium, const QString& title)
{
    // Strict mode makes an address with a misplaced character invalid instead of repairing it, so
    // the title, which is free text, is encoded first.
    return QUrl(hosts.ImageEntertainment + QStringLiteral("search_result.asp?ProductFormat=") + productFormat(medium) +
                    QStringLiteral("&Description=") + EncodeQueryValue(title),
                QUrl::StrictMode);
}

QUrl DVDESearchUrl(const OnlineHosts& hosts, const QString& title)
{
    return QUrl(hosts.DVDEmpire + QStringLiteral("Exec/v4_search_item.asp?string=") + EncodeQueryValue(title),
                QUrl::StrictMode);
}

// The key was cut from a page, so it is not used directly: the format and the number, 1 to 18
// digits, are captured and put into a new address. Any other key gives an empty address, which
// callers have to expect.
QUrl IEProductUrl(const OnlineHosts& hosts, const QString& candidateKey)
{
    static const QRegularExpression form(
        QStringLiteral("^product\\.asp\\?ProductFormat=(VHS|DVD|LD)&ProductID=(\\d{1,18})$"));
    const auto m = form.match(stripRunningNumber(candidateKey));
    if (!m.hasMatch())
        return QUrl();
    const QUrl url(hosts.ImageEntertainment + QStringLiteral("product.asp?ProductFormat=") + m.captured(1) +
                       QStringLiteral("&ProductID=") + m.captured(2),
                   QUrl::StrictMode);
    // Confirms that the joined address is valid and still has the configured scheme, host and
    // port.
    return sameSite(url, hosts.ImageEntertainment) ? url : QUrl();
}

QUrl DVDEItemUrl(const OnlineHosts& hosts, const QString& candidateKey)
{
    // Admits one path and a limited set of query characters; a slash, colon, "@" or "#" behind the
    // question mark is refused. Letter case is ignored, and the key goes on as the page spelled
    // it.
    static const QRegularExpression form(QStringLiteral("^/exec/v4_item\\.asp\\?[A-Za-z0-9_.~%=&+-]*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString key = stripRunningNumber(candidateKey);
    if (!form.match(key).hasMatch())
        return QUrl();
    // The key is a path from the root, so it is joined to the bare site and not to the configured
    // address, which may have a path of its own.
    const QUrl url(siteRoot(hosts.DVDEmpire) + key, QUrl::StrictMode);
    return sameSite(url, hosts.DVDEmpire) ? url : QUrl();
}

} // namespace online
