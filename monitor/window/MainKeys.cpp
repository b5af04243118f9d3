// MainKeys.cpp - the main window: keys and the natural channel window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace halmon {

void TMainForm::ToggleNaturalCh()
{
    if (!FrmNaturalCh || !ComData)
        return;
    if (FrmNaturalCh->Shown) {
        FrmNaturalCh->close();
        return;
    }
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    const ViewParams &v = ComData->Views[std::size_t(slot)];
    FrmNaturalCh->ShowNaturalCh(slot, v.Cursor, v.Start, v.Width, 1);
    FrmNaturalCh->show();
    // Platforms that activate every new window anyway get the main window back, so the keys
    // keep reaching the plot.
    if (isActiveWindow())
        activateWindow();
}

void TMainForm::keyReleaseEvent(QKeyEvent *event)
{
    // Space opens and closes the natural channel window, except while a comment is typed.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !edtCmnt->hasFocus()) {
        ToggleNaturalCh();
        event->accept();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void TMainForm::ServeKeys() {}

} // namespace halmon
