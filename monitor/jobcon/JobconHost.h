// JobconHost.h - what the job interpreter does in the monitor: the instrument and its files
// through the data module, the free-space check of the save-location chooser, print requests to
// the main window, outside programs, the Wexbrin board, and the job window's labels.
//
// Every step that talks to the instrument runs on the data module's command thread as one unit;
// the engine waits (CommandPending) until its reply is applied here on the GUI thread. A status
// check hands a status read over and takes its reply at the next check. A WRITE's spectrum is
// written once the whole-memory read before it came back, and only if it came back whole: its file
// (and picture) go to the file writer thread from copies taken then, and the engine waits for
// their outcome as for a command, so the next row starts once they are on the disk or their
// failure has been said. When
// the status reads have failed for SilentLimitMs, the link counts as lost and the job ends with
// a message naming the instrument.
#pragma once

#include "ComUnit.h"
#include "JobDeskHost.h"
#include "Notices.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halmon {

class TJobconForm;

class TJobconHost : public hal::TJobDeskHost {
public:
    explicit TJobconHost(TJobconForm &form);
    ~TJobconHost() override;

    bool Connected() override;
    int Mode() override;
    int32_t StoredPreset() override;
    void StartMeas(int32_t preset) override;
    void StopMeas() override;
    void ClearMeas() override;
    void SetClearMode(int type) override;
    bool ReadStatus(int32_t &shownTime) override;
    // A message of a WRITE row's files holds the job until it was read.
    bool CommandPending() override { return Pending > 0 || Writing > 0 || Notices.Pending(); }

    QString StartDir() override;
    bool CheckDiskFree(const QString &path, int64_t bytes) override;
    int64_t SpectrumFileBytes() override;
    void ReadAllData() override;
    bool ImageOption() override;
    void RedrawSpectrum() override;
    bool WriteSpectrum(const QString &path, bool text) override;
    bool SavePicture(const QString &path) override;
    bool ReadSpectrum(const QString &path) override;

    bool PrintPending() override;
    void RequestPrint(int kind, std::optional<int32_t> roi) override;
    void CancelPrint() override;

    void Notify(const QString &text) override;
    void ShowStatus(const QString &text, hal::JobColour colour) override;
    void ShowMode(const QString &text) override;
    void ShowLoop(int32_t now, int32_t total, hal::JobColour colour) override;
    void ShowPreset(int mode, int32_t preset) override;
    void ShowTime(int32_t time) override;
    void ShowRow(int index) override;
    void AcquireStarted() override;
    void Stopped() override;

    // How long the status reads may fail before the link counts as lost, in ms.
    int64_t SilentLimitMs = 30000;

protected:
    void StepAside(bool aside) override;

private:
    // Runs `transact` on the command thread; `apply` with its result here, afterwards.
    template <class R> void OnLink(std::function<R()> transact, std::function<void(const R &)> apply);
    // Hands a WRITE row's files to the file writer; a file that fails is said with its text.
    void HandOver(std::vector<hal::FileWrite> files, QStringList failTexts);
    std::optional<hal::FileWrite> SpectrumFile(const QString &path, bool text) const;
    void StatusReplied(const TStatusReading &reading);
    void ReadReplied(const TReadAllResult &result);
    QString InstrumentName() const;
    TJobconForm &Form;
    std::shared_ptr<int> Alive = std::make_shared<int>(0); // completions after this host are dropped
    int Pending = 0;                       // commands on the command thread
    int Writing = 0;                       // batches on the file writer thread
    hal::TNotices Notices;                 // what a WRITE row's files say, told from the event loop
    std::optional<TStatusReading> StatusReply; // a status reply the engine has not taken yet
    int64_t FailingSince = -1;             // Ms() of the first failed status read in a row
    bool Silent = false, EndedSilent = false;
    // A WRITE waiting for its whole-memory read.
    bool ReadPending = false, RedrawAfterRead = false;
    std::optional<std::pair<QString, bool>> WriteAfterRead; // file, text format
    std::optional<QString> PictureAfterRead;
    bool MainMinimised = false;
};

} // namespace halmon
