// HalmultiProgramTest.cpp - the controller program itself, started in an empty temporary folder
// and stopped with SIGTERM: the termination handler closes the control window through its
// shut-down (settings file saved, STOPREAD.TMP left read-only), and the program ends normally.
#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(HalmultiProgram, StartsInAnEmptyFolderAndStopsCleanlyOnSigterm)
{
    QTemporaryDir dir;
    QProcess proc;
    ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMULTI_BINARY), dir.path()));
    // The first start writes the settings file with the defaults.
    const QString inf = dir.filePath(QStringLiteral("HALMULTI.INF"));
    for (int i = 0; i < 1000 && !QFileInfo::exists(inf); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(inf));
    QTest::qWait(300); // let the start-up finish its queued work
    ASSERT_EQ(proc.state(), QProcess::Running);
    QFile::remove(inf); // written again by the shut-down
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    EXPECT_EQ(QFileInfo(inf).size(), 10752);
    const QFileInfo stopRead(dir.filePath(QStringLiteral("STOPREAD.TMP")));
    EXPECT_TRUE(stopRead.exists());
    EXPECT_FALSE(stopRead.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

} // namespace
