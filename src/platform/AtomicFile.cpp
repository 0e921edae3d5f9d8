/*
 * Writes files under a temporary name in the target's folder and moves them to the final name once
 * complete, so a failed write leaves an existing file as it was. writeFileAtomic() replaces a file
 * in one call, writeNewFile() refuses to replace one, and AtomicFileWriter spreads the work over
 * open(), write() and commit(). The last two mark their temporary files by name and lock them, and
 * removeTemporaryLeftovers() relies on both to tell abandoned files from those in use.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
// Asked with the target path just before a file gets its final name; returning false makes the
// write fail as if the disk were full. Empty means no check.
std::function<bool(const QString&)> g_hook;

// writeNewFile() and the pattern in removeTemporaryLeftovers() spell this mark out themselves, so
// all three must change together.
const QLatin1String kTemporaryMark(".scenecase-");

// A running copy holds this lock on its temporary file until the file is
// renamed or removed; the lock goes with the process.
void holdLock(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

// The engine's companions of a database file.
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Removing a file that does not exist merely returns false, so no test is needed first.
void removeJournals(const QString& path)
{
    for (const char* suffix : kJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

void setAtomicWriteHook(std::function<bool(const QString&)> hook) { g_hook = std::move(hook); }

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error,
                     std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile f(path);
    // Permissions are set before any data is written. On failure f is destroyed without a commit,
    // which leaves the target untouched.
    if (!f.open(QIODevice::WriteOnly) || (permissions && !f.setPermissions(*permissions))) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (g_hook && !g_hook(path)) {
        if (error)
            *error = QStringLiteral("No space left on device");
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

NewFileResult writeNewFile(const QString& path, const QByteArray& data, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return NewFileResult::Failed;
    };
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test. This is only
    // an early way out; a file that appears later is caught by the rename, link or open below.
    if (info.exists() || info.isSymLink())
        return NewFileResult::Exists;
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.scenecase-XXXXXX"));
    if (!temp.open())
        return fail(temp.errorString());
    holdLock(temp.handle());
    // A temporary file is private; the new file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can only be read by setting it, hence the pair of calls above. With a umask of 022
    // the mode becomes 0666 & ~022 = 0644.
    if (::fchmod(temp.handle(), 0666 & ~mask) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (temp.write(data) != data.size() || !temp.flush())
        return fail(temp.errorString());
    // flush() hands Qt's buffer to the system and fsync() brings it to the disk. Both come before
    // the rename, so the final name does not appear ahead of its data.
    if (::fsync(temp.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (g_hook && !g_hook(path))
        return fail(QStringLiteral("No space left on device"));
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    // Never over an existing file: rename only when the name is free, or
    // give the data a second name where the file system cannot do that.
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc == 0) {
        // The temporary name is gone, so temp has nothing left to remove.
        temp.setAutoRemove(false);
        return NewFileResult::Written;
    }
    // These codes mean that the no-replace rename is not supported here. link() keeps the same
    // rule, as it fails with EEXIST when the name is taken.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        rc = ::link(from.constData(), to.constData());
        if (rc == 0)
            return NewFileResult::Written;   // the temporary name goes with temp
    }
    // errno comes from whichever call failed last, the rename or the link.
    if (errno == EEXIST)
        return NewFileResult::Exists;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A file system with neither (a memory stick): write the new name
    // itself, created only when it does not exist, and remove it on failure.
    temp.close();
    // Removed first so that its space is free for the second attempt, which writes from data
    // again.
    temp.remove();
    // O_EXCL keeps the rule of never replacing a file. The system applies the umask to 0666
    // itself, so no fchmod() is needed.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? NewFileResult::Exists : fail(QString::fromLocal8Bit(std::strerror(errno)));
    qsizetype done = 0;
    bool ok = true;
    // write() may take fewer bytes than offered: if 4096 of 10000 are taken, the next round offers
    // the remaining 5904. An interrupted call adds nothing and is repeated.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    // Kept now because fsync() and close() may change errno.
    const QString why = ok ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even when ok is already false.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(to.constData());
        return fail(why.isEmpty() ? QStringLiteral("The file could not be written.") : why);
    }
    return NewFileResult::Written;
}

// Made absolute here, so a later change of the working directory does not move the target.
AtomicFileWriter::AtomicFileWriter(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {}

AtomicFileWriter::~AtomicFileWriter()
{
    // Without a commit the temporary file goes with temp_; a database
    // written into it may have left its journal.
    if (temp_)
        removeJournals(temp_->fileName());
}

// Keeps the reason for errorString(), which is how write() and flush() report it, and returns
// false so that callers can return the call itself.
bool AtomicFileWriter::fail(QString* error, const QString& why)
{
    error_ = why;
    if (error)
        *error = why;
    return false;
}

bool AtomicFileWriter::open(QString* error)
{
    const QFileInfo info(path_);
    // The same folder keeps the rename in commit() within one file system. For films.db the name
    // looks like .films.db.scenecase-a1B2c3.
    temp_ = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                             kTemporaryMark + QStringLiteral("XXXXXX"));
    if (!temp_->open()) {
        const QString why = temp_->errorString();
        // Without temp_ the writer counts as not open, and commit() repeats the reason kept in
        // error_.
        temp_.reset();
        return fail(error, why);
    }
    holdLock(temp_->handle());
    // A temporary file is private; the finished file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(temp_->handle(), 0666 & ~mask) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

QString AtomicFileWriter::temporaryPath() const { return temp_ ? temp_->fileName() : QString(); }

bool AtomicFileWriter::write(const char* data, qsizetype size)
{
    if (!temp_)
        return fail(nullptr, QStringLiteral("The file is not open."));
    if (temp_->write(data, size) != size)
        return fail(nullptr, temp_->errorString());
    return true;
}

bool AtomicFileWriter::flush()
{
    if (!temp_ || !temp_->flush())
        return fail(nullptr, temp_ ? temp_->errorString() : QStringLiteral("The file is not open."));
    return true;
}

QString AtomicFileWriter::errorString() const { return error_; }

bool AtomicFileWriter::commit(QString* error)
{
    if (!temp_)
        return fail(error, error_.isEmpty() ? QStringLiteral("The file is not open.") : error_);
    if (!temp_->flush())
        return fail(error, temp_->errorString());
    // Must precede the rename, or a crash could leave the final name on incomplete data.
    if (::fsync(temp_->handle()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    temp_->close();
    if (g_hook && !g_hook(path_))
        return fail(error, QStringLiteral("No space left on device"));
    if (std::rename(QFile::encodeName(temp_->fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    temp_->setAutoRemove(false);
    // The writer is closed from here on: a further write() fails, and the destructor has no
    // journals to remove.
    temp_.reset();
    return true;
}

// Returns the number of files removed, journals included.
int removeTemporaryLeftovers(const QString& folder)
{
    // Matches .scenecase-a1B2c3 and .films.db.scenecase-a1B2c3, but not films.db.
    static const QRegularExpression ours(QStringLiteral("^\\.(.+\\.)?scenecase-[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    // An empty path would make QDir stand for the current directory, which must not be swept.
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // main is the name without a journal suffix: .films.db.scenecase-a1B2c3-wal gives
        // .films.db.scenecase-a1B2c3. For other files it equals name.
        QString main = name;
        for (const char* suffix : kJournalSuffixes)
            if (name.endsWith(QLatin1String(suffix)))
                main.chop(qsizetype(std::strlen(suffix)));
        if (!ours.match(main).hasMatch() || QFileInfo(path).isSymLink())
            continue;
        if (main != name) {
            // A journal goes with its file, or alone when the file is gone.
            if (!QFileInfo::exists(dir.filePath(main)) && QFile::remove(path))
                ++removed;
            continue;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Held: a running copy is writing it.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // The lock is held until close(), so the removals happen under it.
        if (free) {
            for (const char* suffix : kJournalSuffixes)
                if (QFile::remove(path + QLatin1String(suffix)))
                    ++removed;
            if (QFile::remove(path))
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace platform
