// JobconWindowTest.cpp - the job window's grid editing, compiling, job files and auto-save, the
// path entry dialog with the save-location chooser, and the free-space check; real widgets on the
// offscreen platform, real files in a temporary folder, answers scripted through the Prompter.
#include "ComUnit.h"
#include "Forms.h"
#include "HlpPthUnit.h"
#include "JobFile.h"
#include "JobconUnit.h"
#include "Prompter.h"
#include "SetDirUnit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace halmon;

namespace {

// Each test builds fresh globals (ComData, then frmSetDir) and a job window over them, with the
// temporary folder as start folder; every question the code asks is answered from Prompter's
// scripted queue, in order, and recorded in Prompter.Asked.
class JobconWindow : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    win::ScriptedPrompter Prompter;
    TJobconForm *Form = nullptr;

    void SetUp() override
    {
        // ComData and frmSetDir are globals the form works with, so they exist before the form is
        // made and are deleted after it; TearDown resets them to nullptr.
        ComData = new TComData;
        ComData->SetDefaults();
        ComData->StartDir = Dir.path();
        ComData->MessageStyle = 0;
        frmSetDir = new TfrmSetDir;
        Form = new TJobconForm;
        // Each message text becomes "msg" plus 33 + its index, so index 0 reads msg33 and index 10
        // reads msg43; tests tell the shown message by these names.
        for (std::size_t i = 0; i < Form->MsgText.size(); ++i)
            Form->MsgText[i] = QStringLiteral("msg%1").arg(33 + i);
        // FormShow runs after the texts are replaced; the auto-save test shows that this same call
        // reads the instrument's auto-save file back into the grid.
        Form->FormShow();
    }
    void TearDown() override
    {
        // The form is deleted first, before the globals it was built over.
        delete Form;
        delete frmSetDir;
        frmSetDir = nullptr;
        delete ComData;
        ComData = nullptr;
    }

    // ASSERT_EQ here ends only this helper, not the calling test; the caller carries on with
    // whatever item was current before.
    void Select(const char *command)
    {
        const auto items = Form->CodeList->findItems(QString::fromLatin1(command), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Form->CodeList->setCurrentItem(items[0]);
        Form->CodeListClick();
    }
    // Grid rows are 1-based. Setting Param straight into the grid and redrawing with ShowGrid
    // skips the edit path, which would ask a question.
    void InsertAt(int row, const char *command, const char *param = "")
    {
        Select(command);
        Form->SetCurrentRow(row);
        Form->InsertButtonClick();
        // The parameter as the grid holds it (typing one in is an edit of its own, which asks).
        Form->Grid.At(row).Param = QString::fromLatin1(param);
        Form->ShowGrid();
    }
    // Reads the table widget's columns 1 and 2 as "command|param" for rows 0 .. rows-1; column 0
    // holds the right-aligned row number.
    QStringList Shown(int rows) const
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << Form->CntrlGrid->item(r, 1)->text() + QLatin1Char('|') + Form->CntrlGrid->item(r, 2)->text();
        return out;
    }
};

// ACQUIRE inserted at row 1 pushes WAIT to row 2, so WRITE at row 3 lands on END and pushes it to
// row 4; the fifth shown row is empty.
TEST_F(JobconWindow, EditsTheGridThroughTheListAndButtons)
{
    Form->AllClearButtonClick();
    EXPECT_EQ(Form->Grid.GridState, 0);
    InsertAt(1, "WAIT", "5");
    InsertAt(1, "ACQUIRE", "10");
    InsertAt(3, "WRITE", "D.DAT"); // on the END row
    EXPECT_EQ(Shown(5), (QStringList{"ACQUIRE|10", "WAIT|5", "WRITE|D.DAT", "END|", "|"}));
    EXPECT_EQ(Form->CntrlGrid->item(0, 0)->text(), QStringLiteral("    1"));

    // After WAIT is deleted, row 2 holds WRITE, and Change replaces that row with the selected
    // STOP, clearing its parameter.
    Form->SetCurrentRow(2);
    Form->DeleteButtonClick();
    EXPECT_EQ(Shown(4), (QStringList{"ACQUIRE|10", "WRITE|D.DAT", "END|", "|"}));
    Select("STOP");
    Form->ChangeButtonClick();
    EXPECT_EQ(Shown(3), (QStringList{"ACQUIRE|10", "STOP|", "END|"}));
    Form->SetCurrentRow(3);
    Form->DeleteButtonClick(); // END stays
    EXPECT_EQ(Shown(3), (QStringList{"ACQUIRE|10", "STOP|", "END|"}));
    EXPECT_TRUE(Prompter.Asked.empty());
}

// Rows 1 .. Rows-1 hold CLEAR and the last row holds END, so no row is free for an insert.
TEST_F(JobconWindow, InsertIntoAFullGridIsRefusedWithItsMessage)
{
    for (int r = 1; r < hal::JobGrid::Rows; ++r)
        Form->Grid.At(r).Command = QStringLiteral("CLEAR");
    Form->Grid.At(hal::JobGrid::Rows).Command = QStringLiteral("END");
    Form->ShowGrid();
    // The Yes is queued before the insert and is taken by the refusal, msg43 (index 10), whose
    // only button is Yes.
    Prompter.PushButton(win::BtnYes);
    InsertAt(10, "STOP");
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("msg43"));
    EXPECT_EQ(Prompter.Asked[0].Buttons, unsigned(win::BtnYes));
    EXPECT_EQ(Form->Grid.At(10).Command, QStringLiteral("CLEAR"));
}

// After AllClear the grid state is 0, so the first compile asks nothing; an edit after that
// compile makes the next confirmed compile ask msg37/msg38.
TEST_F(JobconWindow, CompilingAsksOnlyWhenAJobWasCompiledOrEditedBefore)
{
    Form->AllClearButtonClick();
    InsertAt(1, "ACQUIRE", "25");
    EXPECT_TRUE(Form->GridToTable(true)); // state 0: no question
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(ComData->JobTable[0].Code, 1);
    EXPECT_EQ(Form->Label5->text(), QStringLiteral("25"));

    InsertAt(1, "STOP");
    Prompter.PushButton(win::BtnCancel);
    EXPECT_FALSE(Form->GridToTable(true));
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Title, QStringLiteral("msg37"));
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("msg38"));
    // Cancel leaves the compiled table as it was: its first entry still has code 1, not the code
    // that STOP on row 1 gives once compiled (2).
    EXPECT_EQ(ComData->JobTable[0].Code, 1); // declined: unchanged

    Prompter.PushButton(win::BtnOk);
    EXPECT_TRUE(Form->GridToTable(true));
    EXPECT_EQ(ComData->JobTable[0].Code, 2);
    EXPECT_TRUE(Form->GridToTable(false)); // without confirmation: no question
    EXPECT_EQ(Prompter.Asked.size(), 2u);
}

// Each refusal adds exactly one message, in this order: msg33 when the link is not open, msg34 for
// an empty job, then a parse error naming the row and its command.
TEST_F(JobconWindow, StartIsRefusedWithoutLinkEmptyJobOrBadParameter)
{
    ComData->LinkOpen = 0;
    Form->StartButtonClick();
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("msg33"));

    ComData->LinkOpen = 1;
    ComData->Connected = 1;
    Form->AllClearButtonClick();
    Form->StartButtonClick();
    ASSERT_EQ(Prompter.Asked.size(), 2u);
    EXPECT_EQ(Prompter.Asked[1].Text, QStringLiteral("msg34"));

    InsertAt(1, "CLEAR");
    // "soon" is not a number, so compiling fails on row 2 and the job does not start.
    InsertAt(2, "WAIT", "soon");
    Form->StartButtonClick();
    ASSERT_EQ(Prompter.Asked.size(), 3u);
    EXPECT_TRUE(Prompter.Asked[2].Text.startsWith(QStringLiteral("Row 2 (WAIT)")));
    EXPECT_FALSE(Form->Running());
    EXPECT_TRUE(Form->StartButton->isEnabled());
}

// The save dialog answers job.dat, yet the file is written as job.job; its bytes are the encoded
// job table.
TEST_F(JobconWindow, SavedJobFilesLoadBackAndTheAutoSaveFollowsTheWindow)
{
    Form->AllClearButtonClick();
    InsertAt(1, "ACQUIRE", "-1");
    InsertAt(2, "INBIT", "0, ff");
    InsertAt(3, "R,LT no Clr");
    const QString chosen = Dir.filePath(QStringLiteral("job.dat"));
    Prompter.PushInput(chosen); // the save dialog's answer
    Form->Save1Click();
    const QString saved = Dir.filePath(QStringLiteral("job.job"));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, hal::EncodeJobTable(ComData->JobTable));
    // 25800 bytes, read below in steps of 258, is 100 such records; the checks read the first byte
    // of the third and fourth records.
    EXPECT_EQ(bytes.size(), 25800);
    EXPECT_EQ(bytes[258 * 2], 20);
    EXPECT_EQ(bytes[258 * 3], 0);

    Form->AllClearButtonClick();
    Prompter.PushInput(saved);
    Form->Load1Click();
    EXPECT_EQ(Shown(4), (QStringList{"ACQUIRE|-1", "INBIT|0, ff", "R,LT no Clr|", "END|"}));

    // A job file that does not exist is reported with msg45.
    Prompter.PushInput(Dir.filePath(QStringLiteral("missing.job")));
    Form->Load1Click();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Text, QStringLiteral("msg45"));

    // Closing writes the instrument's auto-save file; showing the window reads it back.
    ComData->McaNo = 3;
    // Closing writes the auto-save file named after McaNo (3 gives a name ending in 03.TMP); with
    // McaNo 4 FormShow finds no file and the grid is only END.
    Form->FormCloseQuery();
    ASSERT_TRUE(QFile::exists(ComData->JobAutoSaveFile()));
    EXPECT_TRUE(ComData->JobAutoSaveFile().endsWith(QStringLiteral("03.TMP")));
    Form->AllClearButtonClick();
    Form->FormShow();
    EXPECT_EQ(Shown(4), (QStringList{"ACQUIRE|-1", "INBIT|0, ff", "R,LT no Clr|", "END|"}));
    ComData->McaNo = 4; // another instrument does not see it
    Form->AllClearButtonClick();
    Form->FormShow();
    EXPECT_EQ(Shown(2), (QStringList{"END|", "|"}));
}

// JobPathDialog '1' makes Insert and Change of a file row open the path dialog; its Browse opens
// the chooser, so the two queued answers are taken in that order.
TEST_F(JobconWindow, ThePathChooserFillsFileParameters)
{
    QDir(Dir.path()).mkdir(QStringLiteral("spectra"));
    QFile a(Dir.filePath(QStringLiteral("spectra/A.DAT")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.close();
    ComData->Slots[1].JobPathDialog = '1';

    // The path dialog: browse, pick the folder and the file in the chooser, OK in both.
    win::ScriptedPrompter::Answer pathDialog;
    pathDialog.Result = QDialog::Accepted;
    pathDialog.Fill = [this](QDialog &d) {
        auto &help = dynamic_cast<TfrmHelpPath &>(d);
        EXPECT_EQ(help.windowTitle(), QStringLiteral("msg39"));
        help.Edit1->setText(Dir.filePath(QStringLiteral("spectra")));
        help.Button1Click();
        help.OKBtnClick();
    };
    win::ScriptedPrompter::Answer chooser;
    chooser.Result = QDialog::Accepted;
    chooser.Fill = [](QDialog &d) {
        auto &setDir = dynamic_cast<TfrmSetDir &>(d);
        setDir.FormShow();
        const auto files = setDir.FileListBox1->findItems(QStringLiteral("A.DAT"), Qt::MatchExactly);
        ASSERT_EQ(files.size(), 1);
        setDir.FileListBox1->setCurrentItem(files[0]);
        setDir.FileListBox1Click();
        setDir.OKBtnClick();
    };
    Prompter.Push(pathDialog);
    Prompter.Push(chooser);
    Form->AllClearButtonClick();
    Select("WRITE");
    Form->SetCurrentRow(1);
    Form->InsertButtonClick();
    // The chooser's folder and file end up as the row's full path parameter.
    EXPECT_EQ(Form->Grid.At(1).Param, Dir.filePath(QStringLiteral("spectra/A.DAT")));

    // A WRITE names a file still to be made: a name typed in the chooser need not exist.
    chooser.Fill = [](QDialog &d) {
        auto &setDir = dynamic_cast<TfrmSetDir &>(d);
        setDir.FormShow();
        setDir.show();
        QTest::keyClicks(setDir.FNameEdit, QStringLiteral("NEW.DAT"));
        setDir.OKBtnClick();
    };
    Prompter.Push(pathDialog);
    Prompter.Push(chooser);
    Form->SetCurrentRow(1);
    Form->ChangeButtonClick();
    EXPECT_EQ(Form->Grid.At(1).Param, Dir.filePath(QStringLiteral("spectra/NEW.DAT")));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("spectra/NEW.DAT"))));

    // A STOP row or the END row opens nothing on a double-click; without the switch nothing opens.
    Form->SetCurrentRow(2);
    Form->CntrlGridDblClick();
    ComData->Slots[1].JobPathDialog = '0';
    Form->SetCurrentRow(1);
    Form->CntrlGridDblClick();
    EXPECT_EQ(Prompter.Asked.size(), 4u);
}

// The script sleeps 0.3 s and then touches "ran" beside itself; the row names it relative to the
// start folder.
TEST_F(JobconWindow, AProgramStepRunsAProgramFromTheStartFolderAndWaitsForIt)
{
    const QString script = Dir.filePath(QStringLiteral("step.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nsleep 0.3\ntouch \"$(dirname \"$0\")/ran\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    ComData->LinkOpen = 1;
    ComData->Connected = 1;
    Form->AllClearButtonClick();
    InsertAt(1, "PROGRAM", "step.sh");
    InsertAt(2, "NEXT");
    Form->StartButtonClick();
    ASSERT_TRUE(Form->Running());
    bool sawWaiting = false;
    // At most 1000 waits of 10 ms, about 10 s. Seeing StepIndex still 0 after more than 20 waits
    // (about 200 ms) falls within the script's 300 ms sleep, so the row was still held.
    for (int i = 0; i < 1000 && Form->Running(); ++i) {
        QTest::qWait(10); // the window keeps running its event loop meanwhile
        if (Form->Engine().StepIndex == 0 && i > 20)
            sawWaiting = true;
    }
    EXPECT_FALSE(Form->Running());
    EXPECT_TRUE(sawWaiting); // the row held until the program ended
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("ran"))));
    EXPECT_TRUE(Prompter.Asked.empty());
}

// The path dialog returns Result 1 with the edit's text on OK and Result 0 on Cancel; a
// 100-character entry comes back as its first 81 characters.
TEST(HelpPath, ReturnsTheEditCutTo81CharactersAndCancelChangesNothing)
{
    TfrmSetDir chooser;
    TfrmHelpPath d(nullptr, &chooser);
    hal::SetText(d.Params.Path, "/data");
    d.FormShow();
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("/data"));
    d.OKBtnClick();
    EXPECT_EQ(d.Params.Result, 1);
    EXPECT_STREQ(d.Params.Path, "/data");

    d.FormShow();
    d.Edit1->setText(QString(100, QLatin1Char('x')));
    d.OKBtnClick();
    EXPECT_EQ(std::string(d.Params.Path), std::string(81, 'x'));
    d.FormShow();
    d.CancelBtnClick();
    EXPECT_EQ(d.Params.Result, 0);

    // A chooser cancelled leaves the edit alone.
    win::ScriptedPrompter prompter;
    win::ScriptedPrompter::Answer cancel;
    cancel.Fill = [](QDialog &dlg) { dynamic_cast<TfrmSetDir &>(dlg).CancelBtnClick(); };
    prompter.Push(cancel);
    d.FormShow();
    d.Edit1->setText(QStringLiteral("/nowhere"));
    d.Button1Click();
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("/nowhere"));
}

// None of the target's folders exist, so the check measures an existing folder above them; 1024
// bytes fit there, INT64_MAX bytes cannot.
TEST(SetDir, CheckDiskFreeMeasuresTheNearestExistingFolder)
{
    QTemporaryDir dir;
    TfrmSetDir d;
    const QString target = dir.filePath(QStringLiteral("not/yet/made/X.DAT"));
    EXPECT_TRUE(d.CheckDiskFree(target, 1024));
    EXPECT_FALSE(d.CheckDiskFree(target, std::numeric_limits<int64_t>::max()));
}

} // namespace
