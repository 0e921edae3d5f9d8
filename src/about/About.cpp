/*
 * Opens the About window, or passes the request to a process already listening under the same key.
 * Main first calls claim, which tries handOver as a client and listens on a local socket only when
 * nobody answers. In the listening process the event loop then runs answer for later starts, and
 * its signal raises the window. The server is a child of the SingleInstance, so the instance must
 * live as long as the window should be reachable.
 */
#include "about/About.h"

#include "about/form_Main.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <unistd.h>

namespace about {

namespace {

const QByteArray kActivate = "activate\n";
const QByteArray kDone = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance() = default;

// User id and settings path are hashed together, so another user or another settings file gives
// another socket. Keeping 24 hex digits makes the name 42 characters however long the path is.
QString SingleInstance::defaultKey()
{
    const QByteArray who =
        QByteArray::number(qulonglong(::getuid())) + '\n' + platform::SettingsStore::defaultFile().toUtf8();
    return QStringLiteral("KorvelScenecase01-") +
           QString::fromLatin1(QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::handOver(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply may come in pieces, so this waits for all 3 bytes. Each wait gets the full
    // timeoutMs, so a call can take several times that long.
    while (socket.bytesAvailable() < kDone.size() && socket.waitForReadyRead(timeoutMs)) {
    }
    return socket.readAll().startsWith(kDone);
}

bool SingleInstance::claim()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (handOver())
            return false;
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (server->listen(key_)) {
            server_ = server;
            connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
            return true;
        }
        delete server;
        // A socket left behind by an instance that ended without closing it.
        if (!handOver(500))
            QLocalServer::removeServer(key_);
    }
    return false;
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until a later readyRead brings the rest.
            if (!socket->canReadLine())
                return;
            // The one request there is; anything else gets no answer.
            if (socket->readLine() == kActivate) {
                emit activationRequested();
                socket->write(kDone);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

int PageOf(const QString& argument)
{
    bool ok = false;
    // " 1 " gives page 1; "2", "x" and "1 2" give page 0.
    const int page = argument.trimmed().toInt(&ok);
    return ok && page == 1 ? 1 : 0;
}

std::unique_ptr<form_Main> Main(sc::Module& m, const QStringList& arguments, SingleInstance& instance)
{
    // Claimed before the arguments are looked at, so a start without any still brings a running
    // window to the front.
    if (!instance.claim())
        return nullptr;
    if (arguments.isEmpty() || arguments.join(QLatin1Char(' ')).trimmed().isEmpty())
        return nullptr;
    auto window = std::make_unique<form_Main>(m, PageOf(arguments.join(QLatin1Char(' '))));
    form_Main* w = window.get();
    QObject::connect(&instance, &SingleInstance::activationRequested, w, [w] {
        w->showNormal();
        w->raise();
        w->activateWindow();
    });
    if (QScreen* screen = QApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
    w->show();
    return window;
}

} // namespace about
