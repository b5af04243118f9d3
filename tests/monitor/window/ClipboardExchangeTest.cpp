// A spectrum copied in one monitor and pasted in another: two monitor processes (this executable
// run twice in a peer role) on one X server of their own, exchanging the clipboard text and
// cliptemp.dat through the real X selection, as two programs on one desktop do.
#include "MainFormFixture.h"

#include "SpcFileCommands.h"
#include "XPeers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <cstdio>

using namespace halmon;

namespace {

const char *const RoleVariable = "HAL_CLIP_ROLE";     // copy or paste: run as a peer monitor
const char *const SharedVariable = "HAL_CLIP_SHARED"; // a folder both peers and the test see
const char *const ExpectVariable = "HAL_CLIP_EXPECT"; // the cliptemp.dat the paster must read

int Pattern(int channel)
{
    return (channel * 7) % 113;
}

// One monitor of the pair: its own start folder, its own simulated instrument.
class ClipboardPeer : public MainFormFixture {
protected:
    void Start()
    {
        CopyLanguageFile();
        WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) { s.PhaChannels = 4096; });
        StartForms(int(mcasim::Model::Quissa));
        Prompter.Asked.clear();
    }
};

TEST_F(ClipboardPeer, Copy)
{
    Start();
    ComData->CurSlot = 1;
    for (int ch = 0; ch < 4096; ++ch)
        ComData->Spectra[1][std::size_t(ch)] = Pattern(ch);
    MainForm->Action("CopyDataFile1")->trigger();
    const QString path = Dir.filePath(ClipTempFile);
    ASSERT_EQ(QApplication::clipboard()->text(), ClipFileText(path));
    std::printf("copied %s\n", qPrintable(path));
    std::fflush(stdout);
    // The selection lives with this process: keep serving it until the paster is done.
    const QString done = QDir(qEnvironmentVariable(SharedVariable)).filePath("done");
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(done); }, 60000));
}

TEST_F(ClipboardPeer, Paste)
{
    Start();
    const QString expected = ClipFileText(qEnvironmentVariable(ExpectVariable));
    ASSERT_TRUE(WaitFor([&] { return QApplication::clipboard()->text() == expected; }, 20000))
        << "the clipboard holds: " << QApplication::clipboard()->text().toStdString();
    MainForm->Action("PasteDataFile1")->trigger();
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(ComData->CurSlot, 6);
    EXPECT_TRUE(MainForm->SlotButtons[6]->isChecked());
    EXPECT_EQ(ComData->Views[6].Width, 4096);
    int wrong = 0;
    for (int ch = 0; ch < 4096; ++ch)
        wrong += ComData->Spectra[6][std::size_t(ch)] != Pattern(ch);
    EXPECT_EQ(wrong, 0);
}

using xpeers::Output;
using xpeers::WaitForLine;

class ClipboardExchange : public ::testing::Test {
protected:
    QProcess Server;
    QProcess Copier;
    QProcess Paster;

    void TearDown() override { xpeers::KillAll({&Paster, &Copier, &Server}); }

    QString StartServer() { return xpeers::StartServer(Server); }

    void StartPeer(QProcess &p, const char *role, const QString &display, const QString &shared,
                   const QString &expect = {})
    {
        const QString role_ = QString::fromLatin1(role);
        xpeers::StartPeer(p, QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=ClipboardPeer.") + role_.left(1).toUpper() + role_.mid(1)},
                          display,
                          {{RoleVariable, role_}, {SharedVariable, shared}, {ExpectVariable, expect}});
    }
};

TEST_F(ClipboardExchange, SpectrumCopiedInOneMonitorIsPastedInAnother)
{
    const QString display = StartServer();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    QTemporaryDir shared;

    StartPeer(Copier, "copy", display, shared.path());
    const QString path = WaitForLine(Copier, QStringLiteral("copied "), 60000);
    ASSERT_FALSE(path.isEmpty()) << Output(Copier);
    ASSERT_TRUE(path.endsWith(QStringLiteral("/cliptemp.dat"))) << path.toStdString();

    StartPeer(Paster, "paste", display, shared.path(), path);
    ASSERT_TRUE(Paster.waitForFinished(120000));
    const std::string pasted = Output(Paster);
    EXPECT_EQ(Paster.exitStatus(), QProcess::NormalExit) << pasted;
    EXPECT_EQ(Paster.exitCode(), 0) << pasted;
    EXPECT_NE(pasted.find("[  PASSED  ] 1 test."), std::string::npos) << pasted;

    QFile done(QDir(shared.path()).filePath(QStringLiteral("done")));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    ASSERT_TRUE(Copier.waitForFinished(60000));
    const std::string copied = Output(Copier);
    EXPECT_EQ(Copier.exitCode(), 0) << copied;
    EXPECT_NE(copied.find("[  PASSED  ] 1 test."), std::string::npos) << copied;
}

} // namespace

// The peers are run only by the exchange test, each in a process of its own on its X server.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty(RoleVariable)) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-ClipboardPeer.*" : ":ClipboardPeer.*";
        GTEST_FLAG_SET(filter, filter);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
