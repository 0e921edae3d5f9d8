#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 for tests that fetch pages: it answers
// from canned responses by path (query included when a route names one),
// records every request line, and can misbehave on purpose (hang, close
// early, answer late). It runs in the test's thread; the fetch's own event
// loop drives it.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Normal,       // the whole answer
        Hang,         // accept, read, never answer
        HeadersOnly,  // headers, then silence (the body never comes)
        CloseEarly,   // headers announce the body, half of it comes, then close
        CloseAtOnce,  // close without a byte
        Late,         // the whole answer after delayMs
        Trickle       // headers, then one byte of the body every delayMs
    };
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Mode mode = Mode::Normal;
        int delayMs = 0;
    };

    explicit LoopbackServer(QObject* parent = nullptr);
    ~LoopbackServer() override;

    bool listening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" without a trailing slash.
    QString base() const;
    QUrl url(const QString& pathAndQuery) const;

    // A route is the request target without host: "/Tsearch?title=x" or
    // "/page". A route without "?" also answers requests with any query.
    void setResponse(const QString& route, const Response& r);
    void setPage(const QString& route, const QByteArray& body,
                 const QByteArray& contentType = "text/html");
    // Serves a file's bytes; false when it cannot be read.
    bool setFile(const QString& route, const QString& file, const QByteArray& contentType = "text/html");
    void setRedirect(const QString& route, const QByteArray& location, int status = 302);
    void clearRoutes() { routes_.clear(); }

    // The request targets in arrival order ("/Tsearch?title=a+b").
    QStringList requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // A port on 127.0.0.1 where nothing listens (taken and given back).
    static quint16 closedPort();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& r);

    QTcpServer* server_;
    QHash<QString, Response> routes_;
    QStringList requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
