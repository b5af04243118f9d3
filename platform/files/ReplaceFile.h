// ReplaceFile.h - the one way every file of both programs (and of the calculation library) is
// saved: the whole new contents go to a temporary file beside the file's final name, are synced
// to the disk with the result checked, and the temporary file is renamed over the old one; then
// the folder is synced, so the new name survives a crash. A failure at any step leaves the old
// file as it was and says which step failed and why.
//
// Symbolic links at the name: a link to an existing file is followed, and its target is replaced
// (in the target's folder), as any editor does. A link that points nowhere is replaced itself by
// the new file; nothing is ever created through it at the place it names. A link is followed
// only where the system itself would follow it (its protected_symlinks rule): in a folder that
// everybody may write and that has the sticky bit, only a link of the user or of the folder's
// owner; another user's link there is refused, never followed and never replaced. A folder, a
// FIFO or a device at the name is refused, and so is an existing file that may not be written.
//
// The temporary file is named ".NAME.PID.N.tmp" (NAME cut so that the whole fits a file name);
// while it exists it is listed, so that a program that gives up waiting for a write can remove it
// (RemoveUnfinishedTemporaries), and the program's normal exit removes what is still listed.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include <sys/types.h>

namespace files {

// Saves `size` bytes at `data` as the file `path`; true once they are on the disk under that
// name. `why`, when given, gets the reason of a failure.
bool ReplaceFile(const char *path, const void *data, std::size_t size, std::string *why = nullptr);

// The name the bytes are written under: `path` itself, or the target of a symbolic link that
// points to an existing file (followed to its end). Empty when the links cannot be followed
// (errno set; EACCES for a link the rule above does not follow, and `why` then names it).
std::string FinalPath(const char *path, std::string *why = nullptr);

// Opens the file `path` for writing in place, for a file written to without asking (a run's
// temporary file): open(2) with O_WRONLY | O_CREAT and `flags` (O_TRUNC or O_APPEND). A link is
// followed only under the rule above and never created through when it points nowhere, and
// anything but a regular file is refused without waiting on it (a FIFO). The descriptor
// (close-on-exec, blocking), or -1 with the reason in `why`.
int OpenFileForWriting(const char *path, int flags, std::string *why = nullptr);

// Removes the temporary files of the replacements still in progress, of any thread. A write that
// then finishes finds its temporary file gone and fails without touching the file it was to
// replace. Returns how many were removed.
int RemoveUnfinishedTemporaries();

// How a file or folder descriptor is synced to the disk (fsync): tests make it fail.
extern std::atomic<int (*)(int)> SyncToDisk;
// The user whose links are trusted (the effective user id): tests act as another user.
extern std::atomic<uid_t (*)()> CurrentUser;

} // namespace files
