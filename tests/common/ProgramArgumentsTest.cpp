// ProgramArgumentsTest.cpp - both programs run as processes in an empty temporary folder, with no
// display, on an argument that begins with '-': usage or version, the exit code, and no file left
// behind (an argument was once taken for the instrument number: the window opened and the
// settings files were written into the current folder).
#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <vector>

namespace {

struct Case {
    QStringList Args;
    int Code;
    const char *Expected; // in stdout for code 0, in stderr otherwise
};

TEST(ProgramArguments, AnOptionIsAnsweredWithoutAWindowOrAFile)
{
    const std::pair<QString, QString> programs[] = {{QStringLiteral("halmon"), QStringLiteral(HALMON_BINARY)},
                                                    {QStringLiteral("halmulti"), QStringLiteral(HALMULTI_BINARY)}};
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: "},
        {{QStringLiteral("-h")}, 0, "Usage: "},
        {{QStringLiteral("--version")}, 0, ""},
        {{QStringLiteral("-v")}, 2, "unknown option '-v'"},
        {{QStringLiteral("-")}, 2, "unknown option '-'"},
        // An option after an argument that would start the program still stops it.
        {{QStringLiteral("auto"), QStringLiteral("--bogus")}, 2, "unknown option '--bogus'"},
    };
    struct Run {
        QString Name;
        const Case *C;
        std::unique_ptr<QTemporaryDir> Dir;
        std::future<programprocess::Outcome> Result;
    };
    // All at once: each run is a process start of its own.
    std::vector<Run> runs;
    for (const auto &[name, path] : programs) {
        for (const Case &c : cases) {
            auto dir = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(dir->isValid());
            auto result = std::async(std::launch::async, programprocess::RunWithoutDisplay, path, dir->path(), c.Args);
            runs.push_back({name, &c, std::move(dir), std::move(result)});
        }
    }
    const QString version = QStringLiteral(HAL_VERSION);
    for (Run &run : runs) {
        const Case &c = *run.C;
        const QString &n = run.Name;
        const std::string what = (n + QLatin1Char(' ') + c.Args.join(QLatin1Char(' '))).toStdString();
        const programprocess::Outcome r = run.Result.get();
        EXPECT_EQ(r.Code, c.Code) << what << "\n" << r.Err.toStdString();
        if (c.Code == 0) {
            EXPECT_TRUE(r.Out.contains(QString::fromLatin1(c.Expected))) << what;
            EXPECT_TRUE(r.Err.isEmpty()) << what << ": " << r.Err.toStdString();
        } else {
            EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Expected))) << what;
            EXPECT_TRUE(r.Err.contains(QStringLiteral("Usage: ") + n)) << what;
            EXPECT_TRUE(r.Out.isEmpty()) << what;
        }
        if (c.Args == QStringList{QStringLiteral("--version")}) {
            EXPECT_EQ(r.Out, n + QLatin1Char(' ') + version + QLatin1Char('\n'));
        }
        if (c.Args == QStringList{QStringLiteral("--help")}) {
            EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Usage: ") + n)) << r.Out.toStdString();
            EXPECT_TRUE(r.Out.contains(n == QLatin1String("halmon") ? QStringLiteral("HALMONnn.INF")
                                                                    : QStringLiteral("HALMULTI.INF")));
        }
        const QStringList left =
            QDir(run.Dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << what << " wrote " << left.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
