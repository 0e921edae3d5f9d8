#pragma once
#include "core/WriteRecord.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Writes a whole file through a temporary file renamed over the old one, so
// a failed write leaves the old file as it was. Returns false (with a reason
// in *error) on any failure. The new file gets permissions when given (it
// never shows other ones on the way), else those of the file it replaces.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes a whole new file: the data goes to a temporary file that is then
// given the name only when no file of that name exists, so an existing file
// is never touched and a failed write leaves nothing behind. On failure
// returns false with a reason in *error; *exists is set when a file of that
// name was already there. With a run's record the new file is written into
// it before it gets its name: it stands or falls with that run.
enum class NewFileResult { Written, Exists, Failed };
NewFileResult writeNewFile(const QString& path, const QByteArray& data, QString* error = nullptr,
                           WriteRecord* run = nullptr);

// Temporary files of ours beside their targets are named ".<name>.scenecase-"
// and six letters or digits (".scenecase-" and six for a new file); each is
// written into a WriteRecord before it is made, so that the next
// removeTemporaryLeftovers() takes away what a killed run left.

// Test seam: when set, called before the commit of every atomic or new-file write; a
// false answer makes the write fail as a full disk would.
void setAtomicWriteHook(std::function<bool(const QString& path)> hook);

// Test seam: when set, asked before each sync of a write: of the new file's
// data (folder false) and, once the file has its name, of its folder's
// entry (folder true), with the name the file gets. An answer other than 0
// is that sync's error number in place of syncing (EIO: the device lost
// the data); 0 syncs.
void setSyncHook(std::function<int(const QString& path, bool folder)> hook);

// Test seam: while it answers true for the name a new file is to get,
// writeNewFile meets a file system that can neither rename without
// replacing nor give a file a second name (a FAT memory stick): renameat2
// fails with EINVAL and link with EPERM.
void setLinklessFileSystemHook(std::function<bool(const QString& path)> hook);

// A file written piece by piece (too large to hold whole): the pieces go to
// a temporary file beside the target, which gets the target's name only at
// commit. Destroyed without a commit, it removes the temporary file and an
// engine journal beside it, so a failure never leaves half a file under
// the name nor anything else behind. The write hook applies
// at commit as it does to writeFileAtomic. With a run's record the
// temporary file is written into that one, and the run counts as completed
// once the file has its name.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path, WriteRecord* run = nullptr);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false with a reason in *error.
    bool open(QString* error = nullptr);
    QString path() const { return path_; }
    // The temporary file, for content another writer fills by its name (a
    // database): write and flush what must be there first.
    QString temporaryPath() const;

    // The new file's permission bits (st_mode), instead of the usual ones.
    bool setMode(unsigned mode);

    // Every byte is written or the writer fails; after a failure nothing
    // more is written and commit fails.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    bool flush();
    QString errorString() const;

    // Syncs the file, checks that it holds every byte written, and gives
    // it its name, replacing a file of that name.
    bool commit(QString* error = nullptr);

private:
    bool fail(QString* error, const QString& why);

    QString path_;
    WriteRecord own_;
    WriteRecord* record_;
    int fd_ = -1;
    QString temporary_;   // empty once it has the name
    QString error_;
    qint64 written_ = 0;
    mutable bool filledByName_ = false;
    int faultError_ = 0;   // from the file fault seam
    qint64 room_ = -1;
};

} // namespace platform
