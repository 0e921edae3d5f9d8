#include "core/WriteRecord.h"

#include "core/FileFault.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::function<void(const QString&)> g_sweepHook;
std::function<int(const QString&)> g_lockHook;

const QLatin1String kRecordSuffix(".rec");

// A record its writer never got to fill (killed between making and
// locking it) is removed once it is this old.
constexpr time_t kEmptyRecordAge = 3600;

// One line of a record: a kind letter, the file's device and inode where
// known, and the path, its bytes percent-encoded so that any name fits on
// one line.
struct Entry {
    char kind = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    QByteArray path;   // as the file system spells it
};

QByteArray encodedPath(const QString& path) { return QFile::encodeName(path).toPercentEncoding("/ "); }

std::vector<Entry> parse(const QByteArray& text)
{
    std::vector<Entry> entries;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            break;   // an unfinished last line is not taken
        const QList<QByteArray> parts = text.mid(from, end - from).split('\t');
        from = end + 1;
        if (parts.size() != 4 || parts[0].size() != 1)
            continue;
        bool okDev = false, okIno = false;
        Entry e;
        e.kind = parts[0][0];
        e.dev = dev_t(parts[1].toULongLong(&okDev));
        e.ino = ino_t(parts[2].toULongLong(&okIno));
        e.path = QByteArray::fromPercentEncoding(parts[3]);
        if (okDev && okIno && !e.path.isEmpty())
            entries.push_back(std::move(e));
    }
    return entries;
}

// A regular file of this user at path (the name itself, links not
// followed).
bool ownRegular(const QByteArray& path, struct stat* st)
{
    return ::lstat(path.constData(), st) == 0 && S_ISREG(st->st_mode) && st->st_uid == ::geteuid();
}

bool isFile(const Entry& e)
{
    struct stat st {};
    return ownRegular(e.path, &st) && st.st_dev == e.dev && st.st_ino == e.ino;
}

// Whether the run of a record completed: a file it was to become is
// there under its name.
bool completed(const std::vector<Entry>& entries)
{
    for (const Entry& e : entries)
        if (e.kind == 'C') {
            struct stat st {};
            if (::lstat(e.path.constData(), &st) == 0 && st.st_dev == e.dev && st.st_ino == e.ino)
                return true;
        }
    return false;
}

QByteArray readWhole(int fd)
{
    QByteArray text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return text;
}

// Opens a record for reading, refusing anything but a regular file of
// this user (nothing here may block on a pipe or a device).
int openRecord(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QStringList recordNames(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* d = ::readdir(dir)) {
        const QString name = QFile::decodeName(d->d_name);
        if (name.endsWith(kRecordSuffix))
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Removes what the entries of a gone writer name; returns how many files.
int removeNamed(const std::vector<Entry>& entries)
{
    const bool done = completed(entries);
    int removed = 0;
    auto drop = [&removed](const QByteArray& path) {
        if (::unlink(path.constData()) == 0)
            ++removed;
    };
    // A planned file is accounted for by a later line that says it was
    // made or found taken; a line before the plan speaks of an earlier file
    // of that name (a write onto a file system without links makes the name
    // anew). One pass from the end, so a record costs its length.
    std::vector<bool> accounted(entries.size());
    {
        QSet<QByteArray> later;
        later.reserve(qsizetype(entries.size()));
        for (size_t i = entries.size(); i-- > 0;) {
            const Entry& e = entries[i];
            if (e.kind == 'P')
                accounted[i] = later.contains(e.path);
            else if (e.kind == 'T' || e.kind == 'N' || e.kind == 'X')
                later.insert(e.path);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        struct stat st {};
        switch (e.kind) {
        case 'T': {
            const bool there = isFile(e);
            const bool gone = !there && ::lstat(e.path.constData(), &st) != 0 && errno == ENOENT;
            if (there)
                drop(e.path);
            // Journals go with their file, or alone when it is gone.
            if (there || gone)
                for (const char* suffix : kEngineJournalSuffixes) {
                    const QByteArray journal = e.path + suffix;
                    if (ownRegular(journal, &st))
                        drop(journal);
                }
            break;
        }
        case 'N':
            if (!done && isFile(e))
                drop(e.path);
            break;
        case 'P':
            // Killed between making the file and saying which file it is:
            // it is still empty then.
            if (!accounted[i] && ownRegular(e.path, &st) && st.st_size == 0)
                drop(e.path);
            break;
        default:
            break;
        }
    }
    return removed;
}

} // namespace

const char* const kEngineJournalSuffixes[3] = {"-journal", "-wal", "-shm"};

QString writeRecordFolder() { return defaultProgramFolder() + QStringLiteral(".unfinished/"); }

WriteRecord::~WriteRecord() { clear(); }

bool WriteRecord::ensureOpen()
{
    if (fd_ >= 0)
        return true;
    if (failed_)
        return false;
    const QString folder = writeRecordFolder();
    QDir().mkpath(defaultProgramFolder());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1-%2%3")
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                 .arg(kRecordSuffix);
        const FileFault fault = fileFault(folder + name);
        if (fault.error && fault.room < 0)
            break;
        const QByteArray path = QFile::encodeName(folder + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Held while this writer lives; a sweep meanwhile sees it empty and
        // leaves it. Unlocked, a sweep would take it for a dead writer's:
        // it goes, and this writer has no record.
        int locked;
        if (const int refused = g_lockHook ? g_lockHook(folder + name) : 0)
            locked = -1, errno = refused;
        else
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        if (locked != 0) {
            ::unlink(path.constData());
            ::close(fd);
            break;
        }
        fd_ = fd;
        file_ = folder + name;
        faultError_ = fault.error;
        room_ = fault.room;
        written_ = 0;
        return true;
    }
    failed_ = true;
    return false;
}

void WriteRecord::append(char kind, const QString& path, int fd)
{
    // After a line that is not whole nothing more is written: the next
    // line would run on from the cut one.
    if (failed_)
        return;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        failed_ = true;
        return;
    }
    if (!ensureOpen())
        return;
    QByteArray line;
    line.reserve(64 + path.size());
    line.append(kind).append('\t').append(QByteArray::number(qulonglong(st.st_dev))).append('\t');
    line.append(QByteArray::number(qulonglong(st.st_ino))).append('\t').append(encodedPath(path)).append('\n');
    // One write with O_APPEND: a line is whole or, on a full disk, the
    // last one is cut and not taken; then the claim is not all there.
    qsizetype take = line.size();
    if (faultError_ && written_ + take > room_)
        take = qsizetype(std::max<qint64>(0, room_ - written_));
    ssize_t n = 0;
    if (take > 0)
        do
            n = ::write(fd_, line.constData(), size_t(take));
        while (n < 0 && errno == EINTR);
    if (n > 0)
        written_ += n;
    if (n != line.size())
        failed_ = true;
}

void WriteRecord::planned(const QString& path) { append('P', path, -1); }

void WriteRecord::notMade(const QString& path) { append('X', path, -1); }

void WriteRecord::temporary(const QString& path, int fd) { append('T', path, fd); }

void WriteRecord::madeFile(const QString& path, int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        made_.push_back({st.st_dev, st.st_ino, path});
    append('N', path, fd);
}

void WriteRecord::completesAs(const QString& path, int fd) { append('C', path, fd); }

QStringList WriteRecord::takeBack()
{
    QStringList removed;
    // No other writer could see the claim whole, so one may use these
    // files: an unused file costs less than a lost one.
    if (failed_) {
        made_.clear();
        return removed;
    }
    for (const Made& m : made_) {
        const QByteArray path = QFile::encodeName(m.path);
        struct stat st {};
        if (ownRegular(path, &st) && st.st_dev == m.dev && st.st_ino == m.ino && ::unlink(path.constData()) == 0)
            removed << m.path;
    }
    made_.clear();
    return removed;
}

void WriteRecord::clear()
{
    made_.clear();
    failed_ = false;
    if (fd_ < 0)
        return;
    // Unnamed before it is let go: a sweep must never find it unlocked.
    ::unlink(QFile::encodeName(file_).constData());
    ::close(fd_);
    fd_ = -1;
    file_.clear();
}

bool WriteRecord::namedElsewhere(const QString& path) const
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return false;
    const QString folder = writeRecordFolder();
    const QString own = QFileInfo(file_).fileName();
    for (const QString& record : recordNames(folder)) {
        if (record == own && fd_ >= 0)
            continue;
        const int fd = openRecord(QFile::encodeName(folder + record));
        if (fd < 0)
            continue;
        const std::vector<Entry> entries = parse(readWhole(fd));
        ::close(fd);
        for (const Entry& e : entries)
            if (e.kind == 'N' && e.path == name && e.dev == st.st_dev && e.ino == st.st_ino && !completed(entries))
                return true;
    }
    return false;
}

int removeTemporaryLeftovers()
{
    const QString folder = writeRecordFolder();
    int removed = 0;
    for (const QString& record : recordNames(folder)) {
        const QByteArray path = QFile::encodeName(folder + record);
        const int fd = openRecord(path);
        if (fd < 0)
            continue;
        if (g_sweepHook)
            g_sweepHook(folder + record);
        // Locked: its writer is running. Unnamed: its writer let it go
        // after it completed or took back its files; what it names may be
        // new files of others by now (an inode is soon used again).
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        const QByteArray text = readWhole(fd);
        if (text.isEmpty()) {
            if (::time(nullptr) - st.st_mtime > kEmptyRecordAge)
                ::unlink(path.constData());
        } else {
            removed += removeNamed(parse(text));
            ::unlink(path.constData());
        }
        ::close(fd);
    }
    return removed;
}

void setSweepHook(std::function<void(const QString&)> hook) { g_sweepHook = std::move(hook); }

void setRecordLockHook(std::function<int(const QString&)> hook) { g_lockHook = std::move(hook); }

} // namespace platform
