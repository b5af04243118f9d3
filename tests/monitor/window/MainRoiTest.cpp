// ROI editing in the main window: the two-point definition, the auto sequence, the ROI-MCS
// mirror, the clear dialog, the ROI edits and the ROI under the cursor.
#include "EditTyping.h"
#include "MainFormFixture.h"

#include "RoiClearUnit.h"
#include "TrendUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using namespace halmon;

namespace {

// Each test starts from a Quissa slot with 4096 PHA and 1024 MCS channels in mode 1, with the ROI
// Set and Clear buttons found by object name.
class MainRoi : public MainFormFixture {
protected:
    QPushButton *Set = nullptr, *Clear = nullptr;
    int Beeps = 0;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        CopyLanguageFile();
        WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) {
            s.PhaChannels = 4096;
            s.McsChannels = 1024;
            s.Mode = 1;
            s.VerticalScale = 0;
        });
        StartForms(int(mcasim::Model::Quissa));
        ComData->Seams.Beep = [this](unsigned) { ++Beeps; };
        Prompter.Asked.clear();
        // Button5 is the point-setting button and Button6 the clear button; the assert stops the
        // test if either is missing or Set is disabled.
        Set = MainForm->findChild<QPushButton *>("Button5");
        Clear = MainForm->findChild<QPushButton *>("Button6");
        ASSERT_TRUE(Set && Clear && Set->isEnabled());
    }

    // Returns the settings of the displayed slot, indexed by CurSlot.
    hal::SlotSettings &Shown() { return ComData->Slots[std::size_t(ComData->CurSlot)]; }

    // Puts the cursor on the channel and presses Set; the first call leaves a pending start point
    // and the next completes the ROI.
    void PointAt(int32_t channel)
    {
        ComData->Views[std::size_t(ComData->CurSlot)].Cursor = channel;
        Set->click();
    }

    // Two points make one ROI, in either order.
    void Define(int32_t a, int32_t b)
    {
        PointAt(a);
        PointAt(b);
    }

    // Queues an answer for the clear dialog: RadioButton1 clears all ROIs and RadioButton2 the
    // current one, then OK or Cancel, with the dialog result matching the button.
    void AnswerClear(bool all, bool ok = true)
    {
        win::ScriptedPrompter::Answer a;
        a.Result = ok ? QDialog::Accepted : QDialog::Rejected;
        a.Fill = [all, ok](QDialog &dialog) {
            auto &d = dynamic_cast<hal::TClearRoiDlg &>(dialog);
            d.show();
            (all ? d.RadioButton1 : d.RadioButton2)->click();
            (ok ? d.OKBtn : d.CancelBtn)->click();
        };
        Prompter.Push(a);
    }

    static void Type(QLineEdit *e, const QString &text) { testsupport::TypeInto(e, text); }
};

TEST_F(MainRoi, AutoSequenceFillsOneTwoThreeAndMirrorsIntoTheRoiMcsPage)
{
    ASSERT_EQ(ComData->CurSlot, 1);
    // (0,40), (90,60) and (100,120) become ROIs 1, 2 and 3, with the second pair swapped to [60,
    // 90]; the combo box index 2 selects ROI 3.
    Define(0, 40);   // a first point at channel 0 is a real point
    Define(90, 60);  // a second point left of the first: swapped
    Define(100, 120);
    const hal::SlotSettings &s = Shown();
    EXPECT_EQ(s.RoiLow[1], 0);
    EXPECT_EQ(s.RoiHigh[1], 40);
    EXPECT_EQ(s.RoiLow[2], 60);
    EXPECT_EQ(s.RoiHigh[2], 90);
    EXPECT_EQ(s.RoiLow[3], 100);
    EXPECT_EQ(s.RoiHigh[3], 120);
    EXPECT_EQ(ComData->McaSetup.RoiHigh[2], 90); // the live slot: also in the template
    EXPECT_EQ(MainForm->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(MainForm->RoiCounter, 3);
    EXPECT_EQ(s.RoiDisplay, 1);
    ASSERT_TRUE(frmTrend);
    // Page 0 of the trend window mirrors ROI 2 at index 2, while RoiShown and the list box use
    // index 1 for that ROI.
    EXPECT_EQ(frmTrend->Pages[0].RoiLow[2], 60);
    EXPECT_EQ(frmTrend->Pages[0].RoiHigh[2], 90);
    EXPECT_EQ(frmTrend->RoiShown[0][1], 1);
    EXPECT_EQ(frmTrend->RoiHasData[0][1], 1);
    EXPECT_EQ(frmTrend->CheckListBox1->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(MainForm->findChild<QLineEdit *>("DispLchEdit")->text(), "100");
    EXPECT_EQ(MainForm->findChild<QLineEdit *>("DispRchEdit")->text(), "120");

    // Without the auto sequence every pair redefines the same ROI.
    MainForm->findChild<QCheckBox *>("AutoRoiCheck")->setChecked(false);
    // With the auto sequence off, both pairs go to ROI 4, the one after the last defined, so ROI 5
    // stays empty.
    Define(200, 210);
    Define(300, 310);
    EXPECT_EQ(s.RoiLow[4], 300);
    EXPECT_EQ(s.RoiHigh[4], 310);
    EXPECT_EQ(s.RoiHigh[5], 0);
}

TEST_F(MainRoi, RoiSeventeenIsNotMirroredAndRoiNinetyNineSaturates)
{
    // Counter 16 sends the pair to ROI 17, beyond the TrendRois entries, so no trend entry is
    // shown.
    MainForm->RoiCounter = 16;
    Define(10, 20);
    EXPECT_EQ(Shown().RoiHigh[17], 20);
    for (int i = 0; i < hal::TrendRois; ++i)
        EXPECT_EQ(frmTrend->RoiShown[0][std::size_t(i)], 0) << i;

    // From 98 the pair becomes ROI 99, the counter stays at 98 (combo index 98), and later pairs
    // keep overwriting ROI 99.
    MainForm->RoiCounter = 98;
    Define(30, 40);
    EXPECT_EQ(MainForm->RoiCounter, 98);
    EXPECT_EQ(MainForm->ComboBox1->currentIndex(), 98);
    Define(50, 60); // the next pair redefines ROI 99
    EXPECT_EQ(Shown().RoiLow[99], 50);
    EXPECT_EQ(Shown().RoiHigh[99], 60);
}

TEST_F(MainRoi, ClearCurrentAndAllAlsoClearTheLiveTemplateFromAFileSlot)
{
    Define(10, 20);
    Define(30, 40);
    // Selecting combo index 0 makes ROI 1 current and moves the cursor to its low channel, 10.
    MainForm->ComboBox1->setCurrentIndex(0); // ROI 1 current, cursor to its left channel
    EXPECT_EQ(Shown().CurrentRoi, 1);
    EXPECT_EQ(ComData->Views[1].Cursor, 10);

    AnswerClear(false, false); // cancel: nothing
    Clear->click();
    EXPECT_EQ(Shown().RoiHigh[1], 20);

    // Clearing the current ROI empties ROI 1 in the slot, the template and the trend page, keeps
    // ROI 2, and the counter becomes 2.
    AnswerClear(false);
    Clear->click();
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Kind, "modal");
    EXPECT_EQ(Shown().RoiHigh[1], 0);
    EXPECT_EQ(ComData->McaSetup.RoiHigh[1], 0);
    EXPECT_EQ(frmTrend->RoiShown[0][0], 0);
    EXPECT_EQ(Shown().RoiHigh[2], 40);
    EXPECT_EQ(MainForm->RoiCounter, 2);

    // All ROIs while the work slot is displayed: the live template empties too.
    MainForm->SelectSPC(0);
    ASSERT_EQ(ComData->CurSlot, 0);
    ComData->Slots[0].RoiLow[5] = 5;
    ComData->Slots[0].RoiHigh[5] = 9;
    AnswerClear(true);
    Clear->click();
    EXPECT_EQ(ComData->Slots[0].RoiHigh[5], 0);
    EXPECT_EQ(ComData->McaSetup.RoiHigh[2], 0);
    EXPECT_EQ(frmTrend->Pages[0].RoiHigh[2], 0);
    EXPECT_EQ(frmTrend->RoiShown[0][1], 0);
    EXPECT_EQ(MainForm->RoiCounter, 0);
    EXPECT_EQ(MainForm->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(ComData->McaSetup.CurrentRoi, 1);
}

TEST_F(MainRoi, TypedChannelSetsAPointOrWarnsAtTheChannelCount)
{
    auto *lch = MainForm->findChild<QLineEdit *>("DispLchEdit");
    // The letter is dropped, leaving "4", and typing marks a ROI edit as active.
    Type(lch, "4a");
    EXPECT_EQ(lch->text(), "4");
    EXPECT_EQ(MainForm->RoiEditActive, 1);

    // 4096 equals the channel count, so Return warns with Msg(10), resets the field to "0" and
    // records no point.
    Type(lch, "4096");
    QTest::keyClick(lch, Qt::Key_Return);
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Title, "Input error");
    EXPECT_EQ(Prompter.Asked.back().Text, MainForm->Msg(10));
    EXPECT_EQ(lch->text(), "0");
    EXPECT_EQ(MainForm->View().State.RoiStartPending, '0');

    // 4095 becomes a pending start point; 4000 then closes ROI 1 as [4000, 4095].
    Type(lch, "4095");
    QTest::keyClick(lch, Qt::Key_Return);
    EXPECT_EQ(MainForm->View().State.RoiStartPending, '1');
    EXPECT_EQ(MainForm->View().State.RoiStartCh, 4095);
    Type(lch, "4000");
    QTest::keyClick(lch, Qt::Key_Return);
    EXPECT_EQ(Shown().RoiLow[1], 4000);
    EXPECT_EQ(Shown().RoiHigh[1], 4095);
}

TEST_F(MainRoi, OverlappingRoisUnderTheCursorSelectTheHighestNumber)
{
    hal::SlotSettings &s = Shown();
    // ROI 3 covers [10, 100] and ROI 7 covers [50, 60]; channel 55 lies in both and selects 7, the
    // higher number, while channel 20 lies only in ROI 3.
    s.RoiLow[3] = 10;
    s.RoiHigh[3] = 100;
    s.RoiLow[7] = 50;
    s.RoiHigh[7] = 60;
    s.RoiColor[7] = 99; // out of the palette: the edits still show, in black
    s.RoiDisplay = 1;
    ComData->Views[1].Cursor = 55;
    MainForm->SelectRoiAtCursor(1);
    EXPECT_EQ(s.CurrentRoi, 7);
    EXPECT_EQ(MainForm->ComboBox1->currentIndex(), 6);
    EXPECT_EQ(MainForm->findChild<QLineEdit *>("DispLchEdit")->text(), "50");
    ComData->Views[1].Cursor = 20;
    MainForm->SelectRoiAtCursor(1);
    EXPECT_EQ(s.CurrentRoi, 3);
    // With the ROI display off, the cursor at 55 no longer changes the current ROI from 3.
    s.RoiDisplay = 0;
    ComData->Views[1].Cursor = 55;
    MainForm->SelectRoiAtCursor(1);
    EXPECT_EQ(s.CurrentRoi, 3);
}

} // namespace
