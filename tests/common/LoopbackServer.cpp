/*
 * Serves canned HTTP responses on the loopback address, one request per connection. A new
 * connection gets an empty buffer in pending_; onReadable gathers bytes there until the headers
 * end, records the target, picks a response and hands it to answer, which writes as much of it as
 * its mode asks. Routes are looked up when a request is complete, so a test sets them before it
 * fetches. Everything runs from Qt signals, so nothing is served unless this object's thread runs
 * an event loop.
 */
#include "LoopbackServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

LoopbackServer::LoopbackServer(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() then reports. A failed listen shows
    // only through listening().
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackServer::onConnection);
}

LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::listening() const { return server_->isListening(); }
quint16 LoopbackServer::port() const { return server_->serverPort(); }
QString LoopbackServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
QUrl LoopbackServer::url(const QString& pathAndQuery) const { return QUrl(base() + pathAndQuery); }

void LoopbackServer::setResponse(const QString& route, const Response& r) { routes_.insert(route, r); }

void LoopbackServer::setPage(const QString& route, const QByteArray& body, const QByteArray& contentType)
{
    Response r;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    setResponse(route, r);
}

bool LoopbackServer::setFile(const QString& route, const QString& file, const QByteArray& contentType)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The bytes are read once, here; a later change to the file is not served.
    setPage(route, f.readAll(), contentType);
    return true;
}

void LoopbackServer::setRedirect(const QString& route, const QByteArray& location, int status)
{
    Response r;
    r.status = status;
    r.reason = "Found";
    r.headers.append(qMakePair(QByteArray("Location"), location));
    setResponse(route, r);
}

quint16 LoopbackServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because serverPort() is 0 once the server stops listening.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackServer::onConnection()
{
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        s->setParent(this);
        pending_.insert(s, {});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            pending_.remove(s);
            s->deleteLater();
        });
    }
}

void LoopbackServer::onReadable(QTcpSocket* socket)
{
    // The entry is gone once a request was taken, so later bytes on the same connection are
    // ignored.
    if (!pending_.contains(socket))
        return;
    QByteArray& buf = pending_[socket];
    buf += socket->readAll();
    // A request can arrive in pieces; the buffer keeps them until the blank line is there.
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> requestLine = buf.left(buf.indexOf("\r\n")).split(' ');
    pending_.remove(socket);
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    requests_.append(target);

    // The exact target wins: "/page?q=1" is tried first, then "/page".
    auto it = routes_.constFind(target);
    if (it == routes_.constEnd())
        it = routes_.constFind(target.section('?', 0, 0));
    Response r;
    if (it != routes_.constEnd()) {
        r = *it;
    } else {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "<html><body>Not here</body></html>";
    }
    if (r.mode == Mode::Late) {
        // The client may leave during the delay and the socket be deleted; the guard is then null
        // and no answer is written.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(r.delayMs, this, [this, guard, r] {
            if (guard)
                answer(guard, r);
        });
        return;
    }
    answer(socket, r);
}

void LoopbackServer::answer(QTcpSocket* socket, const Response& r)
{
    if (r.mode == Mode::Hang)
        return;
    if (r.mode == Mode::CloseAtOnce) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    for (const auto& h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    // The full size is announced in each mode that gets here, so with CloseEarly a 9-byte body
    // promises 9 bytes and sends 4.
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (r.mode == Mode::HeadersOnly)
        return;
    if (r.mode == Mode::Trickle) {
        // As a child of the socket the timer ends with it if the client leaves first.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = r.body] {
            // The close takes a tick of its own: 3 bytes need four ticks.
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(r.delayMs);
        return;
    }
    if (r.mode == Mode::CloseEarly) {
        socket->write(r.body.left(r.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(r.body);
    // disconnectFromHost() closes only after the waiting bytes are written.
    socket->disconnectFromHost();
}
