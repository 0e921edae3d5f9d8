#pragma once
// The main window's online commands: the two Download pages, the web links
// of Features > Online, Visit URL, and Buy Online with its shopping page.

#include "online/WebLinks.h"

class form_Main;

namespace platform {
class Browser;
}
namespace sc {
struct Module;
}

namespace online {

// Registers "DownloadDatabases", "DownloadCovershots", "OnlineIMDb",
// "OnlineIE", "OnlineDVDExpress", "OnlineDVDEmpire", "OnlineDVDTown",
// "OnlineAmazon", "OnlineBigStar", "OnlineURL" and "BuyOnline", the
// shopping page's close button and the cover-shot pairing by double-click.
void InstallOnlineCommands(sc::Module& m, form_Main& f);

// The handlers the commands run.
void VisitSite(sc::Module& m, form_Main& f, Site site);
void VisitURL(sc::Module& m, form_Main& f);
void BuyOnline(sc::Module& m, form_Main& f);

// The browser of the shopping page; nullptr until Buy Online first shows it.
platform::Browser* ShoppingBrowser(const form_Main& f);

} // namespace online
