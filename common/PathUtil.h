// PathUtil.h - the one path helper of both programs. The file names of this system were built
// with Windows idioms (backslash joins, "a drive root is 3 characters", "a second character ':'
// means absolute", "cut a name at its first '.'"); these functions give those idioms their POSIX
// meaning: '/' joins, a leading '/' is absolute, name splits act on the last component only, and
// only its last extension is replaced ("Cs137.run1" and "Cs137.run2" stay two names).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace hal {

// dir + '/' + name, without doubling a '/' that dir already ends with; an empty dir gives name.
QString JoinPath(const QString &dir, const QString &name);

// True for an absolute path (leading '/').
bool IsAbsolutePath(const QString &path);

// Replaces the last extension of the last path component (from its last '.', or appends when the
// component has none; a leading '.' of a hidden name is not an extension) with `newExtension`,
// which carries its own dot.
QString ReplaceExtension(const QString &path, const QString &newExtension);

// `path` with `extension` (".roi", with its dot) added when its last component holds no '.'.
QString DefaultExtension(const QString &path, const QString &extension);

// Writes `data` to a temporary file beside `path`, syncs it and renames it over `path`, then
// syncs the folder (files::ReplaceFile), so the old file is replaced only by a complete new one
// and true means the new one is on the disk under its name. False when any step failed (a full
// disk, a failed sync included); the old file is then intact. A symbolic link to a file is
// followed; one that points nowhere is replaced itself. `why`, when given, gets the reason.
bool SaveFileReplacing(const QString &path, const QByteArray &data, QString *why = nullptr);

// A list of files for a message box: each folder once on a line of its own, then its file names
// a few to a line, so that long folders do not push the names out of the box. With `maxNames`
// above 0 only the first that many names are listed, then how many there are in all.
QString FilesByFolderText(const QStringList &paths, int maxNames = 0);

// Opens `file` read-only on the regular file `path` (a symbolic link to one is followed) without
// ever waiting: a FIFO, a device, a socket or a folder of that name is refused at once, as a
// missing file is. False when refused; `why`, when given, says why.
bool OpenForReading(QFile &file, const QString &path, QString *why = nullptr);

} // namespace hal
