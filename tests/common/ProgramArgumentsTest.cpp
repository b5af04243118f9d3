// ProgramArgumentsTest.cpp - both programs run as processes in an empty temporary folder, with no
// display, on an argument that begins with '-': usage or version, the exit code, and no file left
// behind (an argument was once taken for the instrument number: the window opened and the
// settings files were written into the current folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Outcome {
    int Code = -1;
    QString Out, Err;
};

Outcome RunProgram(const QString &program, const QString &folder, const QStringList &args)
{
    QProcess proc;
    proc.setWorkingDirectory(folder);
    // No platform and no display: a program that built its window here would fail.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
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

struct Case {
    QStringList Args;
    int Code;
    const char *Expected; // in stdout for code 0, in stderr otherwise
};

TEST(ProgramArguments, AnOptionIsAnsweredWithoutAWindowOrAFile)
{
    const std::pair<const char *, QString> programs[] = {{"halmon", QStringLiteral(HALMON_BINARY)},
                                                         {"halmulti", QStringLiteral(HALMULTI_BINARY)}};
    const QString version = QStringLiteral(HAL_VERSION);
    for (const auto &[name, path] : programs) {
        const QString n = QString::fromLatin1(name);
        const Case cases[] = {
            {{QStringLiteral("--help")}, 0, "Usage: "},
            {{QStringLiteral("-h")}, 0, "Usage: "},
            {{QStringLiteral("--version")}, 0, ""},
            {{QStringLiteral("-v")}, 2, "unknown option '-v'"},
            {{QStringLiteral("-")}, 2, "unknown option '-'"},
            // An option after an argument that would start the program still stops it.
            {{QStringLiteral("auto"), QStringLiteral("--bogus")}, 2, "unknown option '--bogus'"},
        };
        for (const Case &c : cases) {
            const QString what = n + QLatin1Char(' ') + c.Args.join(QLatin1Char(' '));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const Outcome r = RunProgram(path, dir.path(), c.Args);
            EXPECT_EQ(r.Code, c.Code) << what.toStdString() << "\n" << r.Err.toStdString();
            if (c.Code == 0) {
                EXPECT_TRUE(r.Out.contains(QString::fromLatin1(c.Expected))) << what.toStdString();
                EXPECT_TRUE(r.Err.isEmpty()) << what.toStdString() << ": " << r.Err.toStdString();
            } else {
                EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Expected))) << what.toStdString();
                EXPECT_TRUE(r.Err.contains(QStringLiteral("Usage: ") + n)) << what.toStdString();
                EXPECT_TRUE(r.Out.isEmpty()) << what.toStdString();
            }
            if (c.Args == QStringList{QStringLiteral("--version")}) {
                EXPECT_EQ(r.Out, n + QLatin1Char(' ') + version + QLatin1Char('\n'));
            }
            if (c.Args == QStringList{QStringLiteral("--help")}) {
                EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Usage: ") + n)) << r.Out.toStdString();
                EXPECT_TRUE(r.Out.contains(n == QLatin1String("halmon") ? QStringLiteral("HALMONnn.INF")
                                                                        : QStringLiteral("HALMULTI.INF")));
            }
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                << what.toStdString() << " wrote "
                << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace
