// ProgramArgumentsTest.cpp - both programs run as processes in an empty temporary folder, with no
// display, on an argument that begins with '-': usage or version, the exit code, and no file left
// behind (an argument was once taken for the instrument number: the window opened and the
// settings files were written into the current folder).
#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <future>
#include <iostream>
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
            auto result = std::async(std::launch::async, programprocess::RunWithoutDisplay, path, dir->path(), c.Args,
                                     QStringList{});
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

// Started without a display (a service, an ssh session without X forwarding), both programs say
// that they need a desktop session and end with 1, before anything is asked or written: not the
// abort of a platform plugin that cannot connect.
TEST(ProgramArguments, WithoutADisplayBothProgramsSayTheyNeedADesktopSession)
{
    for (const QString &program : {QStringLiteral(HALMON_BINARY), QStringLiteral(HALMULTI_BINARY)}) {
        for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("1")}}) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const programprocess::Outcome r = programprocess::RunWithoutDisplay(program, dir.path(), args);
            const std::string what = (program + QLatin1Char(' ') + args.join(QLatin1Char(' '))).toStdString();
            EXPECT_EQ(r.Code, 1) << what << "\n" << r.Err.toStdString();
            EXPECT_TRUE(r.Err.contains(QStringLiteral("needs a desktop session")))
                << what << "\n" << r.Err.toStdString();
            EXPECT_TRUE(r.Err.contains(QStringLiteral("DISPLAY")) && r.Err.contains(QStringLiteral("QT_QPA_PLATFORM")))
                << what;
            EXPECT_TRUE(r.Out.isEmpty()) << what;
            EXPECT_TRUE(QDir(dir.path()).isEmpty()) << what;
        }
    }
}

// A display that is set but cannot serve (an X display nobody answers on, as an ssh session's
// forwarding leaves behind; a Qt platform that is not installed) is said as plainly as none, with
// exit status 1 and nothing written: not Qt's abort that advises reinstalling.
TEST(ProgramArguments, AnUnusableDisplayIsSaidAndEndsWith1)
{
    // An X display number no server holds here.
    int unused = 500;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const QString display = QStringLiteral(":%1").arg(unused);
    const bool waylandInstalled =
        !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
             .entryList({QStringLiteral("*wayland*")})
             .isEmpty();
    const QString setDisplay = QStringLiteral("DISPLAY=") + display;
    const QString noAnswer = QStringLiteral("the X display ") + setDisplay + QStringLiteral(" does not answer");
    struct Setting {
        QStringList Environment;
        QStringList Said; // each in the message
    };
    std::vector<Setting> settings = {
        {{setDisplay}, {noAnswer}},
        {{QStringLiteral("QT_QPA_PLATFORM=xcb"), setDisplay}, {noAnswer}},
        // Every platform of a list is tried before the program gives up.
        {{QStringLiteral("QT_QPA_PLATFORM=nosuchplatform;xcb"), setDisplay},
         {QStringLiteral("the Qt platform \"nosuchplatform\" is not installed (installed: "), noAnswer}},
    };
    if (waylandInstalled)
        std::cout << "[ SKIPPED  ] QT_QPA_PLATFORM=wayland: a Wayland platform plugin is installed here\n";
    else
        settings.push_back({{QStringLiteral("QT_QPA_PLATFORM=wayland")},
                            {QStringLiteral("the Qt platform \"wayland\" is not installed (installed: ")}});
    for (const QString &program : {QStringLiteral(HALMON_BINARY), QStringLiteral(HALMULTI_BINARY)}) {
        for (const Setting &setting : settings) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const programprocess::Outcome r =
                programprocess::RunWithoutDisplay(program, dir.path(), {QStringLiteral("1")}, setting.Environment);
            const std::string what = (QFileInfo(program).fileName() + QLatin1Char(' ') +
                                      setting.Environment.join(QLatin1Char(' ')) + QLatin1Char('\n') + r.Err)
                                         .toStdString();
            EXPECT_EQ(r.Code, 1) << what;
            EXPECT_TRUE(r.Err.contains(QStringLiteral(" cannot open its windows: "))) << what;
            for (const QString &said : setting.Said)
                EXPECT_TRUE(r.Err.contains(said)) << what;
            EXPECT_FALSE(r.Err.contains(QStringLiteral("Reinstalling"))) << what;
            EXPECT_TRUE(r.Out.isEmpty()) << what;
            EXPECT_TRUE(QDir(dir.path()).isEmpty()) << what;
        }
    }
}

// The settings file writer of the demos answers --help as the programs do: on stdout, exit 0,
// nothing written; a mistyped option still gets the usage on stderr and 2.
TEST(ProgramArguments, MkinfAnswersHelpOnStdoutAndRefusesAnUnknownOption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const programprocess::Outcome r =
            programprocess::RunWithoutDisplay(QStringLiteral(MKINF_PROGRAM), dir.path(), {help});
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Usage: mkinf"))) << r.Out.toStdString();
        EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    }
    const programprocess::Outcome bad =
        programprocess::RunWithoutDisplay(QStringLiteral(MKINF_PROGRAM), dir.path(), {QStringLiteral("--bogus")});
    EXPECT_EQ(bad.Code, 2);
    EXPECT_TRUE(bad.Err.contains(QStringLiteral("Usage: mkinf")));
    EXPECT_TRUE(bad.Out.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
