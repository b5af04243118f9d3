// MainPolling.cpp - TfrmMain: the polling timer DataTimer and the one-second Timer1. Each
// DataTimer tick hands the link thread one polling step for PolledSlot, unless a step or a
// command is still on it; the step's result comes back here, where the status, the completed
// pass and the repaints are applied and the next slot is chosen.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "ControlSteps.h"
#include "LinkWorker.h"
#include "Main.h"

#include <QStatusBar>

namespace halmulti {

void TfrmMain::DataTimerTimer()
{
    if (!Link || LinkBusy())
        return;
    const int s = std::clamp<int>(PolledSlot, 0, LastSlot);
    const hal::SlotSettings &settings = ComData->Slots[std::size_t(s)];
    TPollPlan plan;
    plan.Slot = s;
    plan.Connected = s >= FirstInstrument && ComData->ConnRecords[std::size_t(s)].Reconnect == '1';
    plan.Pha = settings.Mode == 1;
    plan.ZeroGain = ZeroGainFlags[std::size_t(s)] == 1;
    plan.Channels = PassChannels(settings, plan.ZeroGain);
    PollRunning = true;
    const uint64_t step = ++PollSteps;
    TControlLink *steps = Steps.get();
    Link->Post<TPollResult>([steps, plan] { return steps->Poll(plan); },
                            [this, step](const TPollResult &r) { ApplyPoll(r, step); });
}

void TfrmMain::ApplyPoll(const TPollResult &r, uint64_t step)
{
    PollRunning = false;
    const auto s = std::size_t(r.Slot);
    if (r.Exception) {
        // A link error: every instrument is closed and opened again; the turn stays here.
        ReconnectAllSlots();
        return;
    }
    // A slot disconnected while its step ran keeps what it had.
    const bool live = !r.Idle && ComData->ConnRecords[s].Reconnect == '1';
    if (live) {
        if (r.WrongSize && Seams.Beep)
            Seams.Beep(0); // a block of a wrong size always beeps
        if (r.StatusFailed)
            ErrBeep();
        // A reply lost now and then is asked again at the slot's next turn; an instrument that
        // has gone silent is said once, without a sound, so that the texts of the commands given
        // meanwhile stay readable.
        const bool failed = r.Bytes <= 0 || r.StatusFailed;
        const bool wasSilent = Silence.Silent(r.Slot);
        if (Silence.Heard(r.Slot, !failed))
            ShowSilent(QStringLiteral(" MCA#%1: no reply").arg(r.Slot), {r.Slot});
        // Heard again: a text that it did not answer is over.
        if (!failed && wasSilent)
            HeardAgain(r.Slot);
        // Heard again: a Start, Stop or Clear it missed goes to it now.
        if (!failed)
            SendMissed(r.Slot);
        ++PollTurns[s];
        if (!failed)
            ++PollAnswers[s];
        if (r.Block == 0)
            PassBegun[s] = step;
        if (r.Restarted) {
            // Its run is lost: what the display holds belongs to it no more, and a save waits for
            // a pass of the new memory.
            MemoryChangedAt[s] = step;
            ComData->Spectra[s].fill(0);
            ComData->SpectraStatus[s] = {};
            ShowStatusFitting({QStringLiteral(" MCA#%1: restarted, its run was lost").arg(r.Slot),
                               QStringLiteral(" MCA#%1: run lost").arg(r.Slot)});
        }
        if (r.StatusRead && !r.StatusFailed) {
            PassStatus[s] = {true, r.State, r.Live, r.Real};
            hal::SlotSettings &set = ComData->Slots[s];
            if (r.State == 0 && set.Running != 0)
                MemoryChangedAt[s] = step; // the acquisition ended: a pass after this is final
            set.Running = r.State;
            set.LiveTime = r.Live;
            if (set.Mode == 1) {
                set.RealTime = r.Real;
                DeadTimes[s] = r.Dead;
            }
        }
        if (r.PassDone) {
            std::copy(r.Pass.begin(), r.Pass.end(), ComData->Spectra[s].begin());
            CompletedPassBegun[s] = PassBegun[s];
            // The times that go with these counts: those read at the start of this pass.
            ComData->SpectraStatus[s] = PassStatus[s];
            emit PassApplied(r.Slot);
        }
    }
    // Each window draws again only what changed: the counts of a completed pass, the times of a
    // status read, a command given meanwhile.
    if (ComData->WorkShown == 1)
        RedrawWorkPanels();
    if (ComData->SpectrumShown == 1 && MainForm)
        MainForm->RefreshChangedView();
    // The next slot: the first connected one after this, else slot 1 (an idle turn when it is not
    // connected). A slot that failed is asked again at its next turn, not at once.
    int next = 1;
    for (int k = r.Slot + 1; k <= LastSlot; ++k) {
        if (ComData->ConnRecords[std::size_t(k)].Reconnect == '1') {
            next = k;
            break;
        }
    }
    PolledSlot = next;
}

void TfrmMain::Timer1Timer()
{
    if (FirstTick == 1) {
        FirstTick = 0;
        // The instruments connected at the last exit; a lamp double-clicked before this tick
        // keeps its connection.
        std::vector<int> reconnect;
        for (int slot = FirstInstrument; slot <= LastSlot; ++slot) {
            const auto k = std::size_t(slot);
            if (ComData->ConnRecords[k].Reconnect == '1' && ComData->Slots[k].LinkActive == '0' && !TogglePending[k])
                reconnect.push_back(slot);
        }
        const bool any = !reconnect.empty();
        if (any)
            ShowNetCheck(true);
        // Counted first, so that each connect's text says which of how many it is.
        ConnectsQueued += int(reconnect.size());
        for (int slot : reconnect)
            ToggleSlotConnection(slot);
        if (any) {
            Enqueue([this](std::function<void()> done) {
                ShowNetCheck(false);
                DataTimer.start();
                done();
            });
        }
        return;
    }
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (ComData->Slots[std::size_t(slot)].LinkActive != '0')
            RefreshStatusTimes(slot);
}

} // namespace halmulti
