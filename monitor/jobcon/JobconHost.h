// JobconHost.h - what the job interpreter does in the monitor: the instrument and its files
// through the data module, the free-space check of the save-location chooser, print requests to
// the main window, outside programs, the Wexbrin board, and the job window's labels.
#pragma once

#include "JobDeskHost.h"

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

protected:
    void StepAside(bool aside) override;

private:
    TJobconForm &Form;
    bool MainMinimised = false;
};

} // namespace halmon
