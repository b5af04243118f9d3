// WorkWindowTest.cpp - the work window opened from the control window's menu on the offscreen
// platform: its panel pixels computed here from the drawing rules, its layout, the panels of
// slots 1..8 and 9..16, clicks, and four simulated instruments each in its own panel.
#include "../control/ControlFixture.h"

#include "SetCmntUnit.h"
#include "SpcFile.h"
#include "WorkMainUnit.h"

#include <QAction>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace halmulti;

namespace {

constexpr QRgb Black = 0xFF000000u;

QRgb Colour(int paletteIndex) { return 0xFF000000u | QRgb(ComData->Palette[std::size_t(paletteIndex)] & 0xFFFFFF); }

// The panel picture of `counts` (width channels) as the drawing rules give it, grid off.
QImage Expected(QSize size, const int32_t *counts, int width, bool linear, double fullScale)
{
    const hal::SlotSettings &s0 = ComData->Slots[0];
    QImage image(size, QImage::Format_RGB32);
    image.fill(Colour(s0.ColorIndex[1]));
    const int W = size.width() - 1, H = size.height() - 2;
    const double yScale = H / fullScale;
    const float xScale = float(W - 1) / float(width);
    for (int i = 0; i < width; ++i) {
        const int x = int(std::trunc(i * xScale + 1));
        const int32_t v = counts[i];
        long long y;
        if (linear)
            y = H + 2 - (long long)std::trunc(double(v) * yScale);
        else if (v == 1)
            y = H - 1;
        else
            y = H + 3 - (long long)std::trunc(v > 0 ? std::log(double(v)) / std::log(10.0) * yScale : 0.0);
        y = std::clamp<long long>(y, 1, H);
        image.setPixel(x, int(y), Colour(s0.ColorIndex[0]));
    }
    return image;
}

class WorkWindow : public ControlFixture {
protected:
    TfrmWorkMain *Open(int tag)
    {
        (tag == 0 ? frmMain->DispMonitor1to81 : frmMain->DispMonitor9to161)->trigger();
        QApplication::processEvents();
        return frmMain->WorkWindow();
    }
    static int RowOf(const QImage &image, int x, QRgb colour)
    {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == colour)
                return y;
        return -1;
    }
};

TEST_F(WorkWindow, PanelPixelsFollowTheLogarithmicAndLinearRows)
{
    WriteControllerInf({});
    StartForms();
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ComData->WorkShown, 1);
    hal::SlotSettings &s0 = ComData->Slots[0];
    s0.GridOn = 0;
    ComData->Views[3].Width = 6;
    const int32_t counts[6] = {1, 0, -5, 2000000000, 1000, 25};
    std::copy(std::begin(counts), std::end(counts), ComData->Spectra[3].begin());
    const QRgb trace = Colour(s0.ColorIndex[0]);

    ComData->Views[0].Linear = 0;
    w->RedrawWorkPanels();
    QImage pic = w->PaintBox[2]->Picture;
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.size(), w->PaintBox[2]->size());
    const int W = pic.width() - 1, H = pic.height() - 2;
    auto xOf = [&](int i) { return int(std::trunc(i * (float(W - 1) / 6.0f) + 1)); };
    EXPECT_EQ(RowOf(pic, xOf(0), trace), H - 1); // a count of 1
    EXPECT_EQ(RowOf(pic, xOf(1), trace), H);     // 0 and below on the bottom row
    EXPECT_EQ(RowOf(pic, xOf(2), trace), H);
    EXPECT_EQ(RowOf(pic, xOf(3), trace), 1);     // held at the top
    EXPECT_EQ(pic, Expected(pic.size(), counts, 6, false, 6));

    ComData->Views[0].Linear = 1; // full scale 50 (step 17)
    w->RedrawWorkPanels();
    pic = w->PaintBox[2]->Picture;
    EXPECT_EQ(RowOf(pic, xOf(5), trace), H + 2 - int(std::trunc(25 * (H / 50.0))));
    EXPECT_EQ(RowOf(pic, xOf(1), trace), H);
    EXPECT_EQ(RowOf(pic, xOf(3), trace), 1);
    EXPECT_EQ(pic, Expected(pic.size(), counts, 6, true, 50));

    // The grid is drawn under the dots: the base line fills the bottom row.
    s0.GridOn = 1;
    w->RedrawWorkPanels();
    pic = w->PaintBox[2]->Picture;
    EXPECT_EQ(pic.pixel(W / 2, pic.height() - 1), Colour(s0.ColorIndex[2]));
    // Showing the work window never changed the spectrum window's full scale.
    EXPECT_EQ(ComData->FullScale, 6);
}

// Page Up in the spectrum window takes the work window's logarithmic trace along with its grid:
// both show the decades the spectrum window shows.
TEST_F(WorkWindow, TheLogarithmicTraceFollowsTheSpectrumWindowsDecades)
{
    WriteControllerInf({});
    StartForms();
    hal::SlotSettings &s1 = ComData->Slots[1];
    s1.Mode = 1;
    s1.PhaChannels = 1024;
    for (int c = 0; c < 1024; ++c)
        ComData->Spectra[1][std::size_t(c)] = int32_t(c * 97 % 5000);
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w->PaintBox[0], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
    ASSERT_EQ(ComData->Views[0].Linear, 0);
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QTest::mouseClick(MainForm->SPCPntBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([] { return MainForm->ListBox1->hasFocus(); }));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(MainForm->ListBox1, Qt::Key_PageUp);
    ASSERT_EQ(ComData->Slots[0].LogDecades, 3);
    ComData->Slots[0].GridOn = 0;
    w->RedrawWorkPanels();
    const QImage &pic = w->PaintBox[0]->Picture;
    EXPECT_EQ(pic, Expected(pic.size(), ComData->Spectra[1].data(), 1024, false, 3));
    // And down again to 8 decades.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(MainForm->ListBox1, Qt::Key_PageDown);
    ASSERT_EQ(ComData->Slots[0].LogDecades, 8);
    w->RedrawWorkPanels();
    EXPECT_EQ(w->PaintBox[0]->Picture, Expected(pic.size(), ComData->Spectra[1].data(), 1024, false, 8));
}

TEST_F(WorkWindow, LayoutFollowsTheFormulasAndKeepsTheMinimumSize)
{
    WriteControllerInf({});
    StartForms();
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    for (QSize size : {QSize(680, 430), QSize(901, 517), QSize(700, 400)}) {
        w->resize(size);
        QApplication::processEvents();
        const int pw = w->Panel2->width(), ph = w->Panel2->height();
        const int pwExp = (pw - 37) / 4, phExp = (ph - 12) / 2;
        for (int k = 0; k < 8; ++k) {
            const QRect r = w->Panel[std::size_t(k)]->geometry();
            EXPECT_EQ(r.size(), QSize(pwExp, phExp)) << k;
            EXPECT_EQ(w->PaintBox[std::size_t(k)]->size(), QSize(pwExp, phExp - 24)) << k;
            if (k % 4 > 0) {
                EXPECT_EQ(r.left(), w->Panel[std::size_t(k - 1)]->geometry().left() + pwExp + 7) << k;
            }
            if (k >= 4) {
                EXPECT_EQ(r.top(), w->Panel[std::size_t(k - 4)]->geometry().bottom() + 1) << k;
            }
        }
        EXPECT_EQ(w->OffScreen().size(), w->PaintBox[0]->size());
    }
    // The least size: the design's 422 x 256, raised to what the texts need.
    const QSize least = w->minimumSize();
    EXPECT_GE(least.width(), 422);
    EXPECT_GE(least.height(), 256);
    w->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), least);
    int width = 100, height = 900;
    w->FormCanResize(width, height);
    EXPECT_EQ(width, least.width());
    EXPECT_EQ(height, 900);
}

// The work window opens beside the control window; near the screen's edge it is moved in so that
// the whole window, its last panel's address with it, can be seen.
TEST_F(WorkWindow, OpensWholeOnTheScreenBesideTheControlWindow)
{
    WriteControllerInf({});
    StartForms();
    const QRect area = frmMain->screen()->availableGeometry();
    for (QPoint at : {area.topLeft() + QPoint(10, 10), area.bottomRight() - QPoint(60, 60)}) {
        frmMain->move(at);
        QApplication::processEvents();
        TfrmWorkMain *w = Open(0);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
        if (at.x() + 32 + w->frameGeometry().width() <= area.right()) {
            EXPECT_EQ(w->frameGeometry().topLeft(), frmMain->frameGeometry().topLeft() + QPoint(32, 32));
        }
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(WorkWindow, PanelsOfNineToSixteenClicksAndDoubleClicks)
{
    AddInstrument(12, mcasim::Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(12);
    ASSERT_TRUE(Connected(12));
    ComData->Views[12].Width = 1024;
    ComData->Spectra[12].fill(7);
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Label[3]->text(), "MCA#4");
    EXPECT_EQ(w->lblPort[3]->text(), "");
    // Slot 12 is not shown: panel 4 keeps slot 4's picture.
    const QImage slot4 = w->PaintBox[3]->Picture;
    w->DrawWorkPanel(12);
    EXPECT_EQ(w->PaintBox[3]->Picture, slot4);

    TfrmWorkMain *same = Open(1);
    EXPECT_EQ(same, w);
    EXPECT_EQ(ComData->WorkFirstSlot, 9);
    EXPECT_EQ(w->Label[0]->text(), "MCA#9");
    EXPECT_EQ(w->Label[7]->text(), "MCA#16");
    EXPECT_EQ(w->lblPort[3]->text(), "127.0.0.13");
    EXPECT_NE(w->PaintBox[3]->Picture, slot4);
    const QImage slot12 = w->PaintBox[3]->Picture;

    // A click on slot 10 (not connected) makes it the shown slot, header included.
    ComData->CurSlot = 12;
    w->FillWorkHeader();
    QTest::mouseClick(w->PaintBox[1], Qt::LeftButton);
    EXPECT_EQ(ComData->CurSlot, 10);
    EXPECT_EQ(w->grpINF->title(), "Information MCA#10");
    EXPECT_FALSE(MainForm->isVisible());
    // Slot 12 (connected): its header.
    hal::SetText(ComData->ConnRecords[12].FileComment, "run 12 comment");
    ComData->Slots[12].Mode = 2;
    ComData->Slots[12].McsKind = 2;
    ComData->Slots[12].PresetSweeps = 33;
    ComData->Slots[12].McsDwellUnit = 1;
    ComData->RedrawAll = 0;
    QTest::mouseClick(w->PaintBox[3], Qt::LeftButton);
    EXPECT_EQ(ComData->CurSlot, 12);
    EXPECT_EQ(ComData->RedrawAll, 1);
    EXPECT_EQ(w->grpINF->title(), "Information MCA#12");
    EXPECT_EQ(w->Label12->text(), "RMCS");
    EXPECT_EQ(w->Label17->text(), "33");
    EXPECT_EQ(w->lblTUnit->text(), ComData->TimeUnitNames[1]);
    EXPECT_EQ(w->Label13->text(), "1024");
    EXPECT_EQ(w->lblCmnt->text(), "run 12 comment");
    EXPECT_EQ(w->lblCmnt->statusTip(), "run 12 comment");
    // A double click on a slot not connected still shows the spectrum window.
    QTest::mouseDClick(w->PaintBox[6], Qt::LeftButton);
    EXPECT_EQ(ComData->CurSlot, 15);
    EXPECT_TRUE(MainForm->isVisible());

    // Back to 1..8: the same window, relabelled; slot 12 no longer reaches panel 4.
    EXPECT_EQ(Open(0), w);
    EXPECT_EQ(w->Label[3]->text(), "MCA#4");
    EXPECT_NE(w->PaintBox[3]->Picture, slot12);

    // Closing it closes the spectrum window and the control window forgets it.
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(ComData->WorkShown, 0);
    EXPECT_EQ(frmMain->WorkWindow(), nullptr);
    EXPECT_FALSE(MainForm->isVisible());
}

// The spectrum window shows one instrument whole: a click on the panel of an instrument that is
// not connected brings its trace, caption, readouts and comment together, and what is typed into
// the comment field then goes to that instrument's comment alone.
TEST_F(WorkWindow, APanelClickShowsOneInstrumentWholeConnectedOrNot)
{
    WriteControllerInf({});
    StartForms();
    TComData &d = *ComData;
    hal::SetText(d.Slots[3].IpAddress, "127.0.0.4");
    d.ConnRecords[3].Reconnect = '1'; // connected
    hal::SetText(d.ConnRecords[3].FileComment, "three");
    hal::SetText(d.ConnRecords[8].FileComment, "eight");
    d.Slots[3].Mode = 1, d.Slots[3].PhaChannels = 1024;
    d.Slots[8].Mode = 1, d.Slots[8].PhaChannels = 2048;
    d.Spectra[3].fill(5);
    d.Spectra[8].fill(7);
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w->PaintBox[2], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
    struct Shown {
        const char *Caption, *Number, *End, *Comment, *Count;
    };
    const auto expectShown = [&](const Shown &e) {
        EXPECT_TRUE(MainForm->windowTitle().endsWith(QString::fromLatin1(e.Caption))) << e.Number;
        EXPECT_EQ(MainForm->lblMCANum->text(), e.Number);
        EXPECT_EQ(MainForm->EndChnLbl->text(), e.End) << e.Number;
        EXPECT_EQ(MainForm->edtCmnt->text(), e.Comment) << e.Number;
        EXPECT_EQ(MainForm->CntLbl->text(), e.Count) << e.Number;
        EXPECT_EQ(w->grpINF->title(), QStringLiteral("Information MCA#%1").arg(QString::fromLatin1(e.Number)));
    };
    MainForm->RefreshSpectrumView();
    expectShown({"[ 127.0.0.4 ]", "3", "1023", "three", "5 Cnt"});

    w->activateWindow();
    QTest::mouseClick(w->PaintBox[7], Qt::LeftButton); // slot 8, not connected
    EXPECT_EQ(d.CurSlot, 8);
    expectShown({"?.?.?.? ]", "8", "2047", "eight", "7 Cnt"});
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    MainForm->edtCmnt->setFocus();
    ASSERT_TRUE(WaitFor([] { return MainForm->edtCmnt->hasFocus(); }));
    MainForm->edtCmnt->end(false);
    QTest::keyClicks(MainForm->edtCmnt, QStringLiteral(" run"));
    EXPECT_EQ(hal::GetText(d.ConnRecords[8].FileComment), "eight run");
    EXPECT_EQ(hal::GetText(d.ConnRecords[3].FileComment), "three");

    // And back to the connected one.
    w->activateWindow();
    QTest::mouseClick(w->PaintBox[2], Qt::LeftButton);
    expectShown({"[ 127.0.0.4 ]", "3", "1023", "three", "5 Cnt"});
}

TEST_F(WorkWindow, FourInstrumentsEachInItsOwnPanel)
{
    const double centres[] = {400, 1200, 2200, 3400};
    for (int slot = 1; slot <= 4; ++slot) {
        Peaks[slot] = {mcasim::Peak{centres[slot - 1], 40, 3000}};
        AddInstrument(slot, mcasim::Model::Quorra);
    }
    WriteControllerInf({});
    StartForms();
    for (int slot = 1; slot <= 4; ++slot)
        DoubleClickLamp(slot);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 4 * 4 + 1; ++i) // each slot completes a 1024-channel pass in 4 turns
        Tick();
    for (int slot = 1; slot <= 4; ++slot)
        ComData->Views[std::size_t(slot)].Width = 1024;
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    ComData->Slots[0].GridOn = 0;
    w->RedrawWorkPanels();
    for (int slot = 1; slot <= 4; ++slot) {
        std::vector<int32_t> counts = Sim.Counts(Inst[slot]);
        counts.resize(1024);
        counts[0] = ComData->Slots[std::size_t(slot)].LiveTime;
        counts[1] = ComData->Slots[std::size_t(slot)].RealTime;
        ASSERT_TRUE(std::equal(counts.begin() + 2, counts.end(), ComData->Spectra[std::size_t(slot)].begin() + 2)) << slot;
        EXPECT_GT(*std::max_element(counts.begin() + 2, counts.end()), 1000) << slot; // its peak was read
        const QImage &pic = w->PaintBox[std::size_t(slot - 1)]->Picture;
        EXPECT_EQ(pic, Expected(pic.size(), counts.data(), 1024, ComData->Views[0].Linear != 0, 6)) << slot;
        EXPECT_EQ(w->lblPort[std::size_t(slot - 1)]->text(), QStringLiteral("127.0.0.%1").arg(slot + 1));
        for (int other = 1; other < slot; ++other)
            EXPECT_NE(pic, w->PaintBox[std::size_t(other - 1)]->Picture) << slot << " " << other;
    }
}

} // namespace

// The polling draws again only what changed: with two acquiring instruments shown in the work
// window and the first in the spectrum window, a round of ticks that brings the same counts and
// times draws nothing, nor do the newer times of a pass not read yet; a completed pass redraws the
// spectrum window and its own panel; a view command and a slot change redraw. Every picture is
// the one a full drawing gives.
TEST_F(WorkWindow, PollingRedrawsOnlyWhatChanged)
{
    Peaks[1] = {mcasim::Peak{300, 30, 4000}};
    Peaks[2] = {mcasim::Peak{700, 30, 4000}};
    AddInstrument(1, mcasim::Model::Quorra);
    AddInstrument(2, mcasim::Model::Quorra);
    // Passes are counted in ticks: a reply late on a busy machine must not be taken as lost.
    WriteControllerInf({}, 500);
    StartForms();
    DoubleClickLamp(1);
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w->PaintBox[0], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
    ASSERT_EQ(ComData->CurSlot, 1);
    // A round is 8 ticks: 1, 2, 1, 2 ... each 1024-channel instrument completes a pass in 4 turns.
    const auto round = [this] {
        for (int i = 0; i < 8; ++i)
            Tick();
        QApplication::processEvents();
    };
    // The picture shown is the one a full repaint gives now, and each panel the drawing rule's.
    const auto expectCurrent = [&](const char *when) {
        const QImage shown = MainForm->Image1.copy();
        MainForm->RefreshSpectrumView();
        EXPECT_EQ(MainForm->Image1, shown) << when;
        for (int slot = 1; slot <= 2; ++slot) {
            const QImage &pic = w->PaintBox[std::size_t(slot - 1)]->Picture;
            EXPECT_EQ(pic, Expected(pic.size(), ComData->Spectra[std::size_t(slot)].data(), 1024, false,
                                    ComData->Slots[0].LogDecades))
                << when << " " << slot;
        }
    };
    ComData->Slots[0].GridOn = 0; // the panels' expected pictures have no grid
    round();
    round();
    uint64_t full = MainForm->FullRepaints, times = MainForm->TimesRepaints, composed = w->Compositions;

    // The same counts and times again: nothing is drawn.
    round();
    EXPECT_EQ(MainForm->FullRepaints, full);
    EXPECT_EQ(MainForm->TimesRepaints, times);
    EXPECT_EQ(w->Compositions, composed);
    expectCurrent("unchanged");
    full = MainForm->FullRepaints;

    // The status read at the start of instrument 1's pass brings newer times, of counts not read
    // yet: the spectrum window keeps showing the times of the pass it shows, so nothing is drawn.
    Sim.AdvanceClock(5);
    const int32_t live = ComData->Slots[1].LiveTime;
    Tick();
    QApplication::processEvents();
    ASSERT_NE(ComData->Slots[1].LiveTime, live);
    EXPECT_EQ(MainForm->FullRepaints, full);
    EXPECT_EQ(MainForm->TimesRepaints, times);
    EXPECT_EQ(w->Compositions, composed);
    expectCurrent("times");
    full = MainForm->FullRepaints;

    // Instrument 1's pass completes at its fourth turn: the spectrum window and panel 1 redraw;
    // then instrument 2's, which the spectrum window does not show: panel 2 alone.
    for (int i = 0; i < 6; ++i)
        Tick();
    QApplication::processEvents();
    EXPECT_GT(MainForm->FullRepaints, full);
    EXPECT_EQ(w->Compositions, composed + 1);
    Tick();
    QApplication::processEvents();
    EXPECT_EQ(w->Compositions, composed + 2);
    // The panels keep pictures of their own: the next fill of the off-screen image copies nothing.
    EXPECT_TRUE(w->OffScreen().isDetached());
    round();
    expectCurrent("pass");

    // A view command: Page Up takes a decade off the spectrum window and every panel.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QTest::mouseClick(MainForm->SPCPntBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([] { return MainForm->ListBox1->hasFocus(); }));
    round();
    full = MainForm->FullRepaints;
    composed = w->Compositions;
    QTest::keyClick(MainForm->ListBox1, Qt::Key_PageUp);
    ASSERT_EQ(ComData->Slots[0].LogDecades, 5);
    Tick();
    QApplication::processEvents();
    EXPECT_GT(MainForm->FullRepaints, full);
    EXPECT_EQ(w->Compositions, composed + 8);
    round();
    expectCurrent("decades");

    // The cursor moved with the Left key: DispTimer shows it.
    full = MainForm->FullRepaints;
    const int32_t cursor = ComData->Views[1].Cursor;
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Left);
    ASSERT_EQ(ComData->Views[1].Cursor, cursor - 1);
    EXPECT_TRUE(WaitFor([full] { return MainForm->FullRepaints > full; }));
    EXPECT_EQ(MainForm->ChnLbl->text(), QString::number(cursor - 1));
    expectCurrent("cursor");
    MainForm->DispTimer.stop();

    // Another instrument in the spectrum window, chosen in the work window.
    w->activateWindow();
    QTest::mouseClick(w->PaintBox[1], Qt::LeftButton);
    ASSERT_EQ(ComData->CurSlot, 2);
    round();
    EXPECT_EQ(MainForm->lblMCANum->text(), "2");
    expectCurrent("slot 2");
}

// The instrument shown is disconnected from its lamp while the work window is open: its panel
// and the spectrum window keep its last spectrum, and a binary write holds that spectrum with the
// times of its pass, not zeros under those times.
TEST_F(WorkWindow, ADisconnectedInstrumentKeepsItsLastSpectrumForTheWrites)
{
    AddInstrument(1, mcasim::Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    frmMain->DataTimer.stop();
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 4; ++i) // a whole pass of the 1024 channels
        Tick();
    const TPassStatus pass = ComData->SpectraStatus[1];
    const Spectrum last = ComData->Spectra[1];
    ASSERT_TRUE(pass.Valid);
    ASSERT_GT(std::accumulate(last.begin() + 2, last.begin() + 1024, int64_t(0)), 0);
    TfrmWorkMain *w = Open(0);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w->PaintBox[0], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
    DoubleClickLamp(1);
    ASSERT_FALSE(Connected(1));
    EXPECT_EQ(ComData->Spectra[1], last);

    win::ScriptedPrompter::Answer comment;
    comment.Fill = [](QDialog &d) { static_cast<hal::TSetCmntDlg &>(d).OKBtnClick(); };
    Prompter.Push(comment);
    win::ScriptedPrompter::Answer save;
    save.Text = Dir.filePath(QStringLiteral("AFTER"));
    Prompter.Push(save);
    MainForm->BinaryFileWrite1->trigger();
    const hal::SpcReadResult r =
        hal::ReadSpcFile(Dir.filePath(QStringLiteral("AFTER.dat")), ComData->Slots[1], hal::SettingsSignature);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Settings.LiveTime, pass.Live);
    EXPECT_EQ(r.Settings.RealTime, pass.Real);
    EXPECT_TRUE(std::equal(r.Counts.begin(), r.Counts.begin() + 1024, last.begin()));
}
