// HalmonProgramTest.cpp - the monitor program: the instrument-number question of the entry
// routine, the window start-up and close in-process, and the real program started in a
// temporary folder, stopped with SIGTERM and checked for a clean exit and its settings file.
#include "Application.h"
#include "ComUnit.h"
#include "Entry.h"
#include "FileWriter.h"
#include "Forms.h"
#include "Main.h"
#include "PathUtil.h"
#include "ProgramProcess.h"
#include "Prompter.h"
#include "WriteGate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <memory>

using namespace halmon;


TEST(HalmonEntry, AnyParameterSkipsTheQuestionAndServesInstrument1)
{
    win::ScriptedPrompter p;
    QString text = QStringLiteral("9");
    EXPECT_TRUE(AskInstrumentNumber(2, text));
    EXPECT_EQ(text, "1");
    EXPECT_TRUE(p.Asked.empty());
}

TEST(HalmonEntry, TheQuestionIsAskedAndCancelEndsTheProgram)
{
    win::ScriptedPrompter p;
    p.PushInput(QStringLiteral("7"));
    QString text;
    EXPECT_TRUE(AskInstrumentNumber(1, text));
    EXPECT_EQ(text, "7");
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Title, "MCA ** App Initialyze **");
    EXPECT_EQ(p.Asked[0].Text, "Network MCA No.");
    EXPECT_EQ(p.Asked[0].Value, "1");

    EXPECT_FALSE(AskInstrumentNumber(1, text)); // empty queue: cancelled
}

TEST(HalmonWindows, FirstShowLoadsTheSettingsFileAndCloseSavesIt)
{
    QTemporaryDir dir;
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNLNG.LNG"), dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    McaNoText = QStringLiteral("17");
    win::ScriptedPrompter prompter;
    prompter.Push({win::BtnCancel, false, {}, QDialog::Accepted, {}}); // the model question: OK
    prompter.PushButton(win::BtnOk);                                   // the close question: yes
    CreateForms();
    ASSERT_TRUE(MainForm && ComData && JobconForm && frmEcalM && frmEcalS && FrmNaturalCh && frmSetDir && frmTrend);
    QSignalSpy started(MainForm, &TMainForm::StartupFinished);
    MainForm->show();
    EXPECT_FALSE(MainForm->StartedUp()); // not inside the show event
    ASSERT_TRUE(started.wait(5000));
    EXPECT_EQ(ComData->McaNo, 17);
    EXPECT_EQ(ComData->StartDir, dir.path());
    EXPECT_EQ(ComData->McaSetup.McaNumber, 17);
    EXPECT_EQ(ComData->Slots[4].McaNumber, 17);
    EXPECT_EQ(ComData->Spectra[2][5], 7);
    const QString inf = dir.filePath(QStringLiteral("HALMON17.INF"));
    EXPECT_TRUE(QFileInfo::exists(inf));
    ComData->McaSetup.Thresh = 1234;
    MainForm->close();
    hal::SlotSettings saved;
    QFile f(inf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    hal::DecodeHeader(reinterpret_cast<const uint8_t *>(b.constData()), std::size_t(b.size()), saved);
    EXPECT_EQ(saved.Thresh, 1234);
    EXPECT_EQ(saved.McaNumber, 17);
    DestroyForms();
    QDir::setCurrent(oldDir);
    McaNoText = QStringLiteral("1");
}

TEST(HalmonProgram, StartsWithAParameterWritesItsSettingsFileAndStopsCleanlyOnSigterm)
{
    QTemporaryDir dir;
    QProcess proc;
    ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMON_BINARY), dir.path(), {QStringLiteral("auto")}));
    const QString inf = dir.filePath(QStringLiteral("HALMON01.INF"));
    for (int i = 0; i < 1000 && !QFileInfo::exists(inf); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(inf));
    QTest::qWait(100); // let the start-up finish its queued work
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    EXPECT_EQ(QFileInfo(inf).size(), 1024);
}

// A signal while the start-up's message about a refused settings file is open ends the program;
// the user's file is kept aside, and the message nobody may have read goes to standard error.
TEST(HalmonProgram, ASignalWhileTheStartUpMessageIsOpenEndsTheProgram)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("HALMON01.INF"));
    {
        TComData d;
        d.SetDefaults();
        d.StartDir = dir.path();
        d.McaSetup.PhaChannels = 1000;
        win::ScriptedPrompter quiet;
        ASSERT_EQ(d.SaveInf(QStringLiteral("HALMON"), 1), 0);
    }
    QFile f(inf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray users = f.readAll();
    QProcess proc;
    ASSERT_TRUE(programprocess::Start(proc, QStringLiteral(HALMON_BINARY), dir.path(), {QStringLiteral("auto")},
                                      QProcess::SeparateChannels));
    // The file is set aside just before the message opens.
    for (int i = 0; i < 1000 && !QFileInfo::exists(inf + QStringLiteral(".bad")); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(inf + QStringLiteral(".bad")));
    EXPECT_TRUE(programprocess::EndsCleanlyOn(proc, SIGTERM));
    const QString said = QString::fromLocal8Bit(proc.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Open Inf. File load: The error occurred!")) &&
                said.contains(inf + QStringLiteral(" could not be read: PhaChannels 1000")))
        << said.toStdString();
    QFile bad(inf + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), users);
}

// The monitor started for instrument 1 in an empty temporary folder, its model question
// answered, with the termination handler the program installs: a close by signal asks nothing,
// what it would show goes to standard error.
class HalmonSignalClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir::setCurrent(Dir.path()));
        McaNoText = QStringLiteral("1");
        Prompter.Push({win::BtnCancel, false, {}, QDialog::Accepted, {}}); // the model question: OK
        CreateForms();
        QSignalSpy started(MainForm, &TMainForm::StartupFinished);
        MainForm->show();
        ASSERT_TRUE(started.wait(5000));
        Asked = Prompter.Asked.size();
        hal::InstallTerminationHandler([] { MainForm->CloseWithoutQuestion(); });
    }
    void TearDown() override
    {
        hal::InstallTerminationHandler({});
        DestroyForms();
        QDir::setCurrent(OldDir);
    }
    // Raises SIGTERM and waits until the window has closed.
    static bool CloseBySignal()
    {
        return ::raise(SIGTERM) == 0 && QTest::qWaitFor([] { return !MainForm->isVisible(); }, 20000);
    }

    QTemporaryDir Dir;
    const QString OldDir = QDir::currentPath();
    win::ScriptedPrompter Prompter;
    std::size_t Asked = 0; // questions and messages before the signal
};

// Also when the settings file cannot be saved (a folder in its place).
TEST_F(HalmonSignalClose, ACloseThatCannotSaveTheSettingsAsksNothing)
{
    const QString inf = Dir.filePath(QStringLiteral("HALMON01.INF"));
    ASSERT_TRUE(QFile::remove(inf));
    ASSERT_TRUE(QDir().mkpath(inf + QStringLiteral("/kept")));
    EXPECT_TRUE(CloseBySignal());
    EXPECT_EQ(Prompter.Asked.size(), Asked);
    EXPECT_TRUE(QFileInfo::exists(inf + QStringLiteral("/kept")));
}

// A file's write hangs: the close waits for the files handed over up to its bound, and what it
// could not finish, the hung file and the one queued behind it, goes to standard error under the
// close's caption.
TEST_F(HalmonSignalClose, ACloseThatFindsAWriteHangingNamesTheFilesOnStandardError)
{
    auto gate = std::make_shared<WriteGate>(); // outlives the writer: the hung thread still holds it
    auto ended = std::make_shared<std::atomic<bool>>(false); // the hung write has returned
    hal::TFileWriter &writer = ComData->FileWriter();
    writer.CloseBoundMs = 300;
    writer.WriteOne = [gate, ended](const hal::FileWrite &f) {
        const bool hangs = f.Path.endsWith(QLatin1String("hang.dat"));
        if (hangs)
            gate->Pass();
        const hal::FileWriteOutcome o = hal::WriteFileNow(f);
        if (hangs)
            *ended = true;
        return o;
    };
    const QString hang = Dir.filePath(QStringLiteral("hang.dat")), behind = Dir.filePath(QStringLiteral("behind.dat"));
    writer.Write(hal::BytesFileWrite(Dir.filePath(QStringLiteral("a.dat")), "counts"), {});
    writer.Write({hal::BytesFileWrite(hang, "counts"), hal::BytesFileWrite(behind, "counts")}, {});
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(CloseBySignal());
    const QString said = QString::fromLocal8Bit(::testing::internal::GetCapturedStderr().c_str());
    EXPECT_EQ(Prompter.Asked.size(), Asked);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("a.dat"))));
    QString files = hal::FilesByFolderText({hang, behind});
    files.replace(QLatin1Char('\n'), QLatin1Char(' ')); // one line on standard error
    EXPECT_TRUE(said.contains(QStringLiteral("Ending Processing: These files were still being written")) &&
                said.contains(files))
        << said.toStdString();
    gate->Open();
    EXPECT_TRUE(QTest::qWaitFor([ended] { return ended->load(); }, 20000));
}
