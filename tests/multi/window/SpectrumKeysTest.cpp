// SpectrumKeysTest.cpp - the controller's spectrum window driven by real key and mouse events on
// the offscreen platform: the last channel as the limit of every rightward move, the fifteenth
// marker, the keys that only redraw, Space with and without the comment field, auto-repeat
// releases and DispTimer, characters and editing keys typed into the comment field, Shift with
// minus on both layouts and its jump question, Delete's marker question from the list, the close,
// and the window's sizes.
#include "SpectrumFixture.h"

#include "KeyPreview.h"
#include "NatChUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

using namespace halmulti;

namespace {

using SpectrumKeys = SpectrumFixture;

// A press in the paint box gives the arrow keys their list box.
void FocusList()
{
    QTest::mouseClick(MainForm->SPCPntBox, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([] { return MainForm->ListBox1->hasFocus(); }));
}

int32_t Cursor() { return ComData->Views[1].Cursor; }

TEST_F(SpectrumKeys, EveryRightwardMoveStopsAtTheLastChannel)
{
    FocusList();
    hal::ViewParams &v = ComData->Views[1];
    v.Cursor = 1020;
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(MainForm->ListBox1, Qt::Key_Right);
    EXPECT_EQ(Cursor(), 1023);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Period);
    EXPECT_EQ(Cursor(), 1023);
    v.Cursor = 1019;
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Greater, Qt::ShiftModifier);
    EXPECT_EQ(Cursor(), 1023);
    QTest::mouseClick(MainForm->EndChnLbl, Qt::LeftButton);
    EXPECT_EQ(Cursor(), 1023);
    // The pointer: the last valid column maps to the last channel, not beyond.
    const int w = MainForm->SPCPntBox->width();
    QTest::mouseClick(MainForm->SPCPntBox, Qt::LeftButton, Qt::NoModifier, QPoint(w - 3, 10));
    EXPECT_EQ(Cursor(), 1023);
    // Left and ',' stop at 0.
    v.Cursor = 1;
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Left);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Left);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Comma);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_GE(v.Start, 0);
}

TEST_F(SpectrumKeys, TheFifteenthMarkerBeepsIntoEntryFourteen)
{
    const QPoint at(40, 10);
    for (int k = 0; k < 16; ++k) {
        ComData->Views[1].Cursor = 100 + k;
        QTest::mouseClick(MainForm->SPCPntBox, Qt::RightButton, Qt::NoModifier, at);
    }
    EXPECT_EQ(MainForm->MarkerCount, 14);
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(MainForm->MarkerCh[13], 113);
    EXPECT_EQ(MainForm->MarkerCh[14], 115);
    EXPECT_EQ(MainForm->MarkerOn[15], '0');
    // Insert sets a marker at the cursor too.
    FocusList();
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Insert);
    EXPECT_EQ(Beeps, 3);
    // Shown again, the old markers stay and the next one replaces entry 0.
    MainForm->close();
    MainForm->show();
    ASSERT_TRUE(WaitFor([] { return ComData->SpectrumShown == 1; }));
    EXPECT_EQ(MainForm->MarkerCount, 0);
    EXPECT_EQ(MainForm->MarkerOn[14], '1');
}

TEST_F(SpectrumKeys, FunctionKeysWithoutActionOnlyRedraw)
{
    FocusList();
    TComData &d = *ComData;
    const int step = d.VfsStep;
    const auto s0 = d.Slots[0].AutoScale;
    const auto line = d.Slots[0].LineMode;
    const hal::ViewParams before = d.Views[1];
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12}) {
        MainForm->Label9->setText(QStringLiteral("x")); // the redraw's re-initialisation fills it again
        QTest::keyClick(MainForm->ListBox1, Qt::Key(key));
        EXPECT_EQ(MainForm->Label9->text(), "1024") << key;
    }
    EXPECT_EQ(d.VfsStep, step);
    EXPECT_EQ(d.Slots[0].AutoScale, s0);
    EXPECT_EQ(d.Slots[0].LineMode, line);
    EXPECT_EQ(d.Views[1].Start, before.Start);
    EXPECT_EQ(d.Views[1].Width, before.Width);
    EXPECT_EQ(d.Views[1].Cursor, before.Cursor);
    // F8 switches the scale type, Page Down steps the scale.
    QTest::keyClick(MainForm->ListBox1, Qt::Key_F8);
    EXPECT_EQ(d.Views[0].Linear, 0);
    EXPECT_EQ(d.Slots[0].LogDecades, 6);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_PageDown);
    EXPECT_EQ(d.Slots[0].LogDecades, 7);
    // F6 halves the view around the cursor, inside the memory.
    QTest::keyClick(MainForm->ListBox1, Qt::Key_F6);
    EXPECT_EQ(d.Views[1].Width, 512);
    EXPECT_GE(d.Views[1].Start, 0);
    EXPECT_LE(d.Views[1].Start + d.Views[1].Width, 1024);
}

TEST_F(SpectrumKeys, SpaceTogglesTheNaturalChannelWindowUnlessACommentIsTyped)
{
    MainForm->edtCmnt->clear();
    MainForm->edtCmnt->setFocus();
    ASSERT_TRUE(WaitFor([] { return MainForm->edtCmnt->hasFocus(); }));
    QTest::keyClicks(MainForm->edtCmnt, QStringLiteral("a b"));
    EXPECT_EQ(MainForm->edtCmnt->text(), "a b");
    EXPECT_TRUE(!MainForm->FrmNaturalCh || MainForm->FrmNaturalCh->Shown == 0);
    // Without the comment field's focus Space opens the window for the cursor, and closes it.
    FocusList();
    ComData->Views[1].Cursor = 300;
    ComData->Spectra[1][300] = 4321;
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Space);
    ASSERT_NE(MainForm->FrmNaturalCh, nullptr);
    EXPECT_EQ(MainForm->FrmNaturalCh->Shown, 1);
    EXPECT_EQ(MainForm->FrmNaturalCh->StringGrid->columnCount(), 2); // no overlap column
    EXPECT_EQ(MainForm->FrmNaturalCh->StringGrid->item(6, 1)->text().trimmed(), "4321");
    MainForm->ListBox1->setFocus();
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Space);
    EXPECT_EQ(MainForm->FrmNaturalCh->Shown, 0);
}

// Characters typed into the comment field are the comment's alone: no cursor step, no automatic
// full scale switch, no jump question; function and paging keys keep acting from there.
TEST_F(SpectrumKeys, TypingACommentMovesNothing)
{
    MainForm->activateWindow();
    MainForm->edtCmnt->clear();
    MainForm->edtCmnt->setFocus();
    ASSERT_TRUE(WaitFor([] { return MainForm->edtCmnt->hasFocus(); }));
    ComData->Views[1].Cursor = 500;
    const hal::ViewParams before = ComData->Views[1];
    const int16_t autoScale = ComData->Slots[0].AutoScale;
    Prompter.Asked.clear();
    QTest::keyClicks(MainForm->edtCmnt, QStringLiteral("a.b,c<d>e o"));
    QTest::keyClick(MainForm->edtCmnt, Qt::Key_Underscore, Qt::ShiftModifier);
    QTest::keyClick(MainForm->edtCmnt, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(MainForm->edtCmnt->text(), "a.b,c<d>e o_/");
    EXPECT_EQ(hal::GetText(ComData->ConnRecords[1].FileComment), "a.b,c<d>e o_/");
    EXPECT_EQ(Cursor(), 500);
    EXPECT_EQ(ComData->Views[1].Start, before.Start);
    EXPECT_EQ(ComData->Views[1].Width, before.Width);
    EXPECT_EQ(ComData->Slots[0].AutoScale, autoScale);
    EXPECT_TRUE(Prompter.Asked.empty()) << Prompter.Asked.front().Title.toStdString();
    QTest::keyClick(MainForm->edtCmnt, Qt::Key_F8);
    EXPECT_EQ(ComData->Views[0].Linear, 0);
    QTest::keyClick(MainForm->edtCmnt, Qt::Key_F6);
    EXPECT_EQ(ComData->Views[1].Width, before.Width / 2);
    EXPECT_TRUE(MainForm->edtCmnt->hasFocus());
    // Out of the field, the same characters step the cursor again.
    FocusList();
    ComData->Views[1].Cursor = 500;
    QTest::keyClicks(MainForm->ListBox1, QStringLiteral(".."));
    EXPECT_EQ(Cursor(), 502);
}

TEST_F(SpectrumKeys, AutoRepeatReleasesKeepTheFastRepaintUntilTheRealRelease)
{
    ComData->Slots[0].RefreshInterval = 5; // below 100: taken as 100
    FocusList();
    const int32_t start = Cursor();
    QWidget *list = MainForm->ListBox1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_TRUE(MainForm->DispTimer.isActive());
    EXPECT_EQ(MainForm->DispTimer.interval(), 1);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(list, &repeatUp);
        QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(list, &repeatDown);
        EXPECT_EQ(MainForm->DispTimer.interval(), 1);
        EXPECT_EQ(MainForm->ArrowHeld, 1);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    EXPECT_EQ(MainForm->ArrowHeld, 0);
    EXPECT_TRUE(MainForm->DispTimer.isActive());
    EXPECT_EQ(MainForm->DispTimer.interval(), 100);
    EXPECT_EQ(Cursor(), start + 4);

    // The window manager's close stops the timer with the window.
    MainForm->close();
    EXPECT_FALSE(MainForm->DispTimer.isActive());
    EXPECT_EQ(ComData->SpectrumShown, 0);
}

TEST_F(SpectrumKeys, ShiftWithMinusOnUsAndJapaneseLayouts)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Jump;
    };
    const Case cases[] = {{Qt::Key_Underscore, Qt::ShiftModifier, true},
                          {Qt::Key_Minus, Qt::ShiftModifier, true},
                          {Qt::Key_Equal, Qt::ShiftModifier, true}, // Japanese layout
                          {Qt::Key_Minus, Qt::NoModifier, false},
                          {Qt::Key_Equal, Qt::NoModifier, false},
                          {Qt::Key_Plus, Qt::ShiftModifier, false}};
    for (const Case &c : cases)
        EXPECT_EQ(hal::IsShiftMinus(c.Key, c.Mods), c.Jump) << c.Key;
    // The controller's window redraws on the minus key of either layout, and ignores '=' alone.
    FocusList();
    for (const Case &c : cases) {
        if (c.Key == Qt::Key_Plus)
            continue;
        MainForm->Label9->setText(QStringLiteral("x"));
        QTest::keyClick(MainForm->ListBox1, Qt::Key(c.Key), c.Mods);
        const bool redrawn = MainForm->Label9->text() == "1024";
        EXPECT_EQ(redrawn, c.Key != Qt::Key_Equal || c.Jump) << c.Key;
    }
}

// The jump question is asked from either layout's Shift with minus, never from minus or '=' alone.
TEST_F(SpectrumKeys, ShiftWithMinusOpensTheCursorJumpDialog)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Asks;
    };
    const Case cases[] = {{Qt::Key_Underscore, Qt::ShiftModifier, true},
                          {Qt::Key_Equal, Qt::ShiftModifier, true}, // Japanese layout
                          {Qt::Key_Minus, Qt::NoModifier, false},
                          {Qt::Key_Equal, Qt::NoModifier, false}};
    FocusList();
    for (const Case &c : cases) {
        Prompter.Asked.clear();
        Prompter.Answers.clear();
        win::ScriptedPrompter::Answer jump;
        jump.Result = QDialog::Accepted;
        jump.Fill = [](QDialog &d) { d.findChildren<QLineEdit *>()[0]->setText(QStringLiteral("700")); };
        Prompter.Push(jump);
        ComData->Views[1].Cursor = 10;
        QTest::keyClick(MainForm->ListBox1, Qt::Key(c.Key), c.Mods);
        const bool asked = !Prompter.Asked.empty() && Prompter.Asked.back().Kind == "modal" &&
                           Prompter.Asked.back().Title == "Curs Jump";
        EXPECT_EQ(asked, c.Asks) << c.Key;
        EXPECT_EQ(Cursor(), c.Asks ? 700 : 10) << c.Key;
    }
}

// Delete clears the markers after the question, from the paint box's list and from the comment
// field alike.
TEST_F(SpectrumKeys, DeleteAsksTheClearMarkerQuestionFromTheList)
{
    FocusList();
    MainForm->MarkerOn[4] = '1';
    MainForm->MarkerCh[4] = 77;
    MainForm->MarkerCount = 5;
    Prompter.Asked.clear();
    Prompter.PushButton(win::BtnCancel);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Delete);
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked.back().Title, "Clear mark");
    EXPECT_EQ(Prompter.Asked.back().Text, "All Mark Clear ＯＫ？");
    EXPECT_EQ(MainForm->MarkerOn[4], '1');
    Prompter.PushButton(win::BtnOk);
    QTest::keyClick(MainForm->ListBox1, Qt::Key_Delete);
    EXPECT_EQ(MainForm->MarkerOn[4], '0');
    EXPECT_EQ(MainForm->MarkerCount, 0);
}

TEST_F(SpectrumKeys, EditingKeysInTheCommentFieldAreTheFieldsAlone)
{
    MainForm->activateWindow();
    MainForm->edtCmnt->setText(QStringLiteral("12345"));
    MainForm->edtCmnt->setFocus();
    ASSERT_TRUE(WaitFor([] { return MainForm->edtCmnt->hasFocus(); }));
    MainForm->edtCmnt->setCursorPosition(1);
    ComData->Views[1].Cursor = 500;
    const int16_t step = ComData->VfsStep;
    const int markers = MainForm->MarkerCount;
    Prompter.Asked.clear();
    // Press and release each: the window acts on presses (arrows) and on releases (the rest).
    QLineEdit *field = MainForm->edtCmnt;
    QTest::keyClick(field, Qt::Key_Delete);    // "1345"
    QTest::keyClick(field, Qt::Key_Right);     // after "13"
    QTest::keyClick(field, Qt::Key_Backspace); // "145"
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier); // selects "5"
    QTest::keyClick(field, Qt::Key_Delete);                  // "14"
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home})
        QTest::keyClick(field, key);
    EXPECT_EQ(field->text(), "14");
    EXPECT_TRUE(Prompter.Asked.empty()) << Prompter.Asked.front().Title.toStdString();
    EXPECT_EQ(MainForm->MarkerCount, markers);
    EXPECT_EQ(ComData->VfsStep, step);
    EXPECT_EQ(Cursor(), 500);
    EXPECT_FALSE(MainForm->DispTimer.isActive());
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(SpectrumKeys, MinimumSizeAndPaintBoxFormulas)
{
    MainForm->resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(MainForm->width(), TMainForm::MinWidth);
    EXPECT_GE(MainForm->height(), TMainForm::MinHeight);
    for (const QSize size : {QSize(700, 480), QSize(900, 600)}) {
        MainForm->resize(size);
        QApplication::processEvents();
        const QWidget *p2 = MainForm->Panel2;
        const int w = MainForm->width() - (MainForm->Panel8->x() + MainForm->SPCPntBox->x()) -
                      MainForm->Panel6->width() - 10;
        const int h = int(MainForm->height() - (p2->y() + 2.0 * p2->height() + 2.5 * MainForm->StatusBar1->height()));
        EXPECT_EQ(MainForm->SPCPntBox->width(), w);
        EXPECT_EQ(MainForm->SPCPntBox->height(), h);
        EXPECT_EQ(MainForm->Image1.size(), MainForm->SPCPntBox->size());
        // The paint box and its readouts stay inside the window's client area.
        const QRect chn = MainForm->pnlDispChn->geometry().translated(MainForm->Panel8->pos());
        EXPECT_LE(chn.bottom(), MainForm->centralWidget()->height());
    }
}

} // namespace
