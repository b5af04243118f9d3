// XPeers.h - test processes that meet on an X server of their own (Xvfb), as two programs on one
// desktop do: the server, a peer test process started in a role, and its output read line by
// line. Used by the clipboard exchange tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

namespace xpeers {

// Waits for a line starting with `prefix` on the process's output; returns the rest of it.
inline QString WaitForLine(QProcess &p, const QString &prefix, int ms)
{
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
        for (const QByteArray &line : seen.split('\n'))
            if (line.startsWith(prefix.toUtf8()) && seen.contains(line + '\n'))
                return QString::fromUtf8(line.mid(prefix.size())).trimmed();
    }
    return {};
}

// An X server of the test's own (the display number is the first thing it prints); its display
// name, or empty when Xvfb is missing or did not start.
inline QString StartServer(QProcess &server)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
    const QString number = WaitForLine(server, QString(), 15000);
    return number.isEmpty() ? QString() : QStringLiteral(":") + number;
}

// Starts `program` with `arguments` on `display`, the given variables added to the environment.
inline void StartPeer(QProcess &p, const QString &program, const QStringList &arguments, const QString &display,
                      std::initializer_list<std::pair<const char *, QString>> variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    // The X platform's own libraries keep a few allocations to the end.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    for (const auto &[name, value] : variables)
        if (!value.isEmpty())
            env.insert(QString::fromLatin1(name), value);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
}

inline std::string Output(QProcess &p) { return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString(); }

// Ends the processes still running.
inline void KillAll(std::initializer_list<QProcess *> processes)
{
    for (QProcess *p : processes)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
}

} // namespace xpeers
