// ProgramProcess.h - one of the programs run as a process of its own: started in a folder on the
// offscreen platform with its output passed through (or read by the test), and stopped with a
// signal.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>

namespace programprocess {

// With `channels` SeparateChannels the test reads what the program writes instead.
inline bool Start(QProcess &proc, const QString &program, const QString &folder, const QStringList &args = {},
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
{
    proc.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(channels);
    proc.start(program, args);
    return proc.waitForStarted(10000);
}

// Sends `signal`; success when the program then ends normally with exit code 0.
inline ::testing::AssertionResult EndsCleanlyOn(QProcess &proc, int signal)
{
    ::kill(pid_t(proc.processId()), signal);
    if (!proc.waitForFinished(20000))
        return ::testing::AssertionFailure() << "still running 20 s after the signal";
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with status " << int(proc.exitStatus()) << ", code "
                                             << proc.exitCode();
    return ::testing::AssertionSuccess();
}

} // namespace programprocess
