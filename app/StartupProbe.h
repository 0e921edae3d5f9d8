#pragma once
// For the start-up benchmark: with SCENECASE_STARTUP_PROBE set, the program
// prints how long it took from main() until the main window had painted its
// filled lists, with its memory figures and whether the web engine was
// loaded, and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <string>

class StartupProbe : public QObject {
public:
    // The first thing main() does.
    static void startClock() { clock().start(); }
    static void installIfAsked()
    {
        if (!qEnvironmentVariableIsEmpty("SCENECASE_STARTUP_PROBE"))
            new StartupProbe(qApp);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    explicit StartupProbe(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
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
};
