// JobEngine.h - the job interpreter: runs a compiled job table one row per step tick.
//
// The engine owns the run state and the command semantics and nothing else: it talks to the
// instrument, the files, the clock, outside programs, the digital I/O board and the user through
// a JobHost, and it only says which of its three timers should run (step, wait, end of
// acquisition); the job window owns the timers and calls StepTick, WaitTick and CheckStatTick.
// Waits are state carried from tick to tick (a pause after a short preset, a WAIT, a running
// program, a pending print, a wake-up time, an input pattern), never a loop inside one tick, so a
// test drives a whole job tick by tick with a virtual clock. The differences between the two
// programs' job windows are a JobPolicy and a host.
//
// A host may run its instrument commands elsewhere (on a link thread) and have them complete
// later: while CommandPending() answers true the engine runs no further row and no status check,
// so every row sees the instruments as the rows before it left them.
#pragma once

#include "CodeMaps.h"
#include "FileWriter.h"
#include "JobTable.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace hal {

enum class JobColour { White, Red, Yellow, Aqua, Black, Maroon, Lime };

// What became of a READ row's file.
enum class JobReadResult { Read, BadCount, NotRead };

class JobHost {
public:
    virtual ~JobHost();

    // ---- instrument ----
    // True while the instrument link is up; a run that finds it down ends with a message.
    virtual bool Connected() = 0;
    virtual int Mode() = 0;                 // 1 PHA, 2 MCS
    virtual int32_t StoredPreset() = 0;     // preset time (PHA) or preset sweeps (MCS)
    virtual void StartMeas(int32_t preset) = 0;
    virtual void StopMeas() = 0;
    virtual void ClearMeas() = 0;
    virtual void SetClearMode(int type) = 0;
    // Reads the status: true while the instrument acquires; `shownTime` gets the time to show.
    virtual bool ReadStatus(int32_t &shownTime) = 0;
    // True while a command the host was given has not completed: the engine's step and status
    // ticks do nothing until it answers false (the host reports the command done).
    virtual bool CommandPending() { return false; }

    // ---- files ----
    virtual QString StartDir() = 0;         // relative job file names resolve against it
    // True when the volume of `path` has room for `bytes`, or when its free space cannot be read
    // (the write then reports its own error).
    virtual bool CheckDiskFree(const QString &path, int64_t bytes) = 0;
    virtual int64_t SpectrumFileBytes() = 0;
    virtual void ReadAllData() = 0;          // the whole spectrum of the instrument
    virtual bool ImageOption() = 0;          // a picture beside every written spectrum file
    virtual void RedrawSpectrum() = 0;
    // Writes the live spectrum (a text file for ".asc", else binary); false when not written.
    virtual bool WriteSpectrum(const QString &path, bool text) = 0;
    virtual bool SavePicture(const QString &path) = 0;
    // Reads a binary spectrum file into the work slot; false when it was not read.
    virtual bool ReadSpectrum(const QString &path) = 0;
    // The same, telling a file whose channel count is not one of a memory apart from one that
    // could not be read.
    virtual JobReadResult ReadJobSpectrum(const QString &path)
    {
        return ReadSpectrum(path) ? JobReadResult::Read : JobReadResult::NotRead;
    }

    // ---- a WRITE over several instruments (JobPolicy::WriteEverySlot) ----
    // The instrument slots a WRITE row writes, in order.
    virtual std::vector<int> WriteSlots() { return {}; }
    // False while the spectra held do not yet describe the instruments as they are at the WRITE
    // row: the row is asked again at the next step tick.
    virtual bool SpectraCurrent() { return true; }
    // The slots the WRITE row writes once SpectraCurrent() answered true: all of WriteSlots(),
    // unless the host gave up waiting on some (WriteLeftOut() then names them).
    virtual std::vector<int> FreshSlots() { return WriteSlots(); }
    // Writes the spectra of the slots in `files` (slot, path; a text file when `text`, else
    // binary) as they are now; `done` gets the files not written, each with why, once every file
    // is written or has failed. The host may write them elsewhere and call `done` later: until it
    // has, it answers CommandPending() true, so no further row runs before the files exist.
    using SlotFiles = std::vector<std::pair<int, QString>>;
    using WriteFailures = std::vector<FileWriteOutcome>;
    virtual void WriteSlotSpectra(const SlotFiles &files, bool /*text*/,
                                  const std::function<void(const WriteFailures &)> &done)
    {
        WriteFailures all;
        for (const auto &[slot, path] : files)
            all.push_back({path, false, QStringLiteral("this program writes no instrument's spectrum")});
        done(all);
    }
    // The WRITE row's files have been written, or have failed.
    virtual void WriteFinished() {}
    // Why the WRITE row left slots out, empty when it left none out; the job then ends after the
    // row with this text.
    virtual QString WriteLeftOut() { return {}; }

    // ---- clock ----
    virtual DateTimeParts Now() = 0;         // local date and time
    virtual int64_t Ms() = 0;                // a monotonic millisecond count

    // ---- outside programs ----
    // Starts a program or opens a document without waiting; false when nothing started (the
    // host has told the user).
    virtual bool StartProgram(const QString &text) = 0;
    virtual bool ProgramRunning() = 0;

    // ---- digital I/O (the Wexbrin calls) ----
    virtual int32_t DioOpen(int32_t board) = 0;
    virtual int32_t DioInput(int32_t board, int32_t &value) = 0;
    virtual int32_t DioOutput(int32_t board, int32_t pattern, int32_t time) = 0;
    virtual int32_t DioReset(int32_t board, int32_t pattern) = 0;

    // ---- print requests, served by the main window ----
    virtual bool PrintPending() = 0;
    // kind 1 hard copy, 2 ROI report; `roi` empty keeps the ROI of the previous request.
    virtual void RequestPrint(int kind, std::optional<int32_t> roi) = 0;
    virtual void CancelPrint() = 0;

    // ---- user ----
    virtual void Beep() = 0;
    virtual void Notify(const QString &text) = 0; // a failure the user must see
    virtual void ShowStatus(const QString &, JobColour) {}
    virtual void ShowStatusText(const QString &) {}   // the status text, its colour kept
    virtual void ShowNote(const QString &) {}         // a passing remark for the status bar
    virtual void ShowMode(const QString &) {}
    virtual void ShowLoop(int32_t /*now*/, int32_t /*total*/, JobColour) {}
    virtual void ShowPreset(int /*mode*/, int32_t /*preset*/) {}
    virtual void ShowTime(int32_t) {}
    virtual void ShowRow(int /*index*/) {}
    virtual void AcquireStarted() {}
    // The run has stopped (END, Stop, past the last row, link lost).
    virtual void Stopped() {}
};

struct JobPolicy {
    int StepMs = 128;          // step timer interval
    int WaitMs = 1000;         // wait timer interval
    int CheckMs = 100;         // end-of-acquisition poll interval
    bool ShortPresetPause = true; // a preset below 10 holds the job (stored: x100 ms, given: x200 ms)
    int NameDigits = 5;        // digits of each pass number in WRITE names
    // The multi-instrument controller's rules:
    // - WRITE advances the pass number (LoopNo) once per row inside a LOOP, LOOP and NEXT do not;
    //   names come from JobSlotWriteName with LoopNo + 1 and Loop2Left + 1;
    bool PassNumbersByWrite = false;
    // - WRITE writes every slot of FreshSlots() once SpectraCurrent(), without reading the
    //   instrument, checking free space or saving a picture; slots left out end the job;
    bool WriteEverySlot = false;
    // - READ of a file with a bad channel count runs the row again with the next number inside a
    //   LOOP;
    bool RepeatBadRead = false;
    // - the status texts: STOP and the end of WAIT -1 show "DONE", CLEAR "CLEAR", WRITE, READ and
    //   PROGRAM lime "SAVE", "LOAD" and "EXECUTE"; Stop keeps the text shown;
    bool RowStatusTexts = false;
    // - HCOPY and PRINTROI pass with a note: nothing serves print requests.
    bool PrintRowsPass = false;
};

struct JobFileNames {
    QString File;
    QString Picture;
};

// Names of a WRITE row: inside a loop the pass numbers (loopNo, and loop2No when not 0, each at
// least `digits` digits) go between the name and its extension, the picture gets ".bmp";
// outside loops the file is the parameter and the picture the name with ".img". The name splits
// at the first '.' of the last path component; relative names go under `startDir`.
JobFileNames JobWriteNames(const QString &param, bool inLoop, int32_t loopNo, int32_t loop2No, int digits,
                           const QString &startDir);
// Name of a WRITE row for one instrument slot of the multi-instrument controller. S is the name
// before the first '.' of its last path component, X the rest, k the number of '$' in that
// component's part of S. Inside a LOOP the last k characters of S give way to loopNo + 1 and
// loop2Left + 1, each with at least k digits (none for k = 0, ten for k >= 10), then X; outside
// a LOOP the name is the parameter. ".#NN" with the slot number follows; relative names go
// under `startDir`. D$$.DAT, pass 1, slot 3: <startDir>/D0101.DAT.#03.
QString JobSlotWriteName(const QString &param, bool inLoop, int32_t loopNo, int32_t loop2Left, int slot,
                         const QString &startDir);
// Name of a READ row: inside a LOOP, readNo + 1 in four digits between the name and its extension.
QString JobReadName(const QString &param, bool inLoop, int32_t readNo, const QString &startDir);
// Checks a compiled table up to its END: every number a row needs reads as one, WAKEUP has six
// date and time fields, I/O rows have a board and a pattern. Empty when fine, else the reason,
// naming the row (1-based); `row` gets it.
// A positive `acquireMax` also refuses ACQUIRE values other than -1 and 1..acquireMax.
QString CheckJobTable(const JobTable &table, const char (*names)[12], int *row = nullptr, int32_t acquireMax = 0);
// Creates the folders of the WRITE rows up to the job's END (relative ones under startDir).
void MakeWriteFolders(const JobTable &table, const QString &startDir);

class JobEngine {
public:
    JobEngine(JobHost &host, JobPolicy policy = {});

    JobPolicy Policy;

    // Starts a run of `table` (checked and compiled by the caller) at row 0.
    void Start(const JobTable &table);
    // What a WRITE row says of the spectrum files it could not write.
    static QString WriteFailText(const std::vector<FileWriteOutcome> &failed);
    // Ends the run: timers off, status "STATUS", print request dropped. The acquisition goes on.
    void Stop();

    void StepTick();
    void WaitTick();
    void CheckStatTick();

    // Timers the window should run now.
    bool StepTimerOn = false, WaitTimerOn = false, CheckTimerOn = false;

    // ---- run state ----
    bool Running = false;
    int StepIndex = 0;         // 0-based table row of the next step tick
    bool InLoop = false;
    int32_t LoopLeft = 0, LoopTotal = 0;
    int LoopStart = 0;
    bool InLoop2 = false;
    int32_t Loop2Left = 0, Loop2Total = 0;
    int Loop2Start = 0;
    int32_t LoopNo = 0;        // outer pass number of WRITE names; never reset during a run
    int32_t Loop2No = 0;       // inner pass number; 0 outside an inner pass
    int32_t ReadNo = 0;        // READ files read inside loops
    bool WakeupDone = false;   // the last WAKEUP row reached has fired
    int32_t WaitCount = 0;     // seconds left in a WAIT; -1 = until the acquisition ends
    // The I/O board: opened by the first I/O step, kept for the life of the engine.
    bool DioOpen = false;
    int32_t DioBoard = 0;

private:
    void Execute(const JobStep &step);
    void Next() { ++StepIndex; }
    void Acquire(const QString &param);
    void Write(const QString &param);
    void WriteEverySlot(const QString &param);
    void Status(const char *text, JobColour colour);
    void Read(const QString &param);
    void Wakeup(const QString &param);
    void DigitalIo(int code, const QString &param);
    void LinkLost();

    JobHost &Host;
    JobTable Table{};
    uint64_t Runs = 0;            // runs started: a WRITE's outcome stops only the run that wrote
    bool InStep = false;          // a step is being executed (a message box may let ticks through)
    bool WaitingProgram = false;  // the PROGRAM row waits for its program to end
    bool WaitingPrint = false;    // the HCOPY or PRINTROI row waits until its request was served
    int64_t HoldUntil = 0;        // Ms() before which the step ticks do nothing
};

} // namespace hal
