// JobFileFuzz.cpp - libFuzzer entry point for the job file and the job auto-save file (the same
// image): every input is read as a table, checked as the job window checks it before a run, and
// written back. Reading must stay within the bytes given and leave terminated parameters; the
// table read writes back to an image that reads to the same table. A table that passes the check
// is then run by the engine, with the monitor's rules and with the controller's, on a host that
// answers at once and touches nothing outside (no files, programs, board or instrument), for a
// bounded number of ticks on a virtual clock: no row may crash it or overflow a counter.
#include "JobEngine.h"
#include "JobFile.h"
#include "SlotSettings.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char (*Names())[12]
{
    static char names[hal::JobCommandCount][12] = {};
    if (!names[0][0])
        for (int i = 0; i < hal::JobCommandCount; ++i)
            hal::SetText(names[i], hal::JobCommandNameList[i]);
    return names;
}

// Answers everything at once; the instrument acquires for a few status reads after a start.
class QuietHost : public hal::JobHost {
public:
    int64_t Millis = 0;
    int Acquiring = 0;
    bool Connected() override { return true; }
    int Mode() override { return 1; }
    int32_t StoredPreset() override { return 5; }
    void StartMeas(int32_t) override { Acquiring = 3; }
    void StopMeas() override { Acquiring = 0; }
    void ClearMeas() override {}
    void SetClearMode(int) override {}
    bool ReadStatus(int32_t &shown) override
    {
        shown = 1;
        return Acquiring > 0 && Acquiring-- > 0;
    }
    QString StartDir() override { return QStringLiteral("/nonexistent-job-fuzz"); }
    bool CheckDiskFree(const QString &, int64_t) override { return true; }
    int64_t SpectrumFileBytes() override { return 2048; }
    void ReadAllData() override {}
    bool ImageOption() override { return false; }
    void RedrawSpectrum() override {}
    bool WriteSpectrum(const QString &, bool) override { return true; }
    bool SavePicture(const QString &) override { return true; }
    bool ReadSpectrum(const QString &) override { return false; }
    std::vector<int> WriteSlots() override { return {1, 2}; }
    void WriteSlotSpectra(const SlotFiles &, bool, const std::function<void(const WriteFailures &)> &done) override
    {
        done({});
    }
    hal::DateTimeParts Now() override { return {2026, 12, 15, 10, 0, 0, 0}; }
    int64_t Ms() override { return Millis; }
    bool StartProgram(const QString &) override { return false; }
    bool ProgramRunning() override { return false; }
    int32_t DioOpen(int32_t) override { return -1; }
    int32_t DioInput(int32_t, int32_t &value) override
    {
        value = 0;
        return -1;
    }
    int32_t DioOutput(int32_t, int32_t, int32_t) override { return -1; }
    int32_t DioReset(int32_t, int32_t) override { return -1; }
    bool PrintPending() override { return false; }
    void RequestPrint(int, std::optional<int32_t>) override {}
    void CancelPrint() override {}
    void Beep() override {}
    void Notify(const QString &) override {}
};

void RunJob(const hal::JobTable &table, const hal::JobPolicy &policy)
{
    QuietHost host;
    hal::JobEngine engine(host, policy);
    engine.Start(table);
    for (int tick = 0; tick < 400 && engine.Running; ++tick) {
        host.Millis += 100;
        if (engine.StepTimerOn)
            engine.StepTick();
        if (engine.Running && engine.WaitTimerOn)
            engine.WaitTick();
        if (engine.Running && engine.CheckTimerOn)
            engine.CheckStatTick();
    }
    engine.Stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    hal::JobTable table;
    hal::ClearJobTable(table);
    hal::DecodeJobTable(reinterpret_cast<const char *>(data), size, table);
    for (const hal::JobStep &step : table)
        Check(std::memchr(step.Param, 0, sizeof step.Param) != nullptr);
    int row = -1;
    const QString reason = hal::CheckJobTable(table, Names(), &row);
    Check(reason.isEmpty() || row >= 1);
    for (const hal::JobStep &step : table)
        (void)hal::JobNameOf(Names(), step.Code);

    const QByteArray image = hal::EncodeJobTable(table);
    Check(std::size_t(image.size()) == hal::JobFileBytes);
    hal::JobTable again;
    hal::ClearJobTable(again);
    hal::DecodeJobTable(image.constData(), std::size_t(image.size()), again);
    Check(hal::EncodeJobTable(again) == image);

    if (reason.isEmpty()) {
        RunJob(table, hal::JobPolicy{});
        hal::JobPolicy controller;
        controller.StepMs = 500;
        controller.ShortPresetPause = false;
        controller.PassNumbersByWrite = controller.WriteEverySlot = controller.RepeatBadRead = true;
        controller.RowStatusTexts = controller.PrintRowsPass = true;
        RunJob(table, controller);
    }
    return 0;
}
