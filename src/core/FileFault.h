#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

namespace platform {

// A fault a disk or a folder gives a file, as errno. With room < 0 the file
// cannot be made at all (EACCES: a folder without write permission); else
// it is made and takes `room` bytes, the write that goes past takes only
// what fits and fails with the error (ENOSPC: a disk that fills mid-file).
struct FileFault {
    int error = 0;   // 0: no fault
    qint64 room = -1;
};

// Test seam: while a hook is set, it is asked as a file of ours is made,
// by the name the file is made for (an atomic write's target, the settings
// lock), and the writes of that file meet its answer as a real disk's would
// meet them.
void setFileFaultHook(std::function<FileFault(const QString& path)> hook);
FileFault fileFault(const QString& path);

} // namespace platform
