// The template language on small fixture templates, titles held in memory.
#include "reports/ReportFill.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sc::reports;

namespace {

const QString kFolder = QStringLiteral("/pics/");

// Options shared by the tests. The counts are, in order, all titles, tapes, DVDs, laser discs and
// rented ones; 12 is the sum of 3, 7 and 2.
FillOptions opts(const QString& medium, bool batch = false)
{
    FillOptions o;
    o.medium = medium;
    o.pictureFolder = kFolder;
    o.batch = batch;
    o.counts = {12, 3, 7, 2, 1};
    return o;
}

// Fills a template with one title held under the number 5 and returns just the page; tests that
// need the other results call fillSingle themselves.
QString fill(const QString& templ, const MapSource::Title& title, const QString& medium = "D", bool batch = false)
{
    MapSource src;
    src.add(5, title);
    return fillSingle(templ, src, 5, opts(medium, batch)).page;
}

int count(const QString& text, const QString& what) { return int(text.count(what)); }

} // namespace

TEST(ReportFill, MediumNames)
{
    EXPECT_EQ(mediumName("T"), "Tape");
    EXPECT_EQ(mediumName("D"), "DVD");
    EXPECT_EQ(mediumName("L"), "LaserDisc");
    // The medium letter is case-sensitive, and an unknown or empty one gives an empty name instead
    // of an error.
    EXPECT_EQ(mediumName("d"), "");
    EXPECT_EQ(mediumName(""), "");
}

TEST(ReportFill, TemplateWithoutPlaceholdersIsUnchanged)
{
    // Percent signs in ordinary text, alone, doubled or with a letter after them, must come
    // through untouched.
    const QString t = "<html><body>100% sure, 50%off % %% %x y%</body></html>";
    EXPECT_EQ(fill(t, {{"Title", "A"}}), t);
}

// Every placeholder of every medium, each on its own line.
TEST(ReportFill, EveryPlaceholderOfEachMedium)
{
    // The medium column lists the letters of the media that know the placeholder, and an empty one
    // means all three. "LD" for %Chapters% means that it is filled for laser discs and DVDs and
    // stays as written for tapes.
    struct Case {
        const char* medium;
        const char* placeholder;
        const char* field;
    };
    const Case common[] = {
        {"", "%Title%", "Title"}, {"", "%Number%", "Number"}, {"", "%Genre%", "Genre"},
        {"", "%Country%", "Country"}, {"", "%Year%", "Year"}, {"", "%Runtime%", "Runtime"},
        {"", "%Rating%", "Rating"}, {"", "%Released%", "Released"}, {"", "%Date%", "Date"},
        {"", "%Language%", "Language"}, {"", "%Subtitles%", "Subtitles"}, {"", "%AspectRatio%", "Aspect Ratio"},
        {"", "%SoundMix%", "Sound Mix"}, {"", "%Color%", "Color"}, {"", "%Extras%", "Extras"},
        {"", "%VideoNorm%", "Video Norm"}, {"", "%Status%", "Status"}, {"", "%Studio%", "Studio"},
        {"", "%Retailer%", "Retailer"}, {"", "%Price%", "Price"}, {"", "%PricePaid%", "Price Paid"},
        {"", "%AlternativeTitles%", "Alternative Titles"}, {"", "%Director%", "Director"},
        {"", "%Producer%", "Producer"}, {"", "%Writer%", "Writer"}, {"", "%Cinematographer%", "Cinematographer"},
        {"", "%Editor%", "Editor"}, {"", "%Composer%", "Composer"}, {"", "%Cast%", "Cast"},
        {"", "%Notes%", "Notes"}, {"", "%URL%", "URL"}, {"", "%PictureCaption%", "Picture Caption"},
        {"T", "%System%", "System"}, {"T", "%SP/EP%", "SP / EP"}, {"T", "%Source%", "Source"},
        {"T", "%Length%", "Length"}, {"T", "%Position%", "Position"}, {"T", "%Channel%", "Channel"},
        {"L", "%CLV/CAV%", "CLV / CAV"}, {"L", "%Sides%", "Sides"}, {"LD", "%Chapters%", "Chapters"},
        {"D", "%RegionCode%", "Region Code"}, {"D", "%Discs%", "Discs"},
        {"D", "%Bitrate%", "Bitrate"}, {"D", "%Format%", "Format"}, {"D", "%Packaging%", "Packaging"},
        {"D", "%InteractiveMenus%", "Interactive Menus"}, {"D", "%16:9Enhanced%", "16:9 Enhanced"},
        {"TLD", "%THXCertified%", "THX Certified"}, {"TLD", "%ClosedCaptioned%", "Closed Captioned"},
        {"TLD", "%BoxSet%", "Box Set"},
    };
    for (const char* medium : {"T", "L", "D"}) {
        QString templ;
        MapSource::Title title;
        QStringList expected;
        for (const Case& c : common) {
            const QString ph = QString::fromLatin1(c.placeholder);
            const bool mine = !*c.medium || QString::fromLatin1(c.medium).contains(QLatin1String(medium));
            templ += ph + '\n';
            // The title gets every field whatever the medium, so a placeholder that stays does so
            // because of the medium and not because its value is missing.
            title.insert(QString::fromLatin1(c.field), "v-" + QString::fromLatin1(c.field));
            expected << (mine ? "v-" + QString::fromLatin1(c.field) : ph);
        }
        const QStringList got = fill(templ, title, medium).split('\n');
        // One more than expected: the line feed after the last placeholder makes split return an
        // empty last part.
        ASSERT_EQ(got.size(), expected.size() + 1) << medium;
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << medium << " line " << i;
    }
}

TEST(ReportFill, ReplacedEverywhereCaseSensitiveOthersKept)
{
    // "%Title |" has no closing percent sign and stays. The medium is tape, so %!THX!% is filled,
    // while %!16:9!% stays although the field says "Yes".
    const QString page = fill("%Title%|%Title%|%title%|%TITLE%|%Title |%Nonsense%|%!THX!%x%!16:9!%",
                              {{"Title", "Alien"}, {"THX Certified", "Yes"}, {"16:9 Enhanced", "Yes"}}, "T");
    EXPECT_EQ(page, "Alien|Alien|%title%|%TITLE%|%Title |%Nonsense%|THXx%!16:9!%");
}

TEST(ReportFill, PlaceholdersOfOtherMediaStay)
{
    // The same template for two media: on tape only %System% is known and gives "VHS", on laser
    // disc only %Sides%, which gives "4".
    const QString t = "%RegionCode%%!16:9!%%!Anamorphic!%%!InteractiveMenus!%%Sides%%System%";
    EXPECT_EQ(fill(t, {{"Region Code", "2"}, {"16:9 Enhanced", "Yes"}, {"System", "VHS"}}, "T"),
              "%RegionCode%%!16:9!%%!Anamorphic!%%!InteractiveMenus!%%Sides%VHS");
    EXPECT_EQ(fill(t, {{"Region Code", "2"}, {"Sides", "4"}, {"System", "VHS"}}, "L"),
              "%RegionCode%%!16:9!%%!Anamorphic!%%!InteractiveMenus!%4%System%");
}

// A percent sign shared by two placeholders goes to the one replaced first.
TEST(ReportFill, OverlappingPlaceholdersFollowTheOrder)
{
    // Title is replaced before Year, whatever their places in the text. Here %Title% takes the
    // middle percent sign, which leaves "%Year" without its end.
    EXPECT_EQ(fill("%Year%Title%", {{"Title", "T"}, {"Year", "1999"}}), "%YearT");
    // The same order with the names swapped: %Title% becomes "T" and "Year%" has lost its start.
    EXPECT_EQ(fill("%Title%Year%", {{"Title", "T"}, {"Year", "1999"}}), "TYear%");
}

TEST(ReportFill, ValuesAreEscapedAndNeverSubstitutedAgain)
{
    // The values themselves look like placeholders. Replacing one field after another over the
    // whole page would fill the "%Number%" inside the title with "N1"; the expected page keeps it
    // as text.
    MapSource::Title t{{"Title", "%Number% <b>Bold</b> & \"q\" 'a' %!THX!% %!AllCount!%"},
                       {"Number", "N1"},
                       {"THX Certified", "Yes"},
                       {"Director", "%Title%"}};
    const QString page = fill("[%Title%][%Number%][%Director%][%!THX!%][%!AllCount!%]", t);
    EXPECT_EQ(page, "[%Number% &lt;b&gt;Bold&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39; %!THX!% %!AllCount!%]"
                    "[N1][%Title%][THX][12]");
}

TEST(ReportFill, LineFeedsOfLongTextsBecomeBreaksAfterEscaping)
{
    MapSource::Title t{{"Notes", "one\r\ntwo<br>\nthree"},
                       {"Cast", "A\nB"},
                       {"Extras", "x\ny"},
                       {"Alternative Titles", "p\r\nq"},
                       {"Title", "no\nbreak"}};
    // Escaping comes first, so the "<br>" typed in the notes becomes "&lt;br&gt;" while the
    // inserted breaks stay markup. Only the line feed is replaced, which is why "\r" remains
    // before a break. Title is not one of the long texts and keeps its line feed.
    EXPECT_EQ(fill("%Notes%|%Cast%|%Extras%|%AlternativeTitles%|%Title%", t),
              "one\r<br>two&lt;br&gt;<br>three|A<br>B|x<br>y|p\r<br>q|no\nbreak");
}

TEST(ReportFill, FlagsOfDvd)
{
    const QString t = "[%!16:9Enhanced!%][%!16:9/4:3!%][%!16:9!%][%!Anamorphic!%][%!InteractiveMenus!%]"
                      "[%!THXCertified!%][%!THX!%][%!ClosedCaptioned!%][%!CC!%][%!BoxSet!%]";
    EXPECT_EQ(fill(t, {{"16:9 Enhanced", "Yes"}, {"Interactive Menus", "Yes"}, {"THX Certified", "Yes"},
                       {"Closed Captioned", "Yes"}, {"Box Set", "Yes"}}),
              "[16:9 Enhanced][16:9][16:9][Anamorphic][Interactive Menus][THX Certified][THX][Closed Captioned]"
              "[CC][Box Set]");
    // A flag is set only by exactly "Yes": other case or a trailing space counts as not set. The
    // placeholder %!16:9/4:3!% is the one here that still prints something then, namely "4:3".
    for (const char* v : {"No", "", "yes", "YES", "Yes "})
        EXPECT_EQ(fill(t, {{"16:9 Enhanced", v}, {"Interactive Menus", v}, {"THX Certified", v},
                           {"Closed Captioned", v}, {"Box Set", v}}),
                  "[][4:3][][][][][][][][]")
            << v;
    // No such field at all counts as not set.
    EXPECT_EQ(fill(t, {}), "[][4:3][][][][][][][][]");
}

TEST(ReportFill, CountersAreTheListCounts)
{
    // The counters come from the options, so they are filled even for a title without fields; the
    // lower-case name is not recognized.
    EXPECT_EQ(fill("%!AllCount!%/%!TapeCount!%/%!DVDCount!%/%!LaserDiscCount!%/%!RentCount!%/%!allcount!%", {},
                   "L"),
              "12/3/7/2/1/%!allcount!%");
}

TEST(ReportFill, PictureSingleTitle)
{
    // What is stored, whether the fill is a batch, the text expected for %Picture%, and the
    // expected picturePath.
    struct Case {
        const char* stored;
        bool batch;
        const char* page;
        const char* path;
    };
    // A batch page refers to the picture by its bare name, other pages by a file address with the
    // folder. Encoding matters for both: an unencoded "#" would start a fragment, "?" a query, and
    // "x:" at the start of a relative name would read as a scheme.
    const Case cases[] = {
        {"c.jpg", false, "file:///pics/c.jpg", "/pics/c.jpg"},
        {"c.jpg", true, "c.jpg", "/pics/c.jpg"},
        {"", false, "file:///pics/", "/pics/"},
        {"", true, "", "/pics/"},
        // Addresses are percent-encoded, so every name loads.
        {"a&b \"1\".jpg", false, "file:///pics/a%26b%20%221%22.jpg", "/pics/a&b \"1\".jpg"},
        {"a#1.jpg", false, "file:///pics/a%231.jpg", "/pics/a#1.jpg"},
        {"a#1.jpg", true, "a%231.jpg", "/pics/a#1.jpg"},
        {"50% ?.jpg", true, "50%25%20%3F.jpg", "/pics/50% ?.jpg"},
        {"x:y.jpg", true, "x%3Ay.jpg", "/pics/x:y.jpg"},
        {"\u00e9t\u00e9.jpg", false, "file:///pics/%C3%A9t%C3%A9.jpg", "/pics/\u00e9t\u00e9.jpg"},
        // Anything but a bare file name is no picture.
        {"../x.jpg", false, "file:///pics/", "/pics/"},
        {"../x.jpg", true, "", "/pics/"},
        {"/etc/passwd", false, "file:///pics/", "/pics/"},
        {"sub/x.jpg", true, "", "/pics/"},
        {"..\\x.jpg", false, "file:///pics/", "/pics/"},
        {"..", false, "file:///pics/", "/pics/"},
    };
    for (const Case& c : cases) {
        MapSource src;
        src.add(1, {{"Picture", c.stored}});
        const FillResult r = fillSingle("%Picture%", src, 1, opts("T", c.batch));
        EXPECT_EQ(r.page, QString::fromUtf8(c.page)) << c.stored << " batch " << c.batch;
        // The path is for opening the file, not for the page: it keeps the raw name and the full
        // folder, batch or not.
        EXPECT_EQ(r.picturePath, QString::fromUtf8(c.path)) << c.stored;
        // The list of pictures stays empty for a single title; multi-title fills use it.
        EXPECT_TRUE(r.pictures.isEmpty());
    }
}

TEST(ReportFill, MissingTitleFillsEmptyFields)
{
    MapSource src;
    // Title 1 has a set flag and a picture, so any value left over from it would show up as "16:9"
    // or "o.jpg" in the page for the missing title 2.
    src.add(1, {{"Title", "Other"}, {"16:9 Enhanced", "Yes"}, {"Picture", "o.jpg"}});
    ASSERT_TRUE(src.find(1));   // positioned on another title before
    const FillResult r = fillSingle("[%Title%][%!16:9/4:3!%][%Picture%][%!DVDCount!%]", src, 2, opts("D"));
    // Fields are empty, the flag counts as not set and the picture is the bare folder, but the
    // counter is still filled because it does not depend on the title.
    EXPECT_EQ(r.page, "[][4:3][file:///pics/][7]");
    EXPECT_EQ(r.titlesMissing, 1);
}

namespace {
// Header and footer hold placeholders as well, to show that only the block between the markers is
// filled.
const QString kMulti = "<h1>%Title% %!AllCount!%</h1><!--%multi.begin%--><p>%Title%|%!DVDCount!%|%Picture%</p>"
                       "<!--%multi.end%--></body>%Title%";

// Holds four titles: 1 and 3 share a picture, 2 has none, and 4 names one outside the picture
// folder, which is not accepted.
MapSource threeDvds()
{
    MapSource src;
    src.add(1, {{"Title", "One"}, {"Picture", "1.jpg"}});
    src.add(2, {{"Title", "Two"}, {"Picture", ""}});
    src.add(3, {{"Title", "Three"}, {"Picture", "1.jpg"}});
    src.add(4, {{"Title", "Four"}, {"Picture", "../../secret.jpg"}});
    return src;
}
} // namespace

TEST(ReportFill, MultiBlockPerTitleInGivenOrder)
{
    MapSource src = threeDvds();
    std::vector<std::pair<int, int>> steps;
    FillOptions o = opts("D", true);   // batch plays no part in a multi-title fill
    o.progress = [&](int v, int max) { steps.emplace_back(v, max); };
    const FillResult r = fillMulti(kMulti, src, {3, 1, 2, 4}, o);
    EXPECT_TRUE(r.multi);
    // The blocks follow the order of the given numbers, 3, 1, 2, 4, and not the order in the
    // source. Each copy carries the end marker with it, and the header keeps even its counter
    // placeholder.
    EXPECT_EQ(r.page, "<h1>%Title% %!AllCount!%</h1>"
                      "<p>Three|7|file:///pics/1.jpg</p><!--%multi.end%-->"
                      "<p>One|7|file:///pics/1.jpg</p><!--%multi.end%-->"
                      "<p>Two|7|file:///pics/</p><!--%multi.end%-->"
                      "<p>Four|7|file:///pics/</p><!--%multi.end%-->"
                      "</body>%Title%");
    // One entry per title with a usable picture, in page order and with repeats: titles 3 and 1
    // give "1.jpg" twice, 2 and 4 give nothing.
    EXPECT_EQ(r.pictures, QStringList({"1.jpg", "1.jpg"}));
    EXPECT_EQ(r.picturePath, "/pics/");
    // The first step is reported as 2 and the maximum is the number of titles plus one, so four
    // titles run from 2 to 5 of 5.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST(ReportFill, MultiWithoutSelectionIsHeaderAndFooter)
{
    MapSource src = threeDvds();
    const FillResult r = fillMulti(kMulti, src, {}, opts("D"));
    // With no titles the block disappears together with both markers, since the end marker is
    // written only with a copy.
    EXPECT_EQ(r.page, "<h1>%Title% %!AllCount!%</h1></body>%Title%");
    EXPECT_TRUE(r.pictures.isEmpty());
}

TEST(ReportFill, MultiSkipsTitlesThatAreGone)
{
    MapSource src = threeDvds();
    // Number 99 is not in the source. Unlike a single fill, which gives a page with empty fields,
    // the multi fill leaves the title out and just counts it as missing.
    const FillResult r = fillMulti(kMulti, src, {1, 99, 2}, opts("D"));
    EXPECT_EQ(count(r.page, "<p>"), 2);
    EXPECT_TRUE(r.page.contains("<p>One|") && r.page.contains("<p>Two|"));
    EXPECT_EQ(count(r.page, "<p>One|"), 1);
    EXPECT_EQ(r.titlesFilled, 2);
    EXPECT_EQ(r.titlesMissing, 1);
}

TEST(ReportFill, MultiMarkers)
{
    MapSource src = threeDvds();
    // No end marker: the block runs to the end; every copy still ends with the marker.
    EXPECT_EQ(fillMulti("H<!--%multi.begin%-->[%Title%]</html>", src, {1, 2}, opts("D")).page,
              "H[One]</html><!--%multi.end%-->[Two]</html><!--%multi.end%-->");
    // An end marker before the begin marker does not end the block.
    EXPECT_EQ(fillMulti("<!--%multi.end%-->H<!--%multi.begin%-->[%Title%]<!--%multi.end%-->F", src, {2}, opts("D"))
                  .page,
              "<!--%multi.end%-->H[Two]<!--%multi.end%-->F");
    // Only the first block repeats; a second one is footer text, left as it is.
    EXPECT_EQ(fillMulti("<!--%multi.begin%-->%Title%<!--%multi.end%--><!--%multi.begin%-->%Title%<!--%multi.end%-->",
                        src, {1, 3}, opts("D"))
                  .page,
              "One<!--%multi.end%-->Three<!--%multi.end%--><!--%multi.begin%-->%Title%<!--%multi.end%-->");
    // The begin marker alone makes a template a multi-title one; the end marker is not needed, and
    // the case has to match.
    EXPECT_TRUE(isMultiTemplate("x<!--%multi.begin%-->"));
    EXPECT_FALSE(isMultiTemplate("x<!--%MULTI.begin%-->"));
}

TEST(ReportFill, MultiHasNoLimitOnTitles)
{
    MapSource src;
    std::vector<long long> ids;
    for (long long i = 1; i <= 10050; ++i) {
        // The title text is its own number, so the end of the page shows both that the last title
        // was reached and that the order was kept.
        src.add(i, {{"Title", QString::number(i)}});
        ids.push_back(i);
    }
    const FillResult r = fillMulti("<!--%multi.begin%-->%Title%,<!--%multi.end%-->", src, ids, opts("T"));
    EXPECT_EQ(r.titlesFilled, 10050);
    EXPECT_TRUE(r.page.endsWith("10049,<!--%multi.end%-->10050,<!--%multi.end%-->"));
}

TEST(ReportFill, PageBytesAreWindows1252WithReferencesForTheRest)
{
    // Characters of Windows-1252 become one byte, such as the euro sign as 0x80; others become
    // decimal references, U+65E5 as 26085. The last one is a surrogate pair in the QString, yet it
    // must give a single reference, 128512, and not one for each half.
    EXPECT_EQ(encodePage(QString::fromUtf8("caf\u00e9 \u20ac \u65e5 \U0001F600")),
              QByteArray("caf\xe9 \x80 &#26085; &#128512;"));
}
