/*
 * Builds the web addresses of the online look-ups from host settings. Each setting is checked,
 * replaced by its default if unusable, and brought to a fixed form of trailing slash, so that the
 * address functions can simply append a path. Search texts are encoded before they enter a query,
 * and title numbers are checked again before they enter a detail address.
 */
#include "online/OnlineHosts.h"

#include "core/SettingsStore.h"

#include <QRegularExpression>

namespace online {

namespace {

// Gives the trimmed setting, or def when it is empty or not an http or https address with a host.
// A bare host name without a scheme parses as a path, has no host and so gives def.
QString hostSetting(const platform::SettingsStore& s, const QString& key, const QString& def)
{
    const QString v = s.get(key).trimmed();
    if (v.isEmpty())
        return def;
    const QUrl url(v);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return def;
    return v;
}

// Removes all slashes at the end, since the paths appended later start with their own.
QString noTrailingSlash(QString s)
{
    while (s.endsWith('/'))
        s.chop(1);
    return s;
}

QString withTrailingSlash(QString s)
{
    if (!s.endsWith('/'))
        s += '/';
    return s;
}

} // namespace

int DownloadTimeoutMs(const platform::SettingsStore& settings)
{
    const long long seconds = settings.getInt(QStringLiteral("DownloadTimeout"), 30);
    // Limited before it is narrowed, so the result fits an int: 0 gives 1000 ms and 5000 gives
    // 600000 ms.
    return int(qBound(1LL, seconds, 600LL) * 1000);
}

OnlineHosts OnlineHosts::defaults()
{
    OnlineHosts h;
    h.IMDb = QStringLiteral("https://www.imdb.com");
    h.IMDbImages = QStringLiteral("https://i.imdb.com");
    h.ImageEntertainment = QStringLiteral("http://ie.example.com/imagesite/");
    h.DVDEmpire = QStringLiteral("http://dvdempire.example.com/");
    h.Maker = QStringLiteral("http://www.example.com/");
    h.DVDExpress = QStringLiteral("http://dvdexpress.example.com/");
    h.DVDTown = QStringLiteral("http://dvdtown.example.com/");
    h.Amazon = QStringLiteral("http://amazon.example.com/");
    h.BigStar = QStringLiteral("http://bigstar.example.com/");
    h.ReaderMaker = QStringLiteral("http://reader.example.com/");
    h.ShopSearch = QStringLiteral("http://www.example.com/shop/search.php");
    return h;
}

// The slash rule is applied after the default is chosen, so it holds for defaults too. ShopSearch
// is a whole page address and keeps its ending as entered.
OnlineHosts OnlineHosts::fromSettings(const platform::SettingsStore& s)
{
    const OnlineHosts d = defaults();
    OnlineHosts h;
    h.IMDb = noTrailingSlash(hostSetting(s, "HostIMDb", d.IMDb));
    h.IMDbImages = noTrailingSlash(hostSetting(s, "HostIMDbImages", d.IMDbImages));
    h.ImageEntertainment = withTrailingSlash(hostSetting(s, "HostIE", d.ImageEntertainment));
    h.DVDEmpire = withTrailingSlash(hostSetting(s, "HostDVDE", d.DVDEmpire));
    h.Maker = withTrailingSlash(hostSetting(s, "HostMaker", d.Maker));
    h.DVDExpress = withTrailingSlash(hostSetting(s, "HostDVDExpress", d.DVDExpress));
    h.DVDTown = withTrailingSlash(hostSetting(s, "HostDVDTown", d.DVDTown));
    h.Amazon = withTrailingSlash(hostSetting(s, "HostAmazon", d.Amazon));
    h.BigStar = withTrailingSlash(hostSetting(s, "HostBigStar", d.BigStar));
    h.ReaderMaker = withTrailingSlash(hostSetting(s, "HostReaderMaker", d.ReaderMaker));
    h.ShopSearch = hostSetting(s, "HostShopSearch", d.ShopSearch);
    return h;
}

QString EncodeQueryValue(const QString& text)
{
    // Spaces are left out of the encoding and then turned into "+". A plus sign in the text is
    // already "%2B" by then, so the two stay distinct: "A+B C" becomes "A%2BB+C".
    QByteArray enc = text.toUtf8().toPercentEncoding(QByteArray(" "));
    enc.replace(' ', '+');
    return QString::fromLatin1(enc);
}

std::optional<QString> ImdbTitleNumber(const QString& candidateKey)
{
    // The running number is optional, and eight digits do not match. The number stays text, which
    // keeps leading zeros such as in "0123456".
    static const QRegularExpression form(QStringLiteral("^/Title\\?(\\d{7})(-\\d+)?$"));
    const auto m = form.match(candidateKey);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// A year is sent as both ends of the range: 1995 gives "&from_year=1995&to_year=1995". An empty
// year leaves out both.
QUrl ImdbSearchUrl(const OnlineHosts& hosts, const QString& title, const QString& year)
{
    QString s = hosts.IMDb + "/Tsearch?title=" + EncodeQueryValue(title);
    if (!year.isEmpty())
        s += "&from_year=" + EncodeQueryValue(year) + "&to_year=" + EncodeQueryValue(year);
    // The values are already encoded, so strict parsing is used: a malformed address becomes
    // invalid instead of being corrected.
    return QUrl(s, QUrl::StrictMode);
}

// The number is checked by the caller (ImdbTitleNumber); anything else
// yields an invalid address, never a different path.
static QUrl detailUrl(const OnlineHosts& hosts, const QString& path, const QString& number)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{7}$"));
    if (!digits.match(number).hasMatch())
        return QUrl();
    // The number is the whole query, without a name: "/Credits" and "0123456" give
    // "/Credits?0123456" after the host.
    return QUrl(hosts.IMDb + path + '?' + number, QUrl::StrictMode);
}

QUrl ImdbTitleUrl(const OnlineHosts& hosts, const QString& n) { return detailUrl(hosts, "/Title", n); }
QUrl ImdbCreditsUrl(const OnlineHosts& hosts, const QString& n) { return detailUrl(hosts, "/Credits", n); }
QUrl ImdbDiscsUrl(const OnlineHosts& hosts, const QString& n, bool laserDisc)
{
    return detailUrl(hosts, laserDisc ? "/Laserdisc" : "/DVD", n);
}
// Takes no title number, so it does not pass through detailUrl.
QUrl ImdbRegisterUrl(const OnlineHosts& hosts) { return QUrl(hosts.IMDb + "/register/personalize"); }

} // namespace online
