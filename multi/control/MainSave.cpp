// MainSave.cpp - TfrmMain: the batch save of every connected instrument's display spectrum, one
// file per instrument named "<save folder>/<base name>.#nn", as a binary spectrum file or, when
// the typed name ends in ".asc", a text spectrum file. A machine on Timer2 takes one step per
// tick: the comment and path grids, the name question, then the copies of the spectra, which the
// file writer thread writes while the window goes on. The last step waits, a look per tick, until
// each stopped instrument has a pass read whole since its stop; an instrument not read since its
// start, silent, or answering without completing a pass gets no file and is named. One save runs
// at a time: a save item chosen meanwhile says so, and lets the user stop a save's wait (the files
// ready are written, the others named); the exit names the files a waiting save has not written.
// STOPREAD.TMP is writable from the save's start until its files are written; any failure is said
// once they have been.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "EncodedLengthLimit.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "SetCommentUnit.h"
#include "SlotFile.h"

#include <QStatusBar>
#include <QStringList>

#include <utility>
#include <vector>

namespace halmulti {

namespace {

constexpr int NameBytes = 15; // ConnRecord.FileName before its NUL
constexpr int EndStep = 13;   // steps from here on do nothing
constexpr int SaveTickMs = 500;     // Timer2's step
constexpr int SaveWaitTickMs = 100; // its look while the last step waits for final counts

bool AnyConnected(const TComData &d)
{
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (d.Slots[std::size_t(slot)].LinkActive == '1')
            return true;
    return false;
}

// The folder of a slot's files: its save path, StartDir when empty, relative to StartDir.
QString SaveFolder(const TComData &d, int slot)
{
    const QString path = QString::fromStdString(hal::GetText(d.ConnRecords[std::size_t(slot)].SavePath));
    if (path.isEmpty())
        return d.StartDir;
    return hal::IsAbsolutePath(path) ? path : hal::JoinPath(d.StartDir, path);
}

// The files a save under `base` writes: one per connected instrument, "<folder>/<base>.#nn".
std::vector<std::pair<int, QString>> SaveFiles(const TComData &d, const QString &base)
{
    std::vector<std::pair<int, QString>> files;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (d.Slots[std::size_t(slot)].LinkActive == '1')
            files.emplace_back(slot, hal::JoinPath(SaveFolder(d, slot),
                                                   base + QStringLiteral(".#%1").arg(slot, 2, 10, QLatin1Char('0'))));
    return files;
}

// Asks once before a save replaces files that exist, or that an earlier save still being written
// makes (`pending`): true to write, false to ask the name again.
bool ReplaceExisting(const std::vector<std::pair<int, QString>> &files, const QStringList &pending)
{
    constexpr int NamesShown = 8;
    QStringList existing;
    for (const auto &[slot, path] : files)
        if (hal::NameTaken(path) || pending.contains(path))
            existing << path;
    if (existing.isEmpty())
        return true;
    const QString text = (existing.size() == 1 ? QStringLiteral("This file exists already:\n")
                                               : QStringLiteral("These files exist already:\n")) +
                         hal::FilesByFolderText(existing, NamesShown) +
                         (existing.size() == 1 ? QStringLiteral("\n\nReplace it?") : QStringLiteral("\n\nReplace them?"));
    return win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Save Files"), text,
                                             win::BtnYes | win::BtnNo) == win::BtnYes;
}

// The slot numbers, "1,2,3".
QString SlotList(const std::vector<int> &numbersOf)
{
    QStringList numbers;
    for (int slot : numbersOf)
        numbers << QString::number(slot);
    return numbers.join(QLatin1Char(','));
}

} // namespace

void TfrmMain::SaveFiles1Click() { StartSave(0); }
void TfrmMain::QuickSaveFiles1Click() { StartSave(5); }

void TfrmMain::StartSave(int step)
{
    if (Saving) {
        SaveWhileSaving();
        return;
    }
    Saving = true;
    SaveWaiting = false;
    SaveNamed = false;
    Timer2.setInterval(SaveTickMs);
    SaveStep = step;
    Timer2.start();
}

void TfrmMain::SaveWhileSaving()
{
    // The save under way holds still while the user reads.
    const bool ticking = Timer2.isActive();
    Timer2.stop();
    win::Prompter &ask = win::CurrentPrompter();
    if (!SaveWaiting) {
        ask.MessageBox(win::MsgIcon::Information, QStringLiteral("Save Files"),
                       QStringLiteral("A save is under way. Choose the item again once its files are written."),
                       win::BtnOk);
    } else {
        std::vector<int> waiting;
        for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
            if (ComData->Slots[std::size_t(slot)].LinkActive == '1' && SaveReadiness(slot) == TSaveReadiness::Waiting)
                waiting.push_back(slot);
        const QString base = QString::fromStdString(hal::GetText(ComData->ConnRecords[0].FileName));
        const QString text = QStringLiteral("The save \"%1\" is waiting for the counts of MCA#%2. Choose the item again "
                                            "once its files are written.\n\nStop waiting now? The files ready are "
                                            "written; these are not:\n%3")
                                 .arg(base, SlotList(waiting), hal::FilesByFolderText(SaveFilesNotReady()));
        if (ask.MessageBox(win::MsgIcon::Question, QStringLiteral("Save Files"), text, win::BtnYes | win::BtnNo) ==
                win::BtnYes &&
            SaveAsked()) {
            WriteSaveFiles(true);
            SaveStep = EndStep;
            return;
        }
    }
    if (ticking && Saving)
        Timer2.start();
}

void TfrmMain::EndSaveForClose()
{
    if (!ComData)
        return;
    if (SaveAsked())
        WriteSaveFiles(true);
    else if (Saving)
        EndSave();
    Timer2.stop();
}

void TfrmMain::ClearStatus(const QString &text)
{
    if (StatusBar1 && StatusShort == text && StatusBar1->currentMessage() == text)
        StatusBar1->clearMessage();
}

uint64_t TfrmMain::PassReplies(int slot) const
{
    const auto k = std::size_t(slot);
    const int channels = PassChannels(ComData->Slots[k], ZeroGainFlags[k] == 1);
    return PassReplyLimit((channels + BlockWords - 1) / BlockWords);
}

void TfrmMain::EndSave()
{
    Saving = false;
    SaveNamed = false;
    SaveWaiting = false;
    // An earlier save's files still being written keep the marker writable until they are.
    if (SavesWriting == 0)
        ComData->SetStopReadReadOnly();
}

void TfrmMain::SetFileComment1Click() { RunSetComment(0); }
void TfrmMain::SetFilePath1Click() { RunSetComment(1); }

bool TfrmMain::RunSetComment(int pathMode)
{
    if (!ComData)
        return false;
    TfrmSetComment dlg(*ComData, this);
    dlg.PathMode = pathMode;
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    return dlg.Result == 1;
}

void TfrmMain::Timer2Timer()
{
    if (!ComData) {
        Timer2.stop();
        return;
    }
    TComData &d = *ComData;
    int step = SaveStep;
    switch (step) {
    case 0:
    case 5:
        if (!AnyConnected(d)) {
            Timer2.stop();
            Saving = false;
            step = EndStep;
            win::CurrentPrompter().MessageBox(win::MsgIcon::Question, QStringLiteral("Confirm"),
                                              QStringLiteral("All OffLine !!"), win::BtnYes);
        }
        break;
    case 1:
    case 6:
        d.SetStopReadWritable();
        break;
    case 3:
    case 4:
        Timer2.stop();
        if (!RunSetComment(step == 3 ? 0 : 1)) {
            EndSave();
            step = EndStep;
            break;
        }
        if (step == 4)
            step += 3;
        Timer2.start();
        break;
    case 10:
        SaveBinary = 1;
        Timer2.stop();
        if (!AskSaveName()) {
            EndSave();
            step = EndStep;
            break;
        }
        // The files are asked for: from now on they are written or named.
        SaveNamed = true;
        SaveAnswersAt = PollAnswers;
        Timer2.start();
        break;
    case 12:
        if (!WriteSaveFiles()) {
            step = 11; // waits here, a tick at a time
            break;
        }
        Timer2.stop(); // the marker goes read-only once the files are written
        break;
    default:
        if (step >= EndStep)
            Timer2.stop();
        break;
    }
    SaveStep = step + 1;
}

bool TfrmMain::AskSaveName()
{
    TComData &d = *ComData;
    QString answer = QString::fromStdString(hal::GetText(d.ConnRecords[0].FileName));
    for (;;) {
        if (!win::CurrentPrompter().InputQuery(QStringLiteral("Input Box"),
                                               QStringLiteral("保存データファイル名［1～15 char.］"), answer))
            return false;
        // The kind comes from the whole answer; the base name from its first 15 bytes up to the
        // first '.'.
        const QString kept = hal::FitEncodedLength(answer, NameBytes);
        const QString base = kept.left(kept.indexOf(QLatin1Char('.')));
        if (!base.isEmpty() && !answer.contains(QLatin1Char('/'))) {
            // Files of an earlier save under this name are replaced only when the user says so.
            if (!ReplaceExisting(SaveFiles(d, base), d.FileWriter().PendingFiles()))
                continue;
            SaveBinary = answer.endsWith(QLatin1String(".asc")) ? 0 : 1;
            hal::SetText(d.ConnRecords[0].FileName, base.toStdString());
            return true;
        }
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Input Box"),
                                          QStringLiteral("The file name needs 1 to 15 characters before its first '.', "
                                                         "and no '/'."),
                                          win::BtnOk);
    }
}

TSaveReadiness TfrmMain::SaveReadiness(int slot) const
{
    const auto k = std::size_t(slot);
    // A pass read since the memory last changed other than by counting (connect, start, stop,
    // clear, the end of the preset).
    const bool pass = ComData->SpectraStatus[k].Valid && PassSinceMemoryChange(slot);
    if (ComData->Slots[k].Running == 0) {
        // Stopped: the counts as they stand since the stop, from a pass begun after it (a pass
        // completes only once each of its blocks was read in it).
        if (pass)
            return TSaveReadiness::Ready;
    } else {
        // Acquiring: the last completed pass, unless the instrument is silent.
        if (!pass)
            return TSaveReadiness::NotRead;
        if (!Silence.Silent(slot))
            return TSaveReadiness::Ready;
    }
    if (Silence.Silent(slot))
        return TSaveReadiness::Silent;
    // Answering, but no pass completes (its blocks come cut short): waited on for so many replies.
    if (PollAnswers[k] - SaveAnswersAt[k] >= PassReplies(slot))
        return TSaveReadiness::NoWholePass;
    return TSaveReadiness::Waiting;
}

QStringList TfrmMain::SaveFilesNotReady() const
{
    const TComData &d = *ComData;
    QStringList paths;
    for (const auto &[slot, path] : SaveFiles(d, QString::fromStdString(hal::GetText(d.ConnRecords[0].FileName))))
        if (SaveReadiness(slot) != TSaveReadiness::Ready)
            paths << path;
    return paths;
}

bool TfrmMain::WriteSaveFiles(bool stopWaiting)
{
    TComData &d = *ComData;
    const QString base = QString::fromStdString(hal::GetText(d.ConnRecords[0].FileName));
    const bool text = SaveBinary != 1;
    const std::vector<std::pair<int, QString>> all = SaveFiles(d, base);
    QStringList waiting;
    for (const auto &[slot, path] : all)
        if (SaveReadiness(slot) == TSaveReadiness::Waiting)
            waiting << QString::number(slot);
    if (!waiting.isEmpty() && !stopWaiting) {
        if (!SaveWaiting && Timer2.interval() > SaveWaitTickMs)
            Timer2.setInterval(SaveWaitTickMs);
        SaveWaiting = true;
        // The whole text where the narrow window shows it, else a short one (the whole as its tip).
        const QString list = waiting.join(QStringLiteral(","));
        const QString full = QStringLiteral(" Save Files: waiting for the counts of MCA#") + list;
        ShowStatusFitting({full, QStringLiteral(" Save: waiting for #") + list, QStringLiteral(" Save: waiting ") + list,
                           QStringLiteral(" Save: waiting (%1)").arg(waiting.size())});
        return false;
    }
    const bool waited = SaveWaiting;
    if (waited)
        Timer2.setInterval(SaveTickMs);
    SaveWaiting = false;
    SaveNamed = false;
    // The copies now, each of one moment (the counts with the times of their own pass); the
    // writer thread makes the files from them alone, in this order, after any earlier save's.
    std::vector<hal::FileWrite> files;
    QStringList left;
    for (const auto &[slot, path] : all) {
        const TSaveReadiness ready = SaveReadiness(slot);
        if (ready != TSaveReadiness::Ready) {
            left << InstrumentName(d, slot) +
                        (ready == TSaveReadiness::NotRead ? QStringLiteral(": ") + SpectrumNotHeld(d, slot, PassSinceMemoryChange(slot))
                         : ready == TSaveReadiness::Silent
                             ? QStringLiteral(": silent (no reply to %1 requests in a row)").arg(CommandAttempts)
                         : ready == TSaveReadiness::NoWholePass
                             ? QStringLiteral(": no whole spectrum in %1 replies").arg(PassReplies(slot))
                             : QStringLiteral(": the save stopped waiting for its counts"));
            continue;
        }
        // A binary file has the times in channels 0 and 1 in every mode; the display spectrum
        // keeps the counts as measured, so that a later text file or copy holds no time as a count.
        files.push_back(SlotFileWrite(path, CopySlotForFile(d, slot, !text), text));
    }
    const QString leftText =
        left.isEmpty() ? QString()
                       : (left.size() == 1 ? QStringLiteral("This instrument's file was not written:\n")
                                           : QStringLiteral("These instruments' files were not written:\n")) +
                             left.join(QLatin1Char('\n'));
    if (files.empty()) {
        if (waited && StatusFull.startsWith(QLatin1String(" Save Files: waiting")))
            ClearStatus(StatusShort);
        EndSave();
        if (!leftText.isEmpty())
            Tell(QStringLiteral("Save Files"), leftText);
        return true;
    }
    Saving = false;
    const QString writing = QStringLiteral(" Save Files: writing");
    if (waited)
        ShowStatus(writing);
    ++SavesWriting;
    d.FileWriter().Write(std::move(files), [this, leftText, writing](const std::vector<hal::FileWriteOutcome> &outcomes) {
        --SavesWriting;
        if (SavesWriting == 0)
            ClearStatus(writing);
        const QString failed = hal::FailedFilesText(outcomes);
        if (!Saving && SavesWriting == 0)
            ComData->SetStopReadReadOnly();
        // Said after this completion, as every warning from the worker threads is: a close while
        // the box is open then finds no completion running.
        QStringList said;
        if (!leftText.isEmpty())
            said << leftText;
        if (!failed.isEmpty())
            said << QStringLiteral("These files could not be written:\n") + failed;
        if (!said.isEmpty())
            Tell(QStringLiteral("Save Files"), said.join(QStringLiteral("\n\n")));
    });
    return true;
}

} // namespace halmulti
