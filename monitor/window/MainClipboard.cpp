// MainClipboard.cpp - the main window: clipboard exchange (a picture of the window or of the
// spectrum, and a spectrum passed between programs through cliptemp.dat).
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "RoiClearUnit.h"
#include "SpcFileCommands.h"
#include "UiTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>

namespace halmon {

// Binds the three clipboard menu commands to their handlers.
void TMainForm::ServeClipboard()
{
    Serve("CopyBitmapData1", &TMainForm::CopyBitmapData1Click);
    Serve("CopyDataFile1", &TMainForm::CopyDataFile1Click);
    Serve("PasteDataFile1", &TMainForm::PasteDataFile1Click);
}

void TMainForm::CopyBitmapData1Click()
{
    if (!ComData)
        return;
    QClipboard *clip = QApplication::clipboard();
    const QMimeData *held = clip->mimeData();
    // When the clipboard already holds data, the user must confirm replacing it; declining leaves
    // the clipboard untouched.
    if (held && !held->formats().isEmpty() && !ComData->ConfirmMessage(Msg(13), Msg(14), 'X'))
        return;
    clip->clear();
    ComData->RedrawAll = 1;
    hal::TClearRoiDlg dlg(this);
    dlg.CaptionText = Msg(128);
    dlg.FirstText = Msg(129);
    dlg.SecondText = Msg(130);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted)
        PendingPicture = dlg.FirstChoice ? 'F' : 'S';
}

void TMainForm::CopyImageToClipboard()
{
    // Anything other than 'F' or 'S' means no picture was requested.
    if (PendingPicture != 'F' && PendingPicture != 'S')
        return;
    if (ComData && ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(true);
    // 'F' grabs the whole window. 'S' copies the top-left part of the renderer's image at the size
    // of the paint box.
    const QImage picture =
        PendingPicture == 'F' ? grab().toImage() : Renderer.Image.copy(0, 0, SPCPntBox->width(), SPCPntBox->height());
    QApplication::clipboard()->setImage(picture);
    if (ComData && ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(false);
}

void TMainForm::CopyDataFile1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // The spectrum itself goes into a file in the start directory; the clipboard carries only text
    // naming that file.
    const QString path = hal::JoinPath(d.StartDir, ClipTempFile);
    if (WriteSPCFile(d, path, d.CurSlot) != 0) {
        d.NotifyMessage(QStringLiteral("Copied in Clip Board."), QStringLiteral("Can't copy data to Clip Board!"), 'W');
        return;
    }
    QApplication::clipboard()->clear();
    // The path is written with native separators, and PasteDataFile1Click converts it back when
    // reading.
    QApplication::clipboard()->setText(ClipFileText(QDir::toNativeSeparators(path)));
}

void TMainForm::PasteDataFile1Click()
{
    if (!ComData)
        return;
    const QMimeData *held = QApplication::clipboard()->mimeData();
    if (!held || !held->hasText())
        return;
    TComData &d = *ComData;
    QString path;
    // Text that ParseClipFileText cannot turn into a path is refused with a message, and nothing
    // is read.
    if (!ParseClipFileText(held->text(), path)) {
        d.NotifyMessage(UiTextOf(UiText::PasteTypeCaption), UiTextOf(UiText::PasteTypeText), 'E');
        return;
    }
    StatusBar1->showMessage(QStringLiteral("Read:") + path);
    ResetTrace(0);
    QString problem;
    // The pasted spectrum always goes into slot 6, whatever slot is displayed.
    if (ReadClipFile(d, 6, QDir::fromNativeSeparators(path), &problem) != 0) {
        d.NotifyMessage(UiTextOf(UiText::PasteReadCaption),
                        problem.isEmpty() ? UiTextOf(UiText::PasteReadText)
                                          : UiTextOf(UiText::PasteReadText) + QStringLiteral("\n\n") + problem,
                        'E');
        return;
    }
    // The ROI display is turned on only when the pasted record asks for it.
    if (d.Slots[6].RoiDisplay == 1)
        CheckROIOnOff(1);
    ClampCursor();
    Renderer.DrawSpectrum(6);
    Renderer.DrawROIFill(6);
    RefreshSlotButtons();
    SlotButtons[6]->setFocus();
    Blit();
}

} // namespace halmon
