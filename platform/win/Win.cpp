// Win.cpp - the Linux implementations of the services in Win.h.
#include "Win.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWindow>

#include <cerrno>
#include <ctime>

#include <sys/statvfs.h>

namespace win {

void MessageBeep(unsigned)
{
    // Only a widgets application beeps; a core or GUI-only application stays silent.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int64_t PerformanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds since the monotonic clock's fixed start: 2 s and 5 ns give 2000000005.
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t PerformanceFrequency() { return 1000000000LL; }

void SleepUntil(int64_t deadline)
{
    timespec ts{};
    // The deadline is split into seconds and nanoseconds, so 1500000000 becomes 1 s and 500000000
    // ns.
    ts.tv_sec = time_t(deadline / 1000000000LL);
    ts.tv_nsec = long(deadline % 1000000000LL);
    // The sleep is absolute, so repeating it after a signal (EINTR, which clock_nanosleep returns
    // directly) does not lengthen the wait. Any other result ends the loop.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void Sleep(int ms)
{
    if (ms <= 0)
        return;
    // For example, 250 ms means a deadline 250000000 ns after now.
    SleepUntil(PerformanceCounter() + int64_t(ms) * 1000000LL);
}

int VersionPlatformId() { return 2; }

QStringList SplitParameters(const QString &text) { return QProcess::splitCommand(text); }

bool PrepareDesktopOpen(QProcess &process, const QString &file, const QString &workDir)
{
    const QFileInfo info(file);
    // The file must exist. Its absolute path is passed, so a working directory set for the opener
    // cannot change which file is meant.
    if (file.isEmpty() || !info.exists())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    process.setProgram(opener);
    process.setArguments({info.absoluteFilePath()});
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    return true;
}

bool PrepareProcess(QProcess &process, const QString &file, const QStringList &arguments, const QString &workDir)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    // Folders, documents and non-executable files go to the desktop opener, and `arguments` are
    // then dropped.
    if (!(info.isFile() && info.isExecutable()))
        return PrepareDesktopOpen(process, file, workDir);
    process.setProgram(file);
    process.setArguments(arguments);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    return true;
}

namespace {

// Starts a prepared process; with `wait` blocks until it ends, the application's windows
// minimised meanwhile.
bool StartPrepared(QProcess &process, bool wait)
{
    if (!wait) {
        // A detached child reads from the null device rather than from this program's standard
        // input.
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached();
    }
    // The child's output goes straight to this program's stdout and stderr. The waits have no
    // timeout.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    QList<QWindow *> minimised;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Only windows that are visible and not already minimised are minimised, and exactly those
        // are restored afterwards. Once started, the call returns true whatever the exit code.
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->windowState() != Qt::WindowMinimized) {
                w->showMinimized();
                minimised.push_back(w);
            }
    }
    process.waitForFinished(-1);
    for (QWindow *w : minimised)
        w->showNormal();
    return true;
}

} // namespace

bool ShellExecute(const QString &file, const QStringList &arguments, const QString &workDir, bool wait)
{
    QProcess process;
    return PrepareProcess(process, file, arguments, workDir) && StartPrepared(process, wait);
}

bool OpenWithDesktop(const QString &file, const QString &workDir)
{
    QProcess process;
    return PrepareDesktopOpen(process, file, workDir) && StartPrepared(process, false);
}

QString NearestExistingFolder(const QString &path)
{
    // A relative path is resolved against the current directory, then parents are walked up until
    // a folder is found. If only /data exists, "/data/new/run.dat" gives "/data". The loop stops
    // when a path is its own parent.
    QString folder = QFileInfo(QDir::cleanPath(QDir(path).absolutePath())).absoluteFilePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

int64_t FreeDiskSpace(const QString &path)
{
    const QString folder = NearestExistingFolder(path);
    if (folder.isEmpty())
        return -1;
    QStorageInfo storage(folder);
    if (storage.isValid())
        return storage.bytesAvailable();
    // QStorageInfo finds no mount point when the process runs with a root that is not one
    // (a chroot); the file system itself still answers.
    struct statvfs fs {};
    // Fallback without a mount point: f_bavail counts blocks available to an unprivileged user,
    // each f_frsize bytes, so 1000 × 4096 gives 4096000.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

} // namespace win
