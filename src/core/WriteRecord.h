#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace platform {

// What a run is making, written down in a folder of the program's own
// ("<program folder>/.unfinished/", one record file per writer, held locked
// while the writer lives) before each file appears, so that the files a
// killed run left anywhere can be removed by the next sweep, and nothing
// else ever is: a sweep visits only the records of writers that are gone
// and removes only the very files they name (same device and inode, a
// regular file of this user). Without a record (the folder cannot be
// written, a line of it not whole, its lock not taken) the files are made
// all the same; only a kill would then leave them behind, and a failed run
// takes none of them back: no other writer could see its claim.
class WriteRecord {
public:
    WriteRecord() = default;
    // The record goes; the files it names stay as they are.
    ~WriteRecord();
    WriteRecord(const WriteRecord&) = delete;
    WriteRecord& operator=(const WriteRecord&) = delete;

    // Before a file is created at path (never over an existing one): a
    // sweep may remove an empty file found there.
    void planned(const QString& path);
    // A planned file could not be made: what is there is not ours.
    void notMade(const QString& path);
    // A temporary file now open at fd: a sweep removes it, and the
    // engine's journals beside it, while it is still that file.
    void temporary(const QString& path, int fd);
    // The file open at fd gets the name path and stands or falls with the
    // run: a sweep removes it unless the run completed.
    void madeFile(const QString& path, int fd);
    // The run has completed once path holds the file open at fd (a
    // temporary file renamed there).
    void completesAs(const QString& path, int fd);

    // Removes the files madeFile named that are still those files; returns
    // the paths removed. Removes nothing once the record failed: another
    // writer may have taken such a file for one it can use.
    QStringList takeBack();
    // Forgets everything: the record goes, the files stay.
    void clear();

    // True when another writer's record (running, or killed and not yet
    // swept) names the file now at path as one it may take back.
    bool namedElsewhere(const QString& path) const;

private:
    struct Made {
        dev_t dev;
        ino_t ino;
        QString path;
    };
    bool ensureOpen();
    void append(char kind, const QString& path, int fd);

    int fd_ = -1;
    bool failed_ = false;   // not opened, not locked, or a line not whole
    int faultError_ = 0;    // from the file fault seam
    qint64 room_ = -1;
    qint64 written_ = 0;
    QString file_;
    std::vector<Made> made_;
};

// The engine's companions of a database file ("-journal", "-wal", "-shm"),
// which go with a temporary database file.
extern const char* const kEngineJournalSuffixes[3];

// The folder of the records ("<program folder>/.unfinished/").
QString writeRecordFolder();

// Removes what the records of killed writers name (see WriteRecord) and
// those records; returns how many files of theirs went. Records of running
// writers are left alone. Costs the same whatever the folders the files
// were written to hold, and opens none of those files.
int removeTemporaryLeftovers();

// Test seam: when set, called by the sweep with each record it has opened,
// before it tries that record's lock.
void setSweepHook(std::function<void(const QString& record)> hook);
// Test seam: when set, asked as a writer locks its new record; a non-zero
// answer is the errno the lock fails with (ENOLCK on some network file
// systems).
void setRecordLockHook(std::function<int(const QString& record)> hook);

} // namespace platform
