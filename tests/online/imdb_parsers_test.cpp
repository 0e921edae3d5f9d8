/*
 * Feeds saved pages and short hand-made strings to the page parsers and compares the exact
 * candidates, property lists and editions that come out, with no network involved. Each parser of
 * a title, credits or edition page writes into a PropertyList that the caller passes in, so a test
 * can fill it beforehand and see what is replaced, kept or added. An edition list has to be parsed
 * before its details, because the Key found there is how the details parser finds the edition's
 * block again. The settings test builds the options from a store, and the last tests use pages of
 * several megabytes to show that the work stays linear.
 */
#include "online/ImdbParsers.h"
#include "core/Http.h"
#include "core/SettingsStore.h"
#include "testutil.h"

#include <QFile>
#include <climits>
#include <gtest/gtest.h>

using namespace online;

namespace {

// A file that cannot be opened marks the test as failed but does not stop it: the fatal ASSERT
// form needs a void function, and this one returns the page. The caller's own checks then run on
// whatever an empty byte array decodes to.
QString fixture(const QString& name)
{
    QFile f(QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/online/fixtures/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    // The bytes go through the application's own decoder and not through a QString conversion, so
    // the accented letters the tests expect depend on that decoder as well.
    return platform::Http::decodePage(f.readAll());
}

// Sets the image address and leaves the rest at the defaults of the struct. A test that changes
// nothing therefore shows what the defaults give, such as six cast names.
ImdbOptions options()
{
    ImdbOptions o;
    o.ImageAddress = "http://images.test";
    return o;
}

// Checks that the key is there first, so a missing entry is reported by its key and not just as a
// wrong text in the caller's comparison.
QString value(const PropertyList& l, const char* key)
{
    EXPECT_TRUE(l.contains(key)) << key;
    return l.value(key);
}

// Written as a code point, so the expected texts do not depend on the encoding the compiler
// assumes for this source file.
const QString eAcute = QString(QChar(0xE9));

} // namespace

// ---- KillHTMLChars ----

TEST(KillHTMLChars, DecodesAmpersandThenHighReferences)
{
    struct Case {
        QString in, out;
    };
    // &#191; and &#255; are the ends of the decoded range: their neighbours &#190; and &#256; in a
    // later row come back unchanged. The "&amp;" step is a single pass, so "&amp;amp;" gives
    // "&amp;" and not "&", but its result is input for the second step, which is how "&amp;#233;"
    // becomes one letter.
    const Case cases[] = {
        {"caf&#233;", "caf" + eAcute},
        {"&#191;&#255;", QString(QChar(0xBF)) + QChar(0xFF)},
        {"Tom &amp; Jerry", "Tom & Jerry"},
        // Only the references the pages used are decoded.
        {"&#160;&nbsp;&#190;&#256;&quot;", "&#160;&nbsp;&#190;&#256;&quot;"},
        // "&amp;" first, then the references.
        {"&amp;#233;", eAcute},
        {"&amp;amp;", "&amp;"},
        {"&amp;&#233;", "&" + eAcute},
        // "amp;" that does not follow "&" stays.
        {"stamp; camp;", "stamp; camp;"},
        {"&&amp;", "&&"},
        {"truncated &#23", "truncated &#23"},
        {"&", "&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KillHTMLChars(c.in), c.out) << c.in.toStdString();
}

// ---- search page ----

TEST(ParseIMDbTitles, ResultListGivesNumberedCandidatesWithAlternativeTitles)
{
    const TitlesResult r = ParseIMDbTitles(fixture("search_results.html"));
    EXPECT_FALSE(r.PermissionDenied);
    EXPECT_FALSE(r.DirectHit);
    // Fatal, because the lines below index the candidates and would read past the end of a shorter
    // list.
    ASSERT_EQ(r.Candidates.size(), 3u);
    // The key is the link's target followed by a count that starts at 1, so the second candidate
    // ends in "-2". Two links to the same title would still get different keys.
    EXPECT_EQ(r.Candidates[0].Key, "/Title?0034583-1");
    EXPECT_EQ(r.Candidates[0].Text, "Casablanca (1942)");
    EXPECT_TRUE(r.Candidates[0].Bold);
    // A one-letter alternative title is kept and the scan goes on.
    EXPECT_EQ(r.Candidates[0].Children, (QStringList{"Casablanca, la cit" + eAcute, "K", "Casa & Blanca"}));
    // Line breaks inside a link are removed.
    EXPECT_EQ(r.Candidates[1].Key, "/Title?0085310-2");
    EXPECT_EQ(r.Candidates[1].Text, "CasablancaExpress (1989)");
    EXPECT_TRUE(r.Candidates[1].Children.isEmpty());
    // A link without a title number is no candidate and takes no number.
    EXPECT_EQ(r.Candidates[2].Key, "/Title?0298110-3");
}

TEST(ParseIMDbTitles, DirectHitDeniedEmptyAndTruncatedPages)
{
    // A title page that comes back in place of a result list gives one candidate in the same form
    // as a listed one, numbered 1. A caller can show both alike and look at DirectHit when the
    // difference matters.
    const TitlesResult direct = ParseIMDbTitles(fixture("search_direct.html"));
    EXPECT_TRUE(direct.DirectHit);
    ASSERT_EQ(direct.Candidates.size(), 1u);
    EXPECT_EQ(direct.Candidates[0].Key, "/Title?0034583-1");
    EXPECT_EQ(direct.Candidates[0].Text, "Casablanca (1942)");
    EXPECT_TRUE(direct.Candidates[0].Bold);

    // The flag is what tells a refused search from one without matches, since both leave the
    // candidate list empty.
    const TitlesResult denied = ParseIMDbTitles(fixture("search_denied.html"));
    EXPECT_TRUE(denied.PermissionDenied);
    EXPECT_TRUE(denied.Candidates.empty());

    EXPECT_TRUE(ParseIMDbTitles(fixture("search_none.html")).Candidates.empty());
    // A null string is accepted like a page without matches, so a caller needs no check before
    // parsing.
    EXPECT_TRUE(ParseIMDbTitles(QString()).Candidates.empty());

    // The cut-off candidate is dropped, the complete one kept.
    const TitlesResult cut = ParseIMDbTitles(fixture("search_truncated.html"));
    ASSERT_EQ(cut.Candidates.size(), 1u);
    EXPECT_EQ(cut.Candidates[0].Text, "Casablanca (1942)");

    // A details link without a 7-digit number is no direct hit.
    EXPECT_FALSE(ParseIMDbTitles("<a href=\"/Details?12x4567\">x</a><strong class=t>T <small>").DirectHit);
}

// ---- title page ----

TEST(ParseIMDbMain, ReadsEveryValueOfTheTitlePageInOrder)
{
    // Genre and country get different separators, which shows that each list uses its own. Color
    // and language, whose options are left alone, come out joined by " / ".
    ImdbOptions o = options();
    o.SepGenre = ", ";
    o.SepCountry = "; ";
    PropertyList l;
    ParseIMDbMain(fixture("title.html"), o, l);
    // The keys are compared as a list, so their order counts too.
    EXPECT_EQ(l.keys(), (QStringList{"Title", "Year", "Genre", "Country", "Runtime", "Rating", "Color", "Language",
                                     "AlternativeTitles"}));
    EXPECT_EQ(value(l, "Title"), "Casablanca");
    EXPECT_EQ(value(l, "Year"), "1942");
    EXPECT_EQ(value(l, "Genre"), "Drama, Science-Fiction, Romance");
    EXPECT_EQ(value(l, "Country"), "USA; France");
    EXPECT_EQ(value(l, "Runtime"), "102 min");
    EXPECT_EQ(value(l, "Rating"), "PG");
    EXPECT_EQ(value(l, "Color"), "Color / Black & White");
    EXPECT_EQ(value(l, "Language"), "English / Fran" + QString(QChar(0xE7)) + "ais");
    EXPECT_EQ(value(l, "AlternativeTitles"),
              "Casablanca / Casablanca, la cit" + eAcute + " / Rick & Ilsa");
    // Each value starts out ticked, which means it is taken over unless the user unticks it in the
    // dialog.
    for (const auto& e : l.entries()) {
        EXPECT_TRUE(e.Bold && e.Checked) << e.Key.toStdString();
    }
    // Entry 8 is the last of the nine keys listed above. Its display name has a space that its key
    // lacks, so the two must not be used in place of each other.
    ASSERT_GT(l.entries().size(), 8u);
    EXPECT_EQ(l.entries()[8].Name, "Alternative Titles");
}

TEST(ParseIMDbMain, SettingsShapeRuntimeRatingAndAlternativeTitles)
{
    // The runtime is picked by country: this page gives 102 min with the default options and 98
    // min for Germany. A country without a runtime of its own, such as Spain below, leaves the
    // entry out and does not borrow another country's value. Switching AKA off drops the main
    // title from the front of the alternative titles.
    ImdbOptions o = options();
    o.DefCountry = "Germany";
    o.AKA = false;
    PropertyList l;
    ParseIMDbMain(fixture("title.html"), o, l);
    EXPECT_EQ(value(l, "Runtime"), "98 min");
    EXPECT_FALSE(l.contains("Rating"));   // no German certification on the page
    EXPECT_EQ(value(l, "AlternativeTitles"), "Casablanca, la cit" + eAcute + " / Rick & Ilsa");

    o.DefCountry = "Spain";
    // A fresh list is used because a Runtime left over from the first parse could hide that this
    // one sets none.
    PropertyList none;
    ParseIMDbMain(fixture("title.html"), o, none);
    EXPECT_FALSE(none.contains("Runtime"));
    EXPECT_FALSE(none.contains("Rating"));
}

// The genres end at the first "<BR><BR>": a genre link after it, still in
// the same row, is not one of the title's genres.
TEST(ParseIMDbMain, GenresEndAtTheirOwnMarker)
{
    ImdbOptions o = options();
    o.SepGenre = " / ";
    PropertyList l;
    ParseIMDbMain(fixture("title_genre_end.html"), o, l);
    EXPECT_EQ(value(l, "Genre"), "Drama / Romance");
    // The country stands after the genres, so this shows that reading goes on past the genre
    // marker.
    EXPECT_EQ(value(l, "Country"), "USA");
}

TEST(ParseIMDbMain, MissingMarkersSkipValuesAndThePageIsReadAsItIs)
{
    PropertyList missing;
    ParseIMDbMain(fixture("title_missing.html"), options(), missing);
    EXPECT_EQ(missing.keys(), (QStringList{"Title", "AlternativeTitles"}));
    // The main title is written together with its separator even when no alternative follows. Code
    // that splits this text at " / " must expect an empty last part.
    EXPECT_EQ(missing.value("AlternativeTitles"), "Casablanca / ");

    // Cut inside the country row: what came before it is read, nothing after.
    PropertyList cut;
    ParseIMDbMain(fixture("title_truncated.html"), options(), cut);
    EXPECT_EQ(cut.keys(), (QStringList{"Title", "Year", "Genre"}));

    // A page without a <TITLE>: the title is listed empty, the rest read.
    PropertyList untitled;
    ParseIMDbMain("<A HREF=\"/Sections/Years/1942\">1942</A> >Genre< <A HREF=\"/Sections/Genres/Drama/\">Drama</A>"
                  "<BR><BR>",
                  options(), untitled);
    EXPECT_EQ(untitled.keys(), (QStringList{"Title", "Year", "Genre"}));
    EXPECT_EQ(untitled.value("Title"), "");
    EXPECT_EQ(untitled.value("Year"), "1942");
    EXPECT_EQ(untitled.value("Genre"), "Drama");

    // Another layout, or nothing at all: only the title, empty.
    for (const char* page : {"title_nostructure.html", "search_none.html", ""}) {
        PropertyList l;
        // The list already holds a title, so the checks below show that the parse replaces it with
        // the empty one and neither keeps the old text nor adds a second entry.
        l.add("Title", "earlier");
        // The empty name stands for no page at all. Passed to fixture() it would name the folder,
        // so it becomes a null string here.
        ParseIMDbMain(*page ? fixture(page) : QString(), options(), l);
        EXPECT_EQ(l.keys(), QStringList{"Title"}) << page;
        EXPECT_EQ(l.value("Title"), "") << page;
    }
}

// ---- credits page ----

TEST(ParseIMDbCredits, CrewSectionsAndCastWithCharacters)
{
    PropertyList l;
    ParseIMDbCredits(fixture("credits.html"), options(), l);
    // Names with the same job share one entry, joined by ", ", as the two writers do below. The
    // cast comes after the whole crew.
    EXPECT_EQ(l.keys(),
              (QStringList{"Director", "Producer", "Writer", "Cinematographer", "Editor", "Composer", "Cast"}));
    EXPECT_EQ(l.value("Director"), "Michael Curtiz");
    // A producer with a bracketed role is left out.
    EXPECT_EQ(l.value("Producer"), "Hal B. Wallis");
    EXPECT_EQ(l.value("Writer"), "Julius J. Epstein, Howard Koch");
    EXPECT_EQ(l.value("Cinematographer"), "Arthur Edeson");
    EXPECT_EQ(l.value("Editor"), "Owen Marks");
    EXPECT_EQ(l.value("Composer"), "Max Steiner");
    // Six names by default; a character with its own brackets does not cut
    // the names after it; an empty character gives no brackets.
    EXPECT_EQ(l.value("Cast"), "Humphrey Bogart (Rick Blaine), Ingrid Bergman (Ilsa Lund), "
                               "Paul Henreid (Victor Laszlo), Claude Rains (Captain Renault (as Claude Raines)), "
                               "Conrad Veidt, Sydney Greenstreet (Se" + QString(QChar(0xF1)) + "or Ferrari)");
}

TEST(ParseIMDbCredits, CastLimitAndCharacterSwitch)
{
    struct Case {
        int max;
        bool character;
        QString cast;
    };
    // A limit of 0 gives an empty cast, and a limit above the seven names on the page gives all
    // seven. The default of six in the test before this one leaves out the seventh.
    const Case cases[] = {
        {0, true, ""},
        {3, true, "Humphrey Bogart (Rick Blaine), Ingrid Bergman (Ilsa Lund), Paul Henreid (Victor Laszlo)"},
        {3, false, "Humphrey Bogart, Ingrid Bergman, Paul Henreid"},
        {100, false, "Humphrey Bogart, Ingrid Bergman, Paul Henreid, Claude Rains, Conrad Veidt, "
                     "Sydney Greenstreet, Peter Lorre"},
    };
    for (const Case& c : cases) {
        ImdbOptions o = options();
        o.CastMax = c.max;
        o.Character = c.character;
        PropertyList l;
        ParseIMDbCredits(fixture("credits.html"), o, l);
        EXPECT_EQ(l.value("Cast"), c.cast) << c.max << " " << c.character;
        // Presence is checked apart from the value, because with a limit of 0 the key must still
        // be listed, with nothing in it.
        EXPECT_TRUE(l.contains("Cast"));
    }
}

TEST(ParseIMDbCredits, TruncatedAndEmptyPages)
{
    // The cast table never ends: the crew is read, the cast stays empty.
    PropertyList cut;
    ParseIMDbCredits(fixture("credits_truncated.html"), options(), cut);
    EXPECT_EQ(cut.value("Director"), "Michael Curtiz");
    EXPECT_TRUE(cut.contains("Cast"));
    EXPECT_EQ(cut.value("Cast"), "");

    // No <title>, or nothing at all: what is there is read; Cast always listed.
    PropertyList untitled;
    // Just the opening tag is taken out, in any letter case. The rest of the page is unchanged, so
    // crew and cast have to be found without that tag as a starting point.
    ParseIMDbCredits(QString(fixture("credits.html")).remove("<title>", Qt::CaseInsensitive), options(), untitled);
    EXPECT_EQ(untitled.value("Director"), "Michael Curtiz");
    EXPECT_TRUE(untitled.value("Cast").startsWith("Humphrey Bogart"));
    PropertyList empty;
    ParseIMDbCredits(QString(), options(), empty);
    EXPECT_EQ(empty.keys(), QStringList{"Cast"});
    EXPECT_EQ(empty.value("Cast"), "");
}

// ---- editions ----

TEST(ParseIMDbDiscsDVD, ListsEditionsWithTheirColumns)
{
    const QString page = fixture("discs_dvd.html");
    const auto eds = ParseIMDbDiscsDVD(page);
    ASSERT_EQ(eds.size(), 2u);
    EXPECT_EQ(eds[0].Title, "Casablanca: Special Edition");
    EXPECT_EQ(eds[0].Studio, "Warner Home Video");
    EXPECT_EQ(eds[0].Country, "USA");
    EXPECT_EQ(eds[0].Released, "2000-02-01");
    EXPECT_EQ(eds[0].Icon, 2);
    EXPECT_EQ(eds[1].Title, "Casablanca: Collector's Edition");
    EXPECT_EQ(eds[1].Studio, "MGM");
    EXPECT_EQ(eds[1].Country, "UK");
    // The key is "D" and the 1-based position of the edition's block.
    for (const auto& e : eds) {
        ASSERT_TRUE(e.Key.startsWith('D'));
        const int pos = e.Key.mid(1).toInt();
        // The position counts characters in the decoded text, not in the page as passed in.
        // Decoding shortens the text, for example "caf&#233;" from nine characters to four, so
        // looking in the raw page would land too early. Subtracting 1 turns the 1-based position
        // into an index.
        EXPECT_EQ(KillHTMLChars(page).mid(pos - 1, 1), ">");
    }
    // The positions rise in page order, so the two editions cannot share a key.
    EXPECT_LT(eds[0].Key.mid(1).toInt(), eds[1].Key.mid(1).toInt());
    EXPECT_TRUE(ParseIMDbDiscsDVD(fixture("title.html")).empty());
}

TEST(ParseIMDbDiscsDVDDetails, ReadsTheChosenEditionsBlock)
{
    // Both calls must get the same page text: the edition's key holds a position in it, and in
    // another text something else would stand there.
    const QString page = fixture("discs_dvd.html");
    const auto eds = ParseIMDbDiscsDVD(page);
    ASSERT_EQ(eds.size(), 2u);
    ImdbOptions o = options();
    // With just this separator set, Language is joined by ", " while Subtitles keeps " / ".
    o.SepLanguages = ", ";
    PropertyList l;
    // These two entries stand for what a title page has already put into the list. The edition
    // brings its own runtime, so 99 min becomes 102 min, but it writes no title, so that entry is
    // left alone.
    l.add("Title", "Casablanca");
    l.add("Runtime", "99 min");
    ASSERT_TRUE(ParseIMDbDiscsDVDDetails(page, eds[0], o, l));
    // Pairs in a list and not a map, because the loop below compares by position: an entry in the
    // wrong place fails just as a wrong value does. Spaces count too, as the double one in
    // Subtitles shows.
    const QList<QPair<QString, QString>> expected = {
        {"Title", "Casablanca"},
        {"Runtime", "102 min"},   // replaced, and keeps its place
        {"Rating", "PG"},
        {"Released", "2000-02-01"},
        {"Language", "English, Fran" + QString(QChar(0xE7)) + "ais"},
        {"Subtitles", "English  / Spanish"},
        {"AspectRatio", "1.33:1"},
        {"SoundMix", "Dolby Digital 5.1 / 2.0 Surround"},
        {"VideoNorm", "NTSC"},
        {"RegionCode", "Code 1"},
        {"Chapters", "31"},
        {"Bitrate", "5.6 mbps"},
        {"Format", "SS-DL"},
        {"Packaging", "Snapper"},
        {"Studio", "Warner Home Video"},
        {"Price", "$19.98"},
        {"THXCertified", "Yes"},
        {"ClosedCaptioned", "Yes"},
        {"169Enhanced", "No"},
    };
    ASSERT_EQ(l.entries().size(), size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(l.entries()[size_t(i)].Key, expected[i].first);
        EXPECT_EQ(l.entries()[size_t(i)].Value, expected[i].second) << expected[i].first.toStdString();
    }

    // A second edition replaces shared keys and keeps the first one's others.
    ASSERT_TRUE(ParseIMDbDiscsDVDDetails(page, eds[1], o, l));
    EXPECT_EQ(l.value("Rating"), "U");
    EXPECT_EQ(l.value("Released"), "2003-05-06");
    EXPECT_EQ(l.value("Language"), "English, Fran" + QString(QChar(0xE7)) + "ais");
    EXPECT_EQ(l.value("Subtitles"), "German / ");
    EXPECT_EQ(l.value("SoundMix"), "Dolby Digital 2.0 / 1.0");
    EXPECT_EQ(l.value("VideoNorm"), "PAL");
    EXPECT_EQ(l.value("RegionCode"), "Code 2");
    EXPECT_EQ(l.value("Format"), "DS-SL");
    EXPECT_EQ(l.value("Packaging"), "Snapper");
    EXPECT_EQ(l.value("Studio"), "MGM");
    EXPECT_EQ(l.value("THXCertified"), "No");
    EXPECT_EQ(l.value("ClosedCaptioned"), "No");
    EXPECT_EQ(l.value("169Enhanced"), "Yes");
}

TEST(ParseIMDbDiscsDVDDetails, SoundPartsAndAlwaysListedValues)
{
    struct Case {
        const char* block;
        const char* sound;   // nullptr: not listed
    };
    // The parts come out in a fixed order, whatever order the page has them in. "English 2.0 Mono
    // and 5.1" gives 5.1 first, then 2.0, and the word Mono adds 1.0. DTS goes last, and 2.0 with
    // Surround is written without "Digital".
    const Case cases[] = {
        {"English 2.0 Mono and 5.1", "Dolby Digital 5.1 / 2.0 / 1.0"},
        // "2.0 Mono" and "1.0" are one mono track.
        {"2.0 Mono, French 1.0", "Dolby Digital 2.0 / 1.0"},
        {"5.1, 2.0 Mono, 1.0", "Dolby Digital 5.1 / 2.0 / 1.0"},
        {"Surround 2.0", "Dolby 2.0 Surround"},
        {"1.0 only", "Dolby Digital 1.0"},
        {"DTS 5.1", "Dolby Digital 5.1 / DTS"},
        {"nothing known", nullptr},
    };
    for (const Case& c : cases) {
        // The smallest page with an edition: a heading with a link, then the block, which runs to
        // the end of the text because no other heading follows.
        const QString page = QStringLiteral("<h3><a href=x>T</a></h3>") + c.block;
        const auto eds = ParseIMDbDiscsDVD(page);
        ASSERT_EQ(eds.size(), 1u);
        PropertyList l;
        ASSERT_TRUE(ParseIMDbDiscsDVDDetails(page, eds[0], options(), l));
        if (c.sound)
            EXPECT_EQ(l.value("SoundMix"), c.sound) << c.block;
        else
            EXPECT_FALSE(l.contains("SoundMix")) << c.block;
        // Always there, even from an empty block.
        for (const char* key : {"VideoNorm", "Studio", "THXCertified", "ClosedCaptioned", "169Enhanced"})
            EXPECT_TRUE(l.contains(key)) << key;
        // None of the blocks says anything about captions, so Yes is what the parser writes when
        // the page is silent.
        EXPECT_EQ(l.value("ClosedCaptioned"), "Yes");
    }

    // An edition that is not one of the page's is refused, not guessed.
    Edition stranger;
    // This key has the right letter but a position far beyond the ten characters of the page. The
    // next one has a position inside the page but the letter of the other edition list. Both are
    // refused before anything is written, so the list is still empty at the end.
    stranger.Key = "D99999";
    PropertyList l;
    EXPECT_FALSE(ParseIMDbDiscsDVDDetails("<h3>x</h3>", stranger, options(), l));
    stranger.Key = "L1";
    EXPECT_FALSE(ParseIMDbDiscsDVDDetails("<h3>x</h3>", stranger, options(), l));
    EXPECT_TRUE(l.entries().empty());
}

TEST(ParseIMDbDiscsLD, ListsEditionsWithStudioCountryAndRelease)
{
    const auto eds = ParseIMDbDiscsLD(fixture("discs_ld.html"));
    ASSERT_EQ(eds.size(), 3u);
    EXPECT_EQ(eds[0].Title, "Casablanca (Criterion)");
    EXPECT_EQ(eds[0].Studio, "Criterion Collection");
    EXPECT_EQ(eds[0].Country, "USA");
    EXPECT_EQ(eds[0].Released, "1992");
    EXPECT_EQ(eds[0].Icon, 3);
    EXPECT_TRUE(eds[0].Key.startsWith('L'));
    EXPECT_EQ(eds[1].Studio, "???");   // the colour tag is no studio
    EXPECT_EQ(eds[1].Country, "Germany");
    EXPECT_EQ(eds[1].Released, "");
    EXPECT_EQ(eds[2].Country, "???");  // no price, no country
    EXPECT_EQ(eds[2].Released, "1990");
}

TEST(ParseIMDbDiscsLD, CountryFollowsThePriceCurrency)
{
    struct Case {
        QString price, country;
    };
    const Case cases[] = {
        {"$49.95", "USA"},     {"HK$ 300", "Hong Kong"}, {"Y 7800", "Japan"},
        {"$ 20 Y 7800", "Japan"}, {"DM 89", "Germany"},  {QString(QChar(0xA3)) + "30", "UK"},
        {"FF 200", ""},
    };
    for (const Case& c : cases) {
        const QString page = "Disc Title: <font class=smalltxt>T</font> >List Price:< <font class=smalltxt>" +
                             c.price + "</font>";
        const auto eds = ParseIMDbDiscsLD(page);
        ASSERT_EQ(eds.size(), 1u);
        EXPECT_EQ(eds[0].Country, c.country) << c.price.toStdString();
    }
}

TEST(ParseIMDbDiscsLDDetails, ReadsTheChosenEditionAndKeepsTheTitleRating)
{
    const QString page = fixture("discs_ld.html");
    const auto eds = ParseIMDbDiscsLD(page);
    ASSERT_EQ(eds.size(), 3u);

    PropertyList l;
    // A rating image changes a rating that is already listed but does not add one. Approved
    // becomes PG here, while the same edition read into an empty list at the end of this test
    // leaves Rating out.
    l.add("Rating", "Approved");
    ASSERT_TRUE(ParseIMDbDiscsLDDetails(page, eds[0], options(), l));
    EXPECT_EQ(l.keys(), (QStringList{"Rating", "Runtime", "Released", "Language", "Subtitles", "AspectRatio",
                                     "SoundMix", "VideoNorm", "Sides", "Chapters", "CLVCAV", "Studio", "Price",
                                     "THXCertified", "ClosedCaptioned"}));
    EXPECT_EQ(l.value("Rating"), "PG");   // from the rating image, any letter case
    EXPECT_EQ(l.value("Runtime"), "102 min");
    EXPECT_EQ(l.value("Released"), "1992");
    EXPECT_EQ(l.value("Language"), "English");
    EXPECT_EQ(l.value("Subtitles"), "None");
    EXPECT_EQ(l.value("AspectRatio"), "1.33:1");
    EXPECT_EQ(l.value("SoundMix"), "Dolby Digital Surround");
    EXPECT_EQ(l.value("VideoNorm"), "NTSC");
    EXPECT_EQ(l.value("Sides"), "4");
    EXPECT_EQ(l.value("Chapters"), "30");
    EXPECT_EQ(l.value("CLVCAV"), "Mix");
    EXPECT_EQ(l.value("Studio"), "Criterion Collection");
    EXPECT_EQ(l.value("Price"), "$99.95");
    EXPECT_EQ(l.value("THXCertified"), "Yes");
    EXPECT_EQ(l.value("ClosedCaptioned"), "Yes");

    // No rating image, no certificate: the title page's rating stays.
    PropertyList second;
    second.add("Rating", "Approved");
    ASSERT_TRUE(ParseIMDbDiscsLDDetails(page, eds[1], options(), second));
    EXPECT_EQ(second.value("Rating"), "Approved");
    EXPECT_EQ(second.value("CLVCAV"), "CLV");
    EXPECT_EQ(second.value("SoundMix"), "");
    EXPECT_EQ(second.value("VideoNorm"), "PAL");
    EXPECT_EQ(second.value("THXCertified"), "No");
    // The edition list gave this disc an empty release, and the details then add no entry for it
    // instead of an empty one.
    EXPECT_FALSE(second.contains("Released"));

    // A rating image without a listed Rating sets nothing; a certificate does.
    PropertyList third;
    ASSERT_TRUE(ParseIMDbDiscsLDDetails(page, eds[2], options(), third));
    EXPECT_EQ(third.value("Rating"), "G");
    EXPECT_EQ(third.value("CLVCAV"), "");
    PropertyList unrated;
    ASSERT_TRUE(ParseIMDbDiscsLDDetails(page, eds[0], options(), unrated));
    EXPECT_FALSE(unrated.contains("Rating"));
}

// ---- settings ----

class ImdbSettings : public TempHome {};

TEST_F(ImdbSettings, OptionsAndSeparatorsComeFromTheStore)
{
    platform::SettingsStore s;
    // Each list has a switch and a text. With the switch off the stored text is ignored and " / "
    // is used, and both "0" and "False" count as off, just as "1" and "True" count as on.
    s.save("SepChkGenre", "0");
    s.save("SepTxtGenre", ", ");
    s.save("SepChkCountry", "1");
    s.save("SepTxtCountry", " - ");
    s.save("SepChkLanguages", "True");
    s.save("SepChkSubtitles", "False");
    s.save("SepTxtSubtitles", "|");
    s.save("SepTxtLanguages", "+");
    s.save("DownloadDefCountry", "UK");
    s.save("DownloadAKA", "0");
    s.save("DownloadCastMax", "3");
    s.save("DownloadCharacter", "1");
    // The image address is not read from the store: the caller passes it in.
    const ImdbOptions o = ImdbOptions::fromSettings(s, "http://img.test");
    EXPECT_EQ(o.SepGenre, " / ");   // switched off: the fixed separator
    EXPECT_EQ(o.SepCountry, " - ");
    EXPECT_EQ(o.SepLanguages, "+");
    EXPECT_EQ(o.SepSubtitles, " / ");
    EXPECT_EQ(o.DefCountry, "UK");
    EXPECT_FALSE(o.AKA);
    EXPECT_EQ(o.CastMax, 3);
    EXPECT_TRUE(o.Character);
    EXPECT_EQ(o.ImageAddress, "http://img.test");

    // The numeric value of the text: its leading number.
    const struct {
        const char* stored;
        int castMax;
    } counts[] = {{"", 0}, {"-4", 0}, {"3abc", 3}, {" 12 ", 12}, {"abc", 0}, {"07", 7}, {"99999999999", INT_MAX}};
    // "3abc" stops at the first non-digit and gives 3, and "abc" has no leading number and gives
    // 0. A negative number is raised to 0, and one too large for an int is held at INT_MAX instead
    // of wrapping round.
    for (const auto& c : counts) {
        s.save("DownloadCastMax", c.stored);
        EXPECT_EQ(ImdbOptions::fromSettings(s, {}).CastMax, c.castMax) << c.stored;
    }
}

// ---- work grows with the page, not with its square ----

// Pages of the size the fetch accepts, shaped so that a search running to
// the end of the page for every block would take hours. No clock is read:
// a parser that is not linear runs into the test's time-out.
namespace {
// 524288 repetitions. With the 12-character block of the first test that makes about 6.3 million
// characters, and a search to the end of the page from every block would come to some 1.6 trillion
// steps.
constexpr int kBig = 1 << 19;   // repetitions; each page is several megabytes
}

TEST(ParsersAtTheFetchLimit, DvdEditionsAreReadBlockByBlock)
{
    const QString shortBlocks = QStringLiteral("<h3>a>b</h3>").repeated(kBig);
    EXPECT_EQ(ParseIMDbDiscsDVD(shortBlocks).size(), size_t(kBig));

    // Openings without an end, then one end far away.
    const QString openings = QStringLiteral("<h3>x>").repeated(kBig) + "T</h3>";
    // The openings share the one end that follows, so together they count as a single edition and
    // not as one each.
    const auto one = ParseIMDbDiscsDVD(openings);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Title, "");

    // Each repeated piece has nine characters on the page and leaves three in the title, so the
    // length checked below shows that none is lost.
    const QString title = "<h3>>" + QStringLiteral("a</A><BR>").repeated(kBig) + "</a></h3>";
    const auto joined = ParseIMDbDiscsDVD(title);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].Title.size(), 3 * kBig);
}

TEST(ParsersAtTheFetchLimit, LaserDiscEditionsAreReadBlockByBlock)
{
    const QString discs = QStringLiteral("Disc Title: smalltxt>x</font>").repeated(kBig);
    EXPECT_EQ(ParseIMDbDiscsLD(discs).size(), size_t(kBig));
    // Without a closing tag no title can be cut out, so nothing is listed. The parser has to find
    // that out without searching to the end again for each disc.
    const QString unended = QStringLiteral("Disc Title: smalltxt>x").repeated(kBig);
    EXPECT_TRUE(ParseIMDbDiscsLD(unended).empty());
}

TEST(ParsersAtTheFetchLimit, CreditsWithoutRowOrCellEnds)
{
    ImdbOptions o = options();
    // Lifts the limit on the cast, so that joining the names is tested at full size too.
    o.CastMax = INT_MAX;
    const QString names = QStringLiteral("<a href=/Name?x>N</a>").repeated(kBig);
    PropertyList l;
    ParseIMDbCredits("<title>T</title>>Produced by<" + names + "</table>>Cast<" + names + "</table>", o, l);
    // Each name is one letter followed by ", ", except the last: three names give "N, N, N", which
    // is 3 * 3 - 2 = 7 characters.
    EXPECT_EQ(l.value("Producer").size(), 3 * kBig - 2);
    EXPECT_EQ(l.value("Cast").size(), 3 * kBig - 2);
}

TEST(ParsersAtTheFetchLimit, SearchAndTitlePagesAndTheDecoder)
{
    // More than two million carriage returns follow the alternative title. They must not turn into
    // further children, nor make the scan start over for each of them.
    const QString aka = ">Movies</A></H2><a href=\"/Title?0034583\">X</A><BR>...aka <I>A</I>" +
                        QString(4 * kBig, QLatin1Char('\r'));
    const TitlesResult r = ParseIMDbTitles(aka);
    ASSERT_EQ(r.Candidates.size(), 1u);
    EXPECT_EQ(r.Candidates[0].Children, QStringList{"A"});

    const QString links = QStringLiteral("<A HREF=\"/Sections/Genres/x\">Sci-Fi</A>").repeated(kBig);
    PropertyList l;
    ParseIMDbMain("<TITLE>T (1)</TITLE>>Genre<" + links + "<BR><BR>>Also Known As: <" +
                      QStringLiteral("<BR>a (").repeated(kBig) + "</TD></TR>",
                  options(), l);
    // "Sci-Fi" is listed as "Science-Fiction", which has 15 characters, and " / " adds three
    // between neighbours. Two links would give 2 * 15 + 3 = 33.
    EXPECT_EQ(l.value("Genre").size(), qsizetype(kBig) * 15 + (kBig - 1) * 3);
    // The text is cut before the bracket in both places: "T (1)" gives "T" and each "a (" gives
    // "a".
    EXPECT_TRUE(l.value("AlternativeTitles").startsWith("T / a / a"));

    // Each group shrinks from ten characters to one. Moving the rest of the text up after every
    // replacement would make this quadratic.
    EXPECT_EQ(KillHTMLChars(QStringLiteral("&amp;#233;").repeated(kBig)), eAcute.repeated(kBig));
}
