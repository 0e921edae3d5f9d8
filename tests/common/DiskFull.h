#pragma once
#include <csignal>
#include <sys/resource.h>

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
