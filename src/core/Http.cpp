/*
 * Fetches one web page at a time, blocking the caller in a local event loop, and decodes it to
 * text on request. fetchBytes() checks the address and follows redirects itself, calling
 * fetchOne() for one request per hop under a shared deadline. Timers, the size limit and cancel()
 * all end a transfer the same way: they mark the reply with a reason and abort it, and fetchOne()
 * turns the mark into a Result once the loop has quit. reply_ is set while a request runs and
 * serves as the busy flag.
 */
#include "core/Http.h"

#include "core/Win1252.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace platform {

namespace {

bool webScheme(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// The site a host belongs to: an address as it is, else its last two
// labels, or three under a country's second level ("example.co.uk").
QString siteOf(const QString& host)
{
    const QString h = host.toLower();
    if (h.isEmpty() || QHostAddress().setAddress(h))
        return h;
    const QStringList labels = h.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    qsizetype keep = 2;
    if (labels.size() >= 3 && labels.last().size() == 2 && labels[labels.size() - 2].size() <= 3)
        keep = 3;
    // The lower bound of 0 covers a single label such as "localhost", where 1 - 2 would be
    // negative.
    return labels.mid(std::max<qsizetype>(0, labels.size() - keep)).join(QLatin1Char('.'));
}

} // namespace

bool Http::sameSite(const QUrl& from, const QUrl& to)
{
    const QString site = siteOf(from.host());
    const QString host = to.host().toLower();
    return !site.isEmpty() && (host == site || host.endsWith(QLatin1Char('.') + site));
}

namespace {

QString hostOf(const QUrl& url)
{
    // port() is -1 when the address names none, and the host then stands alone.
    return url.port() > 0 ? url.host() + ':' + QString::number(url.port()) : url.host();
}

// The charset name after "charset=" in text, lower-cased, without quotes.
QByteArray charsetAfter(const QByteArray& text)
{
    const QByteArray lower = text.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    // 8 is the length of "charset=". From 'text/html; charset="UTF-8"' the loops skip the quote
    // and stop at the closing one, giving "utf-8".
    qsizetype i = at + 8;
    while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' '))
        ++i;
    qsizetype end = i;
    while (end < lower.size()) {
        const char c = lower[end];
        const bool nameChar = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == ':' || c == '.';
        if (!nameChar)
            break;
        ++end;
    }
    return lower.mid(i, end - i);
}

} // namespace

Http::Http(QObject* parent)
    : QObject(parent)
    , nam_(new QNetworkAccessManager(this))
{
}

Http::~Http()
{
    cancel();
}

void Http::cancel()
{
    if (reply_ && !reply_->isFinished()) {
        // The mark must be set before abort(), which finishes the reply and so lets fetchOne() go
        // on to read it.
        reply_->setProperty("scError", int(Error::Cancelled));
        reply_->abort();
    }
}

Http::Result Http::fetchBytes(const QUrl& url)
{
    Result r;
    r.finalUrl = url;
    // The local event loop can deliver a click that starts another fetch on this object while the
    // first still runs; it is turned away here and the first goes on undisturbed.
    if (reply_) {
        r.error = Error::Busy;
        r.message = tr("Another page is still being fetched.");
        return r;
    }
    if (!url.isValid() || !webScheme(url) || url.host().isEmpty()) {
        r.error = Error::InvalidAddress;
        r.message = tr("\"%1\" is not a web address.").arg(url.toDisplayString());
        return r;
    }

    const QString host = hostOf(url);
    // Started once for the whole chain, so a redirect gets the time that is left, not a fresh
    // allowance.
    const QDeadlineTimer deadline(deadlineMs_);
    // Holds the first address as well as the redirects. Paths are normalized so that "/a/../b" and
    // "/b" count as the same address.
    QList<QUrl> visited{url.adjusted(QUrl::NormalizePathSegments)};
    QUrl current = url;
    for (;;) {
        QUrl location;
        r = fetchOne(current, url, deadline, &location);
        if (!r.ok() || location.isEmpty())
            return r;
        // Redirects are followed here, one by one, so that each is checked
        // and the chain ends: a page may not send us to file:, to another
        // site, or round in a circle.
        const QUrl to = current.resolved(location);
        // Set ahead for the four refusals below; when the redirect is accepted, the next
        // fetchOne() replaces r entirely.
        r.error = Error::BadRedirect;
        if (!webScheme(to)) {
            r.message = tr("%1 sent us on to \"%2\", which is not a web address.").arg(host, to.toDisplayString());
            return r;
        }
        // Compared with the address first asked for, not the previous hop, so a chain cannot drift
        // away step by step.
        if (!sameSite(url, to)) {
            r.message = tr("%1 sent us on to \"%2\", another site; the page was not fetched.")
                            .arg(host, to.toDisplayString());
            return r;
        }
        if (visited.contains(to.adjusted(QUrl::NormalizePathSegments))) {
            r.message = tr("%1 sent us round in a circle; the page was not fetched.").arg(host);
            return r;
        }
        // The list already counts the first address: with five redirects followed it holds six
        // entries, and the sixth redirect is refused.
        if (visited.size() > kMaxRedirects) {
            r.message = tr("%1 sent us on more than %2 times; the page was not fetched.").arg(host).arg(kMaxRedirects);
            return r;
        }
        visited << to.adjusted(QUrl::NormalizePathSegments);
        current = to;
    }
}

Http::Result Http::fetchOne(const QUrl& url, const QUrl& asked, const QDeadlineTimer& deadline, QUrl* location)
{
    Result r;
    r.finalUrl = url;
    QNetworkRequest req(url);
    // Without this, Qt would follow redirects by its own policy and the checks in fetchBytes()
    // would not see them.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Scenecase/3.0"));
    QNetworkReply* reply = nam_->get(req);
    reply_ = reply;

    // The first failure we notice ourselves wins over what the reply
    // reports after abort().
    auto fail = [reply](Error e, const QString& message) {
        // An invalid QVariant means no reason has been noted yet; later calls still abort but
        // leave the first reason standing.
        if (!reply->property("scError").isValid()) {
            reply->setProperty("scError", int(e));
            reply->setProperty("scMessage", message);
        }
        reply->abort();
    };

    const QString host = hostOf(asked);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    connect(&idle, &QTimer::timeout, reply, [&] {
        fail(Error::TimedOut,
             tr("%1 did not answer within %2 seconds.").arg(host).arg((timeoutMs_ + 999) / 1000));
    });
    QTimer whole;
    whole.setSingleShot(true);
    connect(&whole, &QTimer::timeout, reply, [&] {
        fail(Error::TimedOut, tr("%1 did not send the whole page within %2 seconds.")
                                  .arg(host)
                                  .arg((deadlineMs_ + 999) / 1000));
    });
    // Headers and data restart the idle timer; the timer for the whole fetch is never restarted.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { idle.start(timeoutMs_); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        idle.start(timeoutMs_);
        // total is the announced size, so an oversized page can be stopped before its body comes.
        // While it is -1, unknown, the received count alone decides.
        if (received > maxBytes_ || total > maxBytes_) {
            fail(Error::TooLarge, tr("The page from %1 is larger than %2 KB.").arg(host).arg(maxBytes_ / 1024));
            return;
        }
        emit progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    idle.start(timeoutMs_);
    // With the deadline already spent the timer gets 0 and fires as soon as the loop runs.
    whole.start(int(std::max<qint64>(0, deadline.remainingTime())));
    // A reply that has already finished will not signal again, and the loop would then wait
    // without end.
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    whole.stop();
    // Nothing of this call may be reached once it has returned.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    QObject::disconnect(&idle, nullptr, nullptr, nullptr);
    QObject::disconnect(&whole, nullptr, nullptr, nullptr);

    reply_ = nullptr;
    // Deletion waits for a later return to the event loop, so the reply can still be read below.
    reply->deleteLater();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->rawHeader("Content-Type");

    // Looked at before the status and Qt's own error, since an aborted reply may already carry a
    // good status and reports the abort as its error.
    if (reply->property("scError").isValid()) {
        r.error = Error(reply->property("scError").toInt());
        r.message = r.error == Error::Cancelled ? tr("The transfer was cancelled.")
                                                : reply->property("scMessage").toString();
        return r;
    }
    const bool redirect = r.status == 301 || r.status == 302 || r.status == 303 || r.status == 307 ||
                          r.status == 308;
    // A redirect status without a Location header falls through and is reported as an HTTP status
    // error.
    if (redirect && reply->error() == QNetworkReply::NoError && reply->hasRawHeader("Location")) {
        // The caller checks and follows it.
        *location = QUrl::fromEncoded(reply->rawHeader("Location"));
        return r;
    }
    // Comes before the switch because Qt also reports answers such as 404 as reply errors, and the
    // server's own status says more. Status 0, no answer, goes on to the switch.
    if (r.status != 0 && (r.status < 200 || r.status >= 300)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        r.error = Error::HttpStatus;
        r.message = tr("%1 answered \"%2 %3\".").arg(host).arg(r.status).arg(reason).trimmed();
        return r;
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
        r.error = Error::Refused;
        r.message = tr("The connection to %1 was refused.").arg(host);
        return r;
    case QNetworkReply::HostNotFoundError:
        r.error = Error::HostNotFound;
        // Names the host of this hop, not the one asked for, since a redirect's target may be the
        // name that failed.
        r.message = tr("The host %1 could not be found.").arg(url.host());
        return r;
    case QNetworkReply::RemoteHostClosedError:
        r.error = Error::Closed;
        r.message = tr("%1 closed the connection before the page was complete.").arg(host);
        return r;
    case QNetworkReply::TimeoutError:
        r.error = Error::TimedOut;
        r.message = tr("%1 did not answer in time.").arg(host);
        return r;
    default:
        r.error = Error::Network;
        r.message = tr("The page could not be fetched from %1: %2").arg(host, reply->errorString());
        return r;
    }
    if (r.status == 0) {
        r.error = Error::Network;
        r.message = tr("%1 sent no answer that could be read.").arg(host);
        return r;
    }
    r.body = reply->readAll();
    // The limit is applied again to the bytes actually read; the body is cleared because a failed
    // result carries none.
    if (r.body.size() > maxBytes_) {
        r.body.clear();
        r.error = Error::TooLarge;
        r.message = tr("The page from %1 is larger than %2 KB.").arg(host).arg(maxBytes_ / 1024);
    }
    return r;
}

Http::Result Http::fetchText(const QUrl& url, QString* text)
{
    Result r = fetchBytes(url);
    // text may be null; after a failure it is emptied, so no old page is left in it.
    if (text)
        *text = r.ok() ? decodePage(r.body, r.contentType) : QString();
    return r;
}

QByteArray Http::charsetOf(const QByteArray& contentType)
{
    return charsetAfter(contentType);
}

QByteArray Http::metaCharset(const QByteArray& body)
{
    // Only the head matters; a charset named deep in the text is page content.
    const QByteArray head = body.left(4096).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        const qsizetype end = head.indexOf('>', at);
        // Searching the whole tag for "charset=" covers both the charset attribute and a content
        // value that contains it. A tag without ">" is taken to the end of the head.
        const QByteArray tag = head.mid(at, end < 0 ? -1 : end - at);
        const QByteArray cs = charsetAfter(tag);
        if (!cs.isEmpty())
            return cs;
        // No later tag can be told apart after an unclosed one, and end, being -1, would not move
        // the search forward.
        if (end < 0)
            break;
        at = end;
    }
    return {};
}

QString Http::decodePage(const QByteArray& body, const QByteArray& contentType)
{
    // A UTF-8 byte order mark outranks header and meta tag; its three bytes are left out of the
    // text.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QByteArray cs = charsetOf(contentType);
    if (cs.isEmpty())
        cs = metaCharset(body);
    if (cs == "utf-8" || cs == "utf8")
        return QString::fromUtf8(body);
    // Latin-1 and ASCII labels mean Windows-1252 on the web.
    if (cs.isEmpty() || cs == "windows-1252" || cs == "cp1252" || cs == "x-cp1252" || cs == "iso-8859-1"
        || cs == "iso8859-1" || cs == "latin1" || cs == "l1" || cs == "us-ascii" || cs == "ascii")
        return win1252::decode(body);
    // An unknown charset name gives an invalid decoder, and bytes that do not fit the named
    // charset set its error flag. Either way the whole body is decoded as Windows-1252 instead.
    QStringDecoder decoder(cs.constData());
    if (decoder.isValid()) {
        QString text = decoder(body);
        if (!decoder.hasError())
            return text;
    }
    return win1252::decode(body);
}

} // namespace platform
