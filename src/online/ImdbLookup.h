#pragma once
#include "online/ImdbParsers.h"
#include "online/OnlineHosts.h"
#include "core/Http.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace online {

// The page files of the look-up, in the program folder.
QString PageFileTitles();        // "temptitles.dwl"
QString PageFileMainDetails();   // "tempmaindetails.dwl"
QString PageFileCredits();       // "tempcredits.dwl"
QString PageFileDiscs();         // "tempdiscs.dwl"
// Deletes the four page files where they exist.
void RemovePageFiles(const QString& appDir);

// Fetches an address into a page file: the file is deleted first and then
// holds the page's bytes unchanged, or nothing when the fetch failed. text
// gets the page decoded once.
platform::Http::Result FetchPage(platform::Http& http, const QUrl& url, const QString& file, QString* text);

struct ImdbSearchOutcome {
    bool ok = false;          // the page came and was read
    QString message;          // for the user: why nothing is listed
    TitlesResult titles;
};

// The search of the look-up dialog: fetches the search page for a title and
// year and reads its candidates.
ImdbSearchOutcome SearchIMDb(platform::Http& http, const OnlineHosts& hosts, const QString& appDir,
                             const QString& title, const QString& year);

struct ImdbDetailsOutcome {
    bool ok = false;
    QString message;
    PropertyList properties;        // title-level values, bold and checked
    std::vector<Edition> editions;  // DVD or LaserDisc editions to pick from
    QString editionsPage;           // the page the editions' keys point into
};

// The detail chain for one candidate (an alternative title passes its
// parent's key): title page, credits page and, for a DVD or LaserDisc, the
// editions page. progress gets the bar's value, 1 to 6. The values are
// what the pages hold; when a page cannot be fetched the outcome holds a
// message and no values at all.
ImdbDetailsOutcome LookupIMDbDetails(platform::Http& http, const OnlineHosts& hosts, const QString& appDir,
                                     const QString& candidateKey, const QString& medium,
                                     const ImdbOptions& options,
                                     const std::function<void(int)>& progress = {});

// The account offer shown when the site refuses a search; opens the
// site's account page on Yes. True when the user said Yes.
bool OfferImdbRegistration(QWidget* owner, const OnlineHosts& hosts);

} // namespace online
