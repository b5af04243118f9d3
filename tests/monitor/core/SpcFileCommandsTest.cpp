// SpcFileCommandsTest.cpp - the spectrum file commands on a data module: a slot written and read
// back, refused files that leave the slot untouched and give their messages, the open and save
// dialogs with the picture beside the file, temporary files, and the text file commands.
#include "ComUnit.h"
#include "Prompter.h"
#include "SpcFile.h"
#include "SpcFileCommands.h"
#include "SpcFileTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace halmon;
using namespace spctest;

namespace {

// Builds a defaulted module whose start directory is the test's temporary directory, so temporary
// files land there.
std::unique_ptr<TComData> MakeData(const QString &startDir)
{
    auto d = std::make_unique<TComData>();
    d->SetDefaults();
    d->StartDir = startDir;
    d->MessageStyle = 0; // message-box style: captions and texts arrive unchanged
    return d;
}

// Slot contents to compare before and after a refused read.
struct SlotImage {
    // The whole header in encoded form, so every field is compared byte for byte.
    std::array<uint8_t, hal::SpcHeaderSize> Header;
    // The whole count array of the slot, including channels beyond the file's channel count.
    std::array<int32_t, hal::MaxChannels> Counts;
    bool operator==(const SlotImage &) const = default;
};
// Takes a snapshot by value, so a later change to the slot cannot alter the copy.
SlotImage Image(const TComData &d, int slot) { return {hal::EncodeHeader(d.Slots[slot]), d.Spectra[slot]}; }

void PutEveryField(TComData &d, int slot)
{
    d.Slots[slot] = EveryFieldRecord();
    d.Slots[slot].VerticalScale = -5; // refreshed from the view on every write
    const auto c = EveryFieldCounts();
    // Only the channels EveryFieldCounts supplies are overwritten; the rest of the slot's counts
    // keep their earlier values.
    std::copy(c.begin(), c.end(), d.Spectra[slot].begin());
}

} // namespace

TEST(SpcFileCommands, SlotWrittenWithTheViewScaleAndReadBack)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    PutEveryField(*d, 2);
    d->CurSlot = 2;
    d->Views[2].Linear = 1;
    d->VfsStep = 20;
    const QString path = dir.filePath(QStringLiteral("every.dat"));
    // The written file must equal the fixture byte for byte, so the -5 scale put in the slot must
    // not reach the file; the value comes from the linear view and VfsStep instead.
    ASSERT_EQ(WriteSPCFile(*d, path, 2), 0);
    EXPECT_EQ(ReadAll(path), ReadAll(FixturePath("spc_every_field.dat")));

    // Reading into another slot must reproduce both the record and the counts of slot 2.
    ASSERT_EQ(ReadSPCFile(*d, 4, path), 0);
    EXPECT_TRUE(SameRecord(d->Slots[4], d->Slots[2]));
    EXPECT_EQ(d->Spectra[4], d->Spectra[2]);

    d->Views[2].Linear = 0; // a logarithmic view is stored as 99
    ASSERT_EQ(WriteSPCFile(*d, path, 2), 0);
    const QByteArray log = ReadAll(path);
    // 1280 bytes is the 1024-byte header plus 64 channels of 4 bytes each.
    ASSERT_EQ(log.size(), 1280);
    // 730 is the VerticalScale offset; 99 is written as a little-endian 16-bit value.
    EXPECT_EQ(uint8_t(log[730]), 99);
    EXPECT_EQ(uint8_t(log[731]), 0);
}

TEST(SpcFileCommands, RefusedFileLeavesTheSlotUntouchedAndSaysWhy)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    // Builds a 1024-byte header followed by 64 four-byte channels, with the signature at 0, the
    // channel count at 54 and mode 1 at 694; the comment text at 774 must never reach the slot.
    auto signedFile = [](int channels) {
        std::vector<uint8_t> b(1024 + 4 * 64, 0);
        PutText(b, 0, "Orvane");
        Put16(b, 54, channels);
        Put16(b, 694, 1);
        Put16(b, 80, 98);
        PutText(b, 774, "should not arrive");
        return b;
    };
    auto truncated = signedFile(64);
    // Cutting the file to 700 bytes ends it inside the header.
    truncated.resize(700);
    auto foreign = signedFile(64);
    PutText(foreign, 0, "Quenta");
    // A foreign signature on its own is not enough: 2000 bytes must also not be the size of an
    // older spectrum file.
    foreign.resize(2000);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        const char *Why; // the reason named after the file
    };
    const Case cases[] = {
        {"truncated header", truncated, "the file ends after 700 bytes, inside the 1024-byte header"},
        {"wrong signature", foreign,
         "File type error! It has no spectrum file signature, and its size of 2000 bytes is not that of an older "
         "spectrum file"},
        {"channel count 100", signedFile(100), "its channel count 100 is not a power of two from 64 to 8192"},
        {"channel count 34464 (100000 cut to 16 bits)", signedFile(100000 & 0xFFFF),
         "its channel count 34464 is not a power of two from 64 to 8192"},
    };
    for (const Case &c : cases) {
        // Spaces become underscores, which is why "truncated_header" can be reused by name at the
        // end of the test.
        const QString path = dir.filePath(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('_')));
        ASSERT_TRUE(WriteAll(path, ToBytes(c.Bytes)));
        const SlotImage before = Image(*d, 0);
        // The prompter records every box in Asked; ReadSPCFile hands its reason back through
        // problem and must show nothing itself.
        win::ScriptedPrompter p;
        QString problem;
        EXPECT_EQ(ReadSPCFile(*d, 0, path, &problem), -1) << c.Name;
        // The reason has the form "path: why." with a final full stop.
        EXPECT_EQ(problem, QStringLiteral("%1: %2.").arg(path, QString::fromLatin1(c.Why))) << c.Name;
        EXPECT_TRUE(Image(*d, 0) == before) << c.Name;
        EXPECT_TRUE(p.Asked.empty()) << c.Name << ": the caller tells, in one box";

        // Through the open dialog: one box, message 78 with the file and why under it.
        win::ScriptedPrompter dlg;
        dlg.PushInput(path);
        SpcFileDialogState state;
        // The dialog path returns -2 for a refused file and shows the given message text, a blank
        // line, and the same problem string.
        EXPECT_EQ(ReadSPCFileDlg(*d, state, 0, ReadDialogTitle, QStringLiteral("Message 78")), -2) << c.Name;
        ASSERT_EQ(dlg.Asked.size(), 2u) << c.Name; // the open dialog and the one box
        EXPECT_EQ(dlg.Asked.back().Title, "Open File");
        EXPECT_EQ(dlg.Asked.back().Text, QStringLiteral("Message 78\n\n") + problem);
        EXPECT_EQ(dlg.Asked.back().Icon, win::MsgIcon::Critical);
        EXPECT_TRUE(Image(*d, 0) == before) << c.Name;
    }
    // A missing file is refused with -1, just as a malformed one is.
    EXPECT_EQ(ReadSPCFile(*d, 0, dir.filePath(QStringLiteral("missing.dat"))), -1);
    EXPECT_EQ(ReadSPCFile(*d, 8, dir.filePath(QStringLiteral("truncated_header"))), -1); // not a display slot
}

TEST(SpcFileCommands, OpenDialogShowsTheWholeFileInTheChosenSlot)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run.1")));
    const QString path = dir.filePath(QStringLiteral("run.1/every.dat"));
    const auto counts = EveryFieldCounts();
    ASSERT_TRUE(hal::WriteSpcFile(path, EveryFieldRecord(), counts.data()));

    {
        // With no input pushed, the open dialog is cancelled; it returns 1 and has been offered
        // LastReadDir as its starting directory.
        win::ScriptedPrompter cancel;
        SpcFileDialogState state;
        state.LastReadDir = QStringLiteral("/start");
        EXPECT_EQ(ReadSPCFileDlg(*d, state, 0, ReadDialogTitle, QString()), 1);
        ASSERT_EQ(cancel.Asked.size(), 1u);
        EXPECT_EQ(cancel.Asked[0].Kind, "open");
        EXPECT_EQ(cancel.Asked[0].Title, "Load KIVO format SPC data");
        EXPECT_EQ(cancel.Asked[0].Value, "/start");
    }

    win::ScriptedPrompter p;
    p.PushInput(path);
    SpcFileDialogState state;
    d->CurSlot = 1;
    // Reading into slot 0 makes it the displayed slot, even though slot 1 was current.
    ASSERT_EQ(ReadSPCFileDlg(*d, state, 0, ReadDialogTitle, QString()), 0);
    EXPECT_EQ(state.CurrentFileName, path);
    EXPECT_EQ(state.LastReadDir, QFileInfo(path).absolutePath());
    const auto &s = d->Slots[0];
    EXPECT_EQ(s.ColorIndex, d->McaSetup.ColorIndex);     // the file's colours give way to ours
    EXPECT_EQ(s.RefreshBeep, d->McaSetup.RefreshBeep);
    EXPECT_EQ(s.RightButtonFunc, d->McaSetup.RightButtonFunc);
    EXPECT_EQ(s.ClearConfirm, '1');                      // the next byte comes from the file
    EXPECT_EQ(s.CurrentRoi, 1);
    EXPECT_EQ(s.McaNumber, 3);
    EXPECT_EQ(d->SlotNames[0], path);
    // Slot name 7 becomes " , " followed by the record's comment, as the text-file test also
    // shows.
    EXPECT_EQ(d->SlotNames[7], " , Cs-137 check, 10 cm");
    EXPECT_EQ(d->Views[0].Start, 0);
    // The view is set to the file's 64 channels, with the cursor in the middle at 32.
    EXPECT_EQ(d->Views[0].Width, 64);
    EXPECT_EQ(d->Views[0].Cursor, 32);
    EXPECT_EQ(d->ViewWidth, 64);
    EXPECT_EQ(d->CurSlot, 0);
    EXPECT_EQ(d->RedrawAll, 1);
    // The last of the 64 channels holds the largest int32, so counts are not cut to a narrower
    // type.
    EXPECT_EQ(d->Spectra[0][63], 0x7FFFFFFF);

    // The overlap slot takes the file but does not become the displayed slot.
    p.PushInput(path);
    d->CurSlot = 1;
    d->SlotNames[7] = QStringLiteral("kept");
    ASSERT_EQ(ReadSPCFileDlg(*d, state, 7, ReadDialogTitle, QString()), 0);
    EXPECT_EQ(d->CurSlot, 1);
    EXPECT_EQ(d->SlotNames[7], path);
    EXPECT_EQ(d->Slots[7].CurrentRoi, 4);
}

TEST(SpcFileCommands, SaveDialogWritesTheFileAndThePictureBesideIt)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data.v2")));
    PutEveryField(*d, 3);
    d->CurSlot = 3;
    d->Views[3].Linear = 1;
    d->VfsStep = 20;
    d->McaSetup.ImageWrite = '1';
    // The directory name contains a dot but the file name has none, so ".dat" and ".bmp" are both
    // added to "spec".
    const QString chosen = dir.filePath(QStringLiteral("data.v2/spec"));
    const QString bitmap = dir.filePath(QStringLiteral("data.v2/spec.bmp"));
    QStringList pictures;
    // Records each picture name it is asked to write and reports success.
    auto saveImage = [&pictures](const QString &name) {
        pictures << name;
        return true;
    };

    {
        win::ScriptedPrompter p;
        p.PushInput(chosen);
        SpcFileDialogState state;
        ASSERT_EQ(WriteSPCFileDlg(*d, state, 3, saveImage), 0);
        ASSERT_EQ(p.Asked.size(), 1u); // no bitmap yet: no question
        EXPECT_EQ(p.Asked[0].Title, "Save KIVO format SPC data");
        EXPECT_EQ(state.LastWriteDir, dir.filePath(QStringLiteral("data.v2")));
        EXPECT_EQ(ReadAll(chosen + QStringLiteral(".dat")), ReadAll(FixturePath("spc_every_field.dat")));
        EXPECT_EQ(pictures, QStringList{bitmap});
    }

    // An existing bitmap is what brings up the overwrite question.
    ASSERT_TRUE(WriteAll(bitmap, "old picture"));
    // Removing the spectrum file lets the refused case show that nothing is written at all.
    ASSERT_TRUE(QFile::remove(chosen + QStringLiteral(".dat")));
    {
        win::ScriptedPrompter p; // overwrite refused: nothing written
        p.PushInput(chosen);
        // Cancel on the overwrite question returns 1 before either file is written.
        p.PushButton(win::BtnCancel);
        SpcFileDialogState state;
        EXPECT_EQ(WriteSPCFileDlg(*d, state, 3, saveImage), 1);
        ASSERT_EQ(p.Asked.size(), 2u);
        EXPECT_EQ(p.Asked[1].Title, "Bitmap File Save");
        EXPECT_EQ(p.Asked[1].Text, "The same Bitmap file exists.Do you overwrite?");
        EXPECT_EQ(p.Asked[1].Icon, win::MsgIcon::Warning);
        EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral(".dat")));
        EXPECT_EQ(pictures.size(), 1);
    }
    {
        win::ScriptedPrompter p; // overwrite accepted
        // A name that already ends in ".dat" is not given a second extension, yet the picture is
        // still "spec.bmp".
        p.PushInput(chosen + QStringLiteral(".dat"));
        p.PushButton(win::BtnOk);
        SpcFileDialogState state;
        EXPECT_EQ(WriteSPCFileDlg(*d, state, 3, saveImage), 0);
        EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".dat")));
        EXPECT_EQ(pictures, (QStringList{bitmap, bitmap}));
    }
    {
        win::ScriptedPrompter p; // a failed write says so
        // The directory does not exist: the call returns -1 with the system's error text, and no
        // picture is asked for.
        p.PushInput(dir.filePath(QStringLiteral("no/such/dir/spec.dat")));
        SpcFileDialogState state;
        EXPECT_EQ(WriteSPCFileDlg(*d, state, 3, saveImage), -1);
        ASSERT_EQ(p.Asked.size(), 2u);
        EXPECT_EQ(p.Asked[1].Title, "Save File");
        EXPECT_EQ(p.Asked[1].Text, QStringLiteral("The error occurred!\n\n%1 could not be saved: No such file or directory.")
                                       .arg(dir.filePath(QStringLiteral("no/such/dir/spec.dat"))));
        EXPECT_EQ(pictures.size(), 2);
    }
    {
        win::ScriptedPrompter p; // cancelled
        SpcFileDialogState state;
        EXPECT_EQ(WriteSPCFileDlg(*d, state, 3, saveImage), 1);
    }
}

TEST(SpcFileCommands, TemporaryFilesGoToTheStartDirectory)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    PutEveryField(*d, 5);
    d->CurSlot = 5;
    // Each temporary name is placed directly in StartDir and must read back as a 64-channel
    // spectrum with the given signature.
    for (const QString &name : {QStringLiteral("AnaTemp.dat"), QStringLiteral("prttemp.dat"), ClipTempFile}) {
        EXPECT_EQ(TempSpcFilePath(*d, name), dir.filePath(name));
        ASSERT_EQ(WriteTempSPCFile(*d, name), 0);
        const auto r = hal::ReadSpcFile(dir.filePath(name), hal::SlotSettings{}, "Orvane");
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
        EXPECT_EQ(r.Channels, 64);
    }
    // A start directory that does not exist makes the write fail with -1.
    d->StartDir = dir.filePath(QStringLiteral("gone"));
    EXPECT_EQ(WriteTempSPCFile(*d, QStringLiteral("AnaTemp.dat")), -1);
}

TEST(SpcFileCommands, AsciiWriteUsesTheMemorySizeAndReadLoadsTheWorkSlot)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out.d")));
    auto &s = d->Slots[2];
    // In mode 2 the memory size is the 128 MCS channels, not the 4096 PHA channels, so 128 data
    // lines are written.
    s.Mode = 2;
    s.McsKind = 1;
    s.McsChannels = 128;
    s.PhaChannels = 4096;
    s.RealTime = 10;
    s.LiveTime = 9;
    hal::SetText(s.Comment, "mcs run");
    for (int i = 0; i < 128; ++i)
        d->Spectra[2][i] = 1000 + i;
    d->CurSlot = 2;
    // The ".txt" extension is replaced by ".asc".
    ASSERT_EQ(WriteAsciiFile(*d, dir.filePath(QStringLiteral("out.d/scan.txt")), 1, 1, 1), 0);
    const QString written = dir.filePath(QStringLiteral("out.d/scan.asc"));
    const QByteArray text = ReadAll(written);
    EXPECT_TRUE(text.contains("MCA Data File,scan.asc\r\n"));
    EXPECT_TRUE(text.contains("Dead Time,10,(%),Mode,MCSR\r\n"));
    EXPECT_TRUE(text.contains("Spectrum Data,Start ch,0,End ch,127\r\n"));
    EXPECT_TRUE(text.endsWith(" 127,    1127\r\n"));
    // Eight header lines, one column header and 128 data lines, each ended by CR LF; the next
    // check rules out a bare LF anywhere.
    EXPECT_EQ(text.count("\r\n"), 8 + 1 + 128);
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));

    // The live slot prints the dead time the status reads keep.
    d->CurSlot = 1;
    d->DeadTime = 42;
    // A name with no extension gets ".asc".
    ASSERT_EQ(WriteAsciiFile(*d, dir.filePath(QStringLiteral("live")), 1, 0, 1), 0);
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("live.asc"))).contains("Dead Time,42,(%),"));

    // Read it back into the work slot.
    d->CurSlot = 4;
    // A region of interest is set in the work slot so the read can be seen to clear it.
    d->Slots[0].RoiLow[3] = 10;
    d->Slots[0].RoiHigh[3] = 20;
    d->Slots[0].RoiDisplay = 1;
    ASSERT_EQ(ReadAsciiFile(*d, written, QStringLiteral("Message 78")), 0);
    const auto &w = d->Slots[0];
    EXPECT_EQ(w.Mode, 2);
    EXPECT_EQ(w.McsKind, 1);
    EXPECT_EQ(w.McsChannels, 128);
    EXPECT_EQ(w.RoiLow[3], 0);
    EXPECT_EQ(w.RoiHigh[3], 0);
    EXPECT_EQ(w.RoiDisplay, 0);
    EXPECT_EQ(w.ColorIndex, d->McaSetup.ColorIndex);
    EXPECT_EQ(hal::GetText(w.Comment), "mcs run");
    EXPECT_EQ(d->Spectra[0][127], 1127);
    EXPECT_EQ(d->Spectra[0][128], 0); // zeroed before reading
    EXPECT_EQ(d->SlotNames[0], written);
    EXPECT_EQ(d->SlotNames[7], " , mcs run");
    // The view follows the 128 channels read, with the cursor at 64.
    EXPECT_EQ(d->Views[0].Width, 128);
    EXPECT_EQ(d->Views[0].Cursor, 64);
    EXPECT_EQ(d->CurSlot, 0);

    // A failed write says so.
    win::ScriptedPrompter p;
    EXPECT_EQ(WriteAsciiFile(*d, dir.filePath(QStringLiteral("no/dir/x")), 1, 1, 1), -1);
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Title, "Save File");
    // The message names the file after ".asc" has been added to it.
    EXPECT_EQ(p.Asked[0].Text, QStringLiteral("The error occurred!\n\n%1 could not be saved: No such file or directory.")
                                   .arg(dir.filePath(QStringLiteral("no/dir/x.asc"))));
}

TEST(SpcFileCommands, RefusedTextFileLeavesTheSlotUntouched)
{
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    d->CurSlot = 1;
    // The first 150 bytes of this header end exactly after its fourth line (42 + 2 + 57 + 28 +
    // 21), which gives the truncated case.
    const std::string head = "    -------<<  MADE IN ORVANE  >>-------\r\n\r\n" + std::string(57, ' ') +
                             "Report,2024/01/02,03:04:05\r\nMCA Data File,x.asc\r\nComment,bad\r\n"
                             "Date,2005/09/16,14:03:07\r\n"
                             "Live Time,1,Real Time,2,Preset time,3,Dead Time,0,(%),Mode,PHA\r\n";
    const struct {
        const char *name;
        std::string text;
        const char *why;
    } cases[] = {
        {"count100000.asc", head + "Spectrum Data,Start ch,0,End ch,99999\r\n  chn  ,  data\r\n   0,       1\r\n",
         "End ch 99999 is outside 0 - 8191"},
        {"tencol.asc", head + "Spectrum Data,Start ch,0,End ch,9\r\n  chn  ,         0,         1\r\n",
         "it holds ten channels a line, and only the one-column form with the header and channel numbers is read"},
        {"truncated.asc", head.substr(0, 150), "the file ends before its eight header lines (line 5 is missing)"},
        {"nocomma.asc", head + "Spectrum Data,Start ch,0,End ch,3\r\n  chn  ,  data\r\n   0,       1\r\n   1 5\r\n",
         "the data line of channel 1 has no ','"},
        {"noend.asc", head + "Spectrum Data,Start ch,0\r\n", "the spectrum data line has no \"End ch\""},
    };
    for (const auto &[name, text, why] : cases) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(WriteAll(path, QByteArray::fromStdString(text)));
        const SlotImage before = Image(*d, 0);
        const QString nameBefore = d->SlotNames[0];
        win::ScriptedPrompter p;
        // Each malformed text file is refused with -1, leaving slot 0, its name and the current
        // slot as they were.
        EXPECT_EQ(ReadAsciiFile(*d, path, QStringLiteral("Message 78")), -1) << name;
        EXPECT_TRUE(Image(*d, 0) == before) << name;
        EXPECT_EQ(d->SlotNames[0], nameBefore);
        EXPECT_EQ(d->CurSlot, 1);
        ASSERT_EQ(p.Asked.size(), 1u) << name;
        // One untitled box shows the format message, a blank line, then "path: why."
        EXPECT_EQ(p.Asked[0].Text.toStdString(),
                  QStringLiteral("The format of data is different !\n\n%1: %2.").arg(path, QString::fromUtf8(why)).toStdString());
        EXPECT_EQ(p.Asked[0].Title, "");
    }
    win::ScriptedPrompter quiet;
    // ReadTextFile called directly reports a missing file only through its -1 result, with no box.
    EXPECT_EQ(d->ReadTextFile(dir.filePath(QStringLiteral("missing.asc")), 0), -1);
    EXPECT_TRUE(quiet.Asked.empty());
    // The file is read into slot 9, outside the display slots, and is refused.
    EXPECT_EQ(d->ReadTextFile(dir.filePath(QStringLiteral("count100000.asc")), 9), -1);
    // Passing -1 as the second argument makes the write fail with -1.
    EXPECT_EQ(d->WriteTextFile(dir.filePath(QStringLiteral("x.asc")), -1, 1, 1, 1, 0, 4), -1);
}

TEST(SpcFileCommands, JobSpectrumFilesDoNotWaitForATransactionHoldingTheLink)
{
    // The job's WRITE and READ use the GUI thread's own slots: a link thread in the middle of a
    // long transaction (here holding the link until told, at most 5 s) does not hold them up.
    QTemporaryDir dir;
    auto d = MakeData(dir.path());
    PutEveryField(*d, 1);
    std::promise<void> held;
    std::promise<void> release;
    std::atomic<bool> holding{false};
    // The thread holds LinkMutex as a link transaction would.
    std::thread link([&] {
        std::lock_guard<std::recursive_mutex> lock(d->LinkMutex);
        holding = true;
        held.set_value();
        // The wait is bounded at 5 s, so the test cannot hang if release is never set.
        release.get_future().wait_for(std::chrono::seconds(5));
        holding = false;
    });
    // The job calls start only once the link thread holds the mutex.
    held.get_future().wait();
    const QString path = dir.filePath(QStringLiteral("job.dat"));
    const int written = d->WriteJobSpectrum(path);
    const int read = d->ReadJobSpectrum(path);
    // Reading holding after both calls shows that they ran while the mutex was still held.
    const bool whileHeld = holding;
    release.set_value();
    link.join();
    EXPECT_TRUE(whileHeld);
    ASSERT_EQ(written, 0);
    ASSERT_EQ(read, 0);
    // The job read loads slot 0, which must now match the slot 1 counts that the job write saved.
    EXPECT_EQ(d->Spectra[0], d->Spectra[1]);
}
