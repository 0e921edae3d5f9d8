#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
std::function<bool(const QString&)> g_hook;
}

void setAtomicWriteHook(std::function<bool(const QString&)> hook) { g_hook = std::move(hook); }

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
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

AtomicFileWriter::AtomicFileWriter(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {}

AtomicFileWriter::~AtomicFileWriter() = default;   // the temporary file goes with temp_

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
    temp_ = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                             QStringLiteral(".XXXXXX"));
    if (!temp_->open()) {
        const QString why = temp_->errorString();
        temp_.reset();
        return fail(error, why);
    }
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

bool AtomicFileWriter::finish(QString* error)
{
    if (!temp_)
        return fail(error, error_.isEmpty() ? QStringLiteral("The file is not open.") : error_);
    if (!temp_->flush())
        return fail(error, temp_->errorString());
    if (::fsync(temp_->handle()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    temp_->close();
    if (g_hook && !g_hook(path_))
        return fail(error, QStringLiteral("No space left on device"));
    return true;
}

bool AtomicFileWriter::commit(QString* error)
{
    if (!finish(error))
        return false;
    if (std::rename(QFile::encodeName(temp_->fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    temp_->setAutoRemove(false);
    temp_.reset();
    return true;
}

bool AtomicFileWriter::commitNew(bool* exists, QString* error)
{
    *exists = false;
    if (!finish(error))
        return false;
    const QByteArray from = QFile::encodeName(temp_->fileName());
    const QByteArray to = QFile::encodeName(path_);
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // No such rename here: a second name is given only while it is free.
        rc = ::link(from.constData(), to.constData());
        if (rc == 0) {
            temp_.reset();   // removes the temporary name
            return true;
        }
    }
    if (rc != 0) {
        *exists = errno == EEXIST;
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    }
    temp_->setAutoRemove(false);
    temp_.reset();
    return true;
}

} // namespace platform
