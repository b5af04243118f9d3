// JobconHost.h - what the job interpreter does in the controller: the group commands of the
// control window over every connected instrument (run on the link thread; the engine waits for
// each to complete), the state sum of WAIT -1, the spectra written and read for all connected
// slots, and the job window's labels. A WRITE's copies are taken here and its files written on
// the file writer thread; the engine waits for their outcome as for a command. A silent
// instrument (TSilenceWatch) ends a WAIT -1 and the job, naming it; a WRITE waits on it no longer,
// nor on one that answers without completing a pass, writes the others once their new passes are
// in, names it and ends the job.
#pragma once

#include "JobDeskHost.h"
#include "Notices.h"
#include "SilenceWatch.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace halmulti {

class TfrmJobcon;

class TJobconHost : public hal::TJobDeskHost {
public:
    explicit TJobconHost(TfrmJobcon &form);

    bool Connected() override;
    int Mode() override { return 1; }
    // -1: StartMeas then keeps every instrument's stored preset.
    int32_t StoredPreset() override { return -1; }
    void StartMeas(int32_t preset) override;
    void StopMeas() override;
    void ClearMeas() override;
    void SetClearMode(int type) override;
    bool ReadStatus(int32_t &shownTime) override;
    bool CommandPending() override;

    QString StartDir() override;
    bool CheckDiskFree(const QString &, int64_t) override { return true; }
    int64_t SpectrumFileBytes() override { return 0; }
    void ReadAllData() override {}
    bool ImageOption() override { return false; }
    void RedrawSpectrum() override {}
    bool WriteSpectrum(const QString &, bool) override { return false; }
    bool SavePicture(const QString &) override { return false; }
    bool ReadSpectrum(const QString &path) override { return ReadJobSpectrum(path) == hal::JobReadResult::Read; }
    hal::JobReadResult ReadJobSpectrum(const QString &path) override;

    std::vector<int> WriteSlots() override;
    bool SpectraCurrent() override;
    std::vector<int> FreshSlots() override { return Fresh; }
    QString WriteLeftOut() override { return LeftOut; }
    void WriteSlotSpectra(const SlotFiles &files, bool text,
                          const std::function<void(const WriteFailures &)> &done) override;
    void WriteFinished() override;

    int64_t Ms() override;

    // Nothing in the controller serves print requests: the print rows pass (JobPolicy).
    bool PrintPending() override { return false; }
    void RequestPrint(int, std::optional<int32_t>) override {}
    void CancelPrint() override {}

    void Notify(const QString &text) override;
    void ShowStatus(const QString &text, hal::JobColour colour) override;
    void ShowStatusText(const QString &text) override;
    void ShowNote(const QString &text) override;
    void ShowLoop(int32_t now, int32_t total, hal::JobColour colour) override;
    void ShowRow(int index) override;
    void Stopped() override;

private:
    // Ends the job for a silent instrument.
    void EndSilent(int slot);

    TfrmJobcon &Form;
    std::optional<uint64_t> SumAskedAt;   // StateSums when this wait last asked for a sum
    std::optional<uint64_t> WriteMark;    // the polling step count when the WRITE row was reached
    std::array<uint64_t, SlotCount> WriteAnswersAt{}; // the polling's answers then, per slot
    std::vector<int> Fresh;               // the slots the WRITE row writes
    QString LeftOut;                      // the slots it leaves out, named
    int Writing = 0;                      // WRITE rows whose files the file writer has not finished
    hal::TNotices Notices;                // what a WRITE row says of its files, from the event loop
    std::shared_ptr<int> Alive = std::make_shared<int>(); // ends with the host: a late outcome sees it gone
};

} // namespace halmulti
