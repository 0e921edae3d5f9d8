// A writer of the program, run as a program of its own so that a test can
// kill it half-way (SIGKILL) without forking its own process, whose other
// threads may hold locks a forked child would wait on for ever.
//   killed_writer database <target>: fills a database written into an
//     atomic file and stops while the engine's journal is beside it;
//   killed_writer newfile <target>: writes a new file and stops while its
//     data is synced;
//   killed_writer picturemove <settings file> <new folder> renames|copies|named <n>:
//     changes the picture folder as the Settings dialog's OK does and stops
//     at the rename after n renames of the move, or, onto another file
//     system, while the copy after n copies is synced (copies) or once it
//     has its name and its original is still there (named).
// Prints "halfway" when it has stopped, then waits to be killed.
#include "core/AtomicFile.h"
#include "core/SettingsStore.h"
#include "store/PictureFolder.h"

#include <QCoreApplication>

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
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

int movePictures(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    QCoreApplication app(argc, argv);   // the picture formats' plugins
    platform::SettingsStore settings(QFile::decodeName(argv[2]));
    const QString folder = QFile::decodeName(argv[3]);
    const bool renames = std::strcmp(argv[4], "renames") == 0;
    const bool named = std::strcmp(argv[4], "named") == 0;
    const int before = std::atoi(argv[5]);
    const PictureMoveLock lock(settings, 10000);
    if (!lock.locked())
        return 1;
    {
        platform::SettingsStore::Batch batch(settings, {});
        RecordPictureFolderChange(batch);
        settings.save(QStringLiteral("PictureFolder"), folder);
        if (!batch.end())
            return 1;
    }
    int seen = 0;
    if (renames) {
        setPictureMoveHook([&](const QString&, const QString&) {
            if (seen++ == before)
                halfway();
            return true;
        });
    } else {
        platform::setSyncHook([&](const QString& path, bool inFolder) -> int {
            if (inFolder == named && path.startsWith(folder) && seen++ == before)
                halfway();
            return 0;
        });
    }
    FinishPictureMove(settings, nullptr, true);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "picturemove") == 0)
        return movePictures(argc, argv);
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
