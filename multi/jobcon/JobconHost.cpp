// JobconHost.cpp - the controller's side of the job interpreter.
#include "JobconHost.h"

#include "ComDataUnit.h"
#include "JobconUnit.h"
#include "MainUnit.h"
#include "Prompter.h"
#include "SlotFile.h"
#include "SpcFile.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace halmulti {

namespace {

bool Linked(int slot) { return ComData->Slots[std::size_t(slot)].LinkActive == '1'; }

} // namespace

TJobconHost::TJobconHost(TfrmJobcon &form) : Form(form) {}

bool TJobconHost::Connected()
{
    // A reopen of every instrument under way is a command that completes later, not a lost link.
    return ComData && (ComData->LinkOpen != 0 || (frmMain && frmMain->LinkCommandsPending()));
}

bool TJobconHost::CommandPending() { return Writing > 0 || (frmMain && frmMain->LinkCommandsPending()); }

void TJobconHost::StartMeas(int32_t preset)
{
    if (!frmMain)
        return;
    if (preset != -1) {
        for (int slot : WriteSlots()) {
            hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
            (s.Mode == 1 ? s.PresetTime : s.PresetSweeps) = preset;
            frmMain->FillStatusRow(slot);
        }
    }
    frmMain->StartAllSlots();
}

void TJobconHost::StopMeas()
{
    if (frmMain)
        frmMain->StopAllSlots();
}

void TJobconHost::ClearMeas()
{
    if (frmMain)
        frmMain->ClearAllSlots();
}

void TJobconHost::SetClearMode(int type)
{
    if (frmMain)
        frmMain->SetClearModeAllSlots(type);
}

static_assert(MainSlots == 19);

bool TJobconHost::ReadStatus(int32_t &shownTime)
{
    shownTime = 0;
    if (!frmMain)
        return false;
    // A sum asked for during this wait has been applied: it asked every instrument once more.
    const bool applied = SumAskedAt && frmMain->StateSums > *SumAskedAt;
    if (applied) {
        for (int slot = FirstInstrument; slot <= LastSlot; ++slot) {
            if (Linked(slot) && frmMain->Silent(slot)) {
                EndSilent(slot);
                return true;
            }
        }
        if (frmMain->StoredStateSum() == 0) {
            SumAskedAt.reset();
            return false;
        }
    }
    // The sum runs on the link thread; the engine holds its ticks until it is applied.
    if (!frmMain->SumPending()) {
        SumAskedAt = frmMain->StateSums;
        frmMain->SumSlotStates();
    }
    return true;
}

QString TJobconHost::StartDir() { return ComData ? ComData->StartDir : QString(); }

hal::JobReadResult TJobconHost::ReadJobSpectrum(const QString &path)
{
    if (!ComData)
        return hal::JobReadResult::NotRead;
    hal::SlotSettings &work = ComData->Slots[17];
    const hal::SpcReadResult r = hal::ReadSpcFile(path, work, hal::SettingsSignature);
    if (r.Status == hal::SpcReadStatus::BadChannelCount)
        return hal::JobReadResult::BadCount;
    if (r.Status != hal::SpcReadStatus::Ok)
        return hal::JobReadResult::NotRead;
    work = r.Settings;
    work.ColorIndex = ComData->Slots[0].ColorIndex;
    // The header describes a file, not an instrument: slot 17 is never connected or running,
    // whatever the file was written with.
    work.LinkActive = '0';
    work.LinkFlags[1] = '0';
    work.Running = 0;
    std::copy_n(r.Counts.begin(), std::min<std::size_t>(r.Counts.size(), hal::MaxChannels), ComData->Spectra[0].begin());
    return hal::JobReadResult::Read;
}

std::vector<int> TJobconHost::WriteSlots()
{
    std::vector<int> connected;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (ComData && ComData->Slots[std::size_t(slot)].LinkActive != '0')
            connected.push_back(slot);
    return connected;
}

bool TJobconHost::SpectraCurrent()
{
    Fresh.clear();
    LeftOut.clear();
    if (!frmMain) {
        Fresh = WriteSlots();
        return true;
    }
    if (!WriteMark) {
        WriteMark = frmMain->PollSteps;
        WriteAnswersAt = frmMain->PollAnswers;
    }
    const uint64_t mark = *WriteMark;
    // The instruments written: those with a pass begun after the row (a pass completes only once
    // each of its blocks was read in it); the silent ones and those that answered so often
    // without completing a pass are waited on no longer; the others are.
    std::vector<int> silent, cut;
    for (int slot : WriteSlots()) {
        const auto k = std::size_t(slot);
        if (frmMain->CompletedPassBegun[k] > mark)
            Fresh.push_back(slot);
        else if (frmMain->Silent(slot))
            silent.push_back(slot);
        else if (frmMain->PollAnswers[k] - WriteAnswersAt[k] >= frmMain->PassReplies(slot))
            cut.push_back(slot);
        else {
            Fresh.clear();
            return false;
        }
    }
    WriteMark.reset();
    // None of these is written: the spectrum held would be older than the row.
    const auto names = [](const std::vector<int> &which) {
        QStringList named;
        for (int slot : which)
            named << InstrumentName(*ComData, slot);
        return named.join(QStringLiteral(", "));
    };
    QStringList said;
    if (!silent.empty())
        said << (silent.size() == 1 ? QStringLiteral("%1 is silent: its spectrum was not written.")
                                    : QStringLiteral("%1 are silent: their spectra were not written."))
                    .arg(names(silent));
    for (int slot : cut)
        said << QStringLiteral("%1 sent no whole spectrum in %2 replies: its spectrum was not written.")
                    .arg(names({slot}))
                    .arg(frmMain->PassReplies(slot));
    LeftOut = said.join(QLatin1Char('\n'));
    return true;
}

void TJobconHost::WriteSlotSpectra(const SlotFiles &files, bool text,
                                   const std::function<void(const WriteFailures &)> &done)
{
    // The copies now: the counts with the times read in the same pass (the display spectrum keeps
    // its own); the files follow on the writer thread.
    std::vector<hal::FileWrite> writes;
    for (const auto &[slot, path] : files)
        writes.push_back(SlotFileWrite(path, CopySlotForFile(*ComData, slot, false), text));
    ++Writing;
    std::weak_ptr<int> alive = Alive;
    ComData->FileWriter().Write(std::move(writes), [this, alive, done](const std::vector<hal::FileWriteOutcome> &outcomes) {
        WriteFailures failed;
        for (const hal::FileWriteOutcome &o : outcomes)
            if (!o.Written)
                failed.push_back(o);
        if (alive.expired()) {
            // The job window has gone (its engine with it); what failed is still said.
            if (!failed.empty())
                win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Jobcon"),
                                                  hal::JobEngine::WriteFailText(failed), win::BtnOk);
            return;
        }
        // What the row says is said from the event loop, not from inside this outcome, and before
        // the job may go on: the row stays written-to until its message was read.
        Notices.Tell([this, alive, done, failed] {
            if (alive.expired())
                return;
            done(failed);
            if (!alive.expired())
                --Writing;
        });
    });
}

void TJobconHost::WriteFinished() { ComData->SetStopReadReadOnly(); }

int64_t TJobconHost::Ms() { return Form.Clock ? Form.Clock() : TJobDeskHost::Ms(); }

void TJobconHost::EndSilent(int slot)
{
    Form.StopJob();
    Notify(QStringLiteral("%1 is silent (no reply to %2 requests in a row). The job was stopped.")
               .arg(InstrumentName(*ComData, slot))
               .arg(CommandAttempts));
}

void TJobconHost::Notify(const QString &text)
{
    win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Jobcon"), text, win::BtnOk);
}

void TJobconHost::ShowStatus(const QString &text, hal::JobColour colour) { hal::ShowJobStatus(*Form.StatusLbl, text, colour); }

void TJobconHost::ShowStatusText(const QString &text) { Form.StatusLbl->setText(text); }

void TJobconHost::ShowNote(const QString &text) { Form.StatusBar1->showMessage(text); }

void TJobconHost::ShowLoop(int32_t now, int32_t total, hal::JobColour colour)
{
    hal::ShowJobLoop(*Form.NowLoopLbl, *Form.SetLoopLbl, now, total, colour);
}

void TJobconHost::ShowRow(int index) { Form.SetCurrentRow(index + 1); }

void TJobconHost::Stopped()
{
    SumAskedAt.reset();
    WriteMark.reset();
    Fresh.clear();
    Form.RunStopped();
}

} // namespace halmulti
