// HalmultiProgramTest.cpp - the controller program itself, started in a temporary folder and
// stopped with SIGTERM: the termination handler closes the control window through its shut-down
// (settings file saved, STOPREAD.TMP left read-only) without asking anything, also while a
// warning is open, and the program ends normally.
#include "ProgramProcess.h"
#include "XPeers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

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

// Waits until done() holds, at most ms.
bool WaitUntil(const std::function<bool()> &done, int ms = 20000)
{
    for (int waited = 0; waited < ms && !done(); waited += 20)
        QTest::qWait(20);
    return done();
}

TEST(HalmultiProgram, ASignalAsksNothingWhenTheMarkerCannotBeSetAndSaysWhy)
{
    QTemporaryDir dir;
    QProcess proc;
    ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMULTI_BINARY), dir.path(), {}, QProcess::SeparateChannels));
    const QString marker = dir.filePath(QStringLiteral("STOPREAD.TMP"));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(marker); }));
    QTest::qWait(300);
    // The marker replaced by a symbolic link: the shut-down would warn; no one is there to click.
    ASSERT_TRUE(QFile::remove(marker));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), marker));
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    const QString said = QString::fromLocal8Bit(proc.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("STOPREAD.TMP")) && said.contains(QStringLiteral("symbolic link"))) << said.toStdString();
}

TEST(HalmultiProgram, ASignalWhileAConnectWarningIsOpenEndsTheProgramCleanly)
{
    QTemporaryDir dir;
    // Instrument 1, remembered as connected, has no usable address: the first second's
    // reconnect fails at once and warns.
    for (const QStringList &args : {QStringList{dir.filePath(QStringLiteral("HALMON01.INF")), QStringLiteral("IpAddress=0.0.0.0")},
                                    QStringList{QStringLiteral("--multi"), dir.filePath(QStringLiteral("HALMULTI.INF")),
                                                QStringLiteral("Reconnect=1")}})
        ASSERT_EQ(QProcess::execute(QStringLiteral(MKINF_PROGRAM), args), 0);
    // On an X server of the test's own, where the warning's window can be seen from here.
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    ASSERT_FALSE(xwininfo.isEmpty()) << "xwininfo is missing (scripts/setup.sh installs x11-utils)";
    QProcess server;
    const QString display = xpeers::StartServer(server);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    const auto windows = [&] {
        QProcess list;
        list.start(xwininfo, {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")});
        list.waitForFinished(20000);
        return QString::fromLocal8Bit(list.readAllStandardOutput());
    };
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    xpeers::StartPeer(proc, QStringLiteral(HALMULTI_BINARY), {}, display, {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    // The reconnect fails in the first second and its warning opens.
    EXPECT_TRUE(WaitUntil([&] { return windows().contains(QStringLiteral("\"Network connect\"")); }, 60000))
        << windows().toStdString();
    ASSERT_EQ(proc.state(), QProcess::Running);
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    xpeers::KillAll({&server});
}

// A signal while the start-up's message about an unreadable HALMULTI.INF is open (shown from the
// window's first show, before the event loop) ends the program; the file is kept aside, and the
// message nobody may have read goes to standard error.
TEST(HalmultiProgram, ASignalWhileTheStartUpMessageIsOpenEndsTheProgram)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a 30-byte file");
        QTemporaryDir dir;
        const QString inf = dir.filePath(QStringLiteral("HALMULTI.INF"));
        if (fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(inf).constData(), 0600), 0);
        } else {
            QFile f(inf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(30, 'x'));
        }
        QProcess proc;
        ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMULTI_BINARY), dir.path(), {},
                                          QProcess::SeparateChannels));
        // The file is set aside just before the message opens.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo(inf + QStringLiteral(".bad")).exists(); }));
        EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
        EXPECT_EQ(QFileInfo(inf + QStringLiteral(".bad")).isFile(), !fifo);
        const QString said = QString::fromLocal8Bit(proc.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("Open INF[0]. File load: The error occurred!")) &&
                    said.contains(inf + QStringLiteral(" could not be read: ")))
            << said.toStdString();
    }
}

// A signal while the close's save of HALMULTI.INF fails (a folder in its place) asks nothing:
// the failure, naming the file, goes to standard error and the program ends.
TEST(HalmultiProgram, ASignalWhoseCloseCannotSaveTheSettingsSaysWhyAndEnds)
{
    QTemporaryDir dir;
    QProcess proc;
    ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMULTI_BINARY), dir.path(), {}, QProcess::SeparateChannels));
    const QString inf = dir.filePath(QStringLiteral("HALMULTI.INF"));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(dir.filePath(QStringLiteral("STOPREAD.TMP"))); }));
    ASSERT_TRUE(QFile::remove(inf));
    ASSERT_TRUE(QDir().mkpath(inf + QStringLiteral("/kept")));
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    const QString said = QString::fromLocal8Bit(proc.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Open INF. File write: The error occurred!")) && said.contains(inf))
        << said.toStdString();
    EXPECT_TRUE(QFileInfo::exists(inf + QStringLiteral("/kept")));
}

} // namespace
