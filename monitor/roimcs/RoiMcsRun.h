// RoiMcsRun.h - the ROI-MCS measurement: a series of short acquisitions of the live instrument,
// one area value per ROI 1..16 at the end of every step.
//
// The measurement is a plain state machine advanced one tick at a time, from a 30 ms timer on the
// GUI thread. Each tick does at most one instrument transaction (a command, one status poll or
// one block read): NextCall() says which, PerformRoiMcsCall makes it (on the link thread, through
// RoiMcsLink) and Apply() takes its reply back on the GUI thread, so the window stays responsive
// and STOP can be clicked at any time; every wait (for the instrument's preset of a step to end,
// for a block that failed) is state carried from tick to tick. Tick() does the three in one call.
// Time comes through RoiMcsClock, so tests drive a run with a fake link and clock.
//
// Sequence: RUN prepares the instrument over the first ticks (stop, clear at the next start,
// clear the memory, then keep memory and times at a start, the per-step preset), the next tick
// starts it. A step is due when the status poll reports the instrument stopped by its preset; its
// live and real time come from that status reply. The spectrum is then read block by block, the
// areas computed, the step line appended to the temporary file and, while steps remain, the
// instrument is (Clear mode) cleared and (both modes) restarted. After the last step the
// temporary file is copied to the data file.
//
// The step spectra and the data file are written on the file writer thread (WriteFile) from
// copies taken at the step; the run measures on meanwhile. The run ends once the data file, the
// last file handed over, has been written, so the end is told after every file of the run.
#pragma once

#include "CodeMaps.h"
#include "FileWriter.h"
#include "TrendPageRecord.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace halmon {

constexpr int TrendSeriesLength = hal::TrendMaxSteps;
using TrendSeries = std::array<std::array<int32_t, TrendSeriesLength>, hal::TrendRois>;

struct RoiMcsStatus {
    int16_t State = 0;  // 1 acquiring, 0 stopped
    int32_t Live = 0, Real = 0; // s
    int16_t Dead = 0;   // percent
};

// The instrument, one transaction per call. Results below 0 are refusals; LinkFailed means the
// link raised an error (socket failure) and the run must end.
class RoiMcsLink {
public:
    static constexpr int LinkFailed = -1000;
    virtual ~RoiMcsLink() = default;
    virtual int StopAcquisition() = 0;
    virtual int KeepMemoryAtStart(int keep) = 0;  // 1: a start leaves the memory, 0: a start clears it
    virtual int KeepTimesAtStart(int keep) = 0;   // the same for live and real time
    virtual int ClearMemory() = 0;                      // memory and times cleared now
    virtual int Preset(int channels, int32_t preset, int unitFactor, int stopMode) = 0;
    virtual int Start() = 0;
    virtual int Status(RoiMcsStatus &status) = 0;
    virtual int ReadBlock(int block, int32_t *words) = 0; // 256 words; 1024 = success
    virtual void ZeroGain(int32_t *spectrum) = 0;         // 4096-channel correction of models 2, 3
};

// One instrument transaction of a tick: what the tick asks for, and the reply.
struct RoiMcsCall {
    enum class Kind { None, Stop, KeepMemory, KeepTimes, Clear, Preset, Start, Status, ReadBlock };
    Kind What = Kind::None;
    int Arg = 0;                         // KeepMemory, KeepTimes: keep; ReadBlock: the block 1..32
    int Channels = 0, UnitFactor = 1, StopMode = 0; // Preset
    int32_t PresetValue = 0;             // Preset
    int Result = 0;                      // the link's result (LinkFailed: the link raised an error)
    RoiMcsStatus Status;                 // Status
    std::array<int32_t, 256> Words{};    // ReadBlock
};

// Makes the call on the link and fills in its reply; the only place a run touches the link.
void PerformRoiMcsCall(RoiMcsLink &link, RoiMcsCall &call);

class RoiMcsClock {
public:
    virtual ~RoiMcsClock() = default;
    virtual double Seconds() = 0;             // monotonic
    virtual hal::DateTimeParts Now() = 0;     // local date and time
};

// What RUN takes from the window; copied once, so edits during a run change nothing.
struct RoiMcsPlan {
    hal::TrendPageRecord Page;   // the Monitor page at RUN: preset, count, modes, ROIs, file names
    int Channels = 4096;         // live PHA memory (PhaChannels), a multiple of 256, at most 8192
    // Models 2 and 3: the instrument acquires 4096 channels, which are read whole and shifted and
    // compressed to Channels by the link's zero/gain correction.
    bool ZeroGain = false;
    QString StartDir;            // where the temporary file lives and relative save paths start
    int McaNo = 1;               // names the temporary file
};

struct RoiMcsEvents {
    // The step's spectrum (channels 0 and 1 hold live and real time) for the live display, with
    // the step's start and preset, which the display's record takes.
    std::function<void(const int32_t *counts, int channels, const hal::DateTimeParts &start, int32_t preset)>
        StepSpectrum;
    // A status reply of the running acquisition (the live display's times follow it).
    std::function<void(const RoiMcsStatus &status)> StatusRead;
    // One block of the running acquisition for the live display between steps.
    std::function<void(int block, const int32_t *words)> DisplayBlock;
    // The live display (holding the step's spectrum) as a text spectrum file, copied now; empty
    // when it cannot be made.
    std::function<std::optional<hal::FileWrite>(const QString &path)> TextStep;
    // Hands a file to the file writer; `done` gets its outcome later, on this thread. Without it
    // the file is written at once.
    std::function<void(hal::FileWrite file, hal::TFileWriter::FileDone done)> WriteFile;
    std::function<void(const QString &caption, const QString &text)> Warn;
    std::function<void()> Beep;
};

// "%s%s%04d%s": the path (empty = the start directory), the name without its extension, the
// number, the extension with its dot; a negative number gives path + name.
QString BuildStepFileName(const QString &path, const QString &name, int number);
// The data file of a plan: the step file name with number -1, its extension replaced by ".RMC".
QString RoiMcsDataFileName(const QString &path, const QString &name);
// The temporary file of instrument `mcaNo`: roimcsNN.tmp in the start directory.
QString RoiMcsTempName(const QString &startDir, int mcaNo);

class RoiMcsRun {
public:
    // Finishing: the last step is taken and the data file is being written.
    enum class Phase { Idle, Preparing, Starting, Waiting, Reading, Restarting, Finishing, Ended };
    enum class Outcome { None, Completed, PresetRefused, LinkLost, NoProgress, CopyFailed };

    static constexpr int BlockTries = 3;           // beeping tries of one block read
    static constexpr double StallSeconds = 15.0;   // no progress reported by the instrument
    static constexpr int RefreshEvery = 2;         // waiting ticks: status, then a display block
    static constexpr int ZeroGainChannels = 4096;  // what models 2 and 3 acquire

    RoiMcsRun(RoiMcsLink &link, RoiMcsClock &clock, RoiMcsEvents events);

    // Arms a run: the series are zeroed and the temporary file created. False (nothing armed)
    // when the temporary file cannot be created.
    bool Arm(const RoiMcsPlan &plan, hal::TrendPageRecord &page, TrendSeries &series);
    // One tick; returns true when the run ended during it (see Result()).
    bool Tick() { return Apply(Perform(NextCall())); }
    // The transaction of the next tick (Kind::None: the tick needs none).
    RoiMcsCall NextCall();
    // The tick with the reply of the call NextCall gave; true when the run ended during it.
    bool Apply(const RoiMcsCall &call);
    // STOP: the run ends without the data file; the returned call stops the instrument.
    RoiMcsCall Abort();
    // Abort, with the instrument stopped at once.
    void Stop();

    Phase State() const { return Now; }
    bool Active() const { return Now != Phase::Idle && Now != Phase::Ended; }
    bool Measuring() const { return Active() && Now != Phase::Preparing; }
    int Step() const { return Steps; }
    Outcome Result() const { return Out; }
    // For the end message: the data file of a completed run, else where the data is.
    QString DataFile() const { return DataPath; }
    QString TempFile() const { return TempPath; }
    const RoiMcsPlan &Plan() const { return P; }
    // Channels read from the instrument: 4096 with the zero/gain correction, else the plan's.
    int ReadChannels() const { return P.ZeroGain ? ZeroGainChannels : P.Channels; }
    const std::array<int32_t, TrendSeriesLength> &Spectrum() const { return Work; }

private:
    RoiMcsCall Perform(RoiMcsCall call);
    void End(Outcome outcome);
    void ApplyPrepare(const RoiMcsCall &call);
    void ApplyStart(const RoiMcsCall &call);
    void ApplyPoll(const RoiMcsCall &call);
    void ApplyBlock(const RoiMcsCall &call);
    void ShowDisplayBlock(int block, const int32_t *words);
    void FinishStep();
    void SaveStepSpectrum(int number);
    void WriteDataFile();
    void Write(hal::FileWrite file, hal::TFileWriter::FileDone done);
    void AppendLine(const QByteArray &line);
    void Beep();

    RoiMcsLink &Link;
    RoiMcsClock &Clock;
    RoiMcsEvents Ev;
    RoiMcsPlan P;
    hal::TrendPageRecord *Page = nullptr;
    TrendSeries *Series = nullptr;
    Phase Now = Phase::Idle;
    Outcome Out = Outcome::None;
    int Steps = 0;
    int PrepareIndex = 0;
    int Block = 0, Tries = 0;
    int RefreshBlock = 0, WaitTicks = 0;
    bool ClearPending = false;
    double LastProgress = 0;
    double LastAnswer = 0;   // when the instrument last answered a call
    int32_t LastReal = -1, LastLive = -1;
    RoiMcsStatus StepStatus;
    hal::DateTimeParts StepStart;
    bool FirstStart = false;        // the start being made is the run's first
    std::array<int32_t, hal::TrendRois> PrevArea{};
    std::array<int32_t, TrendSeriesLength> Work{};
    std::array<int32_t, 256> Words{};
    std::array<int32_t, ZeroGainChannels> DisplayRaw{}; // zero/gain: the display's blocks as read
    QString TempPath, DataPath;
    std::optional<bool> DataWritten; // Finishing: the data file's outcome, once it came
    uint64_t RunNumber = 0;          // +1 at every Arm: outcomes of an earlier run are not taken
    std::shared_ptr<int> Alive = std::make_shared<int>(0); // outcomes after this run are dropped
};

} // namespace halmon
