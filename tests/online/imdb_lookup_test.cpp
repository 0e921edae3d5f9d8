/*
 * Follows the way from a title search to the values of one film, with a LoopbackServer handing out
 * fixture pages in place of the site. SearchIMDb turns title and year into a query and lists
 * candidates; LookupIMDbDetails takes a key such as "/Title?0034583-2" and fetches the title page,
 * the credits and, for discs, the editions, in that order. The pages are also kept as files in
 * appDir() until RemovePageFiles clears them. A failure in the chain yields no values, except that
 * a 404 for the editions just means there are none. Address building and host settings are tested
 * without a server.
 */
#include "LoopbackServer.h"
#include "online/ImdbLookup.h"
#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "testutil.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace online;
using platform::Http;

namespace {

// The macro must expand to a string literal, because the compiler joins it to the text beside it.
// Whether the file exists is not checked here.
QString fixturePath(const QString& name)
{
    return QStringLiteral(SCENECASE_TEST_SOURCE_DIR "/online/fixtures/") + name;
}

// Names under .test are reserved and belong to no real site, so an image address built from this
// cannot lead to one.
ImdbOptions options()
{
    ImdbOptions o;
    o.ImageAddress = "http://images.test";
    return o;
}

} // namespace

// The user's text must stay inside its own parameter: a bare "&" or "#" would end the value early,
// so "Tom & Jerry" goes out as "Tom+%26+Jerry". The year is sent as both ends of the range, and an
// empty year leaves out both parameters. The last case shows that the year is encoded as well and
// cannot add a parameter of its own.
TEST(OnlineHosts, SearchTextIsPercentEncodedIntoTheQuery)
{
    OnlineHosts h = OnlineHosts::defaults();
    h.IMDb = "http://127.0.0.1:8080";
    struct Case {
        QString title, year, query;
    };
    const Case cases[] = {
        {"Casablanca", "", "title=Casablanca"},
        {"The Third Man", "1949", "title=The+Third+Man&from_year=1949&to_year=1949"},
        {"Tom & Jerry", "", "title=Tom+%26+Jerry"},
        {"Am" + QString(QChar(0xE9)) + "lie", "", "title=Am%C3%A9lie"},
        {"a+b=c#d/../e?f", "", "title=a%2Bb%3Dc%23d%2F..%2Fe%3Ff"},
        {"x", "19&to_year=2000", "title=x&from_year=19%26to_year%3D2000&to_year=19%26to_year%3D2000"},
    };
    for (const Case& c : cases) {
        const QUrl url = ImdbSearchUrl(h, c.title, c.year);
        EXPECT_EQ(url.path(), "/Tsearch");
        // The default form of query() decodes some of the escapes, which would hide the very thing
        // compared here.
        EXPECT_EQ(url.query(QUrl::FullyEncoded), c.query) << c.title.toStdString();
    }
}

// A key is "/Title?", seven digits and, if present, a dash with a further number that is dropped.
// Six or eight digits, a path in place of the number or a missing slash give no value.
TEST(OnlineHosts, DetailAddressesTakeOnlyASevenDigitNumber)
{
    OnlineHosts h = OnlineHosts::defaults();
    h.IMDb = "http://imdb.test";
    EXPECT_EQ(ImdbTitleNumber("/Title?0034583-12"), QString("0034583"));
    EXPECT_EQ(ImdbTitleNumber("/Title?0034583"), QString("0034583"));
    for (const char* bad : {"/Title?003458", "/Title?00345831-1", "/Title?../../x-1", "Title?0034583-1", ""})
        EXPECT_FALSE(ImdbTitleNumber(bad).has_value()) << bad;
    EXPECT_EQ(ImdbTitleUrl(h, "0034583").toString(), "http://imdb.test/Title?0034583");
    EXPECT_EQ(ImdbCreditsUrl(h, "0034583").toString(), "http://imdb.test/Credits?0034583");
    // The flag picks the kind of disc: false asks for the DVD page, true for the laserdisc page.
    EXPECT_EQ(ImdbDiscsUrl(h, "0034583", false).toString(), "http://imdb.test/DVD?0034583");
    EXPECT_EQ(ImdbDiscsUrl(h, "0034583", true).toString(), "http://imdb.test/Laserdisc?0034583");
    // The address builder checks the number itself, so a caller that skipped ImdbTitleNumber gets
    // an invalid QUrl and not an address elsewhere on the site.
    EXPECT_FALSE(ImdbTitleUrl(h, "../etc").isValid());
}

class OnlineSettings : public TempHome {};

// Closing slashes are evened out on reading, as the code that appends paths relies on them: the
// IMDb base has none, since "/Title" brings its own, while the DVDEmpire base gets one if it is
// missing.
TEST_F(OnlineSettings, HostsAreSettingsWithWebDefaults)
{
    platform::SettingsStore s;
    const OnlineHosts d = OnlineHosts::fromSettings(s);
    EXPECT_EQ(d.IMDb, OnlineHosts::defaults().IMDb);
    EXPECT_FALSE(d.IMDb.endsWith('/'));
    EXPECT_TRUE(d.ImageEntertainment.endsWith("/imagesite/"));
    EXPECT_TRUE(d.DVDEmpire.endsWith('/'));

    s.save("HostIMDb", "http://127.0.0.1:9999/");
    s.save("HostDVDE", "http://dvd.test");
    s.save("HostIE", "file:///etc/");   // not a web address: the default stays
    const OnlineHosts h = OnlineHosts::fromSettings(s);
    EXPECT_EQ(h.IMDb, "http://127.0.0.1:9999");
    EXPECT_EQ(h.DVDEmpire, "http://dvd.test/");
    // Compared with the value read before anything was saved, so a rejected setting behaves as if
    // it had not been set.
    EXPECT_EQ(h.ImageEntertainment, d.ImageEntertainment);
}

// Gives each test a server of its own and points the IMDb host at it. The other hosts keep their
// web defaults, so tests built on this should fetch from the IMDb host only.
class ImdbLookup : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE(server.listening());
        hosts = OnlineHosts::defaults();
        hosts.IMDb = server.base();
        http.setTimeout(2000);
    }
    // Serving a route again replaces its earlier answer, which the tests use to change a page
    // between fetches. A failed ASSERT leaves only this helper: the failure is recorded, but the
    // calling test goes on.
    void serve(const QString& route, const QString& file)
    {
        ASSERT_TRUE(server.setFile(route, fixturePath(file))) << file.toStdString();
    }
    QByteArray pageFile(const QString& name) const { return readAll(appDir() + name); }

    // Members are destroyed in reverse order, so http goes before the server it talks to.
    LoopbackServer server;
    OnlineHosts hosts;
    Http http;
};

TEST_F(ImdbLookup, SearchFetchesTheEncodedAddressKeepsThePageFileAndListsCandidates)
{
    serve("/Tsearch", "search_results.html");
    const auto out = SearchIMDb(http, hosts, appDir(), "Casa & Blanca", "1942");
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(out.titles.Candidates.size(), 3u);
    EXPECT_EQ(server.requests(), QStringList{"/Tsearch?title=Casa+%26+Blanca&from_year=1942&to_year=1942"});
    // The page file holds the page's bytes unchanged.
    QFile f(fixturePath("search_results.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(pageFile("temptitles.dwl"), f.readAll());
}

// Three outcomes are kept apart. No match is a success with a message to show; a denied search
// sets PermissionDenied and leaves the message empty, so the caller can make the registration
// offer instead; a failed fetch clears ok and says why.
TEST_F(ImdbLookup, SearchOutcomesForEmptyDeniedAndFailedSearches)
{
    serve("/Tsearch", "search_none.html");
    auto none = SearchIMDb(http, hosts, appDir(), "zzz", "");
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.message, "No Titles match the entered query.");
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().last(), "/Tsearch?title=zzz");

    serve("/Tsearch", "search_denied.html");
    auto denied = SearchIMDb(http, hosts, appDir(), "x", "");
    EXPECT_TRUE(denied.titles.PermissionDenied);
    EXPECT_TRUE(denied.message.isEmpty());

    // The offer, answered No: nothing else happens.
    platform::Dialogs::setNextAnswer(platform::Dialogs::Answer::No);
    EXPECT_FALSE(OfferImdbRegistration(nullptr, hosts));
    // Exactly one dialog: the denied search before it opened none of its own.
    ASSERT_EQ(platform::Dialogs::shown().size(), 1u);
    EXPECT_EQ(platform::Dialogs::shown()[0].text, ImdbPermissionText());
    EXPECT_TRUE(ImdbPermissionText().contains("Cookie-enabled.\n\nWould you like to register now?"));
    EXPECT_EQ(platform::Dialogs::shown()[0].title, "Korvel Scenecase");
    EXPECT_EQ(platform::Dialogs::shown()[0].buttons, platform::Dialogs::Buttons::YesNo);

    // A dead host: a clear message and an empty page file.
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    server.setResponse("/Tsearch", hang);
    http.setTimeout(300);
    auto dead = SearchIMDb(http, hosts, appDir(), "x", "");
    EXPECT_FALSE(dead.ok);
    EXPECT_TRUE(dead.message.contains("did not answer")) << dead.message.toStdString();
    EXPECT_TRUE(dead.titles.Candidates.empty());
    // Checked before the content, since an empty result on its own might also come from a file
    // that is not there.
    EXPECT_TRUE(QFile::exists(appDir() + "temptitles.dwl"));
    // The search before this one left its page in the same file. It has to be emptied, or the old
    // page could be taken for the answer to the failed search.
    EXPECT_TRUE(pageFile("temptitles.dwl").isEmpty());

    hosts.IMDb = QStringLiteral("http://127.0.0.1:%1").arg(LoopbackServer::closedPort());
    auto refused = SearchIMDb(http, hosts, appDir(), "x", "");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains("refused")) << refused.message.toStdString();
}

TEST_F(ImdbLookup, DvdChainFetchesTitleCreditsAndEditions)
{
    serve("/Title", "title.html");
    serve("/Credits", "credits.html");
    serve("/DVD", "discs_dvd.html");
    QList<int> bar;
    // The "-2" at the end of the key does not reach the server, and "D" asks for the DVD editions
    // as the third page.
    const auto out = LookupIMDbDetails(http, hosts, appDir(), "/Title?0034583-2", "D", options(),
                                       [&](int v) { bar << v; });
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(server.requests(), (QStringList{"/Title?0034583", "/Credits?0034583", "/DVD?0034583"}));
    // The exact steps are pinned, including the final 6 that is reported twice; a changed number
    // of progress calls in the chain shows up here.
    EXPECT_EQ(bar, (QList<int>{1, 2, 3, 4, 5, 6, 6}));
    EXPECT_EQ(out.properties.value("Title"), "Casablanca");
    EXPECT_EQ(out.properties.value("Director"), "Michael Curtiz");
    ASSERT_EQ(out.editions.size(), 2u);
    for (const char* f : {"tempmaindetails.dwl", "tempcredits.dwl", "tempdiscs.dwl"})
        EXPECT_FALSE(pageFile(f).isEmpty()) << f;

    // Picking an edition reads the page the chain kept.
    PropertyList props = out.properties;
    // Works on a copy of the chain's values and adds those of the edition picked, with no further
    // request to the server.
    ASSERT_TRUE(ParseIMDbDiscsDVDDetails(out.editionsPage, out.editions[0], options(), props));
    EXPECT_EQ(props.value("Studio"), "Warner Home Video");

    // Also covers the search page, which this test never fetched, so a file that is not there must
    // not stop the others from being removed.
    RemovePageFiles(appDir());
    for (const char* f : {"tempmaindetails.dwl", "tempcredits.dwl", "tempdiscs.dwl", "temptitles.dwl"})
        EXPECT_FALSE(QFile::exists(appDir() + f)) << f;
}

// A tape ends the chain after two pages, yet the progress still runs to 6, so a bar does not stop
// short.
TEST_F(ImdbLookup, TapeFetchesNoEditionsAndMissingEditionsPageMeansNone)
{
    serve("/Title", "title.html");
    serve("/Credits", "credits.html");
    QList<int> bar;
    const auto tape = LookupIMDbDetails(http, hosts, appDir(), "/Title?0034583-1", "T", options(),
                                        [&](int v) { bar << v; });
    ASSERT_TRUE(tape.ok);
    EXPECT_EQ(server.requests(), (QStringList{"/Title?0034583", "/Credits?0034583"}));
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.last(), 6);
    EXPECT_TRUE(tape.editions.empty());
    EXPECT_FALSE(QFile::exists(appDir() + "tempdiscs.dwl"));

    // No laserdisc page on the site (404): straight to the values.
    server.clearRequests();
    // "/Laserdisc" has no route and is answered with 404. Only the editions page is treated this
    // mildly: the same status for the title page fails the whole lookup. The progress callback is
    // optional and left out here.
    const auto ld = LookupIMDbDetails(http, hosts, appDir(), "/Title?0034583-1", "L", options());
    ASSERT_TRUE(ld.ok) << ld.message.toStdString();
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().last(), "/Laserdisc?0034583");
    EXPECT_TRUE(ld.editions.empty());
    EXPECT_TRUE(ld.properties.contains("Cast"));
}

// A title page without the expected structure is not an error: the fetch worked, so the chain
// carries on and the credits still supply the director.
TEST_F(ImdbLookup, APageOfAnotherLayoutGivesWhatItHoldsAndTheChainGoesOn)
{
    serve("/Title", "title_nostructure.html");
    serve("/Credits", "credits.html");
    serve("/DVD", "discs_dvd.html");
    const auto out = LookupIMDbDetails(http, hosts, appDir(), "/Title?0034583-1", "D", options());
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(out.properties.value("Title"), "");
    // Tells an entry that is present but empty from one that was never made.
    EXPECT_TRUE(out.properties.contains("Title"));
    EXPECT_EQ(out.properties.value("Director"), "Michael Curtiz");
    EXPECT_EQ(out.editions.size(), 2u);
    EXPECT_EQ(server.requests(), (QStringList{"/Title?0034583", "/Credits?0034583", "/DVD?0034583"}));
}

TEST_F(ImdbLookup, AnyFailureInTheChainOffersNoValuesAtAll)
{
    serve("/Title", "title.html");
    serve("/Credits", "credits.html");
    serve("/DVD", "discs_dvd.html");

    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* inMessage;
    };
    // The cases capture these answers by reference, so they have to live until the loop is done.
    LoopbackServer::Response early;
    early.body = QByteArray(4000, 'x');
    early.mode = LoopbackServer::Mode::CloseEarly;
    LoopbackServer::Response hang;
    hang.mode = LoopbackServer::Mode::Hang;
    LoopbackServer::Response missing;
    missing.status = 404;
    missing.reason = "Not Found";
    const Case cases[] = {
        {"title page missing", [&] { server.setResponse("/Title", missing); }, "404"},
        {"credits cut off", [&] { server.setResponse("/Credits", early); }, "closed the connection"},
        {"editions page hangs", [&] { server.setResponse("/DVD", hang); }, "did not answer"},
    };
    http.setTimeout(300);
    for (const Case& c : cases) {
        // The case before has broken one of the routes; restoring all three makes sure that only
        // the page named in this case fails.
        serve("/Title", "title.html");
        serve("/Credits", "credits.html");
        serve("/DVD", "discs_dvd.html");
        c.breakIt();
        const auto out = LookupIMDbDetails(http, hosts, appDir(), "/Title?0034583-1", "D", options());
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.contains(c.inMessage)) << c.name << ": " << out.message.toStdString();
        // When the editions page hangs, title and credits have already arrived, and still nothing
        // of them is handed out: the caller gets the full set of values or none.
        EXPECT_TRUE(out.properties.entries().empty()) << c.name;
        EXPECT_TRUE(out.editions.empty()) << c.name;
    }

    // A key without a title number is never turned into an address.
    server.clearRequests();
    const auto bad = LookupIMDbDetails(http, hosts, appDir(), "/Title?../../etc-1", "D", options());
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.message.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}
