#pragma once
#include <QString>
#include <QUrl>
#include <optional>

namespace platform {
class SettingsStore;
}

namespace online {

// The outside sites are settings, so a site that moves (or a test server)
// needs no new program. Each value is a scheme and host, some with a path.
struct OnlineHosts {
    QString IMDb;            // "HostIMDb": scheme and host, no trailing slash
    QString IMDbImages;      // "HostIMDbImages": where the rating and sound images live
    QString ImageEntertainment;  // "HostIE": ends in "/imagesite/"
    QString DVDEmpire;       // "HostDVDE": ends in "/"
    QString Maker;           // "HostMaker": the maker's web service, ends in "/"
    // Sites the main window's links open, each ending in "/".
    QString DVDExpress;      // "HostDVDExpress"
    QString DVDTown;         // "HostDVDTown"
    QString Amazon;          // "HostAmazon"
    QString BigStar;         // "HostBigStar"
    QString ReaderMaker;     // "HostReaderMaker": the bar-code reader maker's site
    QString ShopSearch;      // "HostShopSearch": the maker's shop title-search page, a whole address

    // Reads the settings; a missing, empty or non-web value gives the default.
    static OnlineHosts fromSettings(const platform::SettingsStore& settings);
    static OnlineHosts defaults();
};

// How long a page of an outside site may keep us waiting without an answer,
// in ms: the setting "DownloadTimeout" in seconds, 1 to 600, 30 when unset.
int DownloadTimeoutMs(const platform::SettingsStore& settings);

// Percent-encodes a search text for a query value: a space becomes "+",
// letters, digits and "-._~" stay, every other byte of its UTF-8 form is %XX.
QString EncodeQueryValue(const QString& text);

// The 7-digit IMDb title number of a candidate key ("/Title?0123456-3"),
// or nothing when the key does not carry one.
std::optional<QString> ImdbTitleNumber(const QString& candidateKey);

// Search and detail addresses of the IMDb look-up.
QUrl ImdbSearchUrl(const OnlineHosts& hosts, const QString& title, const QString& year);
QUrl ImdbTitleUrl(const OnlineHosts& hosts, const QString& titleNumber);
QUrl ImdbCreditsUrl(const OnlineHosts& hosts, const QString& titleNumber);
QUrl ImdbDiscsUrl(const OnlineHosts& hosts, const QString& titleNumber, bool laserDisc);
QUrl ImdbRegisterUrl(const OnlineHosts& hosts);

} // namespace online
