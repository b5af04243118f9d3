// WinTest.cpp - the platform stand-ins: the processor description reader, the scripted prompter
// seam, running programs with an argument list, opening documents, free disk space and the
// monotonic counter.
#include "CpuInfo.h"
#include "FakeOpener.h"
#include "Prompter.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>


TEST(CpuInfoReader, OffersTheFirstProcessorUnderTheValueNames)
{
    // The reader takes text of "name : value" lines in blocks split by a blank line; only the
    // first block is read, so the second processor's vendor and clock never show through.
    const win::CpuInfoReader r("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n"
                               "model name\t: Intel(R) Core(TM) i7\ncpu MHz\t\t: 2893.204\n\n"
                               "processor\t: 1\nvendor_id\t: Other\ncpu MHz\t\t: 100\n");
    EXPECT_EQ(r.Text("VendorIdentifier"), "GenuineIntel");
    EXPECT_EQ(r.Text("Identifier"), "Intel(R) Core(TM) i7");
    // "2893.204" comes back as the whole number 2893.
    EXPECT_EQ(r.Integer("~MHz"), 2893);
    EXPECT_FALSE(r.Text("~MHz")); // an integer value read as text fails
    EXPECT_FALSE(r.Integer("VendorIdentifier"));

    // Spaces around the colon are accepted; "fast" is no number, so the clock fails, and a block
    // without a model name has no Identifier.
    const win::CpuInfoReader odd("vendor_id : X\ncpu MHz : fast\n");
    EXPECT_FALSE(odd.Integer("~MHz"));
    EXPECT_FALSE(odd.Text("Identifier"));
    // Empty text has no first processor, so every value fails.
    EXPECT_FALSE(win::CpuInfoReader("").Text("VendorIdentifier"));
}

TEST(CpuInfoReader, TheClockIsTheRatedMaximumNotTheMoments)
{
    const std::string scaled = "processor : 0\nvendor_id : GenuineIntel\n"
                               "model name : Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz\ncpu MHz : 800.012\n";
    const std::string unrated = "processor : 0\nvendor_id : AuthenticAMD\n"
                                "model name : AMD Ryzen 7 5800X 8-Core Processor\ncpu MHz : 2200.000\n";
    // MaxKhz is the reader's second argument, a maximum in kHz: "4500000" gives 4500 MHz and wins
    // over the rest; an empty, unreadable or zero maximum falls back to the model name's "@
    // 2.60GHz" (2600), and failing that to the current "cpu MHz".
    const struct {
        const std::string *Info;
        const char *MaxKhz;
        int Mhz;
    } cases[] = {{&scaled, "4500000\n", 4500},  // cpufreq's maximum first
                 {&scaled, "", 2600},          // else the model name's rating
                 {&scaled, "none", 2600},      // an unreadable maximum is passed over
                 {&unrated, "", 2200},         // else the moment's clock
                 {&unrated, "0", 2200}};
    for (const auto &c : cases)
        EXPECT_EQ(win::CpuInfoReader(*c.Info, c.MaxKhz).Integer("~MHz"), c.Mhz) << c.MaxKhz;
}

TEST(ScriptedPrompter, RecordsQuestionsAnswersFromItsQueueAndUninstallsItself)
{
    // Constructing a ScriptedPrompter makes it current; leaving its scope must bring back this
    // earlier one.
    win::Prompter *before = &win::CurrentPrompter();
    {
        win::ScriptedPrompter p;
        EXPECT_EQ(&win::CurrentPrompter(), &p);
        // Each question takes the next queued answer in the order pushed: the button, then the
        // input, then the modal answer.
        p.PushButton(win::BtnNo);
        p.PushInput(QStringLiteral("5"));
        win::ScriptedPrompter::Answer modal;
        modal.Result = QDialog::Accepted;
        // Fill runs on the dialog passed to ExecModal before its result is returned, which the
        // objectName check shows.
        modal.Fill = [](QDialog &d) { d.setObjectName(QStringLiteral("filled")); };
        p.Push(modal);

        EXPECT_EQ(win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("T"), QStringLiteral("X"),
                                                    win::BtnYes | win::BtnNo),
                  win::BtnNo);
        QString v = QStringLiteral("1");
        EXPECT_TRUE(win::CurrentPrompter().InputQuery(QStringLiteral("C"), QStringLiteral("P"), v));
        EXPECT_EQ(v, "5");
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Form"));
        EXPECT_EQ(win::CurrentPrompter().ExecModal(dialog), QDialog::Accepted);
        EXPECT_EQ(dialog.objectName(), "filled");
        // Empty queue: cancel everywhere.
        EXPECT_EQ(win::CurrentPrompter().MessageBox(win::MsgIcon::None, {}, {}, win::BtnOk), win::BtnCancel);
        // An empty queue leaves the caller's value as it was, still "5".
        EXPECT_FALSE(win::CurrentPrompter().InputQuery({}, {}, v));
        EXPECT_EQ(v, "5");
        EXPECT_TRUE(win::CurrentPrompter().OpenFileName({}, {}, {}).isEmpty());

        // All six questions are recorded, even those the empty queue cancelled; Asked[1].Value
        // holds the value passed in ("1"), not the answer.
        ASSERT_EQ(p.Asked.size(), 6u);
        EXPECT_EQ(p.Asked[0].Kind, "message");
        EXPECT_EQ(p.Asked[0].Icon, win::MsgIcon::Warning);
        EXPECT_EQ(p.Asked[1].Value, "1");
        EXPECT_EQ(p.Asked[2].Kind, "modal");
        EXPECT_EQ(p.Asked[2].Title, "Form");
    }
    EXPECT_EQ(&win::CurrentPrompter(), before);
}

TEST(ShellExecute, RunsAProgramWithAnArgumentListAndWaits)
{
    QTemporaryDir dir;
    // A name with a semicolon and spaces reaches touch as one literal argument, so no shell splits
    // it.
    const QString target = dir.filePath(QStringLiteral("made; rm -rf x"));
    EXPECT_TRUE(win::ShellExecute(QStringLiteral("/usr/bin/touch"), {target}, dir.path(), true));
    EXPECT_TRUE(QFile::exists(target)); // one argument, taken literally, and the call waited
    // A program that does not exist yields false.
    EXPECT_FALSE(win::ShellExecute(dir.filePath(QStringLiteral("missing")), {}, {}, true));
    // A quoted group stays one parameter without its quotes.
    EXPECT_EQ(win::SplitParameters(QStringLiteral("a \"b c\" d")), (QStringList{"a", "b c", "d"}));
}

TEST(OpenWithDesktop, HandsADocumentToTheOpenerAndNeverRunsItWhateverItsModeBits)
{
    // While opener lives, its own recording xdg-open comes first on PATH.
    testsupport::FakeOpener opener;
    QTemporaryDir dir;
    // A help document copied from a FAT stick or a network share often has the executable bit.
    const QString doc = dir.filePath(QStringLiteral("HALMON.PDF"));
    const QString marker = dir.filePath(QStringLiteral("ran"));
    testsupport::FakeOpener::WriteRunnableDocument(doc, marker);
    ASSERT_TRUE(win::OpenWithDesktop(doc, dir.path()));
    // The one line recorded is the canonical working folder, '|', then the document as the only
    // argument.
    EXPECT_EQ(opener.Calls(), QStringList{QDir(dir.path()).canonicalPath() + QLatin1Char('|') + doc});
    // No marker means the executable document was passed on, not run.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(win::OpenWithDesktop(dir.filePath(QStringLiteral("missing.pdf")), dir.path()));

    // A program a user means to run (an outside program, a job's PROGRAM step) still runs.
    const QString program = dir.filePath(QStringLiteral("tool.sh"));
    testsupport::FakeOpener::WriteRunnableDocument(program, marker);
    ASSERT_TRUE(win::ShellExecute(program, {}, dir.path(), true));
    EXPECT_TRUE(QFile::exists(marker));
    // ShellExecute ran the script directly, so the opener still has only its one earlier call.
    EXPECT_EQ(opener.Calls().size(), 1);
}

TEST(FreeDiskSpace, MeasuresTheNearestExistingFolder)
{
    QTemporaryDir dir;
    const int64_t here = win::FreeDiskSpace(dir.path());
    EXPECT_GT(here, 0);
    // None of these folders exist; the space is measured at the nearest existing one.
    const int64_t deeper = win::FreeDiskSpace(dir.filePath(QStringLiteral("not/yet/made/file.dat")));
    EXPECT_GT(deeper, 0);
}

TEST(PerformanceCounter, IsMonotonicAndSleepAdvancesIt)
{
    // The frequency is 1e9 ticks a second, so the 2 ms asked for is at least 2,000,000 ticks.
    EXPECT_EQ(win::PerformanceFrequency(), 1000000000);
    const int64_t a = win::PerformanceCounter();
    win::Sleep(2);
    // Zero and negative sleeps must return without error.
    win::Sleep(0);
    win::Sleep(-1);
    const int64_t b = win::PerformanceCounter();
    EXPECT_GE(b - a, 2000000); // at least the time asked for
    EXPECT_EQ(win::VersionPlatformId(), 2);
}
