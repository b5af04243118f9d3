// MainFiles.cpp - the spectrum window's file commands (binary and text spectrum files), the cursor
// jump, the colour, frame and marker commands, the ROI box and the comment field.
#include "Main.h"

#include "ChngVColUnit.h"
#include "ComDataUnit.h"
#include "CpyTextDataDlg.h"
#include "DialogFilter.h"
#include "FileWriter.h"
#include "MainUnit.h"
#include "PathUtil.h"
#include "OutPUnit.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "SetCmntUnit.h"
#include "SlotFile.h"
#include "SpcFile.h"
#include "TextFile.h"
#include "ViewColours.h"
#include "ViewMath.h"
#include "Win.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include <algorithm>
#include <span>

namespace halmulti {
namespace {

const QString FileWriteCaption = QStringLiteral("File Write");

void ReportWriteFailure(const QString &why)
{
    win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, FileWriteCaption, why, win::BtnOk);
}

// What a write that failed says: the file and why.
QString NotWrittenText(const hal::FileWriteOutcome &o)
{
    // Wraps a single failed outcome in the shared failed-files wording.
    return QStringLiteral("This file could not be written:\n") + hal::FailedFilesText({o});
}

} // namespace

// Returns empty when the slot's spectrum may be written or copied. Otherwise it returns the
// reason, prefixed with the instrument's name and ending in a full stop; without ComData the
// reason is "no data".
QString TMainForm::SpectrumNotHeld(int slot) const
{
    if (!ComData)
        return QStringLiteral("no data");
    // Without frmMain, a pass since the last memory change is taken as given.
    const bool passSinceChange = !frmMain || frmMain->PassSinceMemoryChange(slot);
    const QString why = halmulti::SpectrumNotHeld(*ComData, slot, passSinceChange);
    return why.isEmpty() ? why : InstrumentName(*ComData, slot) + QStringLiteral(": ") + why + QLatin1Char('.');
}

// ---- binary and text spectrum files ------------------------------------------------------------

void TMainForm::BinaryFileWrite1Click()
{
    if (!ComData)
        return;
    // The comment of the displayed instrument first; the dialog follows CurSlot.
    ComData->CurSlot = ShownSlot();
    // The dialog gets every slot and CurSlot's address, so it edits the comment of the slot set
    // just above.
    hal::TSetCmntDlg dlg(std::span<hal::SlotSettings>(ComData->Slots), &ComData->CurSlot, this);
    win::CurrentPrompter().ExecModal(dlg);
    // Only an Accepted value of exactly 1 goes on to the save dialog.
    if (dlg.Accepted == 1)
        WriteSPCFileDlg(ShownSlot());
}

void TMainForm::WriteSPCFileDlg(int slot)
{
    if (!ComData || slot < FirstInstrument || slot > LastInstrument)
        return;
    // The question before replacing is about the file written: the name with ".dat" added.
    const QString name = hal::AskSaveFileName(QStringLiteral("Save KIVO format SPC data"), LastFileDir,
                                              hal::DialogFilter(QStringLiteral("Kivo Form(*.dat)|*.dat|All(*.*)|*.*")),
                                              hal::SpcSaveName);
    if (name.isEmpty())
        return;
    // The name and folder are kept even if the write fails below, so the next save dialog opens in
    // that folder.
    LastFileName = name;
    LastFileDir = QFileInfo(name).absolutePath();
    const bool withImage = ComData->Slots[std::size_t(slot)].ImageWrite == '1';
    const QString bitmap = hal::SpcBitmapName(name);
    // The question comes only when a picture is to be written and its file already exists. Cancel
    // abandons the whole save, the .dat file included.
    if (withImage && QFileInfo::exists(bitmap) &&
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Bitmap File Save"),
                                          QStringLiteral("The same Bitmap file exists.Do you overwrite?"),
                                          win::BtnOk | win::BtnCancel) != win::BtnOk)
        return;
    QString why;
    // The spectrum file is written first. If it fails, the reason is shown and no picture is
    // attempted.
    if (WriteSPCFile(name, slot, &why) != 0) {
        ReportWriteFailure(why);
        return;
    }
    if (!withImage)
        return;
    // The picture with a black border along its edge.
    QImage picture = Image1.convertToFormat(QImage::Format_RGB32);
    if (!picture.isNull()) {
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 1));
        const int w = picture.width(), h = picture.height();
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        p.drawLine(w - 1, h - 1, 0, h - 1);
        p.drawLine(0, h - 1, 0, 0);
    }
    // Written as every file is: whole, through a temporary file, or not at all, with why.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The BMP is encoded in memory first. Short-circuiting skips encoding when the image is null
    // or the buffer cannot open.
    const bool made = !picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP");
    hal::FileWriteOutcome o;
    if (made)
        o = hal::WriteFileNow(hal::BytesFileWrite(bitmap, bytes));
    else
        o = {bitmap, false, QStringLiteral("the picture could not be made")};
    if (!o.Written)
        ReportWriteFailure(NotWrittenText(o));
}

// Returns -1 without touching `why` when there is no ComData or the slot is outside the instrument
// range. The file name goes through SpcSaveName before writing.
int TMainForm::WriteSPCFile(const QString &name, int slot, QString *why)
{
    if (!ComData || slot < FirstInstrument || slot > LastInstrument)
        return -1;
    // Only counts read since the memory last changed, with the times of their own pass.
    if (const QString refused = SpectrumNotHeld(slot); !refused.isEmpty()) {
        if (why)
            *why = refused + QStringLiteral("\nNothing was written.");
        return -1;
    }
    const hal::FileWriteOutcome o =
        hal::WriteFileNow(SlotFileWrite(hal::SpcSaveName(name), CopySlotForFile(*ComData, slot, false), false));
    if (!o.Written && why)
        *why = NotWrittenText(o);
    // Success is reported only when the outcome says the file was written.
    return o.Written ? 0 : -1;
}

// The file name is asked first, then the output options. The held-spectrum check comes after both
// dialogs, so a refusal appears only once the user has answered them.
void TMainForm::ASCIIFileWrite1Click()
{
    if (!ComData)
        return;
    // The question before replacing is about the file written: the name with the extension ".asc".
    const QString name = hal::AskSaveFileName(QStringLiteral("PHA data ASCII file save"), LastFileDir,
                                              hal::DialogFilter(QStringLiteral("ASCII dat(*.asc)|*.asc")),
                                              hal::AscSaveName);
    if (name.isEmpty())
        return;
    hal::OutPOptions start;
    // The options dialog opens with one-row listing off and the compress choice shown.
    start.OneRowList = 0;
    start.ShowCompress = 1;
    hal::TfrmOutPDlg dlg(this, start);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    const int slot = ShownSlot();
    if (const QString refused = SpectrumNotHeld(slot); !refused.isEmpty()) {
        ReportWriteFailure(refused + QStringLiteral("\nNothing was written."));
        return;
    }
    // To the end of the memory (McsChannels for MCS), at most 8192 channels.
    const int end = SlotMemSize(ComData->Slots[std::size_t(slot)]);
    hal::FileWriteOutcome o;
    // A negative return means failure, and `o` then carries the file and reason for the warning.
    if (ComData->WriteAsciiSpectrum(name, slot, dlg.Header == 1, dlg.OneRowList == 1, dlg.ChannelNumbers == 1, 0, end,
                                    &o) < 0)
        ReportWriteFailure(NotWrittenText(o));
}

// ---- cursor jump, colours, frame, markers ------------------------------------------------------

void TMainForm::CursorJump()
{
    if (!ComData)
        return;
    hal::TfrmCopyTextData dlg(this);
    dlg.setWindowTitle(QStringLiteral("Curs Jump"));
    dlg.Label1->setText(QStringLiteral("Eng. value"));
    // AllowPoint 1 lets the energy be typed with a decimal point.
    dlg.AllowPoint = 1;
    dlg.SetSingleValue(10);
    if (win::CurrentPrompter().ExecModal(dlg) != QDialog::Accepted)
        return;
    const hal::SlotSettings &s = ComData->Slots[std::size_t(ShownSlot())];
    // The text is turned into a channel through the displayed slot's three energy coefficients. An
    // empty result stands for no usable channel.
    const auto ch = hal::JumpChannel(dlg.Edit1->text().toStdString(), s.EnergyA, s.EnergyB, s.EnergyC);
    if (!ch) {
        // No channel for that input (no number, or an energy the calibration cannot place).
        win::MessageBeep(0);
        return;
    }
    // A channel left of the view's start moves the cursor leftward, anything else rightward. The
    // blit then shows the result.
    if (*ch < ShownView().Start)
        CursorToLeft(*ch);
    else
        CursorToRight(*ch);
    Blit();
}

void TMainForm::ColorSet1Click()
{
    if (!ComData)
        return;
    // Colours are edited in the shared palette and slot 0's settings, because every display
    // setting is slot 0's.
    hal::TChngVColDlg dlg(ComData->Palette, ComData->Slots[0], hal::ViewColourOptions::Controller(), this);
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    // Runs pending non-input events before the new colours are applied, so no user input is
    // handled in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    hal::ApplyViewColours(*this, RoleColour(1));
    ComData->RedrawAll = 1;
}

void TMainForm::FrameONOFF1Click()
{
    if (!ComData)
        return;
    int16_t &grid = ComData->Slots[0].GridOn;
    // Any value other than 1 turns the grid on, so an unexpected value becomes 1.
    grid = grid == 1 ? 0 : 1;
    CheckFrameOnOff(grid);
    ComData->RedrawAll = 1;
}

void TMainForm::ClearAllMarkers()
{
    if (win::CurrentPrompter().MessageBox(win::MsgIcon::Question, QStringLiteral("Clear mark"),
                                          QStringLiteral("All Mark Clear ＯＫ？"),
                                          win::BtnOk | win::BtnCancel) != win::BtnOk)
        return;
    // All 16 entries are marked unset and MarkerCount goes back to 0, so the next marker fills
    // entry 0.
    MarkerOn.fill('0');
    MarkerCh.fill(0);
    MarkerCount = 0;
}

// ---- ROI box -----------------------------------------------------------------------------------

void TMainForm::ComboBox1Change(int index)
{
    if (!ComData)
        return;
    hal::SlotSettings &s = ComData->Slots[std::size_t(ShownSlot())];
    // The combo's 0-based index becomes the ROI number, held to 1 .. RoiCount-1. Index 0 gives ROI
    // 1, and -1 (no selection) also gives 1.
    const int r = std::clamp(index + 1, 1, hal::RoiCount - 1);
    s.CurrentRoi = int16_t(r);
    const int32_t left = s.RoiLow[std::size_t(r)];
    // An ROI whose bounds are both 0 counts as unset and leaves the cursor where it is. Otherwise
    // the cursor goes to the left bound, and the view moves in the direction relative to Start.
    if (left != 0 || s.RoiHigh[std::size_t(r)] != 0) {
        hal::ViewParams &view = ShownView();
        view.Cursor = left;
        if (left < view.Start)
            CursorToLeft(left);
        else
            CursorToRight(left);
    }
    ComData->RedrawAll = 1;
    ShowRoiLabels();
}

void TMainForm::ShowRoiLabels()
{
    if (!ComData)
        return;
    const hal::SlotSettings &s = ComData->Slots[std::size_t(ShownSlot())];
    const int r = s.CurrentRoi;
    const bool valid = r >= 1 && r < hal::RoiCount;
    // A current ROI outside 1 .. RoiCount-1, or a colour index outside the palette, falls back to
    // black.
    const int colourIndex = valid ? s.RoiColor[std::size_t(r)] : -1;
    const QRgb b = colourIndex >= 0 && colourIndex < int(ComData->Palette.size())
                       ? QRgb(ComData->Palette[std::size_t(colourIndex)] & 0xFFFFFF)
                       : 0x000000u;
    for (QLabel *l : {lblLch, lblRch}) {
        QPalette pal = l->palette();
        // The listed background values get white or black text for contrast. Any other value,
        // black included, keeps the label's text colour.
        switch (b) {
        case 0x800000: case 0xFF0000: case 0x008000: case 0x808000: case 0x00FF00:
        case 0x000080: case 0x800080: case 0x008080: case 0x0000FF: case 0xFF00FF:
            pal.setColor(QPalette::WindowText, Qt::white);
            break;
        case 0xFFFF00: case 0x808080: case 0xC0C0C0: case 0x00FFFF: case 0xFFFFFF:
            pal.setColor(QPalette::WindowText, Qt::black);
            break;
        default: // black: the font keeps its colour
            break;
        }
        // The alpha byte is forced opaque. autoFill makes the label actually paint its Window
        // colour.
        pal.setColor(QPalette::Window, QColor(QRgb(0xFF000000u | b)));
        l->setAutoFillBackground(true);
        l->setPalette(pal);
    }
    // An invalid ROI leaves both bound labels empty.
    lblLch->setText(valid ? QString::number(s.RoiLow[std::size_t(r)]) : QString());
    lblRch->setText(valid ? QString::number(s.RoiHigh[std::size_t(r)]) : QString());
}

void TMainForm::btnROIONOFFClick()
{
    if (!ComData)
        return;
    // ROI display is a slot 0 setting, so the toggle acts on every view drawn from it.
    int16_t &shown = ComData->Slots[0].RoiDisplay;
    shown = shown == 1 ? 0 : 1;
    ComData->RedrawAll = 1;
}

// ---- comment field -----------------------------------------------------------------------------

void TMainForm::edtCmntEnter() { CommentEditing = 1; }
// CommentEditing is 1 only between the field gaining and losing focus.
void TMainForm::edtCmntExit() { CommentEditing = 0; }

void TMainForm::edtCmntKeyUp()
{
    if (!ComData)
        return;
    // Every key release copies the whole text into the displayed slot's record. The status tip and
    // tooltip mirror the same text.
    const QString text = edtCmnt->text();
    edtCmnt->setStatusTip(text);
    edtCmnt->setToolTip(text);
    // The field is limited to the record's 63 bytes; SetText cuts at a character boundary too.
    hal::SetText(ComData->ConnRecords[std::size_t(ShownSlot())].FileComment, text.toStdString());
}

} // namespace halmulti
