#pragma once
// For the start-up benchmark: with SCENECASE_STARTUP_PROBE set, the program
// prints how long it took from main() until the main window had painted its
// filled lists, with its memory figures and whether the web engine was
// loaded, and ends.
// For the tests that start the program without a display to type on, the
// probe also prints "window active: <object name>" for each window that
// becomes the active one and, when its standard input is a pipe, types each
// line read from it at the control that has the focus, then Enter, as the
// keyboard does: the windows of the start (the password prompt) are worked
// as a person works them. A line "<key>" (a key name as QKeySequence reads
// it, "<F8>") presses that one key instead. With the probe set to "stay" the
// program goes on after its line, for the keys that follow; a program that
// names its web view (printPagesOf) has each page it loads printed as
// "web page loaded: <address> <its HTML on one line>" ("failed" for one that
// did not load).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class StartupProbe : public QObject {
public:
    // The first thing main() does.
    static void startClock() { clock().start(); }
    static void installIfAsked()
    {
        if (!qEnvironmentVariableIsEmpty("SCENECASE_STARTUP_PROBE"))
            instance() = new StartupProbe(qApp);
    }
    // After installIfAsked: View is the program's web view, with the
    // signal loadFinished(bool), url() and html(callback).
    template <class View>
    static void printPagesOf()
    {
        if (!instance())
            return;
        instance()->shown_ = [](QWidget* w) {
            auto* view = qobject_cast<View*>(w);
            if (!view || view->property("probePrintsPages").toBool())
                return;
            view->setProperty("probePrintsPages", true);
            QObject::connect(view, &View::loadFinished, view, [view](bool ok) {
                view->html([ok, address = view->url().toString()](const QString& page) {
                    std::printf("web page %s: %s %s\n", ok ? "loaded" : "failed", qPrintable(address),
                                qPrintable(page.simplified()));
                    std::fflush(stdout);
                });
            });
        };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            std::printf("window active: %s\n", qPrintable(watched->objectName()));
            std::fflush(stdout);
        }
        if (shown_ && event->type() == QEvent::Show && watched->isWidgetType())
            shown_(static_cast<QWidget*>(watched));
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->objectName() == QLatin1String("form_Main")) {
            seen_ = true;
            // Posted now, run once the whole window is painted.
            QTimer::singleShot(0, this, [this] {
                std::printf("startup probe: %.1f ms since main, VmHWM %lld kB, VmRSS %lld kB, RssAnon %lld kB, "
                            "RssFile %lld kB, web engine %s\n",
                            double(clock().nsecsElapsed()) / 1e6, statusKb("VmHWM"), statusKb("VmRSS"),
                            statusKb("RssAnon"), statusKb("RssFile"),
                            mapped("libQt6WebEngineCore") ? "loaded" : "not loaded");
                std::fflush(stdout);
                if (qgetenv("SCENECASE_STARTUP_PROBE") != "stay")
                    QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    explicit StartupProbe(QObject* parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        struct stat in {};
        if (fstat(STDIN_FILENO, &in) == 0 && S_ISFIFO(in.st_mode)) {
            auto* keys = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
            connect(keys, &QSocketNotifier::activated, this, [this, keys] { readKeys(keys); });
        }
    }
    void readKeys(QSocketNotifier* keys)
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            keys->setEnabled(false);
            return;
        }
        typed_.append(buffer, n);
        for (qsizetype end; (end = typed_.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(typed_.left(end));
            typed_.remove(0, end + 1);
            const QKeySequence named = line.size() > 2 && line.startsWith('<') && line.endsWith('>')
                                           ? QKeySequence::fromString(line.mid(1, line.size() - 2))
                                           : QKeySequence();
            if (named.count() == 1) {
                key(named[0].key(), QString(), named[0].keyboardModifiers());
                continue;
            }
            for (const QChar c : line) {
                const QChar upper = c.toUpper();
                key(upper.unicode() < 0x80 ? upper.unicode() : 0, QString(c));
            }
            key(Qt::Key_Return, QStringLiteral("\r"));
        }
    }
    // A key pressed and let go at the focus (the active window without one).
    static void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (!to)
                return;
            QKeyEvent e(type, code, modifiers, text);
            QApplication::sendEvent(to, &e);
        }
    }
    static StartupProbe*& instance()
    {
        static StartupProbe* probe = nullptr;
        return probe;
    }
    static QElapsedTimer& clock()
    {
        static QElapsedTimer c;
        return c;
    }
    static long long statusKb(const char* key)
    {
        std::ifstream in("/proc/self/status");
        std::string line;
        const std::string k = std::string(key) + ":";
        while (std::getline(in, line))
            if (line.rfind(k, 0) == 0)
                return std::stoll(line.substr(k.size()));
        return -1;
    }
    static bool mapped(const char* part)
    {
        std::ifstream in("/proc/self/maps");
        std::string line;
        while (std::getline(in, line))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    bool seen_ = false;
    std::function<void(QWidget*)> shown_;   // sees every widget that shows
    QByteArray typed_;   // what came in after the last whole line
};
