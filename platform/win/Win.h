// Win.h - the operating-system services the programs were written against, on Linux: the beep,
// a precise sleep, a 64-bit monotonic performance counter, the platform identifier, running a
// program or opening a document (always with an argument list, never through a shell), and the
// free space of a disk.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QProcess;

namespace win {

// The system beep; `type` is the original sound type and is ignored (there is one beep here).
// Without a GUI application nothing sounds.
void MessageBeep(unsigned type);

// Sleeps `ms` milliseconds on the monotonic clock, resuming after signals; <= 0 returns at once.
void Sleep(int ms);

// Sleeps until the monotonic counter reaches `deadline` (performance-counter units).
void SleepUntil(int64_t deadline);

// Performance counter: nanoseconds of the monotonic clock (never wraps in practice), and its
// frequency, counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Platform identifier of the version query: 0 Win32s, 1 the 9x family, 2 the NT family. Linux
// answers 2, the family whose message boxes this system shows by default.
int VersionPlatformId();

// Starts `file` with `arguments` in `workDir` (empty = inherit). An executable file is run
// directly; any other file is handed to the desktop's opener (xdg-open) as one argument, the
// arguments then being dropped. With `wait` the call blocks until the process ends, the
// application's windows minimised meanwhile. Returns false when nothing could be started. For
// the programs a user means to run (the outside programs, a job's PROGRAM step).
bool ShellExecute(const QString &file, const QStringList &arguments, const QString &workDir, bool wait);

// Opens the document `file` with the desktop's opener, in `workDir` (empty = inherit), without
// waiting. The file itself is never run, whatever its mode bits say: documents on FAT volumes and
// network shares often carry the executable bit. False when the file does not exist or no opener
// is found.
bool OpenWithDesktop(const QString &file, const QString &workDir);

// Splits a parameter text into arguments the way a command line is split (quotes group words);
// no shell is involved.
QStringList SplitParameters(const QString &text);

// Sets `process` up to start `file` as ShellExecute would (an executable directly, any other
// existing file through the desktop's opener); false when there is nothing to start.
bool PrepareProcess(QProcess &process, const QString &file, const QStringList &arguments, const QString &workDir);

// Sets `process` up to hand the existing `file` to the desktop's opener: the program "xdg-open"
// found on PATH (so a test or a desktop without one can put its own first), the file's absolute
// path its one argument. False when the file does not exist or no opener is found.
bool PrepareDesktopOpen(QProcess &process, const QString &file, const QString &workDir);

// The nearest existing folder of `path` (the path itself when it is a folder), absolute and
// clean; empty when no folder of the path exists.
QString NearestExistingFolder(const QString &path);

// Free bytes available to this user on the volume of `path`; a path that does not exist yet is
// measured at its nearest existing parent folder. -1 when no folder of the path exists.
int64_t FreeDiskSpace(const QString &path);

} // namespace win
