#pragma once
// The addresses of the main window's web links and of the shop page: a
// search for the selected title on the outside film and shop sites.

#include "online/OnlineHosts.h"

#include <QString>
#include <QUrl>

namespace platform {
class SettingsStore;
}

namespace online {

enum class Site { IMDb, IE, DVDExpress, DVDEmpire, DVDTown, Amazon, BigStar };

// The partner identifiers the shop sites are sent ("PartnerDVDEmpire",
// "PartnerAmazon", "PartnerBigStar").
struct LinkPartners {
    QString DVDEmpire, Amazon, BigStar;
    static LinkPartners fromSettings(const platform::SettingsStore& s);
};

// The main-window pages (0 all titles .. 5 search results) whose selected
// row a site's link takes.
bool SiteReadsPage(Site site, int page);

// What a link does for the title and medium letter of the selected row
// (both empty when the page gives no title): open url, or show message, or
// nothing when both are empty. studio is the DVD's "Studio" (DVD Town).
struct LinkOutcome {
    QUrl url;
    QString message;
};
LinkOutcome SiteLink(Site site, const OnlineHosts& hosts, const LinkPartners& partners, const QString& title,
                     const QString& medium, const QString& studio = QString());

// The maker's shop title search shown on the shopping page.
QUrl ShopSearchUrl(const OnlineHosts& hosts, const QString& title);

// The reader maker's page the bar-code dialog's picture opens.
QUrl ReaderMakerUrl(const OnlineHosts& hosts);

// A title's stored web address counts as entered unless it is empty or
// only the "http://" every editor starts with.
bool IsUrlEntered(const QString& url);

} // namespace online
