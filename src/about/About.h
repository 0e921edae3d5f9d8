#pragma once
// The About program: the version, scrolling credits with links and the
// maker's contact links, one window per user.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace sc {
struct Module;
}

namespace about {

class form_Main;

// One running About program per user and settings store. The first start
// listens on a local socket only its user may open; a later start asks it
// to bring its window to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name for the user and the settings file of this run.
    static QString defaultKey();

    // True when a running instance took the request (it answered within
    // timeoutMs); false when none answered.
    bool handOver(int timeoutMs = 3000);
    // Becomes the running instance; false when another one is (it then
    // took the request) or the socket could not be set up.
    bool claim();

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    void answer();

    QString key_;
    QLocalServer* server_ = nullptr;
};

// The page a command-line argument selects: 1 for "1", else 0 (About).
int PageOf(const QString& argument);

// Start: hands over to a running instance, ends without an argument, else
// shows the window on the page the argument selects. nullptr when the
// program is to end.
std::unique_ptr<form_Main> Main(sc::Module& m, const QStringList& arguments, SingleInstance& instance);

} // namespace about
