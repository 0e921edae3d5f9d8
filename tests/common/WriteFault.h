#pragma once
#include "core/FileFault.h"

#include <QString>
#include <cerrno>
#include <functional>

// Makes files of ours fail while it lives as a folder or a disk makes them
// fail (the core's file fault seam): `fault` answers by the name a file is
// made for.
class WriteFault {
public:
    explicit WriteFault(std::function<platform::FileFault(const QString& path)> fault)
    {
        platform::setFileFaultHook(std::move(fault));
    }
    ~WriteFault() { remove(); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // Files are written again.
    void remove() { platform::setFileFaultHook({}); }

    // A folder without write permission: the file is never made.
    static platform::FileFault noPermission() { return {EACCES, -1}; }
    // A disk with room for `bytes` more of the file.
    static platform::FileFault fullAfter(qint64 bytes) { return {ENOSPC, bytes}; }
    static platform::FileFault none() { return {}; }
};
