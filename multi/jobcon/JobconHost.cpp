// JobconHost.cpp - the controller's side of the job interpreter.
#include "JobconHost.h"

#include "ComDataUnit.h"
#include "JobconUnit.h"
#include "MainUnit.h"
#include "Prompter.h"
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
    return ComData && (ComData->LinkOpen != 0 || CommandPending());
}

bool TJobconHost::CommandPending() { return frmMain && frmMain->LinkCommandsPending(); }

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

int TJobconHost::SilentSlot(const std::array<uint64_t, 19> &answers, bool restart,
                            const std::function<bool(int)> &waitedOn)
{
    const int64_t now = Ms();
    int silent = 0;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot) {
        const auto k = std::size_t(slot);
        if (restart || answers[k] != Answers[k]) {
            Answers[k] = answers[k];
            HeardAt[k] = now;
        } else if (Linked(slot) && silent == 0 && waitedOn(slot) && now - HeardAt[k] >= JobSilenceMs) {
            silent = slot;
        }
    }
    return silent;
}

bool TJobconHost::ReadStatus(int32_t &shownTime)
{
    shownTime = 0;
    if (!frmMain)
        return false;
    const bool restart = !SumAskedAt;
    if (SumAskedAt && frmMain->StateSums > *SumAskedAt) {
        // A sum asked for during this wait has been applied.
        if (const int slot = SilentSlot(frmMain->StateAnswered, false, [](int) { return true; })) {
            EndSilent(slot);
            return true;
        }
        if (frmMain->StoredStateSum() == 0) {
            SumAskedAt.reset();
            return false;
        }
    } else if (restart) {
        SilentSlot(frmMain->StateAnswered, true, [](int) { return true; });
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
    if (!frmMain)
        return true;
    const bool restart = !WriteMark;
    if (restart)
        WriteMark = frmMain->PollSteps;
    const uint64_t mark = *WriteMark;
    const auto stale = [mark](int slot) { return frmMain->CompletedPassBegun[std::size_t(slot)] <= mark; };
    if (const int slot = SilentSlot(frmMain->PollAnswers, restart, stale)) {
        EndSilent(slot);
        return false;
    }
    for (int slot : WriteSlots())
        if (stale(slot))
            return false;
    WriteMark.reset();
    return true;
}

bool TJobconHost::WriteSlotSpectrum(int slot, const QString &path, bool text)
{
    hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    const int channels = hal::MemoryChannels(s);
    if (text)
        return ComData->WriteAsciiSpectrum(path, slot, true, true, true, 0, channels) >= 0;
    auto &spectrum = ComData->Spectra[std::size_t(slot)];
    if (s.Mode == 1) {
        spectrum[0] = s.LiveTime;
        spectrum[1] = s.RealTime;
    }
    return hal::WriteSpcFile(path, s, spectrum.data());
}

void TJobconHost::WriteFinished() { ComData->SetStopReadReadOnly(); }

int64_t TJobconHost::Ms() { return Form.Clock ? Form.Clock() : TJobDeskHost::Ms(); }

void TJobconHost::EndSilent(int slot)
{
    Form.StopJob();
    const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    Notify(QStringLiteral("MCA#%1 (%2) has not answered for %3 s. The job was stopped.")
               .arg(slot)
               .arg(QString::fromStdString(hal::GetText(s.IpAddress)))
               .arg(JobSilenceMs / 1000));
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
    Form.RunStopped();
}

} // namespace halmulti
