// The main window's exchange with the outside: the clipboard (pictures and spectrum files through
// cliptemp.dat), the outside programs found in the start folder with their temporary files and
// parameters, the help document, and the about box.
#include "MainFormFixture.h"

#include "About.h"
#include "FakeOpener.h"
#include "RoiClearUnit.h"
#include "SpcFileCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

using namespace halmon;

namespace {

// Fixture for the exchange tests; every test runs in the fixture's temporary start folder against
// one simulated Quissa instrument.
class MainExchange : public MainFormFixture {
protected:
    // Programs placed in the start folder before the window looks for them.
    void Start(const QStringList &programs = {})
    {
        CopyLanguageFile();
        // The instrument has 4096 channels, which the paste checks rely on (view width 4096,
        // cursor 2048), and link flag '0', which the hardening tests show starts the window
        // unconnected.
        WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) {
            s.PhaChannels = 4096;
            s.VerticalScale = 0;
        });
        // Each name gets a shell script that writes its arguments, one per line, and then its
        // working folder, so the test can see how the window started it.
        for (const QString &name : programs) {
            // Stands in for the program: records its arguments and working folder.
            QFile f(Dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Written whole under another name and then renamed: the test reads it once it exists.
            f.write("#!/bin/sh\n{ printf '%s\\n' \"$@\"; pwd; } > ran.tmp && mv ran.tmp ran.txt\n");
            f.close();
            // The owner execute bit lets the window find the script as a program and run it.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        StartForms(int(mcasim::Model::Quissa));
        // Cleared after start-up so each test sees only the prompts its own actions raise.
        Prompter.Asked.clear();
    }

    // Queues the answer for the TClearRoiDlg a picture copy shows: first clicks RadioButton1,
    // which the picture test shows picks the whole window ('F'), and ok picks OK or Cancel with
    // the matching dialog result.
    void AnswerChoice(bool first, bool ok = true)
    {
        win::ScriptedPrompter::Answer a;
        a.Result = ok ? QDialog::Accepted : QDialog::Rejected;
        a.Fill = [first, ok](QDialog &dialog) {
            auto &d = dynamic_cast<hal::TClearRoiDlg &>(dialog);
            d.show();
            if (first)
                d.RadioButton1->click();
            (ok ? d.OKBtn : d.CancelBtn)->click();
        };
        Prompter.Push(a);
    }

    // Waits up to 20 s for ran.txt and returns an empty string on time-out, so the comparison
    // fails instead of hanging the run.
    QString Ran()
    {
        QFile f(Dir.filePath("ran.txt"));
        if (!WaitFor([&] { return f.exists(); }, 20000))
            return {};
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    }
};

// Copy writes the current slot to cliptemp.dat and puts a reference text on the clipboard; paste
// reads the file named there into slot 6, with its settings, a full-width view and the cursor at
// the middle (4096 / 2 = 2048).
TEST_F(MainExchange, DataFileCopyAndPasteThroughClipTempIntoTheMemSlot)
{
    Start();
    ComData->CurSlot = 1;
    // Channel ch holds ch % 97, so channel 200 holds 6; a paste from the wrong file or offset
    // shows as another value.
    for (int ch = 0; ch < 4096; ++ch)
        ComData->Spectra[1][std::size_t(ch)] = ch % 97;
    // Set in McaSetup and expected in Slots[6], so the check proves the settings travel through
    // the file.
    ComData->McaSetup.ColorIndex[3] = 11;
    MainForm->Action("CopyDataFile1")->trigger();
    const QString path = Dir.filePath("cliptemp.dat");
    EXPECT_EQ(QApplication::clipboard()->text(), "Kivo:DudEror McaFile=" + path + "(MCA #01)");
    ASSERT_TRUE(QFile::exists(path));

    MainForm->Action("PasteDataFile1")->trigger();
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(ComData->CurSlot, 6);
    EXPECT_EQ(ComData->Spectra[6][200], 200 % 97);
    EXPECT_EQ(ComData->Slots[6].ColorIndex[3], 11);
    EXPECT_EQ(ComData->Views[6].Width, 4096);
    EXPECT_EQ(ComData->Views[6].Cursor, 2048);
    EXPECT_TRUE(MainForm->SlotButtons[6]->isChecked());

    // A folder with a bracket in its name: the path runs to the last "(".
    ASSERT_TRUE(QDir(Dir.path()).mkdir("data (1)"));
    const QString inner = Dir.filePath("data (1)/spec.dat");
    ASSERT_TRUE(QFile::copy(path, inner));
    ComData->Spectra[6].fill(0);
    QApplication::clipboard()->setText(ClipFileText(inner));
    MainForm->Action("PasteDataFile1")->trigger();
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(ComData->Spectra[6][200], 200 % 97);

    // Each text must raise exactly one prompt: a prefix in another case or plain text fails the
    // type check, while a bare prefix or a path that is a folder fails the open.
    const struct {
        const char *Text;
        const char *Caption;
    } refused[] = {{"kivo:duderor mcafile=/x(MCA #01)", "Data type check"},
                   {"just text", "Data type check"},
                   {"Kivo:DudEror McaFile", "Open file"},
                   {"Kivo:DudEror McaFile=/(MCA #01)", "Open file"}}; // a folder is not read
    for (const auto &c : refused) {
        Prompter.Asked.clear();
        // Each case queues an OK so its single box is answered.
        Prompter.PushButton(win::BtnOk);
        QApplication::clipboard()->setText(QString::fromUtf8(c.Text));
        MainForm->Action("PasteDataFile1")->trigger();
        ASSERT_EQ(Prompter.Asked.size(), 1u) << c.Text;
        EXPECT_EQ(Prompter.Asked[0].Title, QString::fromUtf8(c.Caption)) << c.Text;
    }
    // A file that is not read is named with why, in the one box.
    EXPECT_TRUE(Prompter.Asked[0].Text.endsWith(QStringLiteral("\n\n/: it is a folder.")))
        << Prompter.Asked[0].Text.toStdString();
}

// A picture copy only marks PendingPicture ('S' for the spectrum box, 'F' for the whole window);
// the next RedrawSPC puts the image on the clipboard and clears the mark.
TEST_F(MainExchange, PictureOfEachKindIsTakenByTheNextRepaint)
{
    Start();
    QApplication::clipboard()->setText("old");
    // Cancel on the first question leaves the clipboard text untouched.
    Prompter.PushButton(win::BtnCancel); // keep what the clipboard holds
    MainForm->Action("CopyBitmapData1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "old");

    Prompter.PushButton(win::BtnOk);
    // OK empties the clipboard; then cancelling the choice leaves nothing pending.
    AnswerChoice(false, false); // cancelled: the clipboard stays emptied
    MainForm->Action("CopyBitmapData1")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(MainForm->PendingPicture, 0);

    AnswerChoice(false);
    MainForm->Action("CopyBitmapData1")->trigger();
    EXPECT_EQ(MainForm->PendingPicture, 'S');
    MainForm->RedrawSPC();
    EXPECT_EQ(MainForm->PendingPicture, 0);
    EXPECT_EQ(QApplication::clipboard()->image().size(), MainForm->SPCPntBox->size());

    // The clipboard now holds an image, so the first question is asked again.
    Prompter.PushButton(win::BtnOk); // the clipboard holds the first picture
    AnswerChoice(true);
    MainForm->Action("CopyBitmapData1")->trigger();
    EXPECT_EQ(MainForm->PendingPicture, 'F');
    MainForm->RedrawSPC();
    EXPECT_EQ(QApplication::clipboard()->image().size(), MainForm->size());
}

// The line is the temp path with its name in brackets, then L linear flag, V vertical range, C
// start and width, R RoiDisplay, and S=1 only when the argument is true.
TEST_F(MainExchange, PlotCommandLineOfALinearAndALogarithmicView)
{
    Start();
    ComData->CurSlot = 1;
    ViewParams &v = ComData->Views[1];
    v.Linear = 1;
    v.Start = 0;
    v.Width = 4096;
    ComData->FullScale = 1000;
    ComData->Slots[1].RoiDisplay = 1;
    ComData->McaSetup.LineMode = 1;
    const QString temp = Dir.filePath("prttemp.dat");
    EXPECT_EQ(MainForm->PlotCommandLine(true), temp + "(prttemp.dat) L=1,V=0,1000,C=0,4096,R=1,S=1");
    EXPECT_EQ(MainForm->PlotCommandLine(false), temp + "(prttemp.dat) L=1,V=0,1000,C=0,4096,R=1");
    v.Linear = 0;
    // Logarithmic, V runs 0 to LogDecades (6) instead of 0 to FullScale (1000).
    ComData->McaSetup.LogDecades = 6;
    EXPECT_EQ(MainForm->PlotCommandLine(true), temp + "(prttemp.dat) L=0,V=0,6,C=0,4096,R=1,S=1");
}

TEST_F(MainExchange, ProgramInTheStartFolderStartsWithItsTemporaryFile)
{
    // Only korvex.exe is in the start folder, so ANAExec1 is enabled and Tamlin1 stays disabled.
    Start({"korvex.exe"});
    QAction *ana = MainForm->Action("ANAExec1");
    EXPECT_TRUE(ana->isEnabled());
    EXPECT_FALSE(MainForm->Action("Tamlin1")->isEnabled());
    ana->trigger();
    const QString ran = Ran();
    // The canonical path is compared because pwd resolves links in the temporary folder's path; a
    // match shows the program runs in the start folder.
    EXPECT_EQ(ran, "Memory(AnaTemp.dat)\n" + QDir(Dir.path()).canonicalPath() + "\n");
    EXPECT_TRUE(QFile::exists(Dir.filePath("AnaTemp.dat")));
    EXPECT_TRUE(Prompter.Asked.empty());

    // The temporary file cannot be written: the program is not started, and the user is told.
    QFile::remove(Dir.filePath("ran.txt"));
    QFile::remove(Dir.filePath("AnaTemp.dat"));
    // A folder under the temporary file's name makes the write fail.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("AnaTemp.dat"));
    Prompter.PushButton(win::BtnOk);
    ana->trigger();
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Title, "Can't start KORVEX!");
    // Gives a wrongly started script time to write ran.txt before its absence is checked.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(Dir.filePath("ran.txt")));
}

TEST_F(MainExchange, HelpHandsTheDocumentToTheDesktopOpenerAndNeverRunsIt)
{
    Start();
    testsupport::FakeOpener opener;
    // A help document with the executable bit, as copies from FAT volumes and shares often have.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("PDF"));
    const QString doc = Dir.filePath("PDF/HALMON.PDF");
    testsupport::FakeOpener::WriteRunnableDocument(doc, Dir.filePath("ran.txt"));
    MainForm->Action("Help2")->trigger();
    const QStringList calls = opener.Calls();
    ASSERT_EQ(calls.size(), 1);
    // The one recorded call joins the canonical PDF folder and the document's path with "|".
    EXPECT_EQ(calls[0], QDir(Dir.filePath("PDF")).canonicalPath() + "|" + QFileInfo(doc).absoluteFilePath());
    // Waits long enough that a document run as a program would have written ran.txt.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(Dir.filePath("ran.txt")));
    EXPECT_TRUE(Prompter.Asked.empty());

    // Missing, it is named with the folders it was looked for in; chosen from the menu with the
    // mouse.
    ASSERT_TRUE(QFile::remove(doc));
    Prompter.PushButton(win::BtnOk);
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    auto *menu = MainForm->findChild<QMenu *>(QStringLiteral("Help1"));
    ASSERT_NE(menu, nullptr);
    QMenuBar *bar = MainForm->menuBar();
    // Real mouse clicks on the menu bar and then on the item, so the menu route is tested, not
    // only the action's trigger.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(MainForm->Action("Help2")).center());
    ASSERT_TRUE(WaitFor([this] { return !Prompter.Asked.empty(); }));
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    const QStringList lines = Prompter.Asked[0].Text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Can't start Help!");
    EXPECT_EQ(lines[2], "HALMON.PDF was looked for in these folders:");
    EXPECT_EQ(lines[3], QDir(Dir.path()).absoluteFilePath(QStringLiteral("PDF")));
}

TEST_F(MainExchange, AboutBoxShowsTheLibraryVersions)
{
    Start();
    win::ScriptedPrompter::Answer a;
    a.Result = QDialog::Accepted;
    // The box is checked inside the scripted answer, while it is open, then closed with its own OK
    // button.
    a.Fill = [](QDialog &dialog) {
        auto &box = dynamic_cast<TAboutBox &>(dialog);
        EXPECT_EQ(box.windowTitle(), MainForm->Msg(121));
        EXPECT_EQ(box.ProductName->text(), "HALMON.EXE");
        EXPECT_EQ(box.Version->text(), "1.1.0.3");
        EXPECT_EQ(box.lblMENSURA->text(), ComData->CalcVersionText);
        EXPECT_EQ(box.lblVODOZID->text(), ComData->LinkVersionText);
        EXPECT_EQ(box.lblSONDAR->text(), ComData->PingVersionText);
        // Guards against the labels and the ComData texts matching only because both are empty.
        EXPECT_FALSE(box.lblMENSURA->text().isEmpty());
        box.OKButton->click();
    };
    Prompter.Push(a);
    MainForm->Action("About1")->trigger();
    // The about box is the only prompt the action raises.
    ASSERT_EQ(Prompter.Asked.size(), 1u);
}

} // namespace
