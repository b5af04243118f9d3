// MainSlotFileTest.cpp - the main window's slot buttons, pointer, natural channel window and
// spectrum file commands with real widgets on the offscreen platform, the simulator as the
// instrument and real files in a temporary folder: files dropped on the window, binary and text
// files read and written through the menus with scripted file dialogs, the cursor dragged with
// the mouse, markers and the cursor step, and the outside programs found beside the program.
#include "MainFormFixture.h"
#include "NatChUnit.h"
#include "OutPUnit.h"
#include "SetCmntUnit.h"
#include "SpcFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <vector>

#include <sys/stat.h>

using namespace halmon;

namespace {

// Fixture for slot, file and pointer tests: Start writes a Quenta settings file and starts the
// forms, MakeSpcFile writes spectrum files into the temporary folder, Drop delivers them as a
// window drop, and AskedTexts filters what the scripted prompter was asked.
class MainSlotFile : public MainFormFixture {
protected:
    // The language file is copied for every test before any Start, since each test starts the
    // forms.
    void SetUp() override
    {
        MainFormFixture::SetUp();
        CopyLanguageFile();
    }

    // Settings file for a Quenta with `channels` PHA channels, then the windows and the start-up.
    void Start(int channels = 512, char linkActive = '1')
    {
        // ReadInterval and RefreshInterval are both 50; `channels` sets the live view width, 512
        // unless a test asks for more.
        WriteInf(mcasim::Model::Quenta, linkActive, [channels](hal::SlotSettings &s) {
            s.PhaChannels = int16_t(channels);
            s.ReadInterval = 50;
            s.RefreshInterval = 50;
            s.VerticalScale = 0;
        });
        StartForms(0);
        // Questions asked during start-up are dropped, so each test sees only those its own
        // actions cause.
        Prompter.Asked.clear();
    }

    // A binary spectrum file written with the codec: `channels` PHA channels, count = f(ch).
    QString MakeSpcFile(const char *name, int channels, const char *comment, const std::function<int32_t(int)> &f)
    {
        // Starts from the live setup so the other header fields match. Only Mode 1 (PHA), the
        // channel count and the comment are set for the file.
        hal::SlotSettings s = ComData->McaSetup;
        s.Mode = 1;
        s.PhaChannels = int16_t(channels);
        hal::SetText(s.Comment, comment);
        // The buffer spans MaxChannels; channels at or past `channels` stay 0 and are not part of
        // the file.
        std::vector<int32_t> counts(hal::MaxChannels, 0);
        for (int i = 0; i < channels; ++i)
            counts[std::size_t(i)] = f(i);
        const QString path = Dir.filePath(QString::fromLatin1(name));
        // EXPECT rather than ASSERT because the helper returns a value; the path is returned even
        // when writing failed.
        EXPECT_TRUE(hal::WriteSpcFile(path, s, counts.data()));
        return path;
    }

    void Drop(const QStringList &paths)
    {
        // The mime data lives on the stack for the whole call, which covers both events that point
        // to it.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        // The window's own event dispatch: without a drag in progress the application would not
        // route a drop event to it.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(MainForm)->event(&enter);
        // The window must accept the enter event, or it would not be asked to take the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(MainForm)->event(&drop);
    }

    // Slot buttons are indexed by slot number, so Slot(0) is the work slot and Slot(1) the
    // instrument.
    QRadioButton *Slot(int i) { return MainForm->SlotButtons[i]; }
    QString Comment(int slot) { return QString::fromStdString(hal::GetText(ComData->Slots[std::size_t(slot)].Comment)); }
    // Keeps the texts of questions of one kind, such as "message", "open" or "save", in the order
    // asked.
    std::vector<QString> AskedTexts(const char *kind)
    {
        std::vector<QString> out;
        for (const auto &q : Prompter.Asked)
            if (q.Kind == QLatin1String(kind))
                out.push_back(q.Text);
        return out;
    }
};

TEST_F(MainSlotFile, DroppingOneFileLoadsItIntoTheWorkSlotAndShowsIt)
{
    Start();
    ASSERT_EQ(ComData->Connected, 1);
    ASSERT_EQ(ComData->CurSlot, 1);
    // Counts repeat every 97 channels: channel 96 holds 288 and channel 97 holds 0 again.
    const QString path = MakeSpcFile("peak.dat", 1024, "calib run", [](int ch) { return (ch % 97) * 3; });
    Drop({path});

    // A dropped file goes to work slot 0, which becomes current and checked; its name is the full
    // path.
    EXPECT_EQ(ComData->CurSlot, 0);
    EXPECT_TRUE(Slot(0)->isChecked());
    EXPECT_FALSE(Slot(1)->isChecked());
    EXPECT_EQ(ComData->SlotNames[0], path);
    EXPECT_EQ(MainForm->SPCPntBox->statusTip(), path + " , calib run");
    EXPECT_EQ(MainForm->edtCmnt->text(), "calib run");
    for (int ch : {0, 1, 96, 500, 1023})
        EXPECT_EQ(ComData->Spectra[0][std::size_t(ch)], (ch % 97) * 3) << ch;
    // Channel 1024 lies past the file's 1024 channels and is 0.
    EXPECT_EQ(ComData->Spectra[0][1024], 0);
    EXPECT_EQ(ComData->Views[0].Start, 0);
    EXPECT_EQ(ComData->Views[0].Width, 1024);
    // A loaded file gets a full view with the cursor at half its width, and CurrentRoi 1.
    EXPECT_EQ(ComData->Views[0].Cursor, 512);
    EXPECT_EQ(ComData->Slots[0].CurrentRoi, 1);
    // The work slot is not the instrument: the acquisition controls wait for slot 1.
    EXPECT_FALSE(MainForm->Button15->isEnabled());
    EXPECT_FALSE(MainForm->Action("Unconnect1")->isEnabled());
    EXPECT_TRUE(AskedTexts("message").empty());
    // The next repaint draws the file: the end channel readout follows its view.
    MainForm->RedrawSPC();
    EXPECT_EQ(MainForm->findChild<QLabel *>("EndChnLbl")->text(), "1023");
}

TEST_F(MainSlotFile, RefusedDropsLeaveTheWorkSlotAlone)
{
    Start();
    const QString good = MakeSpcFile("a.dat", 512, "a", [](int) { return 7; });
    const QString other = MakeSpcFile("b.dat", 512, "b", [](int) { return 9; });
    // Written by hand with 2000 bytes of 'x', so the readers must refuse it.
    const QString foreign = Dir.filePath("foreign.dat");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2000, 'x')); // no signature, not a raw-layout size
    }
    // Messages lists every message text expected, in order. Status is only checked when it is not
    // null.
    struct Case {
        const char *What;
        QStringList Paths;
        bool JobRunning;
        std::vector<QString> Messages; // texts asked, in order
        QString Status;
    };
    const Case cases[] = {
        {"two files", {good, other}, false, {MainForm->Msg(127)}, QString()},
        {"a foreign file", {foreign}, false,
         {MainForm->Msg(123) + QStringLiteral("\n\n%1: File type error! It has no spectrum file signature, and its "
                                              "size of 2000 bytes is not that of an older spectrum file.")
                                   .arg(foreign)},
         QString()},
        {"while a job runs", {good}, true, {}, "Now JOBCON !!"},
    };
    for (const auto &c : cases) {
        Prompter.Asked.clear();
        MainForm->statusBar()->clearMessage();
        // JobRunning is set just for the drop and cleared right after, so later cases start
        // without a job.
        ComData->JobRunning = c.JobRunning ? 1 : 0;
        // The work slot is given counts of 5, a comment and a name, so any overwrite by a refused
        // drop shows.
        ComData->Spectra[0].fill(5);
        hal::SetText(ComData->Slots[0].Comment, "before");
        ComData->SlotNames[0] = "Read data";
        Drop(c.Paths);
        ComData->JobRunning = 0;
        EXPECT_EQ(AskedTexts("message"), c.Messages) << c.What;
        if (!c.Status.isNull()) {
            EXPECT_EQ(MainForm->statusBar()->currentMessage(), c.Status) << c.What;
        }
        EXPECT_EQ(ComData->Spectra[0][10], 5) << c.What;
        EXPECT_EQ(Comment(0), "before") << c.What;
        EXPECT_EQ(ComData->SlotNames[0], "Read data") << c.What;
        // Every refusal leaves the instrument slot current and checked.
        EXPECT_EQ(ComData->CurSlot, 1) << c.What;
        EXPECT_TRUE(Slot(1)->isChecked()) << c.What;
    }
    // Makes sure Msg(127) resolves to a real text, so the two-file case above does not match two
    // placeholders.
    ASSERT_NE(MainForm->Msg(127), QString::fromLatin1(MissingMessageText));
    // The refusal is a confirmation box with a single Yes button.
    Prompter.Asked.clear();
    Drop({good, other});
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Icon, win::MsgIcon::Question);
    EXPECT_EQ(Prompter.Asked[0].Buttons, unsigned(win::BtnYes));
}

TEST_F(MainSlotFile, LeftDragMovesTheCursorByThePointerMapping)
{
    Start(4096, '0');
    // The pointer box is fixed at 445 pixels wide; the wait lets the layout apply it before pixel
    // columns are mapped to channels.
    MainForm->SPCPntBox->setFixedWidth(445);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->SPCPntBox->width() == 445; }));
    ASSERT_EQ(ComData->Views[1].Width, 4096);
    QWidget *box = MainForm->SPCPntBox;
    struct Case {
        int X;
        int32_t Cursor; // -1: the column is ignored and the cursor stays
    };
    // Columns 0 to 442 map onto the 4096 channels, with 442 giving the last one; from 443 on,
    // moves are ignored.
    const Case cases[] = {{0, 0}, {100, 926}, {442, 4095}, {443, -1}, {600, -1}};
    // The press sets LeftDown and moves the keyboard focus to ListBox1.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(MainForm->ListBox1)); // the keys now reach the view
    EXPECT_TRUE(MainForm->LeftDown);
    for (const auto &c : cases) {
        // For ignored columns the expected cursor is whatever the previous move left, so the cases
        // must run in this order.
        const int32_t before = ComData->Views[1].Cursor;
        QTest::mouseMove(box, QPoint(c.X, 30));
        const int32_t expected = c.Cursor < 0 ? before : c.Cursor;
        EXPECT_EQ(ComData->Views[1].Cursor, expected) << c.X;
        EXPECT_EQ(ComData->CursorCh, expected) << c.X;
        EXPECT_EQ(MainForm->findChild<QLabel *>("ChnLbl")->text(), QString::number(expected)) << c.X;
    }
    // Releasing at column 100 moves the cursor there too: 926, not the 4095 left by the last
    // accepted move.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_FALSE(MainForm->LeftDown);
    EXPECT_EQ(ComData->Views[1].Cursor, 926);
    // Without the left button held, moving does nothing.
    QTest::mouseMove(box, QPoint(0, 30));
    EXPECT_EQ(ComData->Views[1].Cursor, 926);
}

TEST_F(MainSlotFile, RightButtonSetsMarkersAndStepsTheCursor)
{
    Start(4096, '0');
    MainForm->SPCPntBox->setFixedWidth(445);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->SPCPntBox->width() == 445; }));
    QWidget *box = MainForm->SPCPntBox;
    ViewParams &v = ComData->Views[1];

    // Function '1' sets a marker at the cursor on each right click; 16 clicks at channels 100 to
    // 115.
    ComData->McaSetup.RightButtonFunc = '1';
    for (int k = 0; k < 16; ++k) {
        v.Cursor = 100 + k;
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(300, 30));
    }
    const TDrawState &st = MainForm->View().State;
    // Only 14 markers are counted. MarkerOn is indexed [slot][entry] but MarkerCh is indexed
    // [entry][slot].
    EXPECT_EQ(MainForm->MarkerCount[1], 14);
    EXPECT_EQ(MainForm->MarkerCount[0], 0);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(st.MarkerOn[1][i], '1') << i;
        EXPECT_EQ(st.MarkerCh[i][1], 100 + i) << i;
    }
    EXPECT_EQ(st.MarkerOn[1][14], '1');
    EXPECT_EQ(st.MarkerCh[14][1], 115); // the 15th entry took the 15th and 16th marker
    EXPECT_NE(st.MarkerOn[1][15], '1');

    // Function '2' steps the cursor one channel toward the clicked side; a click on the cursor's
    // own column leaves it.
    ComData->McaSetup.RightButtonFunc = '2';
    v.Start = 0;
    v.Width = 4096;
    v.Cursor = 2048; // column trunc(2048 * 443 / 4096) = 221
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(221, 30));
    EXPECT_EQ(v.Cursor, 2048);
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(100, 30));
    EXPECT_EQ(v.Cursor, 2047);
    EXPECT_EQ(ComData->CursorCh, 2047);
    // Two clicks right of the cursor from 2047 step it twice, to 2049.
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(400, 30));
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(400, 30));
    EXPECT_EQ(v.Cursor, 2049);
    EXPECT_EQ(MainForm->findChild<QLabel *>("ChnLbl")->text(), "2049");
}

TEST_F(MainSlotFile, SlotButtonsSwitchTheView)
{
    Start();
    ASSERT_EQ(ComData->Connected, 1);
    auto *grpROI = MainForm->findChild<QGroupBox *>("grpROI");
    struct Case {
        int Button;
        int Slot;
        bool AcquisitionEnabled;
    };
    // Only the instrument slot 1 enables the acquisition controls; the work slot and slots 5 and 6
    // disable them.
    const Case cases[] = {{0, 0, false}, {5, 5, false}, {6, 6, false}, {1, 1, true}};
    for (const auto &c : cases) {
        // Each slot gets its own comment, so the comment edit shows which slot is on display.
        hal::SetText(ComData->Slots[std::size_t(c.Slot)].Comment, "slot " + std::to_string(c.Slot));
        QTest::mouseClick(Slot(c.Button), Qt::LeftButton);
        EXPECT_EQ(ComData->CurSlot, c.Slot);
        // The ROI group title carries the slot number.
        EXPECT_EQ(grpROI->title(), QStringLiteral("MCA#%1 ROI inf.").arg(c.Slot));
        EXPECT_EQ(MainForm->Button15->isEnabled(), c.AcquisitionEnabled) << c.Slot;
        EXPECT_EQ(MainForm->btnOpStart->isEnabled(), c.AcquisitionEnabled) << c.Slot;
        EXPECT_EQ(MainForm->Action("Unconnect1")->isEnabled(), c.AcquisitionEnabled) << c.Slot;
        EXPECT_EQ(MainForm->edtCmnt->text(), QStringLiteral("slot %1").arg(c.Slot));
        EXPECT_EQ(MainForm->SPCPntBox->statusTip(), ComData->SlotNames[std::size_t(c.Slot)]);
    }
    // Button 7 stays disabled throughout.
    EXPECT_FALSE(Slot(7)->isEnabled());
}

TEST_F(MainSlotFile, SlotSwitchResetsAViewWiderThanTheNewSlot)
{
    Start();
    struct Case {
        const char *What;
        int32_t LiveWidth;
        int16_t FileChannels;
        // Only Start, Width and Cursor of Expected are compared.
        ViewParams Expected; // Start, Width, Cursor checked
    };
    ViewParams own;
    own.Start = 100;
    own.Width = 256;
    own.Cursor = 200;
    ViewParams reset;
    reset.Start = 0;
    reset.Width = 1024;
    reset.Cursor = 512;
    // Coming from a 4096-wide live view, the file slot's own view of 100/256/200 is reset to
    // 0/1024/512. Coming from 512 it is kept. The file's channel count is never changed.
    const Case cases[] = {
        {"from a 4096-channel live view", 4096, 1024, reset},
        {"from a 512-channel live view", 512, 1024, own},
    };
    for (const auto &c : cases) {
        // Each case starts again from the instrument slot, so the switch to slot 0 is what is
        // measured.
        QTest::mouseClick(Slot(1), Qt::LeftButton);
        ComData->Views[1].Width = c.LiveWidth;
        ComData->Slots[0].Mode = 1;
        ComData->Slots[0].PhaChannels = c.FileChannels;
        ComData->Views[0].Start = own.Start;
        ComData->Views[0].Width = own.Width;
        ComData->Views[0].Cursor = own.Cursor;
        QTest::mouseClick(Slot(0), Qt::LeftButton);
        EXPECT_EQ(ComData->Views[0].Start, c.Expected.Start) << c.What;
        EXPECT_EQ(ComData->Views[0].Width, c.Expected.Width) << c.What;
        EXPECT_EQ(ComData->Views[0].Cursor, c.Expected.Cursor) << c.What;
        EXPECT_EQ(ComData->Slots[0].PhaChannels, c.FileChannels) << c.What;
    }
}

TEST_F(MainSlotFile, BinaryFileWriteAndReadRoundTripThroughTheMenus)
{
    Start();
    // Counts are ch × 11 + 1, so channel 0 holds 1 and channel 511 holds 5622.
    for (int ch = 0; ch < 512; ++ch)
        ComData->Spectra[1][std::size_t(ch)] = ch * 11 + 1;
    hal::SetText(ComData->Slots[1].Comment, "old comment");
    // The image switch is turned on in both records; the spectrum write below then also writes
    // spec.bmp.
    MainForm->Action("ImageWrite1")->trigger();
    EXPECT_EQ(ComData->McaSetup.ImageWrite, '1');
    EXPECT_EQ(ComData->Slots[1].ImageWrite, '1');
    EXPECT_TRUE(MainForm->Action("ImageWrite1")->isChecked());

    // Comment dialog: the slot's comment is offered, the new one is stored on OK.
    win::ScriptedPrompter::Answer comment;
    comment.Result = QDialog::Accepted;
    QString offered;
    // Records what the comment dialog offered before replacing it and clicking OK.
    comment.Fill = [&offered](QDialog &dialog) {
        auto &dlg = dynamic_cast<TSetCmntDlg &>(dialog);
        offered = dlg.Edit1->text();
        dlg.Edit1->setText(QStringLiteral("round trip"));
        dlg.OKBtn->click();
    };
    // The comment dialog answer and the save dialog's path are queued before the trigger that asks
    // for them.
    Prompter.Push(comment);
    Prompter.PushInput(Dir.filePath("spec")); // the save dialog's answer
    MainForm->Action("WriteViewSpectrum1")->trigger();
    EXPECT_EQ(offered, "old comment");
    EXPECT_EQ(Comment(1), "round trip");
    ASSERT_TRUE(QFile::exists(Dir.filePath("spec.dat")));
    // 1024 bytes plus four per channel: 3072 bytes for 512 channels.
    EXPECT_EQ(QFileInfo(Dir.filePath("spec.dat")).size(), 1024 + 4 * 512);
    const QImage picture(Dir.filePath("spec.bmp"));
    ASSERT_FALSE(picture.isNull());
    // The picture is the view's image at its own size.
    EXPECT_EQ(picture.size(), MainForm->View().Image.size());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0)); // the frame
    EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1), qRgb(0, 0, 0));

    Prompter.Asked.clear();
    // The file is read back into work slot 0 through the "Load KIVO format SPC data" open dialog,
    // with its comment and path.
    Prompter.PushInput(Dir.filePath("spec.dat"));
    MainForm->Action("ReadSpectrum1")->trigger();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked[0].Kind, "open");
    EXPECT_EQ(Prompter.Asked[0].Title, "Load KIVO format SPC data");
    EXPECT_EQ(ComData->CurSlot, 0);
    EXPECT_TRUE(Slot(0)->isChecked());
    EXPECT_EQ(Comment(0), "round trip");
    EXPECT_EQ(MainForm->edtCmnt->text(), "round trip");
    EXPECT_EQ(ComData->SlotNames[0], Dir.filePath("spec.dat"));
    for (int ch = 2; ch < 512; ++ch)
        ASSERT_EQ(ComData->Spectra[0][std::size_t(ch)], ch * 11 + 1) << ch;
    EXPECT_EQ(ComData->Views[0].Width, 512);

    // A save that cannot be written says so and leaves nothing behind.
    Prompter.Asked.clear();
    // This answer leaves the comment as it is and accepts.
    win::ScriptedPrompter::Answer ok;
    ok.Result = QDialog::Accepted;
    ok.Fill = [](QDialog &dialog) { dynamic_cast<TSetCmntDlg &>(dialog).OKBtn->click(); };
    Prompter.Push(ok);
    // The folder "missing" does not exist. The message names spec.dat, with the extension added,
    // and the system's reason, and no file is left.
    Prompter.PushInput(Dir.filePath("missing/spec"));
    MainForm->Action("WriteViewSpectrum1")->trigger();
    EXPECT_EQ(AskedTexts("message"),
              std::vector<QString>{QStringLiteral("The error occurred!\n\n%1 could not be saved: No such file or directory.")
                                       .arg(Dir.filePath("missing/spec.dat"))});
    EXPECT_FALSE(QFile::exists(Dir.filePath("missing/spec.dat")));
}

// Files the readers cannot open are refused in one box that names the file and why, by the
// binary read, the text read and a drop alike; the work slot keeps what it showed.
TEST_F(MainSlotFile, UnopenableFilesAreRefusedInOneBoxThatNamesTheFileAndWhy)
{
    Start();
    const QString fifo = Dir.filePath("pipe.dat");
    // A FIFO, a symbolic link to it, /dev/null, a folder and a missing path each fail to open for
    // a different reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = Dir.filePath("folder.dat");
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.dat"));
    const QString link = Dir.filePath("link.dat");
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString missing = Dir.filePath("missing.dat");
    const QString notRegular = "it is not a regular file (a device, a FIFO or a socket)";
    const struct {
        const char *What;
        QString Path, Why;
    } files[] = {
        {"a FIFO", fifo, notRegular},
        {"a symbolic link to a FIFO", link, notRegular},
        {"a device", QStringLiteral("/dev/null"), notRegular},
        {"a folder", folder, "it is a folder"},
        {"a missing file", missing, "No such file or directory"},
    };
    // Both menu reads start their box with Msg(78), a drop with Msg(123). After a blank line comes
    // "path: reason.".
    const struct {
        const char *Command;
        std::function<void(const QString &)> Read;
        QString Text; // the first line of the box
    } readers[] = {
        {"File > Read",
         [this](const QString &path) {
             Prompter.PushInput(path);
             MainForm->Action("ReadSpectrum1")->trigger();
         },
         MainForm->Msg(78)},
        {"File > ASCII File Read",
         [this](const QString &path) {
             Prompter.PushInput(path);
             MainForm->Action("ASCIIFileRead")->trigger();
         },
         MainForm->Msg(78)},
        {"a drop", [this](const QString &path) { Drop({path}); }, MainForm->Msg(123)},
    };
    // Slot 0 is filled with 5 once; every refusal must leave channel 10 at 5.
    ComData->Spectra[0].fill(5);
    for (const auto &r : readers)
        for (const auto &f : files) {
            Prompter.Asked.clear();
            r.Read(f.Path);
            EXPECT_EQ(AskedTexts("message"), std::vector<QString>{r.Text + QStringLiteral("\n\n%1: %2.").arg(f.Path, f.Why)})
                << r.Command << ", " << f.What;
            EXPECT_EQ(ComData->Spectra[0][10], 5) << r.Command << ", " << f.What;
        }
}

// A spectrum file that ends before the channels its header gives is read, the missing counts 0,
// and the window says from which channel on counts were missing.
TEST_F(MainSlotFile, AShortSpectrumFileIsReadAndTheMissingChannelsAreNamed)
{
    Start();
    const QString whole = MakeSpcFile("whole.dat", 1024, "short", [](int ch) { return ch + 1; });
    QFile f(whole);
    // Cut to the 1024 header bytes plus 1000 counts, so channels 1000 to 1023 are missing.
    ASSERT_TRUE(f.resize(1024 + 4 * 1000)); // 24 counts missing
    const struct {
        const char *Command;
        std::function<void()> Read;
    } readers[] = {
        {"File > Read",
         [&] {
             Prompter.PushInput(whole);
             MainForm->Action("ReadSpectrum1")->trigger();
         }},
        {"a drop", [&] { Drop({whole}); }},
    };
    for (const auto &r : readers) {
        Prompter.Asked.clear();
        ComData->Spectra[0].fill(5);
        r.Read();
        EXPECT_EQ(AskedTexts("message"),
                  std::vector<QString>{QStringLiteral("%1 is shorter than its header says: the counts of channels 1000 - "
                                                      "1023 are missing and read as 0.")
                                           .arg(whole)})
            << r.Command;
        EXPECT_EQ(ComData->CurSlot, 0) << r.Command;
        EXPECT_EQ(ComData->Views[0].Width, 1024) << r.Command;
        // Channel 999 holds 999 + 1 = 1000 from the file; channel 1000 onward reads 0.
        EXPECT_EQ(ComData->Spectra[0][999], 1000) << r.Command;
        EXPECT_EQ(ComData->Spectra[0][1000], 0) << r.Command;
    }
    // A whole file says nothing.
    Prompter.Asked.clear();
    // A file with every count present is read without any message.
    Drop({MakeSpcFile("full.dat", 1024, "full", [](int) { return 1; })});
    EXPECT_TRUE(AskedTexts("message").empty());
}

TEST_F(MainSlotFile, CommentDialogCancelWritesNothingAndOkKeepsTheComment)
{
    Start();
    hal::SetText(ComData->Slots[1].Comment, "kept");
    struct Case {
        const char *What;
        bool Ok;
        const char *CommentAfter;
        bool SaveAsked;
    };
    // Cancelling the comment dialog asks for no save. Accepting it stores the comment and then
    // asks one save that gets no answer.
    const Case cases[] = {{"cancelled", false, "kept", false}, {"accepted, save cancelled", true, "changed", true}};
    for (const auto &c : cases) {
        Prompter.Asked.clear();
        win::ScriptedPrompter::Answer a;
        a.Result = c.Ok ? QDialog::Accepted : QDialog::Rejected;
        // The lambda holds `c` by reference; it runs during the trigger below, while `c` is still
        // alive.
        a.Fill = [&c](QDialog &dialog) {
            auto &dlg = dynamic_cast<TSetCmntDlg &>(dialog);
            dlg.Edit1->setText(QStringLiteral("changed"));
            (c.Ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        };
        Prompter.Push(a); // the save dialog then gets no answer: cancelled
        MainForm->Action("WriteViewSpectrum1")->trigger();
        EXPECT_EQ(Comment(1), c.CommentAfter) << c.What;
        // Counts the save dialogs among the questions asked.
        EXPECT_EQ(std::count_if(Prompter.Asked.begin(), Prompter.Asked.end(),
                                [](const auto &q) { return q.Kind == "save"; }),
                  c.SaveAsked ? 1 : 0)
            << c.What;
        ASSERT_FALSE(Prompter.Asked.empty());
        // Either way the first question is the comment dialog, titled Msg(0).
        EXPECT_EQ(Prompter.Asked[0].Title, MainForm->Msg(0)) << c.What;
    }
    // Neither case writes any .dat file.
    EXPECT_TRUE(QDir(Dir.path()).entryList({"*.dat"}).isEmpty());
}

TEST_F(MainSlotFile, TextFileWriteAndReadRoundTripThroughTheMenus)
{
    Start();
    for (int ch = 0; ch < 512; ++ch)
        ComData->Spectra[1][std::size_t(ch)] = 1000 - ch;
    hal::SetText(ComData->Slots[1].Comment, "text file");

    Prompter.PushInput(Dir.filePath("out.txt")); // the extension becomes .asc
    win::ScriptedPrompter::Answer options;
    options.Result = QDialog::Accepted;
    bool compressShown = true;
    // Records whether the compression group is visible, then accepts the options with Button1.
    options.Fill = [&compressShown](QDialog &dialog) {
        auto &dlg = dynamic_cast<TfrmOutPDlg &>(dialog);
        compressShown = !dlg.GroupBox2->isHidden();
        dlg.Button1->click();
    };
    Prompter.Push(options);
    MainForm->Action("FileWriteASCI1")->trigger();
    EXPECT_FALSE(compressShown);
    const QString asc = Dir.filePath("out.asc");
    QFile f(asc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[8], QByteArray("  chn  ,  data\r"));
    EXPECT_EQ(lines[9], QByteArray("   0,    1000\r"));

    // Reading the .asc back fills work slot 0 with the same 512 counts and the comment.
    Prompter.PushInput(asc);
    MainForm->Action("ASCIIFileRead")->trigger();
    EXPECT_EQ(ComData->CurSlot, 0);
    EXPECT_TRUE(Slot(0)->isChecked());
    EXPECT_EQ(Comment(0), "text file");
    EXPECT_EQ(MainForm->edtCmnt->text(), "text file");
    EXPECT_EQ(ComData->Views[0].Width, 512);
    for (int ch = 0; ch < 512; ++ch)
        ASSERT_EQ(ComData->Spectra[0][std::size_t(ch)], 1000 - ch) << ch;

    // Cancelling the options writes nothing.
    Prompter.PushInput(Dir.filePath("none"));
    // Without a queued options answer the options dialog is cancelled and no file is written.
    MainForm->Action("FileWriteASCI1")->trigger();
    EXPECT_FALSE(QFile::exists(Dir.filePath("none.asc")));
}

// Both spectrum writes ask before they replace the file they write, which is not always the name
// typed: "spec" asks about spec.dat and about spec.asc; No shows the save dialog again.
TEST_F(MainSlotFile, SpectrumWritesAskAboutTheFileTheyReplace)
{
    Start();
    for (const char *file : {"spec.dat", "spec.asc"}) {
        QFile f(Dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Returns an empty array when the file cannot be opened.
    auto content = [this](const char *file) {
        QFile f(Dir.filePath(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    win::ScriptedPrompter::Answer comment;
    comment.Result = QDialog::Accepted;
    comment.Fill = [](QDialog &dialog) { dynamic_cast<TSetCmntDlg &>(dialog).OKBtn->click(); };
    win::ScriptedPrompter::Answer options;
    options.Result = QDialog::Accepted;
    options.Fill = [](QDialog &dialog) { dynamic_cast<TfrmOutPDlg &>(dialog).Button1->click(); };
    struct Case {
        const char *Menu, *Written;
        bool Comment;
    };
    // Only the binary write asks for a comment first; for the text write an options answer is
    // queued for the replacing run.
    for (const Case c : {Case{"WriteViewSpectrum1", "spec.dat", true}, Case{"FileWriteASCI1", "spec.asc", false}}) {
        // No, then Cancel in the dialog shown again: the old file stays.
        Prompter.Asked.clear();
        if (c.Comment)
            Prompter.Push(comment);
        Prompter.PushInput(Dir.filePath("spec"));
        // No to the replace question shows the save dialog again; with no path left to answer it,
        // the write is cancelled.
        Prompter.PushButton(win::BtnNo);
        MainForm->Action(c.Menu)->trigger();
        EXPECT_EQ(AskedTexts("message"),
                  std::vector<QString>{QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(c.Written)})
            << c.Menu;
        // The last question is that second save dialog.
        EXPECT_EQ(Prompter.Asked.back().Kind, "save") << c.Menu;
        EXPECT_EQ(content(c.Written), "old") << c.Menu;
        // Yes replaces it.
        if (c.Comment)
            Prompter.Push(comment);
        Prompter.PushInput(Dir.filePath("spec"));
        Prompter.PushButton(win::BtnYes);
        if (!c.Comment)
            Prompter.Push(options);
        MainForm->Action(c.Menu)->trigger();
        // More than 100 bytes shows that a whole spectrum replaced the three-byte "old" file.
        EXPECT_GT(content(c.Written).size(), 100) << c.Menu;
    }
}

TEST_F(MainSlotFile, OutsideProgramsAreFoundWithoutRegardToCase)
{
    // Empty files created before Start are found in the program folder, whatever the case of their
    // names.
    QFile(Dir.filePath("hobrant02.exe")).open(QIODevice::WriteOnly);
    QFile(Dir.filePath("Korvex.Exe")).open(QIODevice::WriteOnly);
    Start();
    EXPECT_EQ(MainForm->ProgramDir, Dir.path());
    // ProgramFiles holds the names in upper case, while ProgramPaths keeps the path as it is on
    // disk.
    EXPECT_EQ(MainForm->ProgramFiles[6], "HOBRANT02.EXE");
    EXPECT_EQ(MainForm->ProgramPaths[6], Dir.filePath("hobrant02.exe"));
    EXPECT_EQ(MainForm->ProgramPaths[0], Dir.filePath("Korvex.Exe"));
    EXPECT_TRUE(MainForm->ProgramPaths[7].isEmpty()); // HOBRANT.EXE is not HOBRANT02.EXE
    // Found programs enable the analysis submenu as far as one of its items can act.
    const QList<QAction *> items = MainForm->Menu("ANA1")->actions();
    // The analysis submenu's state must match whether any of its items is enabled.
    const bool itemCanAct = std::any_of(items.begin(), items.end(), [](QAction *a) { return a->isEnabled(); });
    EXPECT_EQ(MainForm->Menu("ANA1")->menuAction()->isEnabled(), itemCanAct);
    // Without the programs, the analysis submenu keeps its design state.
    ASSERT_TRUE(QFile::remove(Dir.filePath("Korvex.Exe")));
    ASSERT_TRUE(QFile::remove(Dir.filePath("hobrant02.exe")));
    // Disabled by hand, then detected again with no programs present: the submenu stays disabled.
    MainForm->Menu("ANA1")->menuAction()->setEnabled(false);
    MainForm->DetectOutsidePrograms();
    EXPECT_TRUE(MainForm->ProgramPaths[0].isEmpty());
    EXPECT_FALSE(MainForm->Menu("ANA1")->menuAction()->isEnabled());
}

TEST_F(MainSlotFile, TheNaIProgramsAreASubmenuOfTheAnalysisMenu)
{
    // Only VELBOR.EXE is present.
    QFile(Dir.filePath("VELBOR.EXE")).open(QIODevice::WriteOnly);
    Start();
    QMenu *nai = MainForm->Menu("NaI1");
    ASSERT_TRUE(nai);
    EXPECT_TRUE(MainForm->Menu("ANA1")->actions().contains(nai->menuAction()));
    QStringList items;
    for (QAction *a : nai->actions())
        items << a->objectName();
    // The NaI submenu holds these three items, in this order.
    EXPECT_EQ(items, (QStringList{"NaIExec1", "STRPExec1", "GFncExec1"}));
    EXPECT_TRUE(nai->menuAction()->isEnabled());
    // With only this program present, NaIExec1 is enabled and STRPExec1 is not.
    EXPECT_TRUE(MainForm->Action("NaIExec1")->isEnabled());
    EXPECT_FALSE(MainForm->Action("STRPExec1")->isEnabled());
    // Opening the Calc menu finds the analysis submenu able to act through it.
    MainForm->Menu("CalcC1")->popup(MainForm->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(MainForm->Menu("ANA1")->menuAction()->isEnabled());
    MainForm->Menu("CalcC1")->close();
}

TEST_F(MainSlotFile, SpaceShowsTheNaturalChannelsWithoutTakingTheFocus)
{
    Start(1024, '0');
    // Slot 1 holds ch × 10 and slot 7 holds ch, so the two columns can be told apart.
    for (int ch = 0; ch < 1024; ++ch) {
        ComData->Spectra[1][std::size_t(ch)] = ch * 10;
        ComData->Spectra[7][std::size_t(ch)] = ch;
    }
    ComData->Views[1].Cursor = 300;
    MainForm->activateWindow();
    MainForm->SPCPntBox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->SPCPntBox->hasFocus(); }));
    // Space opens the natural channel window with Shown 1, and the keyboard focus stays on the
    // pointer box.
    QTest::keyClick(MainForm->SPCPntBox, Qt::Key_Space);
    ASSERT_TRUE(FrmNaturalCh->isVisible());
    EXPECT_EQ(FrmNaturalCh->Shown, 1);
    EXPECT_TRUE(MainForm->SPCPntBox->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), MainForm->SPCPntBox);
    // After 20 ms the main window is still active and still has the focus.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), MainForm);
    EXPECT_TRUE(MainForm->SPCPntBox->hasFocus());
    QTableWidget *grid = FrmNaturalCh->StringGrid;
    // Row 1 starts five below the cursor (295). Row 6 is the cursor channel, whose slot-1 count is
    // 300 × 10 = 3000.
    EXPECT_EQ(grid->item(1, 0)->text(), "295");
    EXPECT_EQ(grid->item(6, 1)->text(), "      3000");
    EXPECT_EQ(grid->item(11, 2)->text(), "       305");
    // A snapshot: moving the cursor changes nothing until the window is opened again.
    ComData->Views[1].Cursor = 600;
    QTest::keyClick(MainForm->SPCPntBox, Qt::Key_Space);
    EXPECT_FALSE(FrmNaturalCh->isVisible());
    EXPECT_EQ(FrmNaturalCh->Shown, 0);
    EXPECT_EQ(grid->item(1, 0)->text(), "295");
    QTest::keyClick(MainForm->SPCPntBox, Qt::Key_Space);
    EXPECT_EQ(grid->item(1, 0)->text(), "595");
}

TEST_F(MainSlotFile, ExitAsksTheCloseQuestion)
{
    Start();
    MainForm->Action("Exit1")->trigger(); // no answer: refused
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_FALSE(Prompter.Asked.empty());
    // The last question asked is the close question.
    EXPECT_EQ(Prompter.Asked.back().Text, "Does it end a program");
}

} // namespace
