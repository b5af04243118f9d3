// MainClipboard.cpp - the spectrum window's clipboard copies: the picture, the count report and
// the spectrum file reference.
#include "Main.h"

#include "ClipFile.h"
#include "ComDataUnit.h"
#include "CountsText.h"
#include "CpyTextDataDlg.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "RoiClearUnit.h"
#include "SlotFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

namespace halmulti {
namespace {

// True when the clipboard is empty or the user agrees to replace what it holds.
bool MayReplaceClipboard(const QString &caption)
{
    // With nothing on the clipboard, or only data without any format, the copy goes ahead without
    // a question.
    const QMimeData *held = QApplication::clipboard()->mimeData();
    if (!held || held->formats().isEmpty())
        return true;
    // Only OK counts as agreement. Cancel, or closing the box, returns false, and the caller then
    // leaves the clipboard as it is.
    return win::CurrentPrompter().MessageBox(win::MsgIcon::Question, caption,
                                             QStringLiteral("Is the content of Clip Board deleted?"),
                                             win::BtnOk | win::BtnCancel) == win::BtnOk;
}

// The hourglass while a copy is built (SavedCursor 1 while it shows).
class BusyCursor {
public:
    // Shows the hourglass and sets the flag for as long as the object lives. The destructor undoes
    // both, so every return path, early ones included, restores the cursor. Copying is deleted
    // because two copies would restore the cursor twice.
    explicit BusyCursor(int16_t &flag) : Flag(flag)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Flag = 1;
    }
    ~BusyCursor()
    {
        QApplication::restoreOverrideCursor();
        Flag = 0;
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    int16_t &Flag;
};

} // namespace

// Asks before replacing, clears the clipboard, then lets the user choose the whole window or the
// spectrum area. It records the choice in PendingPicture and repaints before grabbing, so the copy
// shows a fully redrawn picture.
void TMainForm::CopyBitmapData1Click()
{
    if (!ComData || !MayReplaceClipboard(QStringLiteral("Something is copied in Clip Board;")))
        return;
    QApplication::clipboard()->clear();
    // Makes the coming repaint a full redraw, not one that is skipped as unchanged.
    ComData->RedrawAll = 1;
    hal::TClearRoiDlg dlg(this);
    dlg.CaptionText = QStringLiteral("Copy to clipboard");
    dlg.FirstText = QStringLiteral("&Main form");
    dlg.SecondText = QStringLiteral("&Spectrum area");
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return;
    // The first choice is the whole main form ('F'); anything else is the paint box alone ('S').
    PendingPicture = dlg.FirstChoice ? 'F' : 'S';
    // The repaint serves the picture; without an instrument polling none would come.
    RefreshSpectrumView();
    CopyImageToClipboard();
}

void TMainForm::CopyImageToClipboard()
{
    // Nothing is copied unless a picture is pending. The mark is cleared before grabbing, so each
    // request is served at most once.
    if (PendingPicture != 'F' && PendingPicture != 'S')
        return;
    const char which = PendingPicture;
    PendingPicture = 0;
    BusyCursor busy(SavedCursor);
    // grab() renders the widget as it is now: the whole window for 'F', only the paint box for
    // 'S'.
    const QImage picture = which == 'F' ? grab().toImage() : SPCPntBox->grab().toImage();
    QApplication::clipboard()->setImage(picture);
}

void TMainForm::CopyTextData1Click()
{
    if (!ComData)
        return;
    hal::TfrmCopyTextData dlg(this);
    dlg.setWindowTitle(QStringLiteral("Copy Text Data"));
    dlg.Label1->setText(QStringLiteral("Start Ch"));
    dlg.Label2->setText(QStringLiteral("End Ch"));
    dlg.AllowPoint = 0;
    // Four characters cap the typed channels at 9999. AllowPoint 0 keeps the entries to whole
    // numbers.
    dlg.Edit1->setMaxLength(4);
    dlg.Edit2->setMaxLength(4);
    if (win::CurrentPrompter().ExecModal(dlg) != QDialog::Accepted)
        return;
    bool okStart = false, okEnd = false;
    const int32_t a = dlg.Edit1->text().trimmed().toInt(&okStart);
    const int32_t b = dlg.Edit2->text().trimmed().toInt(&okEnd);
    const int slot = ShownSlot();
    const int32_t size = SlotMemSize(ComData->Slots[std::size_t(slot)]);
    // A text that does not parse, or a range outside the memory, is refused. With a memory of 8192
    // channels, 100..50 fails (end before start) and 0..8192 fails (past 8191).
    if (!okStart || !okEnd || a < 0 || b < a || b > size - 1) {
        win::CurrentPrompter().MessageBox(
            win::MsgIcon::Warning, QStringLiteral("Copy Text Data"),
            QStringLiteral("The channels must lie within 0 .. %1, the end not before the start.").arg(size - 1),
            win::BtnOk);
        return;
    }
    if (const QString refused = SpectrumNotHeld(slot); !refused.isEmpty()) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Copy Text Data"),
                                          refused + QStringLiteral("\nNothing was copied."), win::BtnOk);
        return;
    }
    // The clipboard question comes only after the range and the spectrum have passed their checks.
    if (!MayReplaceClipboard(QStringLiteral("Something is copied in Clip Board")))
        return;
    BusyCursor busy(SavedCursor);
    CopyCountsText(slot, a, b);
}

// Checks the slot range and the held spectrum again, so direct callers get false and an untouched
// clipboard. On success the clipboard holds the report header followed by the counts of channels
// a..b.
bool TMainForm::CopyCountsText(int slot, int32_t a, int32_t b)
{
    if (!ComData || slot < FirstInstrument || slot > LastInstrument || !SpectrumNotHeld(slot).isEmpty())
        return false;
    // The counts read since the memory last changed, with the times of their own pass.
    const TSlotFileCopy copy = CopySlotForFile(*ComData, slot, false);
    const hal::SlotSettings &s = copy.Record;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // Four header lines: the report stamp with today's date and the slot number, the comment, the
    // measurement start (empty when never started), and the live, real and preset times.
    const QStringList header = {
        QString::asprintf("[ SPECTRUM DATA ],Report,%02d/%02d/%02d,%02d:%02d:%02d,", day.year(), day.month(), day.day(),
                          time.hour(), time.minute(), time.second()) +
            QString::asprintf("Strella No.%d", slot),
        QStringLiteral("Comment,") + QString::fromStdString(hal::GetText(s.Comment)),
        // Never started: no date.
        hal::HasStartDate(s) ? QString::asprintf("Date,%02d/%02d/%02d,%02d:%02d:%02d", s.StartYear, s.StartMonth,
                                                 s.StartDay, s.StartHour, s.StartMinute, s.StartSecond)
                             : QStringLiteral("Date,"),
        QString::asprintf("Live Time,%ld,Real Time,%ld,Preset time,%ld", long(s.LiveTime), long(s.RealTime),
                          long(s.PresetTime)),
    };
    QClipboard *clip = QApplication::clipboard();
    clip->clear();
    clip->setText(hal::CountsText(header, copy.Counts.data(), a, b, u','));
    return true;
}

// Writes the displayed spectrum to the fixed file cliptemp.dat in StartDir and puts a reference to
// it on the clipboard. Each copy overwrites that file. On failure the clipboard is left untouched
// and the reason is shown.
void TMainForm::CopyDataFile1Click()
{
    if (!ComData)
        return;
    const QString path = hal::JoinPath(ComData->StartDir, QStringLiteral("cliptemp.dat"));
    QString why;
    if (WriteSPCFile(path, ShownSlot(), &why) != 0) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Copied in Clip Board."),
                                          QStringLiteral("Can't copy data to Clip Board!\n\n") + why, win::BtnOk);
        return;
    }
    QClipboard *clip = QApplication::clipboard();
    clip->clear();
    // The path is put in the platform's own separator form before it goes into the clipboard text.
    clip->setText(hal::ClipFileText(QDir::toNativeSeparators(path)));
}

} // namespace halmulti
