#pragma once
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

// Makes the disk "full" for files of this process while it lives: no file
// may grow past `bytes`. A write that would go past takes only the bytes
// that still fit and the next one fails (EFBIG), as ENOSPC does on a full
// disk; whatever layer writes (our own, Qt's buffered files, the database
// engine) meets it in the kernel. Files already larger stay readable.
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The signal the kernel sends with the refusal would end the process.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFull() { remove(); }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

    // Room again.
    void remove()
    {
        if (removed_)
            return;
        removed_ = true;
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool removed_ = false;
};

// A folder on another file system than `near`, where a move is a copy;
// null when the machine has none.
inline std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString& near)
{
    struct stat here {};
    if (::stat(QFile::encodeName(near).constData(), &here) != 0)
        return nullptr;
    for (const QString& base : {QStringLiteral("/dev/shm"), QDir::tempPath(), QDir::homePath()}) {
        struct stat there {};
        if (::stat(QFile::encodeName(base).constData(), &there) != 0 || there.st_dev == here.st_dev)
            continue;
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/scenecase-test-XXXXXX"));
        if (dir->isValid())
            return dir;
    }
    return nullptr;
}
