// PathUtil.cpp - POSIX meaning of the path idioms, and whole-file replacement.
#include "PathUtil.h"

#include <QSaveFile>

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

QString ReplaceExtension(const QString &path, const QString &newExtension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? path : path.left(dot)) + newExtension;
}

bool SaveFileReplacing(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace hal
