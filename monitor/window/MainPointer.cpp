// MainPointer.cpp - the main window: the pointer and the cursor on the spectrum view.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"
#include "SpcPointer.h"
#include "mensura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace halmon {

// ---- pointer and cursor --------------------------------------------------------------------

void TMainForm::MovePointerCursor(int32_t channel)
{
    TComData &d = *ComData;
    // Both the current view's cursor and the shared CursorCh are set, so readers of either see the
    // same channel.
    d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))].Cursor = channel;
    d.CursorCh = channel;
}

void TMainForm::SPCPntBoxMouseDown(Qt::MouseButton button, int x, int y)
{
    // The focus moves even when ComData is absent, so keyboard commands work after any click on
    // the plot.
    ListBox1->setFocus(Qt::MouseFocusReason); // its key handlers serve the keyboard commands
    if (!ComData)
        return;
    // A left press only arms the drag; the cursor follows in MouseMove and settles in MouseUp.
    if (button == Qt::LeftButton)
        LeftDown = true;
    else if (button == Qt::RightButton && ComData->McaSetup.RightButtonFunc == '3') {
        if (QMenu *popup = findChild<QMenu *>(QStringLiteral("CalcPopupMenu")))
            popup->popup(SPCPntBox->mapToGlobal(QPoint(x, y)));
    }
}

void TMainForm::SPCPntBoxMouseMove(int x, int)
{
    if (!LeftDown || !ComData)
        return;
    const ViewParams &v = ComData->Views[std::size_t(std::clamp(ComData->CurSlot, 0, SlotCount - 1))];
    const int32_t ch = PointerChannel(x, SPCPntBox->width(), v.Start, v.Width, DisplayedMemSize());
    // A negative channel means the pointer is off the shown range; the drag then leaves the cursor
    // where it is.
    if (ch < 0)
        return;
    MovePointerCursor(ch);
    UpdateDispItem(1);
    Renderer.DrawCursor();
    SelectRoiAtCursor(ComData->CurSlot);
    Blit();
}

void TMainForm::SPCPntBoxMouseUp(Qt::MouseButton button, int x, int)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    ViewParams &v = d.Views[std::size_t(slot)];
    const int32_t m = DisplayedMemSize();
    // The left release ends the drag and only moves the cursor when the release point maps to a
    // channel.
    if (button == Qt::LeftButton && LeftDown) {
        LeftDown = false;
        const int32_t ch = PointerChannel(x, SPCPntBox->width(), v.Start, v.Width, m);
        if (ch >= 0) {
            v.Cursor = ch;
            Renderer.DrawCursor();
        }
    } else if (button == Qt::RightButton) {
        switch (d.McaSetup.RightButtonFunc) {
        case '1':
            AddMarker();
            break;
        case '2': {
            // CursorStep may also scroll the view. When the start moves, the view start and the
            // shared ViewStart are updated together and display item 0 is refreshed.
            const CursorStepResult r = CursorStep(x, SPCPntBox->width(), v.Start, v.Width, v.Cursor, m);
            if (r.Stepped) {
                v.Cursor = r.Cursor;
                if (r.StartMoved) {
                    v.Start = r.Start;
                    d.ViewStart = r.Start;
                    UpdateDispItem(0);
                }
                UpdateDispItem(1);
                Renderer.DrawCursor();
            }
            break;
        }
        case '0':
            SetROIPoint();
            ShowRoiEdits();
            break;
        default: // '3' acted on the press
            break;
        }
    }
    // CursorCh is synced to the view's cursor after every release, whatever the button did.
    d.CursorCh = v.Cursor;
    Blit();
}

} // namespace halmon
