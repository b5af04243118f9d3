// The ADC panel against the simulated instrument: discriminators on the wire at once, the panel
// filled without sending, and no discriminator traffic for the models without them.
#include "MainFormFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>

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
};

TEST_F(MainAdc, BarsAndEditsSendTheDiscriminatorsFillingThePanelDoesNot)
{
    Start(mcasim::Model::Quissa);
    QAction *menu = MainForm->Action("menADC");
    ASSERT_TRUE(menu->isVisible());
    const int64_t before = Sim.State(Inst).Commands;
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
    EXPECT_EQ(Sim.State(Inst).Commands, before);

    bar->setValue(100);
    EXPECT_EQ(lld->text(), "100");
    EXPECT_EQ(ComData->McaSetup.Lld, 100);
    EXPECT_EQ(ComData->Slots[1].Lld, 100);
    EXPECT_EQ(Sim.State(Inst).Lld, 100);

    // Each accepted text is applied; one outside 0..4095 keeps the stored value and sends it.
    lld->setFocus();
    lld->selectAll();
    QTest::keyClicks(lld, "5000");
    EXPECT_EQ(lld->text(), "5000");
    EXPECT_EQ(ComData->McaSetup.Lld, 500);
    EXPECT_EQ(bar->value(), 500);
    EXPECT_EQ(Sim.State(Inst).Lld, 500);

    auto *uld = MainForm->findChild<QLineEdit *>("edtULD");
    uld->setFocus();
    uld->selectAll();
    QTest::keyClicks(uld, "3000");
    EXPECT_EQ(Sim.State(Inst).Uld, 3000);

    // A step of 0 makes the bars' arrows stand still.
    auto *step = MainForm->findChild<QLineEdit *>("edtStep");
    step->setFocus();
    step->selectAll();
    QTest::keyClicks(step, "0");
    EXPECT_EQ(ComData->McaSetup.AdcStep, 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 500);

    MainForm->findChild<QPushButton *>("btnADCClose")->click();
    EXPECT_FALSE(MainForm->AdcPanelOpen);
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
