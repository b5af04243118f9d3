// FakeOpener.h - stands in for the desktop's document opener: while it lives, an executable
// "xdg-open" of its own comes first on PATH and records, for each call, its working folder and its
// arguments (one line "folder|arg|arg..."). Also writes executable "documents" that leave a marker
// file when run, to show that a document was opened and not run.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

class FakeOpener {
public:
    FakeOpener() : OldPath(qgetenv("PATH"))
    {
        Log = Bin.filePath(QStringLiteral("opened.txt"));
        WriteScript(Bin.filePath(QStringLiteral("xdg-open")),
                    QStringLiteral("#!/bin/sh\nline=\"$PWD$(printf '|%s' \"$@\")\"\nprintf '%s\\n' \"$line\" >> '%1'\n")
                        .arg(Log));
        qputenv("PATH", QFile::encodeName(Bin.path()) + ':' + OldPath);
    }
    ~FakeOpener() { qputenv("PATH", OldPath); }
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;

    // The calls recorded so far, after waiting up to `ms` for the first.
    QStringList Calls(int ms = 5000) const
    {
        for (int waited = 0; waited < ms && !QFile::exists(Log); waited += 10)
            QThread::msleep(10);
        QFile f(Log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // An executable file at `path` that creates `marker` when it is run.
    static void WriteRunnableDocument(const QString &path, const QString &marker)
    {
        WriteScript(path, QStringLiteral("#!/bin/sh\n: > '%1'\n").arg(marker));
    }

    static void WriteScript(const QString &path, const QString &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toLocal8Bit());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QByteArray OldPath;
    QTemporaryDir Bin;
    QString Log;
};

} // namespace testsupport
