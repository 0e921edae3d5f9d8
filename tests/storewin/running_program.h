#pragma once
// The real program, started as a person starts it, with the start-up probe
// (SCENECASE_STARTUP_PROBE) on: it prints which window becomes active and,
// once the main window has painted its lists, "startup probe: ..." and ends
// (goes on with the probe set to "stay"); lines written to it are typed at
// the focus, each followed by Enter, a line "<F8>" presses that key; each
// web page it loads is printed as "web page loaded: <address> <HTML>".
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <string>

class RunningProgram {
public:
    ~RunningProgram()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts Scenecase with arguments, in this test's environment with
    // `extra` added and the variables named in `without` taken out; false
    // when it could not be started.
    bool start(const QStringList& arguments, const QProcessEnvironment& extra = {}, const QStringList& without = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SCENECASE_STARTUP_PROBE", "1");
        env.insert(extra);
        for (const QString& name : without)
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SCENECASE_TEST_BIN_DIR) + "/Scenecase", arguments);
        return program.waitForStarted(10000);
    }

    // Reads what the program prints for up to ms, until it holds text;
    // `meanwhile` runs every 300 ms of waiting.
    bool waitForLine(const QByteArray& text, int ms, const std::function<void()>& meanwhile = {})
    {
        QElapsedTimer t, since;
        t.start();
        since.start();
        while (!out.contains(text) && t.elapsed() < ms && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            out += program.readAllStandardOutput();
            if (meanwhile && since.elapsed() >= 300 && !out.contains(text)) {
                since.restart();
                meanwhile();
            }
        }
        out += program.readAllStandardOutput();
        return out.contains(text);
    }
    // The whole line that begins with `start`, once it is printed within ms;
    // empty when none is.
    QByteArray lineStarting(const QByteArray& start, int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype at = out.indexOf(start);
            const qsizetype end = at >= 0 ? out.indexOf('\n', at) : -1;
            if (end >= 0)
                return out.mid(at, end - at);
            if (t.elapsed() >= ms || program.state() != QProcess::Running)
                return {};
            program.waitForReadyRead(100);
            out += program.readAllStandardOutput();
        }
    }
    std::string said() { return (out + program.readAllStandardError()).toStdString(); }

    QProcess program;
    QByteArray out;
};
