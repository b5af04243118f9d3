// SpectrumViewTest.cpp - the controller's spectrum window's picture: golden pixel rows computed
// here from the window's count-to-row rule (linear trace and marks, a count of 1 and a decade in
// a logarithmic view, a negative count, no baseline without grid), the automatic full scale in
// both scale types, the dot size, the repaints after a re-initialisation and a resize, and the
// readouts drawn into the picture and shown in labels, the ROI areas of a polled PHA spectrum.
#include "SpectrumFixture.h"

#include "Readouts.h"
#include "RoiArea.h"
#include "SpcCanvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <numeric>
#include <string>

using namespace halmulti;

namespace {

using SpectrumView = SpectrumFixture;

// The rows of column x that hold colour c.
std::vector<int> RowsOf(const QImage &img, int x, QRgb c)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF))
            rows.push_back(y);
    return rows;
}

TEST_F(SpectrumView, LinearTraceLiesOneRowAboveTheMarksAndANegativeCountOnTheBottom)
{
    TComData &d = *ComData;
    d.Spectra[1].fill(20);
    for (int c = 696; c < 704; ++c) // whole pixel columns (about two channels each)
        d.Spectra[1][std::size_t(c)] = -5;
    hal::ViewParams &v = d.Views[1];
    v.Cursor = 300;
    const QImage &img = Repaint();
    const double y = (H() - 2) / 50.0;
    const int marks = H() - int(std::trunc(20 * y)); // the marks' row; the trace's is one above
    // Dots of a 1024-channel view: one pixel at (x + 2, row + 1) = the marks' row.
    EXPECT_EQ(RowsOf(img, Column(100), Role(0)), std::vector<int>{marks});
    // The cursor tick: 16 rows ending one row above the point's marks row.
    const int cx = int(std::trunc(double(v.Cursor - v.Start) * (double(W() - 3) / v.Width))) + 3;
    const std::vector<int> tick = RowsOf(img, cx, Role(3));
    ASSERT_FALSE(tick.empty());
    EXPECT_EQ(tick.back(), marks - 1);
    EXPECT_EQ(tick.front(), marks - 15);
    // A negative count on B (H - 3), drawn at B + 1 in the trace colour.
    EXPECT_EQ(RowsOf(img, Column(700), Role(0)), std::vector<int>{H() - 2});
    // GridOn 0: no baseline on the bottom row.
    EXPECT_EQ(RowsOf(img, Column(100) + 1, Role(2)).size(), 0u);
    EXPECT_NE(img.pixel(W() / 2 + 1, H() - 1) & 0xFFFFFF, Role(2) & 0xFFFFFF);
}

TEST_F(SpectrumView, LogarithmicCountOfOneLiesAtOneLevelWithOrWithoutGrid)
{
    TComData &d = *ComData;
    d.Slots[0].VerticalScale = 99;
    d.Slots[0].LogDecades = 4;
    MainForm->LoadSlotView(1);
    ASSERT_EQ(d.Views[0].Linear, 0);
    for (int c = 0; c < 1024; ++c)
        d.Spectra[1][std::size_t(c)] = c < 512 ? 1 : 100;
    for (int grid : {0, 1}) {
        d.Slots[0].GridOn = int16_t(grid);
        const QImage &img = Repaint();
        const int oneLevel = hal::LogOneLevel(H(), 4);
        EXPECT_EQ(MainForm->OneLevel, oneLevel) << grid;
        const int x1 = Column(100), x100 = Column(900);
        EXPECT_EQ((img.pixel(x1, oneLevel + 1) & 0xFFFFFF), Role(0) & 0xFFFFFF) << grid;
        // 100 counts: two decades above the bottom, H - trunc(2 (H - 2) / 4).
        const int row100 = H() - int(std::trunc(std::log(100.0) / std::log(10.0) * (H() - 2) / 4.0));
        EXPECT_EQ((img.pixel(x100, row100 + 1) & 0xFFFFFF), Role(0) & 0xFFFFFF) << grid;
        // The baseline only with the grid.
        EXPECT_EQ((img.pixel(W() - 2, H() - 1) & 0xFFFFFF) == (Role(2) & 0xFFFFFF), grid == 1);
    }
}

TEST_F(SpectrumView, AutomaticFullScaleRaisesALinearStepAndHoldsALogarithmicPointAtTheTop)
{
    TComData &d = *ComData;
    d.Slots[0].AutoScale = 1;
    d.Spectra[1].fill(60); // above 50, below 100
    MainForm->RefreshSpectrumView();
    // Cut at the first channel: one step up, no trace yet.
    EXPECT_EQ(d.VfsStep, 18);
    EXPECT_EQ(d.RedrawAll, 1);
    EXPECT_TRUE(RowsOf(MainForm->Image1, Column(10), Role(0)).empty());
    MainForm->RefreshSpectrumView();
    const int row = H() - int(std::trunc(60 * (H() - 2) / 100.0));
    EXPECT_EQ(RowsOf(MainForm->Image1, Column(10), Role(0)), std::vector<int>{row});
    EXPECT_EQ(d.VfsStep, 18);

    // At step 34 ("20M") a larger count cuts the trace on every repaint.
    d.VfsStep = 34;
    d.RedrawAll = 1;
    d.Spectra[1].fill(30000000);
    MainForm->RefreshSpectrumView();
    MainForm->RefreshSpectrumView();
    EXPECT_EQ(d.VfsStep, 34);
    EXPECT_TRUE(RowsOf(MainForm->Image1, Column(10), Role(0)).empty());

    // Logarithmic with AutoScale: held at T, every repaint draws the trace.
    d.Slots[0].VerticalScale = 99;
    d.Slots[0].LogDecades = 2;
    MainForm->LoadSlotView(1);
    Repaint();
    EXPECT_EQ(RowsOf(MainForm->Image1, Column(10), Role(0)), std::vector<int>{MainForm->TopY + 1});
    EXPECT_EQ(d.VfsStep, 34);
}

TEST_F(SpectrumView, DotsAreTwoByTwoBelow512Channels)
{
    TComData &d = *ComData;
    for (int channels : {256, 1024}) {
        d.Slots[1].PhaChannels = int16_t(channels);
        MainForm->LoadSlotView(1);
        d.Spectra[1].fill(10);
        const QImage &img = Repaint();
        const int row = H() - int(std::trunc(10 * (H() - 2) / 50.0)); // row + 1 of the trace
        const int x = Column(5);
        const bool big = channels < 512;
        EXPECT_EQ((img.pixel(x, row) & 0xFFFFFF), Role(0) & 0xFFFFFF);
        EXPECT_EQ((img.pixel(x, row + 1) & 0xFFFFFF) == (Role(0) & 0xFFFFFF), big) << channels;
        EXPECT_EQ((img.pixel(x + 1, row + 1) & 0xFFFFFF) == (Role(0) & 0xFFFFFF), big) << channels;
    }
}

TEST_F(SpectrumView, FirstRepaintAfterReinitialisationHasNoGridAndAfterAResizeNoTrace)
{
    TComData &d = *ComData;
    d.Slots[0].GridOn = 1;
    d.Spectra[1].fill(20);
    const int row = [] { return H() - int(std::trunc(20 * (H() - 2) / 50.0)); }();
    d.RedrawAll = 1;
    MainForm->RefreshSpectrumView();
    const int gx = W() - 2; // past the last trace column
    EXPECT_NE(MainForm->Image1.pixel(gx, H() - 1) & 0xFFFFFF, Role(2) & 0xFFFFFF);
    MainForm->RefreshSpectrumView();
    EXPECT_EQ(MainForm->Image1.pixel(gx, H() - 1) & 0xFFFFFF, Role(2) & 0xFFFFFF);

    MainForm->resize(640, 440);
    QApplication::processEvents();
    const int newRow = H() - int(std::trunc(20 * (H() - 2) / 50.0));
    EXPECT_TRUE(RowsOf(MainForm->Image1, Column(10), Role(0)).empty()) << row;
    MainForm->RefreshSpectrumView();
    EXPECT_EQ(RowsOf(MainForm->Image1, Column(10), Role(0)), std::vector<int>{newRow});
}

// The times readout drawn again over the picture at the expected places, texts and colours
// leaves the picture as it was.
void ExpectTimes(const char *row8Label, long row8Value, const char *row20Label, long row20Value, bool row8High)
{
    QImage img = MainForm->Image1.copy();
    const QImage before = img;
    hal::TSpcCanvas c(img);
    const QRgb bg = MainForm->RoleColour(1);
    const bool dark = hal::IsDarkColour(bg);
    const QRgb high = dark ? 0xFFFFFF00 : 0xFF800000, plain = dark ? 0xFFFFFFFF : 0xFF000000;
    const int x0 = MainForm->TimesX0();
    const QRgb c8 = row8High ? high : plain, c20 = row8High ? plain : high;
    c.DrawText(x0 - 50, 8, QString::fromLatin1(row8Label), c8, bg);
    c.DrawText(x0 - 22, 8, QString::asprintf("%8ld   ", row8Value), c8, bg);
    c.DrawText(x0 - 50, 20, QString::fromLatin1(row20Label), c20, bg);
    c.DrawText(x0 - 22, 20, QString::asprintf("%8ld   ", row20Value), c20, bg);
    EXPECT_TRUE(img == before) << row8Label << " " << row20Label;
}

TEST_F(SpectrumView, ReadoutsShowTimesScaleAndMemoryOfTheDisplayedInstrument)
{
    TComData &d = *ComData;
    hal::SlotSettings &s = d.Slots[1];
    s.LiveTime = 1234;
    s.RealTime = 1300;
    for (int stop : {0, 1}) {
        s.StopMode = int16_t(stop);
        s.Mode = 1;
        Repaint();
        ExpectTimes("LT:", 1234, "RT:", 1300, stop != 0);
        s.Mode = 2;
        s.McsKind = 0;
        Repaint();
        ExpectTimes("SCh:", 1300, "Swp:", 1234, stop != 0);
    }
    // The full-scale corner.
    hal::ViewParams linear;
    linear.Linear = 1;
    EXPECT_EQ(hal::VfsText(linear, '0', 1, 17, d.VfsNames), "VFS : 50(AUTO)");
    EXPECT_EQ(hal::VfsText(linear, '0', 0, 34, d.VfsNames), "VFS : 20M");
    EXPECT_EQ(hal::VfsText(hal::ViewParams{}, '0', 1, 17, d.VfsNames), "VFS : LOG");

    // The cursor readouts and the memory size after switching instruments.
    s.Mode = 1;
    s.EnergyA = 0.0f;
    s.EnergyB = 0.5f;
    s.EnergyC = 1.25f;
    d.Spectra[1][512] = 77;
    d.Slots[2].Mode = 1;
    d.Slots[2].PhaChannels = 2048;
    MainForm->LoadSlotView(1);
    Repaint();
    EXPECT_EQ(MainForm->Label9->text(), "1024");
    EXPECT_EQ(MainForm->ChnLbl->text(), "512");
    EXPECT_EQ(MainForm->CntLbl->text(), "77 Cnt");
    EXPECT_EQ(MainForm->EgnLbl->text(), "  257.25");
    d.CurSlot = 2;
    MainForm->LoadSlotView(2);
    Repaint();
    EXPECT_EQ(MainForm->Label9->text(), "2048");
    EXPECT_EQ(MainForm->lblMCANum->text(), "2");
    EXPECT_EQ(MainForm->EndChnLbl->text(), "2047");
}

TEST_F(SpectrumView, LoadingAnotherSlotResetsItsViewButLeavesTheCaptionAndComment)
{
    TComData &d = *ComData;
    hal::SetText(d.ConnRecords[1].FileComment, "first");
    hal::SetText(d.ConnRecords[3].FileComment, "third");
    hal::SetText(d.Slots[1].IpAddress, "127.0.0.2");
    d.ConnRecords[1].Reconnect = '1';
    d.Slots[3].Mode = 2;
    d.Slots[3].McsChannels = 0; // a memory of 0 channels
    MainForm->LoadSlotView(1);
    EXPECT_EQ(MainForm->windowTitle(), "Network MCA monitoring program for windows. [ 127.0.0.2 ]");
    MainForm->LoadSlotView(3);
    EXPECT_EQ(MainForm->windowTitle(), "Network MCA monitoring program for windows. [ 127.0.0.2 ]");
    EXPECT_EQ(MainForm->edtCmnt->text(), "first");
    EXPECT_EQ(d.Views[3].Start, 0);
    EXPECT_EQ(d.Views[3].Width, 1);
    EXPECT_EQ(d.Views[3].Cursor, 0);
    d.CurSlot = 3;
    MainForm->LoadSlotView(3);
    EXPECT_EQ(MainForm->windowTitle(), "Network MCA monitoring program for windows. [ ?.?.?.? ]");
    EXPECT_EQ(MainForm->edtCmnt->text(), "third");
    Repaint(); // width 1 and no memory: nothing divides by 0
    // Out-of-range palette, ROI and unit indexes read as defaults.
    d.Slots[0].ColorIndex[0] = 99;
    d.Slots[3].CurrentRoi = 500;
    d.Slots[3].McsDwellUnit = 77;
    d.Slots[0].LogDecades = 0;
    d.Slots[0].VerticalScale = 99;
    MainForm->LoadSlotView(3);
    Repaint();
    EXPECT_EQ(MainForm->NETLbl->text(), "0");
    EXPECT_EQ(MainForm->lblTUnit->text(), "");
    EXPECT_EQ(d.FullScale, 1.0);
}

} // namespace

namespace {

// The spectrum window showing an instrument that the control window polls.
using SpectrumOfInstrument = ControlFixture;

TEST_F(SpectrumOfInstrument, RoiAreasOfAPhaSpectrumLeaveOutTheTimesInChannelsZeroAndOne)
{
    AddInstrument(1, mcasim::Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(1);
    frmMain->DataTimer.stop();
    ASSERT_TRUE(Connected(1));
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton); // Start
    Settle();
    Sim.AdvanceClock(30);
    for (int i = 0; i < 8; ++i) // two passes of the 1024 channels
        Tick();
    TComData &d = *ComData;
    ASSERT_EQ(d.Spectra[1][1], d.Slots[1].RealTime);
    ASSERT_GT(d.Spectra[1][1], 0);
    hal::SlotSettings &s = d.Slots[1];
    s.RoiLow[1] = 0, s.RoiHigh[1] = 200; // the source's first line lies at channel 150
    s.CurrentRoi = 1;
    d.CurSlot = 1;
    MainForm->show();
    ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
    MainForm->LoadSlotView(1);
    MainForm->RefreshSpectrumView();
    MainForm->RefreshSpectrumView();
    const auto &counts = d.Spectra[1];
    EXPECT_NE(MainForm->GRSLbl->text().toStdString(), "0");
    EXPECT_EQ(MainForm->GRSLbl->text().toStdString(),
              std::to_string(std::accumulate(counts.begin() + 2, counts.begin() + 201, int64_t(0))));
    // The net is the same whatever words 0 and 1 hold.
    std::vector<int32_t> other(counts.begin(), counts.end());
    other[0] = other[1] = 1000000;
    EXPECT_EQ(MainForm->NETLbl->text().toStdString(),
              std::to_string(int64_t(std::trunc(hal::RoiNetArea(other.data(), s, 1).Net))));
}

} // namespace
