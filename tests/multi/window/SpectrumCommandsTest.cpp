// SpectrumCommandsTest.cpp - the spectrum window's commands run from its menus with scripted
// dialogs: binary and text spectrum files read back by the monitor's readers, the count report,
// the spectrum file reference and the pictures on the clipboard, the ROI box, the markers and
// the comment field.
#include "../control/ControlFixture.h"

#include "ChngVColUnit.h"
#include "ClipFile.h"
#include "FileSizeLimit.h"
#include "OutPUnit.h"
#include "PlainUserAccess.h"
#include "RoiClearUnit.h"
#include "SetCmntUnit.h"
#include "SpcFile.h"
#include "TextFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>

#include <numeric>
#include <optional>

using namespace halmulti;

namespace {

// A binary spectrum file as the monitor reads it.
hal::SpcReadResult MonitorRead(const QString &path)
{
    halmon::TComData monitor;
    monitor.SetDefaults();
    return hal::ReadSpcFile(path, monitor.McaSetup, hal::GetText(monitor.McaSetup.Signature));
}

class SpectrumCommands : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        QApplication::clipboard()->clear();
        AddInstruments();
        WriteControllerInf({});
        StartForms();
        ComData->CurSlot = 3;
        hal::SlotSettings &s = ComData->Slots[3];
        s.Mode = 2; // MCS: 1024 channels, the PHA size would be 4096
        s.McsChannels = 1024;
        s.PhaChannels = 4096;
        for (int c = 0; c < hal::MaxChannels; ++c)
            ComData->Spectra[3][std::size_t(c)] = c * 3 + 1;
        ComData->Spectra[3][0] = 111; // the display's own values, not times
        ComData->Spectra[3][1] = 222;
        MarkPassRead(3);
        MainForm->show();
        QApplication::processEvents();
        Prompter.Asked.clear();
    }
    // Simulated instruments added before the start-up.
    virtual void AddInstruments() {}
    QString Path(const QString &name) const { return Dir.filePath(name); }
    void PushSave(const QString &path)
    {
        win::ScriptedPrompter::Answer a;
        a.Text = path;
        Prompter.Push(a);
    }
    void PushRange(const QString &a, const QString &b, bool ok = true)
    {
        win::ScriptedPrompter::Answer answer;
        answer.Result = ok ? QDialog::Accepted : QDialog::Rejected;
        answer.Fill = [a, b](QDialog &d) {
            auto edits = d.findChildren<QLineEdit *>();
            edits[0]->setText(a);
            edits[1]->setText(b);
        };
        Prompter.Push(answer);
    }
    // The file comment dialog closed with OK (or Cancel) after `comment` was typed.
    void PushComment(const QString &comment, bool ok = true)
    {
        win::ScriptedPrompter::Answer a;
        a.Fill = [comment, ok](QDialog &d) {
            auto &dlg = static_cast<hal::TSetCmntDlg &>(d);
            dlg.Edit1->setText(comment);
            if (ok)
                dlg.OKBtnClick();
            else
                dlg.CancelBtnClick();
        };
        Prompter.Push(a);
    }
    // The output options: header, one column and channel numbers, "Ok".
    void PushReadableTextOptions()
    {
        win::ScriptedPrompter::Answer a;
        a.Fill = [](QDialog &d) {
            auto &dlg = static_cast<hal::TfrmOutPDlg &>(d);
            for (QCheckBox *box : {dlg.chkbxHead, dlg.chkbxRow, dlg.chkbxChn})
                box->setChecked(true);
            dlg.BtnCntrl(dlg.Button1);
        };
        Prompter.Push(a);
    }
    void WriteBinary(const QString &path)
    {
        PushComment(QStringLiteral("run comment"));
        PushSave(path);
        MainForm->BinaryFileWrite1->trigger();
    }
    int MessagesAsked() const
    {
        return int(std::count_if(Prompter.Asked.begin(), Prompter.Asked.end(),
                                 [](const auto &q) { return q.Kind == QStringLiteral("message"); }));
    }
};

TEST_F(SpectrumCommands, BinaryWritesNamesBitmapsAndFailures)
{
    // Cancel in the comment dialog: nothing asked further, nothing written.
    PushComment(QStringLiteral("not this"), false);
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(hal::GetText(ComData->Slots[3].Comment), "Kivo:"); // the default, kept

    WriteBinary(Path(QStringLiteral("RUN")));
    EXPECT_EQ(hal::GetText(ComData->Slots[3].Comment), "run comment");
    ASSERT_EQ(QFileInfo(Path("RUN.dat")).size(), 1024 + 4 * 1024);
    EXPECT_FALSE(QFileInfo::exists(Path("RUN.bmp")));
    const hal::SpcReadResult r = MonitorRead(Path("RUN.dat"));
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Counts[0], 111);
    EXPECT_EQ(r.Counts[1], 222);
    EXPECT_EQ(r.Counts[1023], 1023 * 3 + 1);
    EXPECT_EQ(r.Settings.McsChannels, 1024);
    EXPECT_EQ(hal::GetText(r.Settings.Comment), "run comment");
    EXPECT_EQ(MainForm->LastFileDir, Dir.path());

    // With ImageWrite '1' the picture goes beside it; an existing one is asked about first.
    ComData->Slots[3].ImageWrite = '1';
    QFile::remove(Path("RUN.dat"));
    WriteBinary(Path("RUN"));
    EXPECT_TRUE(QFileInfo::exists(Path("RUN.dat")));
    ASSERT_TRUE(QFileInfo::exists(Path("RUN.bmp")));
    EXPECT_EQ(QImage(Path("RUN.bmp")).pixel(0, 0), qRgb(0, 0, 0)); // the border
    QFile::remove(Path("RUN.dat"));
    PushComment(QStringLiteral("run comment"));
    PushSave(Path("RUN"));
    Prompter.PushButton(win::BtnCancel);
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, "The same Bitmap file exists.Do you overwrite?");
    EXPECT_FALSE(QFileInfo::exists(Path("RUN.dat")));

    // A dot in a folder name: the names are made on the last component.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("a.b"));
    WriteBinary(Path("a.b/RUN"));
    EXPECT_TRUE(QFileInfo::exists(Path("a.b/RUN.dat")));
    EXPECT_TRUE(QFileInfo::exists(Path("a.b/RUN.bmp")));

    // A file that cannot be written (its folder is gone): said, nothing written.
    const int before = MessagesAsked();
    PushComment(QStringLiteral("run comment"));
    PushSave(Path("gone/RUN"));
    Prompter.PushButton(win::BtnOk);
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(MessagesAsked(), before + 1);
    EXPECT_TRUE(Prompter.Asked.back().Text.contains("could not be written"));
    EXPECT_FALSE(QFileInfo::exists(Path("gone/RUN.dat")));
}

// A write that fails says which file and why, and leaves nothing behind.
TEST_F(SpectrumCommands, WriteFailuresNameTheFileAndWhy)
{
    const QString ro = Path("ro");
    ASSERT_TRUE(QDir().mkpath(ro));
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        bool binary, full;
        QString file, why;
    };
    for (const Case &c : {Case{true, true, Path("RUN.dat"), "File too large"},
                          Case{false, true, Path("RUN.asc"), "File too large"},
                          Case{true, false, ro + "/RUN.dat", "Permission denied"},
                          Case{false, false, ro + "/RUN.asc", "Permission denied"}}) {
        SCOPED_TRACE(c.file.toStdString());
        const QString typed = QFileInfo(c.file).path() + "/RUN";
        if (c.binary)
            PushComment(QStringLiteral("run comment"));
        PushSave(typed);
        if (!c.binary)
            PushReadableTextOptions();
        Prompter.PushButton(win::BtnOk);
        {
            std::optional<FileSizeLimit> full;
            std::optional<PlainUserAccess> plain;
            if (c.full)
                full.emplace(1024); // far less than the 1024-channel file
            else
                plain.emplace();
            (c.binary ? MainForm->BinaryFileWrite1 : MainForm->ASCIIFileWrite1)->trigger();
        }
        EXPECT_EQ(Prompter.Asked.back().Title, "File Write");
        EXPECT_EQ(Prompter.Asked.back().Text, "This file could not be written:\n" + QFileInfo(c.file).path() +
                                                  ":\n    " + QFileInfo(c.file).fileName() + ": " + c.why);
    }
    EXPECT_EQ(QDir(Dir.path()).entryList({"*RUN*"}, QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_TRUE(QDir(ro).isEmpty());
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SpectrumCommands, TextWritesEndAtTheMemorySizeAndTakeTheAscExtension)
{
    for (const QString &name : {QStringLiteral("spec"), QStringLiteral("spec.txt")}) {
        QFile::remove(Path("spec.asc"));
        PushSave(Path(name));
        PushReadableTextOptions();
        MainForm->ASCIIFileWrite1->trigger();
        EXPECT_FALSE(QFileInfo::exists(Path(name)) && name != "spec.asc") << name.toStdString();
        const hal::TextReadResult r = hal::ReadTextSpectrum(Path("spec.asc"), hal::SlotSettings{});
        ASSERT_EQ(r.Status, hal::TextReadStatus::Ok) << name.toStdString() << " " << r.Reason;
        EXPECT_EQ(r.Channels, 1024); // McsChannels, not PhaChannels
        EXPECT_EQ(r.Counts[1023], 1023 * 3 + 1);
    }
    PushSave(Path("gone/spec"));
    PushReadableTextOptions();
    Prompter.PushButton(win::BtnOk);
    MainForm->ASCIIFileWrite1->trigger();
    EXPECT_TRUE(Prompter.Asked.back().Text.contains("could not be written"));
}

// Both writes ask before they replace the file they write, which is not the name typed: "mcs8"
// written again asks about mcs8.dat, "spec" about an existing spec.asc. No shows the save dialog
// again (another name may be chosen there, or Cancel keeps the old file); Yes replaces it.
TEST_F(SpectrumCommands, WritesAskBeforeReplacingTheFileTheyWrite)
{
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    auto lastMessage = [this] {
        for (auto q = Prompter.Asked.rbegin(); q != Prompter.Asked.rend(); ++q)
            if (q->Kind == "message")
                return *q;
        return win::ScriptedPrompter::Question{};
    };
    auto content = [this](const QString &name) {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto putOld = [this](const QString &name) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };

    // Binary: the first write asks nothing.
    WriteBinary(Path("mcs8"));
    EXPECT_EQ(MessagesAsked(), 0);
    putOld("mcs8.dat");
    // No, then Cancel in the dialog shown again: the old file stays.
    PushComment(QStringLiteral("run comment"));
    PushSave(Path("mcs8"));
    Prompter.PushButton(win::BtnNo);
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(lastMessage().Title, "Save KIVO format SPC data");
    EXPECT_EQ(lastMessage().Text, question.arg("mcs8.dat"));
    EXPECT_EQ(lastMessage().Icon, win::MsgIcon::Warning);
    EXPECT_EQ(Prompter.Asked.back().Kind, "save"); // the dialog again, cancelled
    EXPECT_EQ(content("mcs8.dat"), "old");
    // No, then another name: that one is written.
    PushComment(QStringLiteral("run comment"));
    PushSave(Path("mcs8"));
    Prompter.PushButton(win::BtnNo);
    PushSave(Path("mcs9"));
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(content("mcs8.dat"), "old");
    EXPECT_EQ(QFileInfo(Path("mcs9.dat")).size(), 1024 + 4 * 1024);
    // Yes: replaced. The name typed with its extension is asked about once.
    for (const char *typed : {"mcs8", "mcs8.dat"}) {
        putOld("mcs8.dat");
        const int before = MessagesAsked();
        PushComment(QStringLiteral("run comment"));
        PushSave(Path(typed));
        Prompter.PushButton(win::BtnYes);
        MainForm->BinaryFileWrite1->trigger();
        EXPECT_EQ(MessagesAsked(), before + 1) << typed;
        EXPECT_EQ(QFileInfo(Path("mcs8.dat")).size(), 1024 + 4 * 1024) << typed;
    }

    // Text: "spec" and "spec.txt" both write spec.asc, and are asked about it before the options.
    putOld("spec.asc");
    for (const char *typed : {"spec", "spec.txt"}) {
        Prompter.Asked.clear();
        PushSave(Path(typed));
        Prompter.PushButton(win::BtnNo);
        MainForm->ASCIIFileWrite1->trigger();
        ASSERT_EQ(Prompter.Asked.size(), 3u) << typed; // save, question, save again (cancelled)
        EXPECT_EQ(Prompter.Asked[1].Title, "PHA data ASCII file save");
        EXPECT_EQ(Prompter.Asked[1].Text, question.arg("spec.asc"));
        EXPECT_EQ(content("spec.asc"), "old") << typed;
    }
    PushSave(Path("spec"));
    Prompter.PushButton(win::BtnYes);
    PushReadableTextOptions();
    MainForm->ASCIIFileWrite1->trigger();
    const hal::TextReadResult r = hal::ReadTextSpectrum(Path("spec.asc"), hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::TextReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Counts[1023], 1023 * 3 + 1);
}

TEST_F(SpectrumCommands, CopyTextDataByteForByteRefusalsAndTheClipboardQuestion)
{
    const QString head = QStringLiteral("Comment,run\nDate,26/12/15,09:08:07\nLive Time,5,Real Time,6,Preset time,7\n");
    hal::SlotSettings &s = ComData->Slots[3];
    hal::SetText(s.Comment, "run");
    s.StartYear = 26, s.StartMonth = 12, s.StartDay = 15, s.StartHour = 9, s.StartMinute = 8, s.StartSecond = 7;
    s.LiveTime = 5, s.RealTime = 6, s.PresetTime = 7;
    MarkPassRead(3);
    auto body = [] {
        const QString t = QApplication::clipboard()->text();
        return t.mid(t.indexOf(u'\n') + 1);
    };
    PushRange("5", "12");
    MainForm->CopyTextData1->trigger();
    EXPECT_EQ(MessagesAsked(), 0); // an empty clipboard is not asked about
    EXPECT_TRUE(QApplication::clipboard()->text().contains(
        QRegularExpression("^\\[ SPECTRUM DATA \\],Report,\\d{4}/\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d,Strella No.3\n")));
    EXPECT_EQ(body(), head + "Spectrum Data,Lch,5,Hch,12\n Ch,0,1,2,3,4,5,6,7,8,9\n"
                             "0,,,,,,16,19,22,25,28\n10,31,34,37\n");

    PushRange("10", "19");
    Prompter.PushButton(win::BtnOk); // the clipboard holds the last report
    MainForm->CopyTextData1->trigger();
    EXPECT_EQ(MessagesAsked(), 1);
    EXPECT_EQ(Prompter.Asked.back().Title, "Something is copied in Clip Board");
    EXPECT_EQ(body(), head + "Spectrum Data,Lch,10,Hch,19\n Ch,0,1,2,3,4,5,6,7,8,9\n"
                             "10,31,34,37,40,43,46,49,52,55,58\n\n");

    // Beyond the memory (1024 channels) or backwards: refused, the clipboard untouched.
    const QString held = QApplication::clipboard()->text();
    for (auto [a, b] : {std::pair{"1000", "1024"}, std::pair{"12", "5"}}) {
        PushRange(a, b);
        Prompter.PushButton(win::BtnOk);
        MainForm->CopyTextData1->trigger();
        EXPECT_EQ(Prompter.Asked.back().Title, "Copy Text Data") << a;
        EXPECT_EQ(QApplication::clipboard()->text(), held) << a;
    }
}

// Instrument 1 acquiring: the next pass has begun, with newer times, while the display holds the
// last completed one.
class SpectrumWhileAcquiring : public SpectrumCommands {
protected:
    void AddInstruments() override { AddInstrument(1, mcasim::Model::Quorra); }
};

// Every write and copy holds the counts and the times of one and the same pass.
TEST_F(SpectrumWhileAcquiring, WritesAndCopiesHoldTheCountsAndTimesOfOnePass)
{
    DoubleClickLamp(1);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 4; ++i) // a whole pass of the 1024 channels
        Tick();
    Sim.AdvanceClock(20);
    Tick(); // the next pass's first block and status
    const TPassStatus pass = ComData->SpectraStatus[1];
    ASSERT_TRUE(pass.Valid);
    ASSERT_GT(ComData->Slots[1].LiveTime, pass.Live);
    const Spectrum shown = ComData->Spectra[1];
    ASSERT_EQ(shown[0], pass.Live);
    ComData->CurSlot = 1;
    MainForm->LoadSlotView(1);

    WriteBinary(Path(QStringLiteral("RUN")));
    MainForm->CopyDataFile1->trigger();
    for (const char *name : {"RUN.dat", "cliptemp.dat"}) {
        SCOPED_TRACE(name);
        const hal::SpcReadResult r = MonitorRead(Path(QString::fromLatin1(name)));
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
        EXPECT_EQ(r.Settings.LiveTime, pass.Live);
        EXPECT_EQ(r.Settings.RealTime, pass.Real);
        EXPECT_TRUE(std::equal(r.Counts.begin(), r.Counts.begin() + 1024, shown.begin()));
    }

    PushSave(Path(QStringLiteral("RUN")));
    PushReadableTextOptions();
    MainForm->ASCIIFileWrite1->trigger();
    const hal::TextReadResult t = hal::ReadTextSpectrum(Path(QStringLiteral("RUN.asc")), ComData->Slots[1]);
    ASSERT_EQ(t.Status, hal::TextReadStatus::Ok);
    EXPECT_EQ(t.Settings.LiveTime, pass.Live);
    EXPECT_EQ(t.Settings.RealTime, pass.Real);
    EXPECT_TRUE(std::equal(t.Counts.begin(), t.Counts.begin() + 1024, shown.begin()));

    PushRange("0", "9");
    Prompter.PushButton(win::BtnOk); // the clipboard holds the file reference
    MainForm->CopyTextData1->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("\nLive Time,%1,Real Time,%2,").arg(pass.Live).arg(pass.Real)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n0,%1,%2,%3,").arg(pass.Live).arg(pass.Real).arg(shown[2])))
        << text.toStdString();
}

// Instrument 1 in PHA and instrument 4 in MCS, both acquiring, each with a whole pass read.
class SpectrumOfTwoInstruments : public SpectrumCommands {
protected:
    void AddInstruments() override
    {
        AddInstrument(1, mcasim::Model::Quorra);
        AddInstrument(4, mcasim::Model::Quorra, 2);
    }
    void SetUp() override
    {
        SpectrumCommands::SetUp();
        DoubleClickLamp(1);
        DoubleClickLamp(4);
        frmMain->DataTimer.stop();
        QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
        Settle();
        Sim.AdvanceClock(30);
        ReadWholePass(1);
        ReadWholePass(4);
        Prompter.Asked.clear();
    }
    // Polling ticks until `slot` holds a whole pass begun since its memory last changed.
    void ReadWholePass(int slot)
    {
        const uint64_t before = frmMain->CompletedPassBegun[std::size_t(slot)];
        for (int i = 0; i < 40; ++i) {
            if (ComData->SpectraStatus[std::size_t(slot)].Valid && frmMain->PassSinceMemoryChange(slot) &&
                frmMain->CompletedPassBegun[std::size_t(slot)] > before)
                return;
            Tick();
        }
        FAIL() << "no whole pass of " << slot;
    }
    void Show(int slot)
    {
        ComData->CurSlot = slot;
        MainForm->LoadSlotView(slot);
    }
    // The window's picture of the slot shown, drawn whole.
    static QImage Picture()
    {
        MainForm->LoadSlotView(ComData->CurSlot);
        MainForm->RefreshSpectrumView();
        MainForm->RefreshSpectrumView();
        return MainForm->Image1.copy();
    }
    // A Quick Save under `typed`, its files written.
    void QuickSave(const QString &typed)
    {
        Prompter.PushInput(typed);
        frmMain->QuickSaveFiles1->trigger();
        for (int i = 0; i < 400 && frmMain->Timer2.isActive(); ++i) {
            const int step = frmMain->SaveStep;
            frmMain->Timer2Timer();
            if (step == 12 && frmMain->Timer2.isActive())
                Tick();
        }
        ASSERT_FALSE(frmMain->Timer2.isActive());
        WaitForWrites();
    }
};

// Connected again, an instrument has nothing read until its first whole pass: the window shows
// its empty spectrum without times, and each write and copy names it and writes nothing, rather
// than zeros under the times of its status. After the pass they hold that pass.
TEST_F(SpectrumOfTwoInstruments, AfterAReconnectNothingIsWrittenOrCopiedUntilAPassIsRead)
{
    DoubleClickLamp(1);
    DoubleClickLamp(1);
    ASSERT_TRUE(Connected(1));
    Show(1);
    // The first block of the next pass brings a status, of counts not read yet: the empty
    // spectrum is shown without times.
    for (int i = 0; i < 4 && ComData->Slots[1].LiveTime == 0; ++i)
        Tick();
    ASSERT_GT(ComData->Slots[1].LiveTime, 0);
    ASSERT_FALSE(ComData->SpectraStatus[1].Valid);
    ASSERT_EQ(ComData->Spectra[1], Spectrum{});
    const QImage empty = Picture();
    const hal::SlotSettings held = ComData->Slots[1];
    ComData->Slots[1].LiveTime = ComData->Slots[1].RealTime = 0;
    EXPECT_EQ(Picture(), empty);
    ComData->Slots[1] = held;
    QApplication::clipboard()->setText("held");
    const QString why = "MCA#1 (127.0.0.2): no spectrum read yet since it was connected.";

    PushComment(QStringLiteral("run comment"));
    PushSave(Path("R1"));
    Prompter.PushButton(win::BtnOk);
    MainForm->BinaryFileWrite1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Title, "File Write");
    EXPECT_EQ(Prompter.Asked.back().Text, why + "\nNothing was written.");

    PushSave(Path("R1"));
    PushReadableTextOptions();
    Prompter.PushButton(win::BtnOk);
    MainForm->ASCIIFileWrite1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, why + "\nNothing was written.");

    Prompter.PushButton(win::BtnOk);
    MainForm->CopyDataFile1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, "Can't copy data to Clip Board!\n\n" + why + "\nNothing was written.");

    PushRange("0", "9");
    Prompter.PushButton(win::BtnOk);
    MainForm->CopyTextData1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Title, "Copy Text Data");
    EXPECT_EQ(Prompter.Asked.back().Text, why + "\nNothing was copied.");
    EXPECT_EQ(MessagesAsked(), 4); // the held clipboard was not asked about
    EXPECT_EQ(QApplication::clipboard()->text(), "held");
    EXPECT_EQ(QDir(Dir.path()).entryList({"R1*", "cliptemp*"}, QDir::Files), QStringList{});

    ReadWholePass(1);
    const TPassStatus pass = ComData->SpectraStatus[1];
    const Spectrum shown = ComData->Spectra[1];
    ASSERT_GT(std::accumulate(shown.begin() + 2, shown.begin() + 1024, int64_t(0)), 0);
    WriteBinary(Path("R1"));
    const hal::SpcReadResult r = MonitorRead(Path("R1.dat"));
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Settings.LiveTime, pass.Live);
    EXPECT_EQ(r.Settings.RealTime, pass.Real);
    EXPECT_TRUE(std::equal(r.Counts.begin(), r.Counts.begin() + 1024, shown.begin()));
}

// The binary batch save writes an MCS instrument's progress and real time in channels 0 and 1 of
// its file; what is written or copied afterwards holds the counts the instrument measured there.
TEST_F(SpectrumOfTwoInstruments, AfterABinarySaveTheMcsChannelsZeroAndOneAreWrittenAsMeasured)
{
    const std::vector<int32_t> memory = Sim.Counts(Inst[4]);
    const TPassStatus pass = ComData->SpectraStatus[4];
    ASSERT_TRUE(std::equal(memory.begin(), memory.begin() + 1024, ComData->Spectra[4].begin()));
    ASSERT_NE(memory[0], pass.Live);

    QuickSave("MT");
    const hal::SpcReadResult saved = MonitorRead(Path("MT.#04"));
    ASSERT_EQ(saved.Status, hal::SpcReadStatus::Ok) << saved.Reason;
    EXPECT_EQ(saved.Counts[0], pass.Live);
    EXPECT_EQ(saved.Counts[1], saved.Settings.RealTime);

    QuickSave("MT2.asc");
    Show(4);
    PushSave(Path("W4"));
    PushReadableTextOptions();
    MainForm->ASCIIFileWrite1->trigger();
    for (const char *name : {"MT2.#04", "W4.asc"}) {
        SCOPED_TRACE(name);
        const hal::TextReadResult t = hal::ReadTextSpectrum(Path(name), ComData->Slots[4]);
        ASSERT_EQ(t.Status, hal::TextReadStatus::Ok) << t.Reason;
        EXPECT_TRUE(std::equal(t.Counts.begin(), t.Counts.begin() + 1024, memory.begin()));
        EXPECT_EQ(t.Settings.LiveTime, pass.Live);
    }
    WriteBinary(Path("W4"));
    const hal::SpcReadResult r = MonitorRead(Path("W4.dat"));
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_TRUE(std::equal(r.Counts.begin(), r.Counts.begin() + 1024, memory.begin()));
    PushRange("0", "9");
    MainForm->CopyTextData1->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\n0,%1,%2,%3,").arg(memory[0]).arg(memory[1]).arg(memory[2])))
        << QApplication::clipboard()->text().toStdString();
}

// After a disconnect the window shows the spectrum of the last whole pass with that pass's times,
// not those of a status read for the next pass, whose counts never came.
TEST_F(SpectrumOfTwoInstruments, TheTimesShownAreThoseOfTheSpectrumShown)
{
    Sim.AdvanceClock(10);
    for (int i = 0; i < 8 && ComData->Slots[1].LiveTime <= ComData->SpectraStatus[1].Live; ++i)
        Tick();
    const TPassStatus pass = ComData->SpectraStatus[1];
    ASSERT_GT(ComData->Slots[1].LiveTime, pass.Live);
    DoubleClickLamp(1);
    ASSERT_FALSE(Connected(1));
    ComData->CurSlot = 1;
    const QImage shown = Picture();
    // The same picture as with the pass's own times in the record.
    ComData->Slots[1].LiveTime = pass.Live;
    ComData->Slots[1].RealTime = pass.Real;
    EXPECT_EQ(Picture(), shown);
}

TEST_F(SpectrumCommands, CopyDataFileWritesClipTempThatTheMonitorReads)
{
    MainForm->CopyDataFile1->trigger();
    const QString clip = QDir(ComData->StartDir).filePath("cliptemp.dat");
    QString path;
    ASSERT_TRUE(hal::ParseClipFileText(QApplication::clipboard()->text(), path));
    EXPECT_EQ(path, clip);
    ASSERT_EQ(MainForm->WriteSPCFile(Path("same.dat"), 3), 0);
    QFile a(clip), b(Path("same.dat"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    const hal::SpcReadResult r = MonitorRead(path);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Counts[500], 1501);

    // A start folder that cannot be written: said with the file and why, the clipboard unchanged.
    ComData->StartDir = Path("missing");
    QApplication::clipboard()->setText("held");
    Prompter.PushButton(win::BtnOk);
    MainForm->CopyDataFile1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, "Can't copy data to Clip Board!\n\nThis file could not be written:\n" +
                                              Path("missing") + ":\n    cliptemp.dat: No such file or directory");
    EXPECT_EQ(QApplication::clipboard()->text(), "held");
}

TEST_F(SpectrumCommands, PicturesOfTheWindowAndOfThePaintBox)
{
    for (bool first : {true, false}) {
        QApplication::clipboard()->setText("held");
        Prompter.PushButton(win::BtnOk); // replace what the clipboard holds
        win::ScriptedPrompter::Answer choice;
        choice.Fill = [first](QDialog &d) {
            auto &dlg = static_cast<hal::TClearRoiDlg &>(d);
            dlg.RadioButtonClick(first ? dlg.RadioButton1 : dlg.RadioButton2);
            dlg.OKBtnClick();
        };
        Prompter.Push(choice);
        MainForm->CopyBitmapData1->trigger();
        EXPECT_EQ(Prompter.Asked[Prompter.Asked.size() - 2].Title, "Something is copied in Clip Board;");
        const QImage picture = QApplication::clipboard()->image();
        EXPECT_EQ(picture.size(), first ? MainForm->size() : MainForm->SPCPntBox->size()) << first;
        EXPECT_EQ(MainForm->PendingPicture, 0);
    }
}

TEST_F(SpectrumCommands, ColourDialogEditsSlotZerosColoursAndTheBackground)
{
    win::ScriptedPrompter::Answer a;
    a.Fill = [](QDialog &d) {
        auto &dlg = static_cast<hal::TChngVColDlg &>(d);
        dlg.MCASelButton(1);        // "Back"
        dlg.PaletteLabelClick(12);  // palette entry 12
        dlg.OKBtnClick();
    };
    Prompter.Push(a);
    ComData->RedrawAll = 0;
    MainForm->ColorSet1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, "hal::TChngVColDlg");
    EXPECT_EQ(ComData->Slots[0].ColorIndex[1], 12);
    EXPECT_EQ(ComData->RedrawAll, 1);
    EXPECT_EQ(MainForm->Panel8->palette().color(QPalette::Window), QColor(MainForm->RoleColour(1)));
}

// Only the plot and its readouts take the view colours, after the dialog's OK and after the
// repaint that applies them: the menus, the status bar, the top strip and the control panel keep
// the desktop's, so their texts stay readable on the black default background.
TEST_F(SpectrumCommands, ColourSetLeavesTheMenusStatusBarAndPanelsReadable)
{
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    const QColor desktopText = QApplication::palette().color(QPalette::WindowText);
    win::ScriptedPrompter::Answer ok;
    ok.Fill = [](QDialog &d) { static_cast<hal::TChngVColDlg &>(d).OKBtnClick(); };
    Prompter.Push(ok);
    MainForm->ColorSet1->trigger();
    const QColor bg(MainForm->RoleColour(1));
    ASSERT_EQ(bg, QColor(Qt::black));
    for (int repaint = 0; repaint < 2; ++repaint) {
        for (QWidget *w : std::initializer_list<QWidget *>{MainForm->Panel8, MainForm->pnlDispChn})
            EXPECT_EQ(w->palette().color(QPalette::Window), bg) << w->objectName().toStdString();
        EXPECT_EQ(MainForm->ChnLbl->palette().color(QPalette::WindowText), QColor(Qt::white));
        for (QWidget *w : std::initializer_list<QWidget *>{static_cast<QWidget *>(MainForm), MainForm->menuBar(), MainForm->StatusBar1,
                                                           MainForm->Panel2, MainForm->Panel6, MainForm->GroupBox6,
                                                           MainForm->GroupBox7, MainForm->lblMCANum}) {
            EXPECT_EQ(w->palette().color(QPalette::Window), desktop) << w->objectName().toStdString();
            EXPECT_EQ(w->palette().color(QPalette::WindowText), desktopText) << w->objectName().toStdString();
        }
        // As drawn: the menu bar's and the status bar's corners in the desktop's colour.
        for (QWidget *w : std::initializer_list<QWidget *>{MainForm->menuBar(), MainForm->StatusBar1}) {
            const QImage shown = w->grab().toImage();
            EXPECT_EQ(shown.pixelColor(shown.width() - 2, 1), desktop) << w->objectName().toStdString();
        }
        MainForm->RefreshSpectrumView();
    }
}

TEST_F(SpectrumCommands, CursorJumpTakesAChannelOrAnEnergy)
{
    hal::SlotSettings &s = ComData->Slots[3];
    s.EnergyA = 0, s.EnergyB = 0.5f, s.EnergyC = 0; // 0.5 keV a channel
    MainForm->LoadSlotView(3);
    auto jump = [this](const QString &text) {
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Accepted;
        a.Fill = [text](QDialog &d) { d.findChildren<QLineEdit *>()[0]->setText(text); };
        Prompter.Push(a);
        MainForm->CursJump1->trigger();
        return ComData->Views[3].Cursor;
    };
    EXPECT_EQ(jump("300"), 300);
    EXPECT_EQ(Prompter.Asked.back().Title, "Curs Jump");
    EXPECT_EQ(jump("100.0"), 200); // a '.' makes it an energy
    EXPECT_EQ(jump("5000"), 1023); // held to the memory
}

TEST_F(SpectrumCommands, RoiBoxMarkersAndComment)
{
    hal::SlotSettings &s = ComData->Slots[3];
    s.RoiLow[5] = 0, s.RoiHigh[5] = 0;
    s.RoiLow[7] = 300, s.RoiHigh[7] = 320;
    s.RoiColor[7] = 0;
    ComData->Views[3].Cursor = 100;
    MainForm->ComboBox1->setCurrentIndex(4);
    MainForm->ComboBox1Change(4);
    EXPECT_EQ(s.CurrentRoi, 5);
    EXPECT_EQ(ComData->Views[3].Cursor, 100);
    EXPECT_EQ(MainForm->lblLch->text(), "0");
    EXPECT_EQ(MainForm->lblRch->text(), "0");
    MainForm->ComboBox1Change(6);
    EXPECT_EQ(MainForm->lblLch->text(), "300");
    EXPECT_EQ(MainForm->lblRch->text(), "320");
    EXPECT_EQ(ComData->Views[3].Cursor, 300);

    MainForm->MarkerOn[2] = '1';
    MainForm->MarkerCh[2] = 40;
    MainForm->MarkerCount = 3;
    Prompter.PushButton(win::BtnCancel);
    MainForm->ClearMarker1->trigger();
    EXPECT_EQ(Prompter.Asked.back().Text, "All Mark Clear ＯＫ？");
    EXPECT_EQ(MainForm->MarkerOn[2], '1');
    EXPECT_EQ(MainForm->MarkerCount, 3);
    Prompter.PushButton(win::BtnOk);
    MainForm->ClearMarker1->trigger();
    EXPECT_EQ(MainForm->MarkerOn[2], '0');
    EXPECT_EQ(MainForm->MarkerCh[2], 0);
    EXPECT_EQ(MainForm->MarkerCount, 0);

    // The comment field edits the displayed slot's file comment, 63 bytes at most.
    MainForm->activateWindow();
    MainForm->edtCmnt->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(MainForm->CommentEditing, 1);
    MainForm->edtCmnt->clear();
    QTest::keyClicks(MainForm->edtCmnt, QString(70, u'x'));
    EXPECT_EQ(hal::GetText(ComData->ConnRecords[3].FileComment), std::string(63, 'x'));
    EXPECT_EQ(MainForm->edtCmnt->statusTip(), QString(63, u'x'));
}

} // namespace
