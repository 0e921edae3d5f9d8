#include "core/AtomicFile.h"

#include "core/FileFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
std::function<bool(const QString&)> g_hook;
std::function<int(const QString&, bool)> g_syncHook;
std::function<bool(const QString&)> g_linklessHook;

const QLatin1String kTemporaryMark(".scenecase-");

// The temporary name carries the start of the file's name, so a leftover
// says whose it was, yet stays within the file system's 255 bytes.
QString temporaryPrefix(const QFileInfo& info)
{
    QString name = info.fileName();
    if (name.size() > 64) {
        name.truncate(64);
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    return info.absolutePath() + QStringLiteral("/.") + name + kTemporaryMark;
}

// Makes a new private file named prefix and six letters or digits, written
// into the record before it exists; the descriptor, or -1 with errno set.
int makeTemporary(const QString& prefix, WriteRecord& record, QString* made)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString path = prefix;
        for (int i = 0; i < 6; ++i)
            path += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        record.planned(path);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            record.temporary(path, fd);
            *made = path;
            return fd;
        }
        const int error = errno;
        record.notMade(path);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void removeJournals(const QString& path)
{
    for (const char* suffix : kEngineJournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

void setAtomicWriteHook(std::function<bool(const QString&)> hook) { g_hook = std::move(hook); }

void setSyncHook(std::function<int(const QString&, bool)> hook) { g_syncHook = std::move(hook); }

void setLinklessFileSystemHook(std::function<bool(const QString&)> hook) { g_linklessHook = std::move(hook); }

namespace {

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Writes every byte or says why not. A full disk shows as a write that
// takes fewer bytes than it was given and then one that fails (ENOSPC);
// a write that takes nothing is taken as the same.
bool writeAll(int fd, const char* data, qsizetype size, QString* why)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (why)
            *why = lastError();
        return false;
    }
    return true;
}

// fsync, or the error the sync seam answers for `path`.
int syncOf(int fd, const QString& path, bool folder)
{
    if (g_syncHook) {
        if (const int e = g_syncHook(path, folder)) {
            errno = e;
            return -1;
        }
    }
    return ::fsync(fd);
}

// Makes the data durable and checks that the file holds exactly `size`
// bytes (when size >= 0) before it may take the name `path`.
bool syncAndCheck(int fd, const QString& path, qint64 size, QString* why)
{
    if (syncOf(fd, path, false) != 0) {
        *why = lastError();
        return false;
    }
    if (size >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            *why = lastError();
            return false;
        }
        if (qint64(st.st_size) != size) {
            *why = QStringLiteral("Only %1 of %2 bytes could be written.").arg(qint64(st.st_size)).arg(size);
            return false;
        }
    }
    return true;
}

// The folder's entry of a renamed file survives a power cut.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncOf(fd, path, true);
        ::close(fd);
    }
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [perm, bit] : bits)
        if (p.testFlag(perm))
            mode |= bit;
    return mode;
}

} // namespace

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error,
                     std::optional<QFileDevice::Permissions> permissions)
{
    // A link is followed: the file it names is replaced, the link stays.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
    AtomicFileWriter w(target);
    if (!w.open(error))
        return false;
    std::optional<mode_t> mode;
    if (permissions) {
        mode = modeOf(*permissions);
    } else {
        struct stat st {};
        if (::stat(QFile::encodeName(target).constData(), &st) == 0)
            mode = st.st_mode & 07777;
    }
    if (mode && !w.setMode(*mode)) {
        if (error)
            *error = w.errorString();
        return false;
    }
    if (!w.write(data)) {
        if (error)
            *error = w.errorString();
        return false;
    }
    return w.commit(error);
}

NewFileResult writeNewFile(const QString& path, const QByteArray& data, QString* error, WriteRecord* run)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return NewFileResult::Failed;
    };
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return NewFileResult::Exists;
    WriteRecord own;
    WriteRecord& record = run ? *run : own;
    QString temporary;
    const int fd = makeTemporary(info.absolutePath() + QLatin1Char('/') + kTemporaryMark, record, &temporary);
    if (fd < 0)
        return fail(lastError());
    // Closed and, unless it got the name, removed on every way out.
    struct Temporary {
        int fd;
        QByteArray path;
        ~Temporary()
        {
            if (fd >= 0)
                ::close(fd);
            if (!path.isEmpty())
                ::unlink(path.constData());
        }
    } temp{fd, QFile::encodeName(temporary)};
    // A temporary file is private; the new file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0)
        return fail(lastError());
    QString why;
    if (!writeAll(fd, data.constData(), data.size(), &why) ||
        !syncAndCheck(fd, info.absoluteFilePath(), data.size(), &why))
        return fail(why);
    if (g_hook && !g_hook(path))
        return fail(QStringLiteral("No space left on device"));
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    // A run's file is in its record before it has the name.
    if (run)
        run->madeFile(info.absoluteFilePath(), fd);
    // Written only once the folder's new entry is durable too.
    auto written = [&info] {
        syncFolder(info.absoluteFilePath());
        return NewFileResult::Written;
    };
    // Never over an existing file: rename only when the name is free, or
    // give the data a second name where the file system cannot do that.
    const bool linkless = g_linklessHook && g_linklessHook(info.absoluteFilePath());
    int rc = linkless ? (errno = EINVAL, -1)
                      : ::renameat2(AT_FDCWD, temp.path.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc == 0) {
        temp.path.clear();
        return written();
    }
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        rc = linkless ? (errno = EPERM, -1) : ::link(temp.path.constData(), to.constData());
        if (rc == 0)
            return written();   // the temporary name goes with temp
    }
    if (errno == EEXIST)
        return NewFileResult::Exists;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return fail(lastError());
    // A file system with neither (a memory stick): write the new name
    // itself, created only when it does not exist, and remove it on failure.
    // Until it is whole it is in the record, so a kill leaves no half file.
    ::close(temp.fd);
    temp.fd = -1;
    ::unlink(temp.path.constData());
    temp.path.clear();
    record.planned(info.absoluteFilePath());
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        record.notMade(info.absoluteFilePath());
        errno = e;
        return errno == EEXIST ? NewFileResult::Exists : fail(lastError());
    }
    record.madeFile(info.absoluteFilePath(), out);
    QString reason;
    bool ok = writeAll(out, data.constData(), data.size(), &reason) &&
              syncAndCheck(out, info.absoluteFilePath(), data.size(), &reason);
    if (::close(out) != 0 && ok) {
        reason = lastError();
        ok = false;
    }
    if (!ok) {
        ::unlink(to.constData());
        return fail(reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason);
    }
    return written();
}

AtomicFileWriter::AtomicFileWriter(const QString& path, WriteRecord* run)
    : path_(QFileInfo(path).absoluteFilePath()), record_(run ? run : &own_)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Without a commit the temporary file goes; a database written into
    // it may have left its journal. The record goes after them.
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        removeJournals(temporary_);
    }
}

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
    const FileFault fault = fileFault(path_);
    if (fault.error && fault.room < 0) {
        errno = fault.error;
        return fail(error, lastError());
    }
    faultError_ = fault.error;
    room_ = fault.room;
    fd_ = makeTemporary(temporaryPrefix(info), *record_, &temporary_);
    if (fd_ < 0)
        return fail(error, lastError());
    // Only a run's record has files that stand or fall with this one.
    if (record_ != &own_)
        record_->completesAs(path_, fd_);
    // A temporary file is private; the finished file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0)
        return fail(error, lastError());
    return true;
}

QString AtomicFileWriter::temporaryPath() const
{
    // Another writer fills the file by its name: its size is that writer's.
    filledByName_ = true;
    return temporary_;
}

bool AtomicFileWriter::setMode(unsigned mode)
{
    if (fd_ < 0)
        return fail(nullptr, QStringLiteral("The file is not open."));
    if (::fchmod(fd_, mode_t(mode)) != 0)
        return fail(nullptr, lastError());
    return true;
}

bool AtomicFileWriter::write(const char* data, qsizetype size)
{
    if (fd_ < 0)
        return fail(nullptr, error_.isEmpty() ? QStringLiteral("The file is not open.") : error_);
    if (!error_.isEmpty())
        return false;   // nothing more after a failed write
    // A disk that fills takes what fits, then refuses.
    qsizetype take = size;
    if (faultError_ && written_ + size > room_)
        take = qsizetype(std::max<qint64>(0, room_ - written_));
    QString why;
    if (!writeAll(fd_, data, take, &why))
        return fail(nullptr, why);
    written_ += take;
    if (take < size) {
        errno = faultError_;
        return fail(nullptr, lastError());
    }
    return true;
}

bool AtomicFileWriter::flush()
{
    // Writes go straight to the file; what is left is an earlier failure.
    if (fd_ < 0 || !error_.isEmpty())
        return fail(nullptr, error_.isEmpty() ? QStringLiteral("The file is not open.") : error_);
    return true;
}

QString AtomicFileWriter::errorString() const { return error_; }

bool AtomicFileWriter::commit(QString* error)
{
    if (fd_ < 0 || !error_.isEmpty())
        return fail(error, error_.isEmpty() ? QStringLiteral("The file is not open.") : error_);
    QString why;
    if (!syncAndCheck(fd_, path_, filledByName_ ? -1 : written_, &why))
        return fail(error, why);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return fail(error, lastError());
    if (g_hook && !g_hook(path_))
        return fail(error, QStringLiteral("No space left on device"));
    if (std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(error, lastError());
    temporary_.clear();
    syncFolder(path_);
    own_.clear();
    return true;
}

} // namespace platform
