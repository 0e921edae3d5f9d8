#pragma once
// The page parsers of the two shop sites of the look-up: the search and
// product pages of the first, the search and item pages of the second. Pure
// functions from page text to candidates and property values, like the
// film-site parsers in ImdbParsers.h.

#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"

#include <QString>
#include <QUrl>

namespace platform {
class SettingsStore;
}

namespace online {

// The separators the shop parsers join lists with.
struct ShopOptions {
    QString SepGenre = " / ", SepLanguages = " / ", SepSubtitles = " / ", SepExtras = " / ";

    static ShopOptions fromSettings(const platform::SettingsStore& s);
};

// What a shop search page gave: the candidates, or why there are none.
struct ShopTitlesResult {
    enum class Outcome { Listed, EmptyPage, NoTitles };
    Outcome outcome = Outcome::Listed;
    bool DirectHit = false;          // the search was answered with the item page
    std::vector<Candidate> Candidates;
};

// The messages of the two search parsers.
QString IEUnavailableText();
QString DVDEUnavailableText();
QString NoTitlesText();

// Search pages. medium is "T", "D" or "L" (the product format looked for).
ShopTitlesResult ParseIETitles(const QString& page, const QString& medium);
ShopTitlesResult ParseDVDETitles(const QString& page);

// Product and item pages; they add to list under the add-or-replace rule and
// finish it. A page without the markers still gives the entries that are
// always listed.
void ParseIEDVD(const QString& page, const ShopOptions& opt, PropertyList& list);
void ParseIETapeLD(const QString& page, const ShopOptions& opt, PropertyList& list);
void ParseDVDEDVD(const QString& page, const ShopOptions& opt, PropertyList& list);

// Search addresses; the text is percent-encoded.
QUrl IESearchUrl(const OnlineHosts& hosts, const QString& medium, const QString& title);
QUrl DVDESearchUrl(const OnlineHosts& hosts, const QString& title);
// Detail addresses from a candidate key. A key that does not have the shape
// the site's links have (a product number of digits; the item page path
// with a plain query) gives an invalid address, so nothing is requested.
QUrl IEProductUrl(const OnlineHosts& hosts, const QString& candidateKey);
QUrl DVDEItemUrl(const OnlineHosts& hosts, const QString& candidateKey);

} // namespace online
