// PathUtil.cpp - POSIX meaning of the path idioms, and whole-file replacement.
#include "PathUtil.h"

#include "RegularFile.h"
#include "ReplaceFile.h"

#include <QFile>

#include <algorithm>
#include <unistd.h>

namespace hal {

QString JoinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

bool IsAbsolutePath(const QString &path) { return path.startsWith(QLatin1Char('/')); }

// Only a dot after the last slash and not first in the name counts. For example, "/a.b/c" (slash
// 3, dot 2) gets the extension appended, ".profile" (dot 0, not above 0) gets it appended, and
// "Cs137.run1" with ".roi" gives "Cs137.roi".
QString ReplaceExtension(const QString &path, const QString &newExtension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? path.left(dot) : path) + newExtension;
}

QString DefaultExtension(const QString &path, const QString &extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // The search starts after the last '/', so a dot in a folder name does not count. Unlike
    // ReplaceExtension, a hidden name such as ".rc" is left unchanged because its leading dot is
    // found.
    return path.indexOf(QLatin1Char('.'), slash + 1) < 0 ? path + extension : path;
}

bool SaveFileReplacing(const QString &path, const QByteArray &data, QString *why)
{
    std::string reason;
    if (files::ReplaceFile(QFile::encodeName(path).constData(), data.constData(), std::size_t(data.size()), &reason))
        return true;
    // reason is read only after ReplaceFile reports failure.
    if (why)
        *why = QString::fromLocal8Bit(reason);
    return false;
}

QString FilesByFolderText(const QStringList &paths, int maxNames)
{
    constexpr int LineChars = 48; // names on one line before the next one starts
    QStringList folders;
    QList<QStringList> names;
    // A maxNames of 0 or below lists every path.
    const int listed = maxNames > 0 ? std::min<int>(maxNames, int(paths.size())) : int(paths.size());
    for (int i = 0; i < listed; ++i) {
        const QString &path = paths[i];
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // A bare name gets an empty folder and no heading line, and "/x" gets the folder "/".
        // Folders keep the order in which they were first seen.
        const QString folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
        qsizetype at = folders.indexOf(folder);
        if (at < 0) {
            folders << folder;
            names.append(QStringList());
            at = folders.size() - 1;
        }
        names[at] << path.mid(slash + 1);
    }
    QStringList lines;
    for (qsizetype f = 0; f < folders.size(); ++f) {
        if (!folders[f].isEmpty())
            lines << folders[f] + QLatin1Char(':');
        QString line;
        for (const QString &name : names[f]) {
            // A new line starts once the line and the next name would exceed 48 characters, indent
            // included; a single longer name stays whole on its own line.
            if (!line.isEmpty() && line.size() + name.size() > LineChars) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QStringLiteral("    ") : QStringLiteral("   ")) + name;
        }
        if (!line.isEmpty())
            lines << line;
    }
    // For example, 30 paths with maxNames 10 end with "    ... 30 files in all".
    if (listed < paths.size())
        lines << QStringLiteral("    ... %1 files in all").arg(paths.size());
    return lines.join(QLatin1Char('\n'));
}

bool OpenForReading(QFile &file, const QString &path, QString *why)
{
    std::string reason;
    const int fd = files::OpenRegularFile(QFile::encodeName(path).constData(), &reason);
    if (fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(reason);
        return false;
    }
    // With AutoCloseHandle the QFile owns fd only once open succeeds; on failure it must be closed
    // here or it leaks.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace hal
