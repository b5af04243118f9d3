// ProgramProcess.h - one of the programs run as a process of its own: started in a folder on the
// offscreen platform with its output passed through (or read by the test), and stopped with a
// signal, which must end it within the promised time; or run to its end in a folder with no
// platform and no display, its output kept.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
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

#ifdef TRIVIAL_QT_PROGRAM
// A signal ends either program within this long.
constexpr qint64 SignalEndMs = 2000;

// How long this machine takes now to start and end a Qt program that does nothing (one window on
// the offscreen platform, built as the tests are): -1 when it did not end within a minute.
inline qint64 TrivialProgramMs()
{
    QElapsedTimer clock;
    clock.start();
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(TRIVIAL_QT_PROGRAM), {});
    if (!proc.waitForFinished(60000)) {
        proc.kill();
        proc.waitForFinished();
        return -1;
    }
    return clock.elapsed();
}

// Sends `signal`; success when the program then ends normally with exit code 0 within
// SignalEndMs. A busy machine is allowed the time it takes at that moment to start and end a Qt
// program that does nothing, measured after a slower end.
inline ::testing::AssertionResult EndsCleanlyOn(QProcess &proc, int signal)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(proc.processId()), signal);
    if (!proc.waitForFinished(60000))
        return ::testing::AssertionFailure() << "still running 60 s after the signal";
    const qint64 took = clock.elapsed();
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with status " << int(proc.exitStatus()) << ", code "
                                             << proc.exitCode();
    if (took > SignalEndMs) {
        const qint64 margin = TrivialProgramMs();
        if (margin < 0)
            return ::testing::AssertionFailure() << "ended " << took << " ms after the signal, and a Qt program that "
                                                 << "does nothing did not end within a minute here";
        if (took > SignalEndMs + margin)
            return ::testing::AssertionFailure() << "ended " << took << " ms after the signal: more than " << SignalEndMs
                                                 << " ms and the " << margin
                                                 << " ms a Qt program that does nothing takes to start and end here";
    }
    return ::testing::AssertionSuccess();
}
#endif

// How a program run to its end ended: its exit code (-1 when it did not end within the wait, -2
// when it crashed) and what it printed.
struct Outcome {
    int Code = -1;
    QString Out, Err;
};

// Runs the program in `folder` with no Qt platform and no display set (nor the session's kind),
// so a program that builds a window fails instead of showing one; waits up to 20 s for its end.
// `environment` then sets variables of its own ("DISPLAY=:7").
inline Outcome RunWithoutDisplay(const QString &program, const QString &folder, const QStringList &args,
                                 const QStringList &environment = {})
{
    QProcess proc;
    proc.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    proc.setProcessEnvironment(env);
    proc.start(program, args);
    Outcome r;
    if (!proc.waitForFinished(20000)) {
        proc.kill();
        proc.waitForFinished();
        return r;
    }
    r.Code = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    r.Out = QString::fromUtf8(proc.readAllStandardOutput());
    r.Err = QString::fromUtf8(proc.readAllStandardError());
    return r;
}

} // namespace programprocess
