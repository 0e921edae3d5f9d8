// Pages of the film database site, all seven parsers on any page: keys keep
// their form (only a title number ever reaches an address), and what comes
// out is bounded by what came in.
#include "FuzzSupport.h"

#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"

#include <QRegularExpression>

using namespace online;

namespace {

void checkList(const PropertyList& list, const QString& page)
{
    for (const PropertyEntry& e : list.entries()) {
        FUZZ_CHECK(!e.Key.isEmpty(), page);
        // Values are cut from the page (decoded, so never longer) and joined
        // with separators of at most three characters.
        FUZZ_CHECK(e.Value.size() <= 4 * page.size() + 256, e.Key + "\n" + e.Value.left(200));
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
    const QString raw = fuzz::utf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString page = KillHTMLChars(raw);
    FUZZ_CHECK(page.size() <= raw.size(), raw);
    static const QRegularExpression candidateKey(QStringLiteral("^/Title\\?\\d{7}-\\d+$"));
    static const QRegularExpression editionKey(QStringLiteral("^[DL][1-9]\\d*$"));
    const OnlineHosts hosts = OnlineHosts::defaults();

    const TitlesResult titles = ParseIMDbTitles(page);
    FUZZ_CHECK(qsizetype(titles.Candidates.size()) <= page.size(), page);
    for (const Candidate& c : titles.Candidates) {
        FUZZ_CHECK(candidateKey.match(c.Key).hasMatch(), c.Key);
        FUZZ_CHECK(c.Text.size() <= page.size(), c.Text);
        for (const QString& child : c.Children)
            FUZZ_CHECK(child.size() <= page.size(), child);
        const auto number = ImdbTitleNumber(c.Key);
        FUZZ_CHECK(number && number->size() == 7, c.Key);
        FUZZ_CHECK(ImdbTitleUrl(hosts, *number).host() == QUrl(hosts.IMDb).host(), c.Key);
    }

    ImdbOptions opt;
    opt.ImageAddress = hosts.IMDbImages;
    PropertyList main, credits;
    ParseIMDbMain(page, opt, main);
    checkList(main, page);
    ParseIMDbCredits(page, opt, credits);
    checkList(credits, page);

    for (bool ld : {false, true}) {
        const std::vector<Edition> editions = ld ? ParseIMDbDiscsLD(page) : ParseIMDbDiscsDVD(page);
        FUZZ_CHECK(qsizetype(editions.size()) <= page.size(), page);
        for (size_t i = 0; i < editions.size(); ++i) {
            const Edition& e = editions[i];
            FUZZ_CHECK(editionKey.match(e.Key).hasMatch(), e.Key);
            // Pieces of the page (they may overlap), or words the parser picks
            // ("Hong Kong", "???").
            for (const QString* v : {&e.Title, &e.Studio, &e.Released, &e.Country})
                FUZZ_CHECK(v->size() <= page.size() + 16, e.Key);
            if (i < 3) {
                PropertyList details;
                if (ld)
                    ParseIMDbDiscsLDDetails(page, e, opt, details);
                else
                    ParseIMDbDiscsDVDDetails(page, e, opt, details);
                checkList(details, page);
            }
        }
        // A key past the end of the page names no edition of it.
        Edition other;
        other.Key = QString(ld ? "L" : "D") + QString::number(page.size() + 1);
        PropertyList none;
        const bool took = ld ? ParseIMDbDiscsLDDetails(page, other, opt, none)
                             : ParseIMDbDiscsDVDDetails(page, other, opt, none);
        FUZZ_CHECK(!took && none.entries().empty(), other.Key);
    }
    return 0;
}
