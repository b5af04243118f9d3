// The ADC panel against the simulated instrument: discriminators on the wire at once, the panel
// filled without sending, and no discriminator traffic for the models without them.
#include "EditTyping.h"
#include "MainFormFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QWindow>

#include "ViewMath.h"

#include <string_view>
#include <vector>

using namespace halmon;

namespace {

class MainAdc : public MainFormFixture {
protected:
    void Start(mcasim::Model model)
    {
        CopyLanguageFile();
        WriteInf(model, '1', [](hal::SlotSettings &s) {
            s.Lld = 20;
            s.Uld = 4000;
            s.Zero = 7;
            s.AdcStep = 1;
        });
        StartForms(int(model));
        ASSERT_TRUE(WaitFor([] { return ComData->Connected != 0; }));
        Prompter.Asked.clear();
    }

    // The discriminator commands (LLD, ULD, threshold) the instrument has received. The periodic
    // reads go on meanwhile and are not counted.
    std::size_t DiscriminatorCommands() const
    {
        std::size_t n = 0;
        for (const mcasim::LoggedDatagram &d : Sim.Log(Inst))
            n += d.Bytes.size() > 1 && std::string_view("LUT").find(d.Bytes[1]) != std::string_view::npos;
        return n;
    }
};

TEST_F(MainAdc, BarsAndEditsSendTheDiscriminatorsFillingThePanelDoesNot)
{
    Start(mcasim::Model::Quissa);
    QAction *menu = MainForm->Action("menADC");
    ASSERT_TRUE(menu->isVisible());
    const std::size_t before = DiscriminatorCommands();
    ComData->Spectra[1][100] = 55;
    menu->trigger();
    EXPECT_TRUE(MainForm->AdcPanelOpen);
    EXPECT_FALSE(MainForm->findChild<QGroupBox *>("grpROI")->isVisible());
    auto *lld = MainForm->findChild<QLineEdit *>("edtLLD");
    auto *bar = MainForm->findChild<QScrollBar *>("LLDScroll");
    EXPECT_EQ(lld->text(), "20");
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(MainForm->findChild<QLineEdit *>("edtZERO")->text(), "7");
    EXPECT_EQ(ComData->Spectra[1][100], 55); // nothing sent, nothing cleared
    EXPECT_EQ(DiscriminatorCommands(), before);

    bar->setValue(100);
    EXPECT_EQ(lld->text(), "100");
    EXPECT_EQ(ComData->McaSetup.Lld, 100);
    EXPECT_EQ(ComData->Slots[1].Lld, 100);
    EXPECT_EQ(Sim.State(Inst).Lld, 100);

    // Each accepted text is applied; one outside 0..4095 keeps the stored value and sends it.
    testsupport::TypeInto(lld, "5000");
    EXPECT_EQ(lld->text(), "5000");
    EXPECT_EQ(ComData->McaSetup.Lld, 500);
    EXPECT_EQ(bar->value(), 500);
    EXPECT_EQ(Sim.State(Inst).Lld, 500);

    auto *uld = MainForm->findChild<QLineEdit *>("edtULD");
    testsupport::TypeInto(uld, "3000");
    EXPECT_EQ(Sim.State(Inst).Uld, 3000);

    // A step of 0 makes the bars' arrows stand still.
    auto *step = MainForm->findChild<QLineEdit *>("edtStep");
    testsupport::TypeInto(step, "0");
    EXPECT_EQ(ComData->McaSetup.AdcStep, 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 500);

    MainForm->findChild<QPushButton *>("btnADCClose")->click();
    EXPECT_FALSE(MainForm->AdcPanelOpen);

    // A comment longer than the field is stored cut to 63 bytes.
    testsupport::TypeInto(MainForm->edtCmnt, QString(70, QLatin1Char('c')));
    EXPECT_EQ(hal::GetText(ComData->McaSetup.Comment), std::string(63, 'c'));
    EXPECT_EQ(hal::GetText(ComData->Slots[1].Comment), std::string(63, 'c'));
}

TEST_F(MainAdc, ClosingThePanelGivesBackTheWindowsSize)
{
    Start(mcasim::Model::Quissa);
    // Each size is waited for until the window and its platform window agree on it: on a busy
    // machine the platform's answer to a resize comes a while after it.
    const auto settled = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return MainForm->windowHandle() && MainForm->windowHandle()->geometry().size() == MainForm->size() &&
               MainForm->height() >= MainForm->minimumHeight();
    };
    MainForm->resize(860, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && MainForm->size() == QSize(860, 600); }, 20000))
        << MainForm->width() << " x " << MainForm->height();
    const QSize before = MainForm->size();
    MainForm->Action("menADC")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settled() && MainForm->findChild<QGroupBox *>("ADCSetupGrp")->isVisible(); }, 20000));
    MainForm->findChild<QPushButton *>("btnADCClose")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled() && MainForm->size() == before; }, 20000))
        << MainForm->width() << " x " << MainForm->height();
}

TEST_F(MainAdc, MovingTheVerticalScrollBarMovesTheView)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) { s.PhaChannels = 1024; });
    StartForms(int(mcasim::Model::Quissa)); // not connected: the counts stay as set here
    ViewParams &v = ComData->Views[1];
    for (int ch = 2; ch < 1024; ++ch)
        ComData->Spectra[1][std::size_t(ch)] = 300 + (ch % 7) * 100;
    if (v.Linear != 1)
        MainForm->PlotControl(1); // linear: only a linear view scrolls
    ASSERT_EQ(v.Linear, 1);
    QAction *onOff = MainForm->Action("VerticalScrollOnOff1");
    if (!onOff->isChecked())
        onOff->trigger();
    ASSERT_EQ(ComData->McaSetup.VerticalScroll, '1');
    QScrollBar *bar = MainForm->scrbarYScrol;
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->isEnabled());
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()); // offset 0: the bottom of the spectrum
    const QImage shown = MainForm->View().Image.copy();
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // one arrow step towards higher counts
    EXPECT_EQ(v.YOffset, v.Vfs / v.ScrollDivisions);
    EXPECT_NE(MainForm->View().Image, shown);

    // A scale step sets the bar up again for the new unit.
    MainForm->PlotControl(3);
    EXPECT_EQ(bar->value(), bar->maximum() - v.YOffset / (v.Vfs / v.ScrollDivisions));
}

TEST_F(MainAdc, ModelsWithoutDiscriminatorsSendNone)
{
    Start(mcasim::Model::Quorra);
    EXPECT_FALSE(MainForm->Action("menADC")->isVisible());
    MainForm->ADCScrollChange(0, 77);
    EXPECT_EQ(ComData->McaSetup.Lld, 77);
    EXPECT_EQ(Sim.State(Inst).Lld, 0);
}

} // namespace

namespace {

TEST(ScrollMath, AutomaticFullScaleSkipsThePhaTimesAndTakesTheStepAboveTheLargestCount)
{
    TComData d;
    d.SetDefaults();
    std::vector<int32_t> counts(4096, 0);
    counts[0] = 99999; // live time of a PHA spectrum
    counts[1] = 99999;
    counts[300] = 1000;
    const struct {
        int32_t Start, Width;
        bool Pha;
        int32_t Step;
    } cases[] = {{0, 1024, true, 22}, {1, 1024, true, 22}, {0, 1024, false, 27}, {400, 100, true, 17}};
    for (const auto &c : cases)
        EXPECT_EQ(AutoVfsStep(counts.data(), 4096, c.Start, c.Width, c.Pha, d.VfsTable), c.Step)
            << c.Start << " " << c.Pha;
    counts[300] = 50;
    EXPECT_EQ(AutoVfsStep(counts.data(), 4096, 2, 1000, true, d.VfsTable), 18);
    counts[300] = 49;
    EXPECT_EQ(AutoVfsStep(counts.data(), 4096, 2, 1000, true, d.VfsTable), 17);
    counts[300] = 20000000;
    EXPECT_EQ(AutoVfsStep(counts.data(), 4096, 2, 1000, true, d.VfsTable), 34);
}

TEST(ScrollMath, ScrollUnitsRangeCapAndZeroUnit)
{
    const struct {
        int32_t Vfs, Divisions;
        double FullScale;
        int32_t YOffset;
        ScrollSetup Expected;
    } cases[] = {
        {1000, 5, 1000.0, 0, {200, 5, 0, 5}},
        {1000, 5, 1000.0, 450, {200, 5, 400, 3}},
        {1000, 5, 1000.0, 5000, {200, 5, 1000, 0}},
        {5, 5, 2e7, 1000000, {1, 32000, 32000, 0}},  // the range is stored capped
        {3, 5, 3.0, 10, {0, 0, 0, 0}},              // no unit: nothing divides by it
        {1000, 0, 1000.0, 10, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const ScrollSetup s = SetupScroll(c.Vfs, c.Divisions, c.FullScale, c.YOffset);
        EXPECT_EQ(s.Unit, c.Expected.Unit) << c.Vfs << "/" << c.YOffset;
        EXPECT_EQ(s.Range, c.Expected.Range) << c.Vfs << "/" << c.YOffset;
        EXPECT_EQ(s.YOffset, c.Expected.YOffset) << c.Vfs << "/" << c.YOffset;
        EXPECT_EQ(s.Position, c.Expected.Position) << c.Vfs << "/" << c.YOffset;
    }
    // One position down from the top shows the counts from one unit upwards.
    const ScrollSetup s = SetupScroll(1000, 5, 1000.0, 0);
    EXPECT_EQ(ScrollOffset(s, 5), 0);
    EXPECT_EQ(ScrollOffset(s, 4), 200);
    EXPECT_EQ(ScrollOffset(s, 99), 0);
}

} // namespace
