#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QDeadlineTimer;
class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// The Internet transfer of the program: one page at a time, fetched
// synchronously. While a fetch runs, a local event loop keeps the windows
// painting and answering, so a dialog can show progress and be closed (which
// calls cancel()). A fetch ends with the page, an error, a time-out without
// data, its overall deadline, or cancel().
class Http : public QObject {
    Q_OBJECT
public:
    enum class Error { None, InvalidAddress, Busy, Refused, HostNotFound, TimedOut, Closed,
                       HttpStatus, TooLarge, BadRedirect, Cancelled, Network };

    struct Result {
        Error error = Error::None;
        QString message;        // a sentence for the user; empty when ok
        int status = 0;         // HTTP status, 0 when none came
        QByteArray body;        // empty unless ok
        QByteArray contentType; // the Content-Type header as sent
        QUrl finalUrl;          // after redirects
        bool ok() const { return error == Error::None; }
    };

    explicit Http(QObject* parent = nullptr);
    ~Http() override;

    // Time without any data after which a fetch gives up (default 30 s).
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }
    // Largest page accepted (default 16 MB).
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    qint64 maxBytes() const { return maxBytes_; }
    // Time for the whole fetch, redirects included, however steadily data
    // comes (kDeadlineMs; tests shorten it).
    static constexpr int kDeadlineMs = 60 * 60 * 1000;
    void setDeadline(int ms) { deadlineMs_ = ms; }
    // Redirects followed before a fetch gives up.
    static constexpr int kMaxRedirects = 5;

    // Only http and https; redirects are followed to http and https only,
    // within the site of the address asked for, never twice to one address.
    // A fetch succeeds only with a final 2xx answer whose whole body came.
    Result fetchBytes(const QUrl& url);
    // The same, with the page decoded to text (see decodePage).
    Result fetchText(const QUrl& url, QString* text);

    // Ends the running fetch with Error::Cancelled; nothing when idle.
    void cancel();
    bool busy() const { return reply_ != nullptr; }

    // Whether a redirect from one address to another stays on the site
    // asked for: the same host, or a host under the same domain (the last
    // two labels of the name, three under a country's second level such as
    // "co.uk"); a numeric address only to itself.
    static bool sameSite(const QUrl& from, const QUrl& to);

    // Decodes a page by the charset of its Content-Type header, else of its
    // <meta> tag, else as Windows-1252 (the pages' traditional code page).
    static QString decodePage(const QByteArray& body, const QByteArray& contentType = QByteArray());
    // The charset named in a Content-Type value or in a page's first <meta>
    // tags, lower-cased; empty when none.
    static QByteArray charsetOf(const QByteArray& contentType);
    static QByteArray metaCharset(const QByteArray& body);

signals:
    // received and total bytes so far; total is -1 while unknown.
    void progress(qint64 received, qint64 total);

private:
    // One request without following redirects: a redirect's address comes
    // back in *location, with no error.
    Result fetchOne(const QUrl& url, const QUrl& asked, const QDeadlineTimer& deadline, QUrl* location);

    QNetworkAccessManager* nam_;
    QNetworkReply* reply_ = nullptr;
    int timeoutMs_ = 30000;
    int deadlineMs_ = kDeadlineMs;
    qint64 maxBytes_ = 16 * 1024 * 1024;
};

} // namespace platform
