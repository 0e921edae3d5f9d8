#pragma once
// Files whose names look like the program's temporary files but that no run
// of the program made: the user's own backups, a read-only file, one that
// another program holds with an fcntl lock, one of another user (when the
// tests run as root, who can give it away), and a named pipe. Whatever
// clears up after killed runs must leave each as it was, and must never
// open the pipe (a reader would wait for a writer for ever).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class LookAlikes {
public:
    explicit LookAlikes(const QString& folder) : folder_(folder)
    {
        for (const char* name : {".scenecase-backup", ".scenecase-config", ".notes.txt.scenecase-backup",
                                 ".Films.mdb.scenecase-Ab12Cd", ".Films.mdb.scenecase-Ab12Cd-journal",
                                 ".scenecase-Zz99Yy", ".My Collection.twdb.scenecase-x0X0x0-wal"})
            make(name, 0644);
        make(".Old.twdb.scenecase-Qq11Ww", 0444);
        make(".Locked.mdb.scenecase-Lk12Lk", 0644);
        lockFd_ = ::open(file(".Locked.mdb.scenecase-Lk12Lk").constData(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (lockFd_ < 0 || ::fcntl(lockFd_, F_SETLK, &lock) != 0)
            problems_ << "the fcntl lock could not be taken";
        if (::geteuid() == 0) {
            make(".report.txt.scenecase-abc123", 0644);
            if (::chown(file(".report.txt.scenecase-abc123").constData(), 65534, 65534) != 0)
                problems_ << "the other user's file could not be given away";
        }
        if (::mkfifo(file(".x.scenecase-abcdef").constData(), 0600) != 0)
            problems_ << "the pipe could not be made";
        names_ << ".x.scenecase-abcdef";
        // Anyone who opens the pipe to read it is let go at once, and seen.
        // A process of its own watches, not a thread: the tests fork
        // writers to kill, and a child forked while another thread held a
        // lock (the sanitizer's allocator) would wait on it for ever.
        const QByteArray pipe = file(".x.scenecase-abcdef");
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            problems_ << "the watch on the pipe could not be set";
            return;
        }
        watcher_ = ::fork();
        if (watcher_ == 0) {
            ::close(report[0]);
            const timespec pause{0, 5'000'000};
            for (;;) {
                const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    if (::write(report[1], "o", 1) < 0)
                        ::_exit(1);
                }
                ::nanosleep(&pause, nullptr);
            }
        }
        ::close(report[1]);
        opened_ = report[0];
        ::fcntl(opened_, F_SETFL, O_NONBLOCK);
        if (watcher_ < 0)
            problems_ << "the watch on the pipe could not be set";
    }
    ~LookAlikes()
    {
        if (watcher_ > 0) {
            ::kill(watcher_, SIGKILL);
            ::waitpid(watcher_, nullptr, 0);
        }
        if (opened_ >= 0)
            ::close(opened_);
        if (lockFd_ >= 0)
            ::close(lockFd_);
    }
    LookAlikes(const LookAlikes&) = delete;
    LookAlikes& operator=(const LookAlikes&) = delete;

    const QStringList& names() const { return names_; }

    // Empty when every file is there as it was made and nobody opened the
    // pipe; else what went wrong.
    QString changes() const
    {
        QStringList out = problems_;
        for (const QString& name : names_) {
            struct stat st {};
            if (::lstat(file(name).constData(), &st) != 0) {
                out << name + " is gone";
                continue;
            }
            if (name == QLatin1String(".x.scenecase-abcdef")) {
                if (!S_ISFIFO(st.st_mode))
                    out << name + " is no pipe any more";
                continue;
            }
            QFile f(QString::fromLocal8Bit(file(name)));
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != content(name))
                out << name + " was changed";
        }
        char c;
        if (opened_ >= 0 && ::read(opened_, &c, 1) == 1)
            pipeOpened_ = true;
        if (pipeOpened_)
            out << "the pipe was opened";
        return out.join(QStringLiteral("; "));
    }

private:
    QByteArray file(const QString& name) const { return QFile::encodeName(folder_ + QLatin1Char('/') + name); }
    static QByteArray content(const QString& name) { return "the user's own " + name.toUtf8(); }
    void make(const QString& name, mode_t mode)
    {
        QFile f(QString::fromLocal8Bit(file(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(content(name)) != content(name).size())
            problems_ << name + " could not be made";
        f.close();
        ::chmod(file(name).constData(), mode);
        names_ << name;
    }

    QString folder_;
    QStringList names_, problems_;
    int lockFd_ = -1;
    pid_t watcher_ = -1;
    int opened_ = -1;
    mutable bool pipeOpened_ = false;
};
