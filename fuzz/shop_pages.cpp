// Pages of the two shop sites: search results and item pages. Candidate
// keys either make an address on the configured site or none at all, and
// what comes out is bounded by what came in.
#include "FuzzSupport.h"

#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"
#include "online/ShopParsers.h"

using namespace online;

namespace {

// Values may outgrow the page, but only within a fixed factor: a page of 100 characters allows
// 656, an empty one still 256.
void checkList(const PropertyList& list, const QString& page)
{
    for (const PropertyEntry& e : list.entries()) {
        FUZZ_CHECK(!e.Key.isEmpty(), page);
        FUZZ_CHECK(e.Value.size() <= 4 * page.size() + 256, e.Key + "\n" + e.Value.left(200));
    }
}

// An empty page must give no candidates, as their number is held to the page length. The flag
// selects both the address builder and the site its result is compared with.
void checkTitles(const ShopTitlesResult& r, const QString& page, bool ie, const OnlineHosts& hosts)
{
    FUZZ_CHECK(qsizetype(r.Candidates.size()) <= page.size(), page);
    for (const Candidate& c : r.Candidates) {
        FUZZ_CHECK(c.Text.size() <= page.size(), c.Text);
        const QUrl url = ie ? IEProductUrl(hosts, c.Key) : DVDEItemUrl(hosts, c.Key);
        const QUrl site(ie ? hosts.ImageEntertainment : hosts.DVDEmpire);
        // An empty address means the key was refused. Otherwise scheme, host and port must all
        // agree; a port absent on both sides compares equal as -1.
        FUZZ_CHECK(url.isEmpty() || (url.scheme() == site.scheme() && url.host() == site.host() &&
                                     url.port() == site.port()),
                   c.Key + " -> " + url.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The later size limits are measured against the text after this conversion, not against the
    // raw input.
    const QString page = KillHTMLChars(fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const OnlineHosts hosts = OnlineHosts::defaults();
    for (const char* medium : {"T", "D", "L"})
        checkTitles(ParseIETitles(page, QString::fromLatin1(medium)), page, true, hosts);
    checkTitles(ParseDVDETitles(page), page, false, hosts);

    const ShopOptions opt;
    // Each parser fills a list of its own, so a failed check points to the parser just run.
    PropertyList a, b, c;
    ParseIEDVD(page, opt, a);
    checkList(a, page);
    ParseIETapeLD(page, opt, b);
    checkList(b, page);
    ParseDVDEDVD(page, opt, c);
    checkList(c, page);
    return 0;
}
