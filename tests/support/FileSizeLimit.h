// FileSizeLimit.h - a file system that fills, for tests of failed saves: while an instance lives,
// the process may not grow any file past `bytes` (RLIMIT_FSIZE). A write beyond it fails with
// EFBIG as a full disk fails with ENOSPC - buffered writers see it only when they flush.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        OldHandler = std::signal(SIGXFSZ, SIG_IGN); // the limit's default signal ends the process
        getrlimit(RLIMIT_FSIZE, &Old);
        rlimit limit = Old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};
