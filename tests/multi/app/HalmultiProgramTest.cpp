// HalmultiProgramTest.cpp - the controller program itself, started in an empty temporary folder
// and stopped with SIGTERM: the termination handler closes the control window through its
// shut-down, and the program ends normally.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

TEST(HalmultiProgram, StartsInAnEmptyFolderAndStopsCleanlyOnSigterm)
{
    QTemporaryDir dir;
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.start(QStringLiteral(HALMULTI_BINARY), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    // The first start writes the settings file; give the start-up time to finish either way.
    const QString inf = dir.filePath(QStringLiteral("HALMULTI.INF"));
    for (int i = 0; i < 250 && !QFileInfo::exists(inf); ++i)
        QTest::qWait(20);
    QTest::qWait(300);
    ASSERT_EQ(proc.state(), QProcess::Running);
    ::kill(pid_t(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
}

} // namespace
