// MainFiles.cpp - the main window: spectrum and image file commands, dropped files.
#include "Main.h"

#include "ComUnit.h"
#include "DialogFilter.h"
#include "Forms.h"
#include "OutPUnit.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "SetCmntUnit.h"
#include "TextFile.h"
#include "Win.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QIODevice>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>

namespace halmon {
namespace {

const QString AsciiFilter = hal::DialogFilter(QStringLiteral("ASCII dat(*.asc)|*.asc"));

} // namespace

// ---- spectrum files ------------------------------------------------------------------------

int TMainForm::ReadSPCFile(int slot, const QString &path, QString *problem, QString *notice)
{
    // Returns -1 without ComData. Otherwise it shows the path and resets trace 0 before passing
    // the call on, and passes back the reader's own result.
    if (!ComData)
        return -1;
    StatusBar1->showMessage(QStringLiteral("Read:") + path);
    ResetTrace(0);
    return halmon::ReadSPCFile(*ComData, slot, path, problem, notice);
}

int TMainForm::ReadSPCFileDlg(int slot, const QString &title)
{
    if (!ComData)
        return -1;
    TComData &d = *ComData;
    QString notice;
    const int r = halmon::ReadSPCFileDlg(d, FileDialogs, slot, title, Msg(78), &notice);
    // A cancel or failure returns its code before any window state changes.
    if (r != 0)
        return r;
    // The overlap is drawn over the spectrum the reports are about.
    if (slot != 7)
        DataFileName = FileDialogs.CurrentFileName;
    UpdateDispItem(10);
    if (slot != 7) {
        if (d.Slots[std::size_t(slot)].RoiDisplay == 1)
            CheckROIOnOff(1);
        ClampCursor();
        Renderer.DrawSpectrum(slot);
        Renderer.DrawROIFill(slot);
        // Only the work slot's comment is shown in the window.
        if (slot == 0)
            ShowSlotComment(0);
    }
    RefreshSlotButtons();
    Blit();
    ShowReadNotice(d, notice);
    return 0;
}

void TMainForm::WriteSPCFileDlg(int slot)
{
    if (!ComData)
        return;
    // After a stop the live spectrum is written once it holds the counts read after the stop.
    AfterFreshPass(slot, [this, slot] {
        if (ComData)
            halmon::WriteSPCFileDlg(*ComData, FileDialogs, slot,
                                    [this](const QString &file) { return SaveSPCImage(file); });
    });
}

bool TMainForm::SaveSPCImage(const QString &file)
{
    // Returns false both when there is no image and when the write does not complete.
    const auto picture = SpcImageWrite(file);
    return picture && hal::WriteFileNow(*picture).Written;
}

std::optional<hal::FileWrite> TMainForm::SpcImageWrite(const QString &file)
{
    // The frame goes on a copy: the next repaint would overwrite it on screen anyway.
    QImage image = Renderer.Image.copy();
    // A null renderer image gives no write at all.
    if (image.isNull())
        return std::nullopt;
    const int w = image.width(), h = image.height();
    {
        QPainter p(&image);
        p.setPen(QColor(0, 0, 0));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        p.drawLine(w - 1, h - 1, 0, h - 1);
        p.drawLine(0, h - 1, 0, 0);
    }
    // The copy is the writer's own: it is encoded there.
    return hal::FileWrite{file, [image]() -> std::optional<QByteArray> {
                              QByteArray bytes;
                              QBuffer buffer(&bytes);
                              if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
                                  return std::nullopt;
                              return bytes;
                          }};
}

void TMainForm::ShowWorkSlot()
{
    QRadioButton *wk = SlotButtons[0];
    wk->setFocus(Qt::OtherFocusReason);
    // A button that is already checked emits no toggle, so in that case the slot is selected
    // directly.
    if (!wk->isChecked())
        wk->setChecked(true); // runs the slot switch
    else
        SelectSPCButton(wk);
}

void TMainForm::DropFiles(const QStringList &paths)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // Drops are refused while a job runs.
    if (d.JobRunning) {
        StatusBar1->showMessage(QStringLiteral("Now JOBCON !!"));
        return;
    }
    QString problem, notice;
    // Only one file is accepted. More than one sets r to -5, and the message index is 122 - r, so
    // -5 shows Msg(127) and a reader result of -1 shows Msg(123).
    const int r = paths.size() == 1 ? ReadSPCFile(0, paths.front(), &problem, &notice) : -5;
    if (r != 0) {
        // One box: the design's text, then the file and why.
        const QString text = problem.isEmpty() ? Msg(122 - r) : Msg(122 - r) + QStringLiteral("\n\n") + problem;
        win::CurrentPrompter().MessageBox(win::MsgIcon::Question, QCoreApplication::applicationName(), text,
                                          win::BtnYes);
        return;
    }
    DataFileName = paths.front();
    hal::SlotSettings &s = d.Slots[0];
    // A dropped spectrum takes the live setup's colour, and its current ROI is set to 1.
    s.ColorIndex = d.McaSetup.ColorIndex;
    s.CurrentRoi = 1;
    d.SlotNames[0] = paths.front();
    // Slot name 7 is set to " , " followed by the comment text.
    d.SlotNames[7] = QStringLiteral(" , ") + QString::fromStdString(hal::GetText(s.Comment));
    SetPaintBoxHint();
    ResetTrace(0);
    d.RedrawAll = 1;
    // The work slot becomes current before the cursor is clamped and the views are set up, so both
    // act on slot 0.
    d.CurSlot = 0;
    ClampCursor();
    InitViews(0);
    Renderer.DrawSpectrum(0);
    Renderer.DrawROIFill(0);
    if (!SlotButtons[0]->isChecked()) {
        SlotButtons[0]->setFocus(Qt::OtherFocusReason);
        SlotButtons[0]->setChecked(true);
    }
    LayoutSPCView();
    UpdateDispItem(10);
    ShowReadNotice(d, notice);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry URLs are accepted, so other drops never reach dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    DropFiles(paths);
}

void TMainForm::BinaryFileRead1Click()
{
    if (ReadSPCFileDlg(0, ReadDialogTitle) == 0)
        ShowWorkSlot();
    // The layout is refreshed even when the read is cancelled or fails.
    LayoutSPCView();
}

void TMainForm::WriteViewSpectrum1Click()
{
    if (!ComData)
        return;
    TSetCmntDlg dlg(*ComData, this);
    dlg.setWindowTitle(Msg(0));
    dlg.Label1->setText(Msg(1));
    dlg.Slot = int16_t(ComData->CurSlot);
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    // The spectrum is written only after the comment dialog is accepted.
    if (dlg.Accepted)
        WriteSPCFileDlg(ComData->CurSlot);
}

void TMainForm::ImageWrite1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // Any value other than '1' counts as off, so one click turns it on.
    const bool on = d.McaSetup.ImageWrite != '1';
    d.McaSetup.ImageWrite = on ? '1' : '0';
    Action("ImageWrite1")->setChecked(on);
    // The setting is mirrored into slot 1's record.
    d.Slots[1].ImageWrite = d.McaSetup.ImageWrite;
}

void TMainForm::FileWriteASCI1Click()
{
    if (!ComData)
        return;
    // The question before replacing is about the file written: the name with the extension ".asc".
    const QString name = hal::AskSaveFileName(QStringLiteral("PHA data ASCII file save"), QStringLiteral("dummy"),
                                              AsciiFilter, hal::AscSaveName);
    // An empty name means the save was cancelled.
    if (name.isEmpty())
        return;
    TfrmOutPDlg dlg(this);
    dlg.ShowCompress = 0;
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return;
    // After a stop the live spectrum is written once it holds the counts read after the stop.
    AfterFreshPass(ComData->CurSlot, [name, header = dlg.Header, oneRow = dlg.OneRowList, numbers = dlg.ChannelNumbers] {
        if (ComData)
            WriteAsciiFile(*ComData, name, header, oneRow, numbers);
    });
}

void TMainForm::ASCIIFileReadClick()
{
    if (!ComData)
        return;
    const QString name = win::CurrentPrompter().OpenFileName(QStringLiteral("PHA data ASCII file Load"),
                                                             QStringLiteral("dummy"),
                                                             AsciiFilter);
    // An empty name is a cancelled dialog, and a nonzero reader result stops the command before
    // the display changes.
    if (name.isEmpty() || ReadAsciiFile(*ComData, name, Msg(78)) != 0)
        return;
    DataFileName = name;
    // After a successful read the window shows slot 0 with its comment and a cursor within range.
    ShowSlotComment(0);
    RefreshSlotButtons();
    ClampCursor();
    Renderer.DrawSpectrum(0);
    ShowWorkSlot();
    LayoutSPCView();
}

} // namespace halmon
