// MainKeys.cpp - the main window: keys, markers, the natural channel window and the settings
// only keys reach (THRESH, reply time-out, error display mode).
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"
#include "KeyPreview.h"
#include "Prompter.h"
#include "TrendUnit.h"
#include "UiTexts.h"
#include "ViewMath.h"
#include "Win.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace halmon {
namespace {

// Returns true for an empty string as well, so callers that need a value check for emptiness
// first, as AnswerValue does.
bool AllDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The number of an all-digit answer, or -1 when there is none or it exceeds `high`; checked
// before any narrowing.
int64_t AnswerValue(const QString &text, int64_t high)
{
    if (text.isEmpty() || !AllDigits(text))
        return -1;
    // Twelve digits still fit a qlonglong, so toLongLong cannot overflow. For "123456789012345"
    // and a high of 4095, the first twelve digits give 123456789012, which is reported as 4096.
    const QString t = text.size() > 12 ? text.left(12) : text; // more digits are above any limit
    const qlonglong v = t.toLongLong();
    // An over-limit answer comes back as high + 1, never as the number itself. Callers therefore
    // see it outside their range without narrowing a large value.
    return v <= high ? v : high + 1;
}

} // namespace

void TMainForm::ServeKeys()
{
    // The preview sees each key before the focused widget. A true result from PreviewKey swallows
    // the event; false lets it go on to the widget.
    new hal::TKeyPreview(this, [this](QKeyEvent *event) { return PreviewKey(event); });
    Serve("ClearMarker1", &TMainForm::ClearMarker1Click);
}

bool TMainForm::PreviewKey(QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        // Auto-repeat produces release events while a key is held. Skipping them makes the release
        // actions (Space, F-keys, Insert) fire once, on the real release.
        if (hal::IsRepeatRelease(*event))
            return false;
        return FormKeyUp(event->key(), event->modifiers());
    }
    // Space acts on release; its press must not click a focused button.
    if (event->key() == Qt::Key_Space && !AdcPanelOpen && !edtCmnt->hasFocus())
        return true;
    // The list box serves the keyboard commands; a click on the plot hands it the focus, and the
    // plot itself keeps them working where the focus stayed there.
    QWidget *focus = QApplication::focusWidget();
    // ListBox1KeyDown returns true for arrow and keypad '*' keys it served. Those keys then do not
    // also move the list box's own selection.
    if ((focus == ListBox1 || focus == SPCPntBox) && ListBox1KeyDown(event->key(), event->modifiers()))
        return true;
    // Character keys are acted on at press time, but false is still returned, so the focused
    // control receives the character too.
    if (event->text().size() == 1)
        FormKeyPress(event->text().at(0));
    return false;
}

void TMainForm::ToggleNaturalCh()
{
    if (!FrmNaturalCh || !ComData)
        return;
    // The same key both opens and closes the window: a second Space while it is shown just closes
    // it.
    if (FrmNaturalCh->Shown) {
        FrmNaturalCh->close();
        return;
    }
    // CurSlot is clamped into 0..SlotCount-1 before indexing Views, here and in every handler
    // below.
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    const ViewParams &v = ComData->Views[std::size_t(slot)];
    FrmNaturalCh->ShowNaturalCh(*ComData, slot, v.Cursor, v.Start, v.Width, 1);
    FrmNaturalCh->show();
    // Platforms that activate every new window anyway get the main window back, so the keys
    // keep reaching the plot.
    if (isActiveWindow())
        activateWindow();
}

bool TMainForm::FormKeyUp(int key, Qt::KeyboardModifiers shift)
{
    if (AdcPanelOpen || !ComData)
        return false;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    const char func = d.Slots[std::size_t(slot)].RightButtonFunc;
    // Every other handled key still returns false after acting, so the focused control also gets
    // the release.
    bool consumed = false; // only Space is kept from the focused control
    switch (key) {
    case Qt::Key_Space:
        if (!edtCmnt->hasFocus()) {
            ToggleNaturalCh();
            consumed = true;
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Stepping the scale by hand turns auto-scale off first, so the next refresh does not undo
        // the step.
        d.McaSetup.AutoScale = 0;
        ScaleStepKeys(key == Qt::Key_PageUp ? -1 : +1);
        break;
    case Qt::Key_Insert:
        // func is the current slot's right-button function: '0' makes Insert and Delete work on
        // ROIs, '1' on markers. Any other value does nothing here.
        if (func == '0') {
            SetROIPoint();
            ShowRoiEdits();
            if (Renderer.State.RoiStartPending == '1')
                Renderer.DrawRoiStartMark();
            else
                Renderer.DrawROIFill(slot);
        } else if (func == '1') {
            AddMarker();
        }
        break;
    case Qt::Key_Delete:
        if (func == '0') {
            ClearRoiDialog();
            ShowRoiEdits();
        } else if (func == '1') {
            ClearAllMarkers();
        }
        // Delete redraws the spectrum and ROI fill itself and returns early. It skips
        // RedrawDisplayed, which the keys reaching the end of the switch use.
        d.RedrawAll = 1;
        Renderer.DrawSpectrum(slot);
        Renderer.DrawROIFill(slot);
        Blit();
        return false;
    case Qt::Key_Slash:
        // Only the keypad '/' toggles auto-scale; the main-keyboard slash is left to the focused
        // control.
        if (!shift.testFlag(Qt::KeypadModifier))
            return false;
        d.McaSetup.AutoScale = d.McaSetup.AutoScale == 1 ? 0 : 1;
        break;
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3: {
        // The keys act only when the button they stand for could (no job or ROI-MCS measurement).
        QPushButton *button = key == Qt::Key_F1 ? Button15 : key == Qt::Key_F2 ? Button16 : Button17;
        if (button->isEnabled())
            MeasCommand(key == Qt::Key_F1 ? 3 : key == Qt::Key_F2 ? 1 : 2);
        break;
    }
    case Qt::Key_F6:
        // F6 to F8 hand the work to PlotControl and return before RedrawDisplayed, which is left
        // to that call.
        PlotControl(4);
        return false;
    case Qt::Key_F7:
        PlotControl(5);
        return false;
    case Qt::Key_F8:
        PlotControl(1);
        return false;
    case Qt::Key_F9:
        break;
    case Qt::Key_F10:
        // The threshold prompt needs both Shift+F10 and ZeroGainMode 1; otherwise the key only
        // triggers RedrawDisplayed.
        if (shifted && d.ZeroGainMode == 1)
            SetThresh();
        break;
    case Qt::Key_F11:
        if (shifted)
            SetNetTimeout();
        break;
    case Qt::Key_F12:
        if (shifted)
            ToggleErrorDisplay();
        break;
    case Qt::Key_Equal:
        // The minus key with Shift on a Japanese layout; '=' alone is another key.
        if (!hal::IsShiftMinus(key, shift))
            return false;
        CursorJump();
        break;
    case Qt::Key_Underscore:
    case Qt::Key_Minus:
        // Underscore and Minus both reach here; only the combination IsShiftMinus accepts jumps
        // the cursor.
        if (hal::IsShiftMinus(key, shift))
            CursorJump();
        break;
    default:
        return false;
    }
    RedrawDisplayed();
    return consumed;
}

void TMainForm::FormKeyPress(QChar c)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // The step targets below are computed from the clamped slot's cursor. For example, cursor 100
    // with '<' asks CursorToLeft for 92, and '>' asks CursorToRight for 108.
    const int32_t cursor = d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))].Cursor;
    switch (c.unicode()) {
    case ',':
        CursorToLeft(cursor - 1);
        break;
    case '.':
        CursorToRight(cursor + 1);
        break;
    case '<':
        CursorToLeft(cursor - 8);
        break;
    case '>':
        CursorToRight(cursor + 8);
        break;
    case 'o':
        // 'o' toggles auto-scale like keypad '/'. Any value other than 1 counts as off, so the
        // toggle always lands on 0 or 1.
        d.McaSetup.AutoScale = d.McaSetup.AutoScale == 1 ? 0 : 1;
        break;
    default:
        // Characters not listed return without Blit, leaving the view untouched.
        return;
    }
    Blit();
}

bool TMainForm::ListBox1KeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (AdcPanelOpen || !ComData)
        return false;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const int32_t cursor = d.Views[std::size_t(slot)].Cursor;
    switch (key) {
    case Qt::Key_Left:
        // The bound checks keep the arrow keys inside 0..DisplayedMemSize()-1. At an edge, the
        // arrow is still consumed and only re-blits.
        if (cursor > 0)
            CursorToLeft(cursor - 1);
        Blit();
        return true;
    case Qt::Key_Right:
        if (cursor < DisplayedMemSize() - 1)
            CursorToRight(cursor + 1);
        Blit();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up steps the same way as PageUp (direction -1). A redraw happens only when ScaleStepKeys
        // reports the scale actually changed.
        if (ScaleStepKeys(key == Qt::Key_Up ? -1 : +1))
            RedrawDisplayed();
        return true;
    case Qt::Key_Asterisk:
        if (!shift.testFlag(Qt::KeypadModifier))
            return false;
        {
            hal::SlotSettings &s = d.Slots[std::size_t(slot)];
            // The toggle normalises any value to 0 or 1. CheckROIOnOff then brings the ROI check
            // box in line with the slot's setting.
            s.RoiDisplay = s.RoiDisplay == 1 ? 0 : 1;
            CheckROIOnOff(s.RoiDisplay);
        }
        RedrawDisplayed();
        return true;
    default:
        return false;
    }
}

bool TMainForm::ScaleStepKeys(int direction)
{
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))];
    ScaleState s;
    s.Linear = v.Linear != 0;
    s.LogDecades = d.McaSetup.LogDecades;
    s.VfsStep = d.VfsStep;
    s.FullScale = d.FullScale;
    // ScaleStep works on a copy of the view's scale state and the VFS table. The result is
    // compared with the copy before anything is stored.
    const ScaleState n = ScaleStep(s, direction, d.VfsTable);
    // No change in step or decades means the scale is already at its limit. Nothing is written,
    // and false tells the caller to skip the redraw.
    if (n.VfsStep == s.VfsStep && n.LogDecades == s.LogDecades)
        return false;
    d.McaSetup.LogDecades = n.LogDecades;
    d.VfsStep = n.VfsStep;
    d.FullScale = n.FullScale;
    // The view keeps both a truncated integer full scale and the real one. For example, FullScale
    // 1000.7 gives Vfs 1000.
    v.Vfs = int32_t(std::trunc(d.FullScale));
    v.FullScaleReal = d.FullScale;
    // YScale is pixels per count over the plot height less two. A height of 402 and FullScale 1000
    // gives 0.4; a zero full scale is divided as 1.0 to avoid dividing by zero.
    YScale = (SPCPntBox->height() - 2) / (d.FullScale != 0 ? d.FullScale : 1.0);
    Renderer.State.YScale = YScale;
    SetupYScrollBar();
    return true;
}

void TMainForm::AddMarker()
{
    // Slot 1 has its own marker group; every other slot shares group 0.
    const int g = ComData && ComData->CurSlot == 1 ? 1 : 0;
    // MarkerCount is clamped into 0..14. Once 14 markers are counted, each new marker goes to
    // index 14 and the count stops rising.
    const int i = std::clamp(MarkerCount[g], 0, 14);
    Renderer.State.MarkerOn[g][i] = '1';
    // MarkerOn is indexed [group][index] but MarkerCh is indexed [index][group]; both must be
    // written in their own order.
    Renderer.State.MarkerCh[i][g] =
        ComData ? ComData->Views[std::size_t(std::clamp(ComData->CurSlot, 0, SlotCount - 1))].Cursor : 0;
    if (i < 14)
        MarkerCount[g] = i + 1;
    else if (ComData && ComData->Seams.Beep)
        ComData->Seams.Beep(0); // the 15th entry takes every further marker
}

void TMainForm::ClearAllMarkers()
{
    if (!ComData || !ComData->ConfirmMessage(UiTextOf(UiText::MarkClearCaption), UiTextOf(UiText::MarkClearQuestion), 'X'))
        return;
    const int g = ComData->CurSlot == 1 ? 1 : 0;
    // All sixteen entries of the group are cleared, not just the counted ones, and only after the
    // user confirms.
    for (int k = 0; k < 16; ++k) {
        Renderer.State.MarkerOn[g][k] = '0';
        Renderer.State.MarkerCh[k][g] = 0;
    }
    MarkerCount[g] = 0;
}

void TMainForm::SetThresh()
{
    hal::SlotSettings &m = ComData->McaSetup;
    // A threshold of zero or below is shown in the prompt as 1000.
    if (m.Thresh <= 0)
        m.Thresh = 1000;
    QString answer = QString::number(m.Thresh);
    if (!win::CurrentPrompter().InputQuery(UiTextOf(UiText::ThreshCaption), QStringLiteral("0-4095"), answer) ||
        answer.isEmpty())
        return;
    // Non-digit answers beep and leave the threshold as it was. An all-digit answer above 4095
    // comes back as 4096 and is stored as 1000; "5000", for example, sets 1000.
    if (!AllDigits(answer)) {
        ComData->Seams.Beep(0);
        return;
    }
    const int64_t v = AnswerValue(answer, 4095);
    m.Thresh = int16_t(v >= 0 && v <= 4095 ? v : 1000);
    // The new threshold is copied into slot 1's settings so both stay equal.
    ComData->Slots[1].Thresh = m.Thresh;
    PauseDispThread(true);
}

void TMainForm::SetNetTimeout()
{
    TComData &d = *ComData;
    // The change disconnects: it is refused like the disconnect command.
    if (frmTrend && frmTrend->Measuring) {
        d.NotifyMessage(QStringLiteral("Now ROIMCS Measuring"), QStringLiteral("ROIMCS Measure"), 'I');
        return;
    }
    // With both connect actions disabled, nothing is prompted or changed.
    if (!Action("Connect1")->isEnabled() && !Action("Unconnect1")->isEnabled())
        return; // a job holds the connection
    hal::SlotSettings &m = d.McaSetup;
    if (m.LinkTimeout <= 0)
        m.LinkTimeout = 110;
    QString answer = QString::number(m.LinkTimeout);
    if (!win::CurrentPrompter().InputQuery(UiTextOf(UiText::NetTimeoutCaption), QStringLiteral("Set timeout (msec)"),
                                           answer) ||
        answer.isEmpty())
        return;
    const int64_t v = AnswerValue(answer, hal::MaxLinkTimeout);
    // The answer must be 1..MaxLinkTimeout. "0", non-digits (-1) and over-limit answers
    // (MaxLinkTimeout+1) only beep.
    if (v < 1 || v > hal::MaxLinkTimeout) {
        d.Seams.Beep(0);
        return;
    }
    // The link is dropped before the new time-out is stored in the setup and in slot 1.
    NetUnconnect();
    m.LinkTimeout = int16_t(v);
    d.Slots[1].LinkTimeout = m.LinkTimeout;
    PauseDispThread(true);
}

void TMainForm::ToggleErrorDisplay()
{
    TComData &d = *ComData;
    // Turning the mode off gives one beep and clears the status text. Turning it on shows the mode
    // text and gives two beeps with a pause of 100 between them.
    if (d.ErrorBeep) {
        d.ErrorBeep = 0;
        d.Seams.Beep(0);
        StatusBar1->clearMessage();
        return;
    }
    StatusBar1->showMessage(QStringLiteral("error beep & disp mode"));
    d.Seams.Beep(0);
    d.Seams.Sleep(100);
    d.Seams.Beep(0);
    d.ErrorBeep = 1;
}

} // namespace halmon
