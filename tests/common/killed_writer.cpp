// A writer of the program, run as a program of its own so that a test can
// kill it half-way (SIGKILL) without forking its own process, whose other
// threads may hold locks a forked child would wait on for ever.
//   killed_writer database <target>: fills a database written into an
//     atomic file and stops while the engine's journal is beside it;
//   killed_writer newfile <target>: writes a new file and stops while its
//     data is synced.
// Prints "halfway" when it has stopped, then waits to be killed.
#include "core/AtomicFile.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace {

[[noreturn]] void halfway()
{
    std::puts("halfway");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString target = QFile::decodeName(argv[2]);
    if (std::strcmp(argv[1], "database") == 0) {
        platform::AtomicFileWriter w(target);
        if (!w.open())
            return 1;
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(w.temporaryPath()).constData(), &db) != SQLITE_OK)
            return 1;
        if (sqlite3_exec(db, "CREATE TABLE t(x); BEGIN; INSERT INTO t VALUES(zeroblob(100000));", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return 1;
        halfway();
    }
    if (std::strcmp(argv[1], "newfile") == 0) {
        platform::setSyncHook([](const QString&, bool) -> int { halfway(); });
        platform::writeNewFile(target, "[Basics]");
        return 1;
    }
    return 2;
}
