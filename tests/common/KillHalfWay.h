#pragma once
// A writer killed in the middle of its work, as the system kills a program
// (SIGKILL): nothing of its own clean-up runs.
#include "core/AtomicFile.h"

#include <QFile>
#include <QString>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process and kills the child at the first call of
// the `halfway` that `work` is given for which `ready` holds (always, when
// not given). False when the child ended before that, or never got there
// within a minute.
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
// was synced (its temporary file beside target).
inline bool killDatabaseWriteHalfWay(const QString& target)
{
    return killHalfWay([&](const std::function<void()>& halfway) {
        platform::AtomicFileWriter w(target);
        if (!w.open())
            return;
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(w.temporaryPath()).constData(), &db) != SQLITE_OK)
            return;
        if (sqlite3_exec(db, "CREATE TABLE t(x); BEGIN; INSERT INTO t VALUES(zeroblob(100000));", nullptr, nullptr,
                         nullptr) == SQLITE_OK)
            halfway();
    });
}

inline bool killNewFileHalfWay(const QString& target)
{
    return killHalfWay([&](const std::function<void()>& halfway) {
        platform::setSyncHook([&](const QString&, bool) {
            halfway();
            return 0;
        });
        platform::writeNewFile(target, "[Basics]");
    });
}
