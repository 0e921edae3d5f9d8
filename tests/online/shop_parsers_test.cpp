/*
 * Tests the page parsers of the two shop sites without a network: a fixture page or a short built
 * one goes in, and a candidate list or an ordered property list comes out. The search parsers give
 * an outcome and candidates, whose keys the address functions later turn into requests or refuse.
 * The detail parsers fill a list passed to them, so the tests start a new list for each page.
 * Small helpers flatten the results into string lists, which lets one comparison check content,
 * order and duplicates together.
 */
#include "online/ShopParsers.h"
#include "core/Http.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace online;

namespace {

// A fatal assertion cannot be used in a function that returns a value. A missing file therefore
// records a failure and the test goes on with an empty page.
QString fixture(const QString& name)
{
    QFile f(QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/online/fixtures/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return platform::Http::decodePage(f.readAll());
}

QStringList keys(const std::vector<Candidate>& c)
{
    QStringList k;
    for (const Candidate& x : c)
        k << x.Key;
    return k;
}

QStringList texts(const std::vector<Candidate>& c)
{
    QStringList k;
    for (const Candidate& x : c)
        k << x.Text;
    return k;
}

// The list as "Key=Value" lines, in list order.
QStringList entries(const PropertyList& l)
{
    // An entry with an empty value still gives a line, such as "Title=", which keeps it distinct
    // from an entry that is not listed at all.
    QStringList out;
    for (const PropertyEntry& e : l.entries())
        out << e.Key + '=' + e.Value;
    return out;
}

// Extras get a comma where the other lists get a slash, so a parser that took the wrong separator
// would show up in the expected texts.
ShopOptions options()
{
    ShopOptions o;
    o.SepGenre = " / ";
    o.SepLanguages = " / ";
    o.SepSubtitles = " / ";
    o.SepExtras = ", ";
    return o;
}

OnlineHosts hosts()
{
    // One address has a port and a path and the other is a bare root, so joining a link to either
    // form is tested. Names under .test are reserved and belong to no real site.
    OnlineHosts h = OnlineHosts::defaults();
    h.ImageEntertainment = "http://ie.test:8080/imagesite/";
    h.DVDEmpire = "http://dvde.test/";
    return h;
}

} // namespace

// ---- the first site ----

TEST(ParseIETitles, ListsEachProductOfTheMediumOnceInPageOrder)
{
    // Keys are the links as they stand in the page with "-1" added. The third one carries an odd
    // extra parameter and is listed all the same; it is refused later, when IEProductUrl is asked
    // for its address.
    const ShopTitlesResult dvd = ParseIETitles(fixture("ie_search.html"), "D");
    EXPECT_EQ(dvd.outcome, ShopTitlesResult::Outcome::Listed);
    EXPECT_EQ(keys(dvd.Candidates), (QStringList{"product.asp?ProductFormat=DVD&ProductID=10234-1",
                                                 "product.asp?ProductFormat=DVD&ProductID=10235-1",
                                                 "product.asp?ProductFormat=DVD&ProductID=10299&Extra=../../x-1"}));
    EXPECT_EQ(texts(dvd.Candidates).first(), "Night of the Living Dead");
    ASSERT_FALSE(dvd.Candidates.empty());
    EXPECT_TRUE(dvd.Candidates.front().Bold);

    // The same page serves both media: "D" picks the links with ProductFormat=DVD and "T" those
    // with VHS.
    const ShopTitlesResult tape = ParseIETitles(fixture("ie_search.html"), "T");
    EXPECT_EQ(keys(tape.Candidates), QStringList{"product.asp?ProductFormat=VHS&ProductID=777-1"});
    EXPECT_EQ(texts(tape.Candidates), QStringList{"Night of the Living Dead (VHS)"});
}

TEST(ParseIETitles, EmptyAndNoTitlePagesAreTold)
{
    // The two outcomes must stay apart, because the user is told of a server that may be down in
    // one case and of a query without matches in the other.
    EXPECT_EQ(ParseIETitles(QString(), "D").outcome, ShopTitlesResult::Outcome::EmptyPage);
    EXPECT_EQ(ParseIETitles(fixture("ie_search_none.html"), "D").outcome, ShopTitlesResult::Outcome::NoTitles);
    // A page with results for another medium only lists nothing.
    EXPECT_EQ(ParseIETitles(fixture("ie_search.html"), "L").outcome, ShopTitlesResult::Outcome::NoTitles);
}

TEST(ParseIEDVD, ReadsEveryLabelAndTheProductDetails)
{
    PropertyList l;
    ParseIEDVD(fixture("ie_dvd.html"), options(), l);
    EXPECT_EQ(entries(l), (QStringList{
                              "Title=Night of the Living Dead",
                              "Year=1968",
                              // Split at "," as well as at "/" once the blanks are gone.
                              "Genre=Horror / Science-Fiction / Cult",
                              "Runtime=96 min",
                              "Rating=NR",
                              "Released=10-05-1999",
                              "AspectRatio=1.85:1 / P&S",
                              "SoundMix=DTS / Dolby Digital 5.1 / Dolby Digital Stereo",
                              "Color=Black & White",
                              "RegionCode=Code 1",
                              "169Enhanced=Yes",
                              "ClosedCaptioned=Yes",
                              "Subtitles=German / French",
                              // Subtitle languages are not spoken ones.
                              "Language=English / French / Spanish",
                              "Studio=Elite Entertainment",
                              "Price=$29.99",
                              "Extras=Audio CommentaryTheatrical Trailer",
                              "Director=George Romero",
                              "Cast=Duane Jones, Judith O'Dea",
                              // Not decoded: these pages are taken as they come.
                              "Notes=The dead walk.Seven people &amp; a farmhouse.",
                          }));
    // The "Key=Value" lines leave out these two flags, so they are checked separately.
    for (const PropertyEntry& e : l.entries()) {
        EXPECT_TRUE(e.Checked) << e.Key.toStdString();
        EXPECT_TRUE(e.Bold) << e.Key.toStdString();
    }
    // The stored key has no colon; the readable form comes from displayName and must not be used
    // to look an entry up.
    EXPECT_EQ(PropertyList::displayName("169Enhanced"), "16:9 Enhanced");
}

TEST(ParseIETapeLD, UsesThePlainSoundNamesAndNoDvdEntries)
{
    PropertyList l;
    ParseIETapeLD(fixture("ie_vhs.html"), options(), l);
    // Sound names lack the "Dolby" wording that ParseIEDVD gives for the same words, and there is
    // no 169Enhanced or RegionCode entry, since those belong to discs.
    EXPECT_EQ(entries(l), (QStringList{
                              "Title=Carnival of Souls",
                              "Year=1962",
                              "AspectRatio=1.33:1",
                              "SoundMix=Surround / Mono",
                              "Color=Color",
                              "ClosedCaptioned=No",
                              "Subtitles=Spanish",
                              // No original language named: English leads.
                              "Language=English / French",
                          }));
}

TEST(ParseIEDVD, ProductDetailsCasesOfRatioSoundAndLanguage)
{
    struct Case {
        const char* details;
        const char* key;
        const char* value;
    };
    // A ratio given in figures wins over the word: "Widescreen: 2.35:1" gives 2.35:1, while
    // "Widescreen" alone stays as it is. With neither, 1.33:1 is assumed. English is likewise
    // assumed when no language is named, but an original language of French replaces it instead of
    // joining it.
    const Case cases[] = {
        {"Pan & Scan, Color", "AspectRatio", "P&S"},
        {"Widescreen, Color", "AspectRatio", "Widescreen"},
        {"Widescreen: 2.35:1", "AspectRatio", "2.35:1"},
        {"Color", "AspectRatio", "1.33:1"},
        {"Color, Surround, Mono", "SoundMix", "Dolby 2.0 Surround / Dolby Digital Mono"},
        {"Color, Color", "Color", "Color"},
        {"No Region Code", "RegionCode", "None"},
        {"Color", "Language", "English"},
        // Listed once, though named and implied.
        {"Additional Languages: English, French", "Language", "English / French"},
        {"Original Language: French", "Language", "French"},
    };
    for (const Case& c : cases) {
        // The smallest page the parser can read: a title, the details heading and a styled block
        // after it. Just the text of that block changes between cases.
        const QString page = QStringLiteral("<TITLE>X</TITLE><div>* PRODUCT DETAILS *</div><div style=\"a\">") +
                             QLatin1String(c.details) + QStringLiteral("</div>");
        PropertyList l;
        ParseIEDVD(page, options(), l);
        EXPECT_EQ(l.value(c.key), QLatin1String(c.value)) << c.details;
    }
}

TEST(ParseIEDVD, AnEmptyPageGivesOnlyTheEntriesAlwaysListed)
{
    // Ratio, colour and language fall back to assumed values and the yes/no entries to "No", while
    // the title is listed empty. Year, sound, subtitles and the rest are left out when the page
    // does not give them.
    PropertyList dvd;
    ParseIEDVD(QString(), options(), dvd);
    EXPECT_EQ(entries(dvd), (QStringList{"Title=", "AspectRatio=1.33:1", "Color=Color", "169Enhanced=No",
                                         "ClosedCaptioned=No", "Language=English"}));
    PropertyList tape;
    ParseIETapeLD(QString(), options(), tape);
    // Comparing keys is enough to show that a tape lacks the 169Enhanced entry a disc always gets.
    EXPECT_EQ(tape.keys(), (QStringList{"Title", "AspectRatio", "Color", "ClosedCaptioned", "Language"}));
}

// ---- the second site ----

TEST(ParseDVDETitles, ResultListKeysEachItemLinkOnce)
{
    const ShopTitlesResult r = ParseDVDETitles(fixture("dvde_search.html"));
    EXPECT_EQ(r.outcome, ShopTitlesResult::Outcome::Listed);
    EXPECT_FALSE(r.DirectHit);
    // The whole link becomes the key, including its further parameters. The last one points
    // elsewhere and is still listed; DVDEItemUrl is what turns it down.
    EXPECT_EQ(keys(r.Candidates), (QStringList{"/exec/v4_item.asp?item_id=1234-1",
                                               "/exec/v4_item.asp?item_id=5678&src=s-1",
                                               "/exec/v4_item.asp?go=//elsewhere.example/x-1"}));
    // Titles keep the year and the edition, which is how the user tells two films of the same name
    // apart.
    EXPECT_EQ(texts(r.Candidates).mid(0, 2), (QStringList{"Night of the Living Dead (1968)",
                                                         "Night of the Living Dead (1990) (Special Edition)"}));
}

TEST(ParseDVDETitles, DirectHitEmptyAndNoTitles)
{
    const ShopTitlesResult direct = ParseDVDETitles(fixture("dvde_item.html"));
    // The site may answer a search with the item page itself. The result is then one candidate
    // whose key, "Direct", is a marker and no link; its text comes from the page.
    EXPECT_TRUE(direct.DirectHit);
    // Fatal, because the lines below index the first candidate.
    ASSERT_EQ(direct.Candidates.size(), 1u);
    EXPECT_EQ(direct.Candidates[0].Key, "Direct");
    EXPECT_EQ(direct.Candidates[0].Text, "Night of the Living Dead (1968)");

    EXPECT_EQ(ParseDVDETitles(QString()).outcome, ShopTitlesResult::Outcome::EmptyPage);
    // This page has content but no matches, so it must not be reported as empty.
    EXPECT_EQ(ParseDVDETitles(fixture("dvde_search_none.html")).outcome, ShopTitlesResult::Outcome::NoTitles);
    // Neither a result list nor an item page.
    const ShopTitlesResult other = ParseDVDETitles("<html><title>Maintenance</title></html>");
    EXPECT_EQ(other.outcome, ShopTitlesResult::Outcome::NoTitles);
    EXPECT_TRUE(other.Candidates.empty());
}

TEST(ParseDVDEDVD, ReadsEverySectionOfTheItemPage)
{
    PropertyList l;
    ParseDVDEDVD(fixture("dvde_item.html"), options(), l);
    // Values follow this site's own habits: the release date keeps its slashes where the first
    // site has dashes. Extras are joined with the comma from SepExtras, and the notes keep the
    // blank at their end.
    EXPECT_EQ(entries(l), (QStringList{
                              "Title=Night of the Living Dead",
                              "Year=1968",
                              "Genre=Horror",
                              "Runtime=96 min",
                              "Rating=NR",
                              "Released=10/05/1999",
                              "AspectRatio=1.85:1 / P&S",
                              "169Enhanced=Yes",
                              "SoundMix=Dolby Digital 5.1 / DTS / Dolby Digital Mono",
                              "Language=English / French",
                              "ClosedCaptioned=Yes",
                              "Subtitles=English / Spanish",
                              "RegionCode=Code 1",
                              "Studio=Elite Entertainment",
                              "Price=$24.98",
                              "DiscFormat=DVD-9",
                              "Chapters=16",
                              "Packaging=Snapper Case",
                              "Extras=Audio commentary, Night of Anubis workprint, Trailer",
                              "Director=George A. Romero",
                              "Cast=Duane Jones, Judith O'Dea, Karl Hardman",
                              "Notes=The dead walk. Seven people hide in a farmhouse... and wait for dawn. ",
                          }));
    // Here the readable name just splits the key into words.
    EXPECT_EQ(PropertyList::displayName("DiscFormat"), "Disc Format");
}

TEST(ParseDVDEDVD, BarePagesGiveTitleYearAndRegion)
{
    PropertyList bare;
    ParseDVDEDVD(fixture("dvde_item_bare.html"), options(), bare);
    // "[none]" subtitles and extras are not listed.
    EXPECT_EQ(entries(bare), (QStringList{"Title=Carnival of Souls", "Year=1962", "RegionCode=Code 1"}));

    // Title, year and region are listed even for an empty page, the region as Code 1. Unlike the
    // first site's parser, this one assumes no ratio, colour or language.
    PropertyList empty;
    ParseDVDEDVD(QString(), options(), empty);
    EXPECT_EQ(entries(empty), (QStringList{"Title=", "Year=", "RegionCode=Code 1"}));
}

TEST(ParseDVDEDVD, SectionCases)
{
    struct Case {
        const char* body;
        const char* key;
        const char* value;   // nullptr: not listed
    };
    // With two ratios the later one is taken, so 2.35:1 and 1.78:1 give 1.78:1. A lower-case [cc]
    // does not count as captions. A [None] mark drops the subtitles entry even when English stands
    // before it, and "snap case" is stored under the name Snapper Case.
    const Case cases[] = {
        {"<b>video:</b> Standard<br><b>", "AspectRatio", "1.33:1"},
        {"<b>video:</b> Widescreen<br><b>", "AspectRatio", "Widescreen"},
        {"<b>video:</b> Widescreen 2.35:1 and 1.78:1<br><b>", "AspectRatio", "1.78:1"},
        {"<b>video:</b> Widescreen<br><b>", "169Enhanced", "No"},
        {"<b>audio:</b> English: Dolby Digital Surround [cc]<br><b>", "ClosedCaptioned", "No"},
        {"<b>audio:</b> nothing known<br><b>", "SoundMix", nullptr},
        {"<b>subtitles:</b><br> </font>", "Subtitles", nullptr},
        {"<b>subtitles:</b><br>English [None] </font>", "Subtitles", nullptr},
        {"<b>packaging:</b> snap case<br>", "Packaging", "Snapper Case"},
        // A price is listed only where a list price follows the first "$".
        {"Only $5<br>", "Price", nullptr},
    };
    for (const Case& c : cases) {
        PropertyList l;
        // The title is the same well-formed one in all cases, so the result depends on the body
        // fragment alone.
        ParseDVDEDVD(QStringLiteral("<title>DVD Empire - Item - X (2000)</title>") + QLatin1String(c.body),
                     options(), l);
        // Absence is asked for with contains(), because an entry listed with an empty value would
        // be a different result.
        if (c.value)
            EXPECT_EQ(l.value(c.key), QLatin1String(c.value)) << c.body;
        else
            EXPECT_FALSE(l.contains(c.key)) << c.body;
    }
}

// ---- addresses ----

TEST(ShopAddresses, SearchTextIsEncodedAndDetailKeysMustHaveTheSitesShape)
{
    const OnlineHosts h = hosts();
    // Medium "T" becomes VHS. The "&" must be sent as %26, since a bare one would end the
    // Description parameter after "Tom".
    EXPECT_EQ(IESearchUrl(h, "T", "Tom & Jerry").toString(),
              "http://ie.test:8080/imagesite/search_result.asp?ProductFormat=VHS&Description=Tom+%26+Jerry");
    // The accented letter goes out as its two UTF-8 bytes, %C3%A9, and "#" as %23, as it would
    // otherwise begin a fragment. FullyEncoded is needed because the default text form shows the
    // letter decoded.
    EXPECT_EQ(DVDESearchUrl(h, "Caf\u00e9 #1").toString(QUrl::FullyEncoded),
              "http://dvde.test/Exec/v4_search_item.asp?string=Caf%C3%A9+%231");

    // The "-1" that the list adds is taken off again, so ProductID=10234-1 becomes
    // ProductID=10234.
    EXPECT_EQ(IEProductUrl(h, "product.asp?ProductFormat=DVD&ProductID=10234-1").toString(),
              "http://ie.test:8080/imagesite/product.asp?ProductFormat=DVD&ProductID=10234");
    EXPECT_EQ(DVDEItemUrl(h, "/exec/v4_item.asp?item_id=5678&src=s-1").toString(),
              "http://dvde.test/exec/v4_item.asp?item_id=5678&src=s");

    // A key has to be exactly a product link with a medium and a numeric id. These break that by a
    // further parameter, a letter in the id, a path that climbs, a full address on another host,
    // and no text at all.
    const char* const badIE[] = {"product.asp?ProductFormat=DVD&ProductID=10299&Extra=../../x-1",
                                 "product.asp?ProductFormat=DVD&ProductID=12a-1", "../product.asp?ProductFormat=DVD&ProductID=1-1",
                                 "http://elsewhere.example/product.asp?ProductFormat=DVD&ProductID=1-1", ""};
    for (const char* k : badIE)
        EXPECT_FALSE(IEProductUrl(h, k).isValid()) << k;
    // Here the query is freer, but it may not hold another address as in the first key. A leading
    // "//" would name another host, ".." would leave the folder, "#" would add a fragment, and
    // "Direct" is the marker for a page already received.
    const char* const badDVDE[] = {"/exec/v4_item.asp?go=//elsewhere.example/x-1", "//elsewhere.example/exec/v4_item.asp?a=1",
                                   "/exec/../v4_item.asp?a=1", "/exec/v4_item.asp?a=1#x", "Direct"};
    for (const char* k : badDVDE)
        EXPECT_FALSE(DVDEItemUrl(h, k).isValid()) << k;
}
