/*
 * Checks the functions that turn a title, its medium and a site into a web address, or into a
 * message when the site does not serve that medium. Made-up hosts and partner ids go in, and the
 * finished addresses are compared in encoded form, so escaping is tested along with the choice of
 * page. The remaining tests cover which editor pages a site can read, the shop search, and when a
 * typed address counts as entered.
 */
#include "online/WebLinks.h"

#include <gtest/gtest.h>

using namespace online;

namespace {

OnlineHosts hosts()
{
    OnlineHosts h = OnlineHosts::defaults();
    h.IMDb = "http://imdb.test";
    h.ImageEntertainment = "http://ie.test/imagesite/";
    h.DVDEmpire = "http://dvde.test/";
    h.DVDExpress = "http://express.test/";
    h.DVDTown = "http://town.test/";
    h.Amazon = "http://amazon.test/";
    h.BigStar = "http://bigstar.test/";
    h.ShopSearch = "http://shop.test/search.php";
    return h;
}

LinkPartners partners()
{
    LinkPartners p;
    p.DVDEmpire = "u1";
    p.Amazon = "tag-20";
    // The space shows that partner ids are escaped as well: it comes out as "aff=aff+3".
    p.BigStar = "aff 3";
    return p;
}

} // namespace

TEST(WebLinks, AddressesPerSiteAndMedium)
{
    struct Case {
        Site site;
        const char* title;
        const char* medium;
        const char* url;       // "" when nothing opens
        const char* message;   // "" when none
    };
    // A refused medium gives a message and no address, while an empty title for IMDb or IE gives
    // neither. In the article case ", a" is cut twice from "Tom, and Jerry, a Story", which leaves
    // "Tomnd Jerry Story".
    const Case cases[] = {
        {Site::IMDb, "Casablanca", "L", "http://imdb.test/Tsearch?Casablanca", ""},
        {Site::IMDb, "", "", "", ""},
        // Letters beyond Latin-1 stay, as UTF-8 in percent form.
        {Site::IMDb, "Łódź", "D", "http://imdb.test/Tsearch?%C5%81%C3%B3d%C5%BA", ""},
        {Site::BigStar, "Café Łódź", "D",
         "http://bigstar.test/exp/qsearch.ffr?aff=aff+3&type=title&query=Caf%C3%A9+%C5%81%C3%B3d%C5%BA", ""},
        {Site::IE, "Night of the Living Dead", "T",
         "http://ie.test/imagesite/search_result.asp?ProductFormat=VHS&Description=Night+of+the+Living+Dead", ""},
        {Site::IE, "Brazil", "L", "http://ie.test/imagesite/search_result.asp?ProductFormat=LD&Description=Brazil", ""},
        {Site::IE, "", "", "", ""},
        {Site::DVDExpress, "Abyss, The", "D",
         "http://express.test/consumer/Catalog_Frame.asp?q2=Abyss&pagename=splash_main", ""},
        // Every article is removed, also the one inside ", and".
        {Site::DVDExpress, "Tom, and Jerry, a Story", "D",
         "http://express.test/consumer/Catalog_Frame.asp?q2=Tomnd+Jerry+Story&pagename=splash_main", ""},
        {Site::DVDExpress, "Abyss", "T", "", "DVD Express can only be visited if you have selected a DVD Title."},
        {Site::DVDEmpire, "Alien & Co", "D",
         "http://dvde.test/Exec/search_movies.asp?userid=u1&string=Alien+%26+Co&pagename=splash_main", ""},
        {Site::DVDEmpire, "x", "", "", "DVD Empire can only be visited if you have selected a DVD Title."},
        {Site::DVDTown, "The Abyss", "L", "", "DVD Town can only be visited if you have selected a DVD Title."},
        {Site::Amazon, "Brazil", "T",
         "http://amazon.test/exec/obidos/external-search?mode=video&Search=Search&tag=tag-20&keyword=Brazil", ""},
        {Site::Amazon, "Brazil", "L", "",
         "The Amazon Shop can only be visited if you have selected a Tape or DVD Title."},
        {Site::BigStar, "Brazil", "D", "http://bigstar.test/exp/qsearch.ffr?aff=aff+3&type=title&query=Brazil", ""},
        {Site::BigStar, "Brazil", "T", "", "The BigStar Shop can only be visited if you have selected a DVD Title."},
    };
    for (const Case& c : cases) {
        const LinkOutcome o = SiteLink(c.site, hosts(), partners(), c.title, c.medium);
        // FullyEncoded keeps the percent forms; the default form of toString() would show some of
        // them decoded and hide an escaping mistake.
        EXPECT_EQ(o.url.toString(QUrl::FullyEncoded), QLatin1String(c.url)) << c.title;
        EXPECT_EQ(o.message, QLatin1String(c.message)) << c.title;
    }

    const LinkOutcome town = SiteLink(Site::DVDTown, hosts(), partners(), "The Abyss", "D", "Fox Home");
    // Spaces are "%20" here, whereas the query addresses of the shops in the table use "+".
    EXPECT_EQ(town.url.toString(QUrl::FullyEncoded), "http://town.test/dvdspec.asp?title=The%20Abyss&studio=Fox%20Home");
    EXPECT_EQ(SiteLink(Site::DVDTown, hosts(), partners(), "Łódź", "D", "Żubr").url.toString(QUrl::FullyEncoded),
              "http://town.test/dvdspec.asp?title=%C5%81%C3%B3d%C5%BA&studio=%C5%BBubr");
    // A title cannot add query keys or leave the site.
    const LinkOutcome odd = SiteLink(Site::IMDb, hosts(), partners(), "a&b=c#/../x", "D");
    EXPECT_EQ(odd.url.host(), "imdb.test");
    EXPECT_EQ(odd.url.path(), "/Tsearch");
    // An unescaped "#" would start a fragment, and the rest of the title would drop out of the
    // query.
    EXPECT_EQ(odd.url.fragment(), "");
}

TEST(WebLinks, PagesEachSiteReads)
{
    const std::pair<Site, QList<int>> reads[] = {
        {Site::IMDb, {0, 1, 2, 3, 4, 5}},  {Site::IE, {0, 2, 4, 5}},     {Site::DVDExpress, {0, 2, 4, 5}},
        {Site::DVDEmpire, {0, 2, 4, 5}},   {Site::DVDTown, {0, 2, 4, 5}}, {Site::Amazon, {0, 1, 2, 4, 5}},
        {Site::BigStar, {0, 2, 4, 5}},
    };
    // Page 6 is in none of the lists, so it checks that every site refuses a page past the last
    // one listed. Page 3 is read from IMDb alone, page 1 from IMDb and Amazon.
    for (const auto& [site, pages] : reads)
        for (int page = 0; page <= 6; ++page)
            EXPECT_EQ(SiteReadsPage(site, page), pages.contains(page)) << int(site) << " page " << page;
}

TEST(WebLinks, ShopSearchAndEnteredUrls)
{
    // Two spaces become two plus signs: the title is escaped as it stands, without being tidied.
    EXPECT_EQ(ShopSearchUrl(hosts(), "Night  of the Dead").toString(QUrl::FullyEncoded),
              "http://shop.test/search.php?s_combo=Title&wert=Night++of+the+Dead");
    EXPECT_EQ(ShopSearchUrl(hosts(), "Łódź").toString(QUrl::FullyEncoded),
              "http://shop.test/search.php?s_combo=Title&wert=%C5%81%C3%B3d%C5%BA");
    EXPECT_TRUE(IsUrlEntered("http://x.test/"));
    // The bare scheme counts as nothing entered, just like an empty text.
    EXPECT_FALSE(IsUrlEntered("http://"));
    EXPECT_FALSE(IsUrlEntered(""));
}
