/*
 * Turns a title, a medium letter and, for one shop, a studio into the address of a search on an
 * outside site, without requesting anything itself. SiteReadsPage tells which main-window pages
 * may supply the title, and SiteLink answers with an address, a refusal message or nothing. Search
 * addresses are a base from OnlineHosts joined with a path and a query, whose free text has to be
 * encoded before address() parses the whole strictly.
 */
#include "online/WebLinks.h"

#include "core/SettingsStore.h"
#include "store/Common.h"

namespace online {

LinkPartners LinkPartners::fromSettings(const platform::SettingsStore& s)
{
    LinkPartners p;
    p.DVDEmpire = s.get(QStringLiteral("PartnerDVDEmpire"), QStringLiteral("scenecase"));
    p.Amazon = s.get(QStringLiteral("PartnerAmazon"), QStringLiteral("scenecase"));
    p.BigStar = s.get(QStringLiteral("PartnerBigStar"), QStringLiteral("scenecase"));
    return p;
}

// Page numbers outside 0 to 5 are refused for every site. Page 3 counts for IMDb alone, and page 1
// for IMDb and Amazon: page 1 gives true for Amazon and false for BigStar.
bool SiteReadsPage(Site site, int page)
{
    switch (site) {
    case Site::IMDb:
        return page >= 0 && page <= 5;
    case Site::Amazon:
        return page == 0 || page == 1 || page == 2 || page == 4 || page == 5;
    default:
        return page == 0 || page == 2 || page == 4 || page == 5;
    }
}

namespace {

// Blanks as "+", everything else but letters, digits and "-._~" as %XX.
QString plusEncoded(const QString& text) { return EncodeQueryValue(text); }

// Blanks as "%20".
QString percentEncoded(const QString& text) { return QString::fromLatin1(text.toUtf8().toPercentEncoding()); }

// Strict parsing makes an address with malformed characters invalid instead of repairing it, so an
// unencoded piece would cost the whole link.
QUrl address(const QString& s) { return QUrl(s, QUrl::StrictMode); }

LinkOutcome open(const QString& s) { return {address(s), QString()}; }
LinkOutcome refuse(const QString& message) { return {QUrl(), message}; }

const QString kDvdOnly = QStringLiteral(" can only be visited if you have selected a DVD Title.");

} // namespace

LinkOutcome SiteLink(Site site, const OnlineHosts& hosts, const LinkPartners& partners, const QString& title,
                     const QString& medium, const QString& studio)
{
    const bool dvd = medium == QLatin1String("D");
    switch (site) {
    case Site::IMDb:
        // A row with a medium but an empty title still opens the search, with empty text.
        if (title.isEmpty() && medium.isEmpty())
            return {};
        // This path brings its own leading slash; the shop paths below have none, so their base
        // addresses must end in one.
        return open(hosts.IMDb + QStringLiteral("/Tsearch?") + plusEncoded(title));
    case Site::IE: {
        QString format;
        if (medium == QLatin1String("T"))
            format = QStringLiteral("VHS");
        else if (medium == QLatin1String("D"))
            format = QStringLiteral("DVD");
        else if (medium == QLatin1String("L"))
            format = QStringLiteral("LD");
        // An unknown or empty medium gives neither address nor message, unlike the DVD shops,
        // which refuse with a text.
        if (format.isEmpty())
            return {};
        return open(hosts.ImageEntertainment + QStringLiteral("search_result.asp?ProductFormat=") + format +
                    QStringLiteral("&Description=") + plusEncoded(title));
    }
    case Site::DVDExpress: {
        if (!dvd)
            return refuse(QStringLiteral("DVD Express") + kDvdOnly);
        // The article is dropped from a copy, so "Matrix, The" is searched for as "Matrix".
        QString t = title;
        for (const char* article : {", The", ", the", ", A", ", a"})
            sc::ReplaceChar(t, QLatin1String(article), QString());
        return open(hosts.DVDExpress + QStringLiteral("consumer/Catalog_Frame.asp?q2=") + plusEncoded(t) +
                    QStringLiteral("&pagename=splash_main"));
    }
    case Site::DVDEmpire:
        if (!dvd)
            return refuse(QStringLiteral("DVD Empire") + kDvdOnly);
        return open(hosts.DVDEmpire + QStringLiteral("Exec/search_movies.asp?userid=") + plusEncoded(partners.DVDEmpire) +
                    QStringLiteral("&string=") + plusEncoded(title) + QStringLiteral("&pagename=splash_main"));
    case Site::DVDTown:
        if (!dvd)
            return refuse(QStringLiteral("DVD Town") + kDvdOnly);
        // Blanks go out as "%20" here, where the other sites get "+".
        return open(hosts.DVDTown + QStringLiteral("dvdspec.asp?title=") + percentEncoded(title) +
                    QStringLiteral("&studio=") + percentEncoded(studio));
    case Site::Amazon:
        // Tapes are accepted here besides DVDs; an "L" or an empty medium is refused.
        if (!dvd && medium != QLatin1String("T"))
            return refuse(QStringLiteral("The Amazon Shop can only be visited if you have selected a Tape or DVD Title."));
        return open(hosts.Amazon + QStringLiteral("exec/obidos/external-search?mode=video&Search=Search&tag=") +
                    plusEncoded(partners.Amazon) + QStringLiteral("&keyword=") + plusEncoded(title));
    case Site::BigStar:
        if (!dvd)
            return refuse(QStringLiteral("The BigStar Shop") + kDvdOnly);
        return open(hosts.BigStar + QStringLiteral("exp/qsearch.ffr?aff=") + plusEncoded(partners.BigStar) +
                    QStringLiteral("&type=title&query=") + plusEncoded(title));
    }
    return {};
}

QUrl ShopSearchUrl(const OnlineHosts& hosts, const QString& title)
{
    return address(hosts.ShopSearch + QStringLiteral("?s_combo=Title&wert=") + plusEncoded(title));
}

QUrl ReaderMakerUrl(const OnlineHosts& hosts) { return address(hosts.ReaderMaker + QStringLiteral("getcat.html")); }

bool IsUrlEntered(const QString& url) { return !url.isEmpty() && url != QLatin1String("http://"); }

} // namespace online
