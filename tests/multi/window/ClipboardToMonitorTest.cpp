// ClipboardToMonitorTest.cpp - a spectrum copied in the controller's spectrum window (Copy Data
// File) and pasted in a running monitor: the controller here in a peer process, the monitor's own
// paste peer (clipboard_exchange_tests) in another, both on an X server of the test's own,
// exchanging the clipboard text and cliptemp.dat through the real X selection.
#include "../control/ControlFixture.h"

#include "ClipFile.h"
#include "XPeers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <cstdio>

using namespace halmulti;

namespace {

const char *const RoleVariable = "HAL_CLIP_ROLE";     // copy: run as the controller peer
const char *const SharedVariable = "HAL_CLIP_SHARED"; // a folder both peers and the test see
const char *const ExpectVariable = "HAL_CLIP_EXPECT"; // the cliptemp.dat the monitor must read

// The counts the monitor's paste peer expects in its 4096 channels.
int Pattern(int channel) { return (channel * 7) % 113; }

class ControllerClipPeer : public ControlFixture {};

TEST_F(ControllerClipPeer, Copy)
{
    WriteControllerInf({});
    StartForms();
    ComData->CurSlot = 2;
    hal::SlotSettings &s = ComData->Slots[2];
    s.Mode = 1;
    s.PhaChannels = 4096;
    // A PHA file holds the live and real time in channels 0 and 1.
    s.LiveTime = Pattern(0);
    s.RealTime = Pattern(1);
    for (int ch = 0; ch < hal::MaxChannels; ++ch)
        ComData->Spectra[2][std::size_t(ch)] = ch < 4096 ? Pattern(ch) : 0;
    MarkPassRead(2);
    MainForm->CopyDataFile1->trigger();
    const QString path = QDir(ComData->StartDir).filePath(QStringLiteral("cliptemp.dat"));
    ASSERT_EQ(QApplication::clipboard()->text(), hal::ClipFileText(path));
    std::printf("copied %s\n", qPrintable(path));
    std::fflush(stdout);
    // The selection lives with this process: keep serving it until the monitor is done.
    const QString done = QDir(qEnvironmentVariable(SharedVariable)).filePath("done");
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(done); }, 60000));
}

class ControllerToMonitor : public ::testing::Test {
protected:
    QProcess Server, Copier, Paster;
    void TearDown() override { xpeers::KillAll({&Paster, &Copier, &Server}); }
};

TEST_F(ControllerToMonitor, CopyDataFileIsPastedByARunningMonitor)
{
    const QString display = xpeers::StartServer(Server);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    QTemporaryDir shared;
    xpeers::StartPeer(Copier, QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ControllerClipPeer.Copy")},
                      display, {{RoleVariable, QStringLiteral("copy")}, {SharedVariable, shared.path()}});
    const QString path = xpeers::WaitForLine(Copier, QStringLiteral("copied "), 60000);
    ASSERT_FALSE(path.isEmpty()) << xpeers::Output(Copier);

    const QString monitor = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("clipboard_exchange_tests"));
    xpeers::StartPeer(Paster, monitor, {QStringLiteral("--gtest_filter=ClipboardPeer.Paste")}, display,
                      {{RoleVariable, QStringLiteral("paste")}, {SharedVariable, shared.path()}, {ExpectVariable, path}});
    ASSERT_TRUE(Paster.waitForFinished(120000));
    const std::string pasted = xpeers::Output(Paster);
    EXPECT_EQ(Paster.exitStatus(), QProcess::NormalExit) << pasted;
    EXPECT_EQ(Paster.exitCode(), 0) << pasted;
    EXPECT_NE(pasted.find("[  PASSED  ] 1 test."), std::string::npos) << pasted;

    QFile done(QDir(shared.path()).filePath(QStringLiteral("done")));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    ASSERT_TRUE(Copier.waitForFinished(60000));
    const std::string copied = xpeers::Output(Copier);
    EXPECT_EQ(Copier.exitCode(), 0) << copied;
    EXPECT_NE(copied.find("[  PASSED  ] 1 test."), std::string::npos) << copied;
}

} // namespace

// The controller peer is run only by the exchange test, in a process of its own on its X server.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty(RoleVariable)) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-ControllerClipPeer.*" : ":ControllerClipPeer.*";
        GTEST_FLAG_SET(filter, filter);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
