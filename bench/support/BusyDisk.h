// BusyDisk.h - a disk kept busy, for the benchmarks of both programs' file writes: a writer in
// the same folder that syncs as it goes, so each file written meanwhile waits its turn at the disk.
#pragma once

#include "StallProbe.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace bench {

// The disk kept busy while it lives: a shell writes `busy` in `dir` with dd, a sync per megabyte,
// over and over. The shell and its dd run in a process group of their own, ended by its id.
class BusyDisk {
public:
    explicit BusyDisk(const QString &dir) : File(QDir(dir).filePath(QStringLiteral("busy")))
    {
        std::string script = "while :; do dd if=/dev/zero of='" + File.toStdString() +
                             "' bs=1M count=64 oflag=sync 2>/dev/null; done";
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        char sh[] = "sh", c[] = "-c";
        char *argv[] = {sh, c, script.data(), nullptr};
        if (posix_spawn(&Pid, "/bin/sh", nullptr, &attr, argv, environ) != 0)
            Pid = -1;
        posix_spawnattr_destroy(&attr);
        bench::LongestStall(1000); // the writes under way
    }
    ~BusyDisk()
    {
        if (Pid > 0) {
            ::kill(-Pid, SIGTERM);
            ::waitpid(Pid, nullptr, 0);
        }
        QFile::remove(File);
    }
    BusyDisk(const BusyDisk &) = delete;
    BusyDisk &operator=(const BusyDisk &) = delete;
    bool Running() const { return Pid > 0; }

private:
    QString File;
    pid_t Pid = -1;
};

// The disk kept busy in `dir` when `busy`; none when not, or (said) when its writer could not be
// started: `failed` then tells the case to end.
inline std::unique_ptr<BusyDisk> BusyDiskIf(bool busy, const QString &dir, bool *failed)
{
    *failed = false;
    if (!busy)
        return nullptr;
    auto load = std::make_unique<BusyDisk>(dir);
    if (!load->Running()) {
        std::printf("the busy-disk writer could not be started\n");
        *failed = true;
    }
    return load;
}

} // namespace bench
