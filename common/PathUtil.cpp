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
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? path.left(dot) : path) + newExtension;
}

bool SaveFileReplacing(const QString &path, const QByteArray &data, QString *why)
{
    QSaveFile file(path);
    const auto failed = [&file, why] {
        if (why)
            *why = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // QSaveFile buffers small writes and commit() does not look at the error of the flush inside
    // its close: without this flush a full disk would rename an empty file over the old one.
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        failed();
        file.cancelWriting();
        return false;
    }
    return file.commit() || failed();
}

} // namespace hal
