// The main window's keys, driven by real key events on the offscreen platform: the key preview,
// ROI points and markers from the keyboard, and the settings only keys reach.
#include "MainFormFixture.h"

#include "CpyTextDataDlg.h"
#include "NatChUnit.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>

using namespace halmon;

namespace {

// Each test starts from a Quissa slot with 1024 PHA channels, an active main window, a beep
// counter and an empty question log, so every key below goes through the window's real key
// handling.
class MainKeys : public MainFormFixture {
protected:
    // Counts calls to the beep seam installed in SetUp; the tests compare it before and after a
    // key instead of reading an absolute value.
    int Beeps = 0;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        CopyLanguageFile();
        // A threshold of 0 here is what makes the first Shift+F10 question offer 1000 in
        // ThreshAndTimeoutAnswersAreCheckedBeforeTheyAreStored.
        WriteInf(mcasim::Model::Quissa, '0', [](hal::SlotSettings &s) {
            s.PhaChannels = 1024;
            s.VerticalScale = 0;
            s.Thresh = 0;
        });
        StartForms(int(mcasim::Model::Quissa));
        // Replaces the beep with a counter, so a refused answer or a full marker list shows up as
        // a number.
        ComData->Seams.Beep = [this](unsigned) { ++Beeps; };
        // Questions asked while the forms started are dropped, so tests that check Prompter.Asked
        // see only their own.
        Prompter.Asked.clear();
        // QTest key clicks follow the focus, and focus needs an active window; the assert stops
        // the test if the window never becomes active.
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }

    // A key typed with the focus on `w` (the window's plot when none is given).
    void Key(Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier, QWidget *w = nullptr)
    {
        // Without an explicit widget the key goes to the plot, where the window's view keys act.
        if (!w)
            w = MainForm->SPCPntBox;
        // Focus is set before the click, so the key reaches the widget the same way a typed key
        // would.
        w->setFocus();
        QTest::keyClick(w, key, mod);
    }

    // Queues one answer for the next input question, then presses the key with Shift; ok=false
    // answers as Cancel, with the text left unused.
    void ShiftF(Qt::Key key, const QString &answer, bool ok = true)
    {
        win::ScriptedPrompter::Answer a;
        a.Accept = ok;
        a.Text = answer;
        Prompter.Push(a);
        Key(key, Qt::ShiftModifier);
    }
};

TEST_F(MainKeys, SpaceReachesTheNaturalChannelWindowWhateverHasTheFocus)
{
    ASSERT_TRUE(FrmNaturalCh);
    // Space on a focused push button would normally click it; the empty question log shows that
    // Start did not run.
    Key(Qt::Key_Space, Qt::NoModifier, MainForm->Button15); // not a click on Start
    EXPECT_EQ(FrmNaturalCh->Shown, 1);
    EXPECT_TRUE(Prompter.Asked.empty());
    // A second Space toggles the window off (Shown 1 to 0), and CurSlot staying 1 shows the
    // focused slot button was not pressed either.
    Key(Qt::Key_Space, Qt::NoModifier, MainForm->SlotButtons[0]);
    EXPECT_EQ(FrmNaturalCh->Shown, 0);
    EXPECT_EQ(ComData->CurSlot, 1);

    // A release from auto-repeat is not a key of its own.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    // The release is sent directly with no press before it, and its auto-repeat flag is set, so it
    // must not toggle the window again.
    MainForm->SPCPntBox->setFocus();
    QApplication::sendEvent(MainForm->SPCPntBox, &repeat);
    EXPECT_EQ(FrmNaturalCh->Shown, 0);

    // Space in the comment edit belongs to the comment.
    Key(Qt::Key_Space, Qt::NoModifier, MainForm->edtCmnt);
    EXPECT_EQ(FrmNaturalCh->Shown, 0);
}

TEST_F(MainKeys, InsertSetsRoiPointsAndMarkersDeleteClearsOnlyTheDisplayedGroup)
{
    // RightButtonFunc '0' puts Insert in ROI mode: the first press sets the start point at 100 and
    // the second closes ROI 1 as [100, 140].
    ComData->Slots[1].RightButtonFunc = '0';
    ComData->Views[1].Cursor = 100;
    Key(Qt::Key_Insert);
    ComData->Views[1].Cursor = 140;
    Key(Qt::Key_Insert);
    EXPECT_EQ(ComData->Slots[1].RoiLow[1], 100);
    EXPECT_EQ(ComData->Slots[1].RoiHigh[1], 140);

    ComData->Slots[1].RightButtonFunc = '1';
    // Marker group 0 gets a count of 3, so the test can check later that Delete leaves other
    // groups alone.
    MainForm->MarkerCount[0] = 3;
    // Fifteen presses at channels 10 to 24 in marker mode: the count stops at 14 with a single
    // beep, and the last press's channel 24 is stored in entry 14.
    for (int i = 0; i < 15; ++i) {
        ComData->Views[1].Cursor = 10 + i;
        Key(Qt::Key_Insert);
    }
    EXPECT_EQ(Beeps, 1); // the fifteenth entry is reused
    EXPECT_EQ(MainForm->MarkerCount[1], 14);
    EXPECT_EQ(MainForm->View().State.MarkerCh[14][1], 24);

    // Cancel is queued first: the first Delete asks and changes nothing, and the second Delete,
    // answered OK, clears group 1.
    Prompter.PushButton(win::BtnCancel);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Text, "All Mark Clear OK ?");
    EXPECT_EQ(MainForm->MarkerCount[1], 14);
    Prompter.PushButton(win::BtnOk);
    Key(Qt::Key_Delete);
    EXPECT_EQ(MainForm->MarkerCount[1], 0);
    EXPECT_EQ(MainForm->View().State.MarkerOn[1][3], '0');
    EXPECT_EQ(MainForm->MarkerCount[0], 3);
}

TEST_F(MainKeys, ThreshAndTimeoutAnswersAreCheckedBeforeTheyAreStored)
{
    // The test depends on this setup having ZeroGainMode 1.
    ASSERT_EQ(ComData->ZeroGainMode, 1);
    // Because the stored threshold is 0, the question offers 1000, and 1000 is what ends up stored
    // even though the answer is 5000.
    ShiftF(Qt::Key_F10, "5000");
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Title, "THRESH Setting");
    EXPECT_EQ(Prompter.Asked[0].Value, "1000"); // 0 or less asks with 1000
    EXPECT_EQ(ComData->McaSetup.Thresh, 1000);
    // Each row gives an answer, whether it is accepted, the threshold expected afterwards and the
    // beeps it adds: 0 and 4095 are stored, 70000 is not stored and does not beep, "12a" beeps,
    // and an empty answer or Cancel leave the value as it was.
    const struct {
        const char *Answer;
        bool Ok;
        int16_t Stored;
        int BeepsAdded;
    } thresh[] = {{"0", true, 0, 0},       {"4095", true, 4095, 0}, {"70000", true, 1000, 0},
                  {"12a", true, 1000, 1},  {"", true, 1000, 0},     {"5", false, 1000, 0}};
    for (const auto &c : thresh) {
        // Resetting to 1000 before every row makes "not stored" show as 1000.
        ComData->McaSetup.Thresh = 1000;
        const int before = Beeps;
        ShiftF(Qt::Key_F10, c.Answer, c.Ok);
        EXPECT_EQ(ComData->McaSetup.Thresh, c.Stored) << c.Answer;
        EXPECT_EQ(Beeps - before, c.BeepsAdded) << c.Answer;
    }

    // The rows run in order with no reset, so each expected value carries over from the row
    // before: 200 stays until "1600" is stored, then "250" replaces it; 0, 1601, out-of-range and
    // non-numeric answers beep, and an empty answer does not.
    const struct {
        const char *Answer;
        int16_t Stored;
        int BeepsAdded;
    } timeout[] = {{"0", 200, 1},    {"32768", 200, 1}, {"99999999999999", 200, 1}, {"2a", 200, 1}, {"", 200, 0},
                   {"1601", 200, 1}, {"1600", 1600, 0}, {"250", 250, 0}};
    for (const auto &c : timeout) {
        const int before = Beeps;
        ShiftF(Qt::Key_F11, c.Answer);
        EXPECT_EQ(ComData->McaSetup.LinkTimeout, c.Stored) << c.Answer;
        EXPECT_EQ(Beeps - before, c.BeepsAdded) << c.Answer;
    }
    // An accepted timeout reaches the displayed slot as well as McaSetup.
    EXPECT_EQ(ComData->Slots[1].LinkTimeout, 250);
    EXPECT_EQ(MainForm->StatusBar1->currentMessage(), "Unconnect NETWORK MCA");

    // F11 without Shift, and F1 while Start is locked, do nothing.
    Key(Qt::Key_F11);
    MainForm->Button15->setEnabled(false);
    Key(Qt::Key_F1);
    // Every row of both tables asked once, plus the first question: 1 + 6 + 8 = 15, so neither the
    // plain F11 nor the F1 with Start disabled asked anything.
    EXPECT_EQ(Prompter.Asked.size(), 1u + std::size(thresh) + std::size(timeout));
}

// F1 is the bare start: it sends no clear mode, so the acquisition goes on as the clear mode sent
// last says (here Run > Start > MEM,RT,LT no clear: counts and times continue). The Start button
// sends "clear memory and times" first.
TEST_F(MainKeys, F1StartsWithTheClearModeSentLastAndTheStartButtonClearsFirst)
{
    MainForm->Action("Connect1")->trigger();
    // Connecting runs in the background; the test waits up to 10000 ms for it to end.
    ASSERT_TRUE(WaitFor([] { return !MainForm->Connecting(); }, 10000));
    ASSERT_EQ(ComData->Connected, 1);
    // Copies the bytes of every command the simulator logged from index `from` onward.
    auto sentSince = [this](std::size_t from) {
        std::vector<std::string> out;
        const auto log = Sim.Log(Inst);
        for (std::size_t k = from; k < log.size(); ++k)
            out.push_back(log[k].Bytes);
        return out;
    };
    auto sent = [](const std::vector<std::string> &log, const char *command) {
        return std::find(log.begin(), log.end(), std::string(command)) != log.end();
    };
    // Counts the clear-mode commands, which have 'm' or 'N' as their second character, such as
    // "$m0;" and "$N0;".
    auto clearModes = [](const std::vector<std::string> &log) {
        return std::count_if(log.begin(), log.end(), [](const std::string &c) { return c[1] == 'm' || c[1] == 'N'; });
    };

    // The acquisition starts with the no-clear mode, runs 5 s and is then stopped with F2, so
    // RealTime is at 5.
    MainForm->Action("MEMRTLTnoclear1")->trigger();
    ASSERT_TRUE(WaitForCommands());
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    Sim.AdvanceClock(5.0);
    Key(Qt::Key_F2);
    ASSERT_TRUE(WaitForCommands());
    ASSERT_FALSE(Sim.State(Inst).Acquiring);

    // Marks the log size, so only the commands F1 sends are checked.
    std::size_t mark = Sim.Log(Inst).size();
    Key(Qt::Key_F1);
    ASSERT_TRUE(WaitForCommands());
    auto log = sentSince(mark);
    EXPECT_TRUE(sent(log, "$G;"));
    EXPECT_EQ(clearModes(log), 0);
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    Sim.AdvanceClock(5.0);
    // 5 s before the stop plus 5 s after F1 gives 10, which shows F1 cleared nothing.
    EXPECT_NEAR(Sim.State(Inst).RealTime, 10.0, 1e-6); // continued
    Key(Qt::Key_F2);
    ASSERT_TRUE(WaitForCommands());

    mark = Sim.Log(Inst).size();
    QTest::mouseClick(MainForm->Button15, Qt::LeftButton);
    ASSERT_TRUE(WaitForCommands());
    log = sentSince(mark);
    ASSERT_TRUE(sent(log, "$m0;") && sent(log, "$N0;") && sent(log, "$G;"));
    // The iterators are compared in log order: "$N0;" has to be sent before "$G;".
    EXPECT_LT(std::find(log.begin(), log.end(), "$N0;"), std::find(log.begin(), log.end(), "$G;"));
    EXPECT_NEAR(Sim.State(Inst).RealTime, 0.0, 1e-6); // cleared
}

TEST_F(MainKeys, ListBoxArrowsMoveTheCursorAndStepTheScale)
{
    ComData->Views[1].Cursor = 0;
    Key(Qt::Key_Left, Qt::NoModifier, MainForm->ListBox1);
    // Left at channel 0 stays at 0, and Right at 1023, the last of the 1024 channels, stays there.
    EXPECT_EQ(ComData->Views[1].Cursor, 0);
    Key(Qt::Key_Right, Qt::NoModifier, MainForm->ListBox1);
    EXPECT_EQ(ComData->Views[1].Cursor, 1);
    // Characters typed into the comment are the comment's; function keys still act from there.
    const int16_t autoScale = ComData->McaSetup.AutoScale;
    for (Qt::Key key : {Qt::Key_Period, Qt::Key_Comma, Qt::Key_Less, Qt::Key_Greater, Qt::Key_O})
        Key(key, Qt::NoModifier, MainForm->edtCmnt);
    EXPECT_EQ(ComData->Views[1].Cursor, 1);
    EXPECT_EQ(ComData->McaSetup.AutoScale, autoScale);
    // Shift+underscore from the comment field opens no question, while from the plot it opens the
    // cursor jump dialog.
    Key(Qt::Key_Underscore, Qt::ShiftModifier, MainForm->edtCmnt);
    EXPECT_TRUE(Prompter.Asked.empty());
    // Period sent from the list box moves the cursor right, from 1 to 2, which shows the earlier
    // periods stayed in the comment field.
    Key(Qt::Key_Period, Qt::NoModifier, MainForm->ListBox1);
    EXPECT_EQ(ComData->Views[1].Cursor, 2);
    ComData->Views[1].Cursor = 1023;
    Key(Qt::Key_Right, Qt::NoModifier, MainForm->ListBox1);
    EXPECT_EQ(ComData->Views[1].Cursor, 1023);

    ComData->Slots[1].RoiDisplay = 1;
    // Keypad star toggles the ROI display from 1 to 0; while AdcPanelOpen is true the same key
    // leaves it at 0.
    Key(Qt::Key_Asterisk, Qt::KeypadModifier, MainForm->ListBox1);
    EXPECT_EQ(ComData->Slots[1].RoiDisplay, 0);

    MainForm->AdcPanelOpen = true;
    Key(Qt::Key_Asterisk, Qt::KeypadModifier, MainForm->ListBox1);
    EXPECT_EQ(ComData->Slots[1].RoiDisplay, 0);
    MainForm->AdcPanelOpen = false;
}

TEST_F(MainKeys, EditingKeysInATextFieldAreTheFieldsAlone)
{
    ComData->Slots[1].RightButtonFunc = '0';
    ComData->McaSetup.RightButtonFunc = '0';
    ComData->Views[1].Cursor = 100;
    for (QLineEdit *field : {MainForm->edtCmnt, MainForm->DispLchEdit}) {
        const std::string name = field->objectName().toStdString();
        // Starting from "12345" with the cursor after "1", the keys below leave "14"; the trailing
        // comments trace the text after each key.
        field->setText(QStringLiteral("12345"));
        field->setFocus();
        // The keys are typed only after the field holds the focus, so they cannot reach the plot
        // instead.
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); })) << name;
        field->setCursorPosition(1);
        const int16_t decades = ComData->McaSetup.LogDecades;
        const int16_t step = ComData->VfsStep;
        const int32_t low = ComData->Slots[1].RoiLow[1];
        Prompter.Asked.clear();
        // Press and release each: the window acts on presses (arrows) and on releases (the rest).
        QTest::keyClick(field, Qt::Key_Delete);    // "1345"
        QTest::keyClick(field, Qt::Key_Right);     // after "13"
        QTest::keyClick(field, Qt::Key_Backspace); // "145"
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier); // selects "5"
        QTest::keyClick(field, Qt::Key_Delete);                  // "14"
        // Each of these keys has a view action outside a field; in the field none of them may
        // start a ROI point, change the scale or move the cursor.
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down,
                            Qt::Key_Home})
            QTest::keyClick(field, key);
        EXPECT_EQ(field->text(), "14") << name;
        EXPECT_TRUE(Prompter.Asked.empty()) << name << ": " << Prompter.Asked.front().Title.toStdString();
        EXPECT_EQ(ComData->McaSetup.LogDecades, decades) << name;
        EXPECT_EQ(ComData->VfsStep, step) << name;
        EXPECT_EQ(ComData->Slots[1].RoiLow[1], low) << name;
        // '0' shows that Insert did not record a first ROI point.
        EXPECT_EQ(MainForm->View().State.RoiStartPending, '0') << name;
        EXPECT_EQ(ComData->Views[1].Cursor, 100) << name;
        EXPECT_TRUE(field->hasFocus()) << name;
    }
    // Function keys keep their commands from a field.
    const int linear = ComData->Views[1].Linear;
    // F8 from the comment field still switches the linear/log setting.
    Key(Qt::Key_F8, Qt::NoModifier, MainForm->edtCmnt);
    EXPECT_NE(ComData->Views[1].Linear, linear);
    // Out of the fields, the same keys act on the view.
    Prompter.PushButton(win::BtnCancel);
    // On the plot, Delete in ROI mode opens a modal dialog, which is cancelled here.
    Key(Qt::Key_Delete);
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Kind, "modal");
}

TEST_F(MainKeys, ShiftWithMinusJumpsTheCursorOnUsAndJapaneseLayouts)
{
    // US layouts report Shift and minus as the underscore (or minus), Japanese ones as '='.
    for (Qt::Key key : {Qt::Key_Underscore, Qt::Key_Minus, Qt::Key_Equal}) {
        ComData->Views[1].Cursor = 10;
        win::ScriptedPrompter::Answer a;
        // The queued answer fills the jump dialog with 100 and presses OK, so each layout's
        // Shift+minus key has to move the cursor from 10 to 100.
        a.Fill = [](QDialog &dlg) {
            auto &jump = static_cast<hal::TfrmCopyTextData &>(dlg);
            jump.Edit1->setText(QStringLiteral("100"));
            jump.OKBtn->click();
        };
        Prompter.Push(a);
        Key(key, Qt::ShiftModifier);
        EXPECT_EQ(ComData->Views[1].Cursor, 100) << key;
    }
    // '=' alone is another key: no dialog.
    Prompter.Asked.clear();
    // Without Shift, '=' opens nothing.
    Key(Qt::Key_Equal);
    EXPECT_TRUE(Prompter.Asked.empty());
}

} // namespace

namespace {

// Answers like the scripted prompter, but leaves no control focused once the question is gone,
// as a real dialog can when it closes.
class FocusDroppingPrompter : public win::ScriptedPrompter {
public:
    // Each override clears the focus before answering, so the window regains control with no
    // focused widget.
    win::MsgButton MessageBox(win::MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override
    {
        DropFocus();
        return ScriptedPrompter::MessageBox(icon, title, text, buttons);
    }
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        DropFocus();
        return ScriptedPrompter::InputQuery(caption, prompt, value);
    }
    int ExecModal(QDialog &dialog) override
    {
        DropFocus();
        return ScriptedPrompter::ExecModal(dialog);
    }

private:
    // Clears focus only when some widget has it.
    static void DropFocus()
    {
        if (QWidget *w = QApplication::focusWidget())
            w->clearFocus();
    }
};

// For each key that opens a question or dialog, exactly one question is asked, even though focus
// is gone when the dialog ends, and focus stays empty afterwards.
TEST_F(MainKeys, AKeyThatOpensADialogActsOnceWhenTheDialogLeavesNoFocus)
{
    ComData->Slots[1].ClearConfirm = '1';
    const struct {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mod;
        char RightButton;
    } cases[] = {{"Delete, ROI mode", Qt::Key_Delete, Qt::NoModifier, '0'},
                 {"Delete, marker mode", Qt::Key_Delete, Qt::NoModifier, '1'},
                 {"Shift+-", Qt::Key_Minus, Qt::ShiftModifier, '0'},
                 {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, '0'},
                 {"Shift+F11", Qt::Key_F11, Qt::ShiftModifier, '0'},
                 {"F3", Qt::Key_F3, Qt::NoModifier, '0'}};
    for (const auto &c : cases) {
        // A new prompter for each case, so its Asked log holds only that case's questions.
        FocusDroppingPrompter prompter;
        // Both the slot and the template get the case's mode, so Delete runs its ROI path in one
        // case and its marker path in the other.
        ComData->Slots[1].RightButtonFunc = c.RightButton;
        ComData->McaSetup.RightButtonFunc = c.RightButton;
        Key(c.Key, c.Mod, MainForm->ListBox1);
        EXPECT_EQ(prompter.Asked.size(), 1u) << c.Name;
        EXPECT_EQ(QApplication::focusWidget(), nullptr) << c.Name;
    }
}

TEST_F(MainKeys, AfterAClickOnThePlotTheArrowsAndKeypadStarServeTheView)
{
    ComData->Views[1].Cursor = 100;
    ComData->Slots[1].RoiDisplay = 1;
    ComData->McaSetup.RightButtonFunc = '2'; // a right click steps the cursor
    // Focus starts in the comment field; a left or right click on the plot's centre must move the
    // focus so that Right then steps one channel from where the click put the cursor.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        MainForm->edtCmnt->setFocus();
        const int before = ComData->Views[1].Cursor;
        const QPoint at(MainForm->SPCPntBox->width() / 2, MainForm->SPCPntBox->height() / 2);
        QTest::mouseClick(MainForm->SPCPntBox, button, Qt::NoModifier, at);
        const int clicked = ComData->Views[1].Cursor;
        // The key goes to whatever widget has focus after the click, not to a fixed one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(ComData->Views[1].Cursor, clicked + 1) << int(button) << " from " << before;
        const int16_t shown = ComData->Slots[1].RoiDisplay;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Asterisk, Qt::KeypadModifier);
        // Keypad star, sent to the same widget, toggles the ROI display in both cases.
        EXPECT_NE(ComData->Slots[1].RoiDisplay, shown) << int(button);
    }
    // The plot itself serves them too, should it hold the focus.
    MainForm->SPCPntBox->setFocus();
    const int before = ComData->Views[1].Cursor;
    QTest::keyClick(MainForm->SPCPntBox, Qt::Key_Left);
    // With the plot focused, Left moves the cursor down by one channel.
    EXPECT_EQ(ComData->Views[1].Cursor, before - 1);
}

} // namespace
