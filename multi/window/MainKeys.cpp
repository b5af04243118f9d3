// MainKeys.cpp - the spectrum window's keyboard and its DispTimer. The window sees every key
// first (the shared key preview); the arrow keys act through the one-pixel list box ListBox1,
// which takes the focus on every press in the paint box.
#include "Main.h"

#include "ComDataUnit.h"
#include "KeyPreview.h"
#include "NatChUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace halmulti {

namespace {

// The shortest repaint interval after an arrow key: 0 or a few milliseconds from a settings file
// would repaint the whole window without pause.
constexpr int MinRefreshInterval = 100;

bool IsArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right; }

} // namespace

void TMainForm::InstallKeyPreview()
{
    new hal::TKeyPreview(this, [this](QKeyEvent *event) { return PreviewKey(event); });
}

bool TMainForm::PreviewKey(QKeyEvent *event)
{
    if (!ComData)
        return false;
    const int key = event->key();
    const bool inList = QApplication::focusWidget() == ListBox1;
    if (event->type() == QEvent::KeyRelease) {
        // A held key repeats its presses but is released once: the repeated releases are not
        // releases (they stopped and restarted DispTimer at every repeat).
        if (hal::IsRepeatRelease(*event))
            return false;
        const bool kept = FormKeyUp(key, event->modifiers());
        if (inList && IsArrow(key))
            ListBox1KeyUp(key);
        return kept;
    }
    FormKeyDown(key);
    if (inList && ListBox1KeyDown(key))
        return true;
    if (event->text().size() == 1)
        FormKeyPress(event->text().at(0));
    // Space acts on its release; its press must not click a focused control.
    return key == Qt::Key_Space && CommentEditing == 0;
}

bool TMainForm::FormKeyUp(int key, Qt::KeyboardModifiers shift)
{
    if (!ComData)
        return false;
    TComData &d = *ComData;
    bool kept = false;
    switch (key) {
    case Qt::Key_Space:
        if (CommentEditing == 0) {
            ToggleNaturalCh();
            kept = true;
        }
        break;
    case Qt::Key_PageUp:
        PlotControl(2);
        break;
    case Qt::Key_PageDown:
        PlotControl(3);
        break;
    case Qt::Key_Insert:
        AddMarker();
        break;
    case Qt::Key_Delete:
        ClearAllMarkers();
        break;
    case Qt::Key_Slash:
        if (!shift.testFlag(Qt::KeypadModifier))
            return false;
        d.Slots[0].AutoScale = d.Slots[0].AutoScale == 1 ? 0 : 1;
        break;
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F9:
    case Qt::Key_F10:
    case Qt::Key_F11:
    case Qt::Key_F12:
        break;
    case Qt::Key_F6:
        PlotControl(4);
        break;
    case Qt::Key_F7:
        PlotControl(5);
        break;
    case Qt::Key_F8:
        PlotControl(1);
        break;
    case Qt::Key_Equal:
        // The minus key with Shift on a Japanese layout; '=' alone is another key.
        if (!hal::IsShiftMinus(key, shift))
            return false;
        CursorJump();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (hal::IsShiftMinus(key, shift))
            CursorJump();
        break;
    default:
        return false;
    }
    Redraw();
    return kept;
}

void TMainForm::FormKeyPress(QChar c)
{
    if (!ComData)
        return;
    const int32_t cursor = ShownView().Cursor;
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
        ComData->Slots[0].AutoScale = ComData->Slots[0].AutoScale == 1 ? 0 : 1;
        break;
    default:
        return;
    }
    Blit();
}

void TMainForm::FormKeyDown(int key)
{
    if (IsArrow(key) && ArrowHeld == 0)
        DispTimer.stop();
}

bool TMainForm::ListBox1KeyDown(int key)
{
    if (!ComData)
        return false;
    const int32_t cursor = ShownView().Cursor;
    switch (key) {
    case Qt::Key_Left:
        ArrowHeld = 1;
        if (cursor > 0) {
            CursorToLeft(cursor - 1);
            DispTimer.start(1);
        }
        return true;
    case Qt::Key_Right:
        ArrowHeld = 1;
        ClampCursor();
        if (cursor < MemSize - 1) {
            CursorToRight(cursor + 1);
            DispTimer.start(1);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (StepScale(key == Qt::Key_Up ? -1 : +1))
            Redraw();
        return true;
    default:
        return false;
    }
}

void TMainForm::ListBox1KeyUp(int key)
{
    if (!ComData || !IsArrow(key))
        return;
    ArrowHeld = 0;
    DispTimer.stop();
    DispTimer.start(std::max<int>(ComData->Slots[0].RefreshInterval, MinRefreshInterval));
}

void TMainForm::DispTimerTimer()
{
    // A window closed meanwhile is not painted (its timer is stopped with the close).
    if (isVisible())
        RefreshChangedView();
}

void TMainForm::ToggleNaturalCh()
{
    if (!ComData)
        return;
    if (!FrmNaturalCh)
        FrmNaturalCh = new hal::TFrmNaturalCh(this, {.OverlapColumn = false});
    if (FrmNaturalCh->Shown) {
        FrmNaturalCh->close();
        return;
    }
    const hal::ViewParams &v = ShownView();
    FrmNaturalCh->ShowNaturalCh(*ComData, ShownSlot(), v.Cursor, v.Start, v.Width, 0);
    FrmNaturalCh->show();
    // Platforms that activate every new window anyway give the keys back to this window.
    if (isActiveWindow())
        activateWindow();
}

} // namespace halmulti
