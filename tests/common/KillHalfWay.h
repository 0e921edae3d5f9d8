#pragma once
// A writer killed in the middle of its work, as the system kills a program
// (SIGKILL): nothing of its own clean-up runs.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process and kills the child at the first call of
// the `halfway` that `work` is given for which `ready` holds (always, when
// not given). The child is a fork of this process: call it only while this
// process runs no other thread (a lock another thread held, the
// sanitizer's allocator's among them, would stay locked in the child).
// False when the child ended before that, or never got there within a
// minute.
inline bool killHalfWay(const std::function<void(const std::function<void()>& halfway)>& work,
                        const std::function<bool()>& ready = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(pipeFds[0]);
        const auto halfway = [&] {
            if (ready && !ready())
                return;
            const char c = 'k';
            if (::write(pipeFds[1], &c, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(2);
        };
        try {
            work(halfway);
        } catch (...) {
        }
        ::_exit(3);   // the work ended without being killed
    }
    ::close(pipeFds[1]);
    pollfd reached{pipeFds[0], POLLIN, 0};
    char c = 0;
    const bool there = ::poll(&reached, 1, 60000) == 1 && ::read(pipeFds[0], &c, 1) == 1;
    ::close(pipeFds[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return there && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Writers of the program killed half-way, each leaving what such a kill
// leaves: a database written into an atomic file (its temporary file and
// the engine's journal beside target), and a new file killed while its data
// was synced (its temporary file beside target). They run as a program of
// their own (killed_writer), so any test process may use them.
inline bool killWriterHalfWay(const QStringList& arguments)
{
    QProcess writer;
    writer.start(QStringLiteral(SCENECASE_TEST_KILLED_WRITER), arguments);
    if (!writer.waitForStarted(10000))
        return false;
    QByteArray said;
    while (!said.contains("halfway") && writer.state() == QProcess::Running && writer.waitForReadyRead(60000))
        said += writer.readAllStandardOutput();
    const bool there = said.contains("halfway");
    writer.kill();
    writer.waitForFinished(10000);
    return there && writer.exitStatus() == QProcess::CrashExit;
}

inline bool killWriterHalfWay(const char* how, const QString& target)
{
    return killWriterHalfWay(QStringList{QString::fromLatin1(how), target});
}

inline bool killDatabaseWriteHalfWay(const QString& target) { return killWriterHalfWay("database", target); }
inline bool killNewFileHalfWay(const QString& target) { return killWriterHalfWay("newfile", target); }

