// ComUnit.h - TComData, the monitor's data module: the settings records, the spectrum memories,
// the view records and display tables, the job table, the link state, the instrument control
// (connect, discriminators, clear modes, presets, start/stop/clear, block and status reads) and
// the general services (fine clock, stamps, code maps, file opening, outside programs, message
// boxes, processor and platform detection).
//
// TComData owns no widget. What it needs of the desktop - the beep, the busy cursor, the ping,
// the sleeps - goes through TComSeams, and every message box goes through the Prompter, so each
// method runs in a test against the simulator. Every link call stands in an exception guard.
//
// The periodic block and status reads run on a link thread of their own (ComUnitReader.cpp); the
// connect sequence, the disconnect and the commands of jobs and ROI-MCS runs go through a second
// link thread, the command thread (ComUnitConnect.cpp). Every command holds LinkMutex for its
// transactions, so it runs between two reads, and the spectra are written by the GUI thread alone:
// each long command is a transaction half (link thread, settings copied into a plan) and an apply
// half (GUI thread). The spectrum files of jobs and ROI-MCS runs are written on the file writer
// thread (ComUnitJobs.cpp) from copies the GUI thread takes.
#pragma once

#include "CodeMaps.h"
#include "FileWriter.h"
#include "JobTable.h"
#include "LinkSeams.h"
#include "LinkWorker.h"
#include "OpenDocument.h"
#include "SettingsFile.h"
#include "SlotSettings.h"
#include "ViewParams.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace win {
class CpuInfoReader;
}

namespace hal {
class TSetCmntDlg;
class TFrmNaturalCh;
class TChngVColDlg;
class TfrmOutPDlg;
} // namespace hal

namespace halmon {

// Four dialogs are shared with the controller (common/): the comment, natural channel, view
// colour and text output dialogs.
using hal::TSetCmntDlg;
using hal::TFrmNaturalCh;
using hal::TChngVColDlg;
using hal::TfrmOutPDlg;

// Program-wide flags of the instrument control.
// 1 while a command method talks to the link; the reads skip their turn. Read by the link thread.
extern std::atomic<int32_t> LinkBusy;
extern int32_t ClearRequest; // 1 after a clear of the live slot; the periodic read empties its buffers
// Instrument number text handed from the entry routine to the main window's first show.
extern QString McaNoText;

using hal::ViewParams;

using hal::TComSeams;
using hal::DefaultSeams;

constexpr int SlotCount = 8;     // display slots 0..7
constexpr int BufferCount = 10;  // the slots plus read buffers 8 (snapshot) and 9 (raw read)
constexpr int BlockWords = 256;  // channels per block read
// Tries of a transaction whose reply may be lost on the way (stop, clear, a block or status of a
// whole-memory read) before the instrument counts as not answering.
constexpr int RetryCount = 5;
constexpr uint16_t DefaultLinkPort = 36051;
constexpr int ConnectNoAnswer = -1;    // the instrument did not answer the ping
constexpr int ConnectLinkFailure = -4; // the link raised an exception (socket failure)
constexpr int CommandNoReply = -3;     // a command got no (or no valid) reply from the instrument
constexpr int ConnectAbandoned = -5;   // the user ended the connect while it ran

// The instrument's status as one status transaction returned it.
struct TStatusReading {
    int16_t State = 0;      // < 0: the transaction failed
    int32_t Live = 0;       // PHA live time, or the MCS progress
    int32_t Real = 0;
    int16_t Dead = 0;       // percent
};

// What the periodic read needs to know of the live slot; taken on the GUI thread for each read.
struct TReadPlan {
    int16_t McaNo = 1;
    int Channels = 0;       // LiveChannels()
    bool Pha = true;
};

// What a start needs of the settings, copied on the GUI thread.
struct TStartPlan {
    int16_t McaNo = 1;
    int32_t Preset = 0;
    hal::SlotSettings Live;         // Slots[1]
    int16_t SweepFactor = 0;        // McaSetup's
    int16_t ZeroGain = 0;
};

// The link half of a start, stop, clear or clear-mode command, applied on the GUI thread.
struct TCommandResult {
    int Result = 0;                 // 0 done (or not connected), CommandNoReply: no reply
    int Refusals = 0;               // refused transactions: one error beep each
    bool Emptied = false;           // the live memory's display buffers are to be emptied
    bool Thrown = false;            // the link raised an error
    uint64_t Generation = 0;        // ReadGeneration after the command's transactions
};

// The whole memory of the live instrument and its status, read in one go (after a connect and for
// a job's READ ALL); applied on the GUI thread by ApplyReadAll.
struct TReadAllResult {
    bool Read = false;              // false: the link raised an error or was busy, nothing read
    bool Skipped = false;           // a command held the link: the read gave way, nothing failed
    int Blocks = 0;                 // blocks read
    int ShortReplies = 0;           // block replies that were not whole (each beeps)
    int FailedBlocks = 0;           // blocks without a whole reply after all their tries
    std::array<int32_t, hal::MaxChannels> Words{};
    TStatusReading Status;
    uint64_t Generation = 0;        // ReadGeneration the read raised: periodic reads made before it are stale
};

// What the connect sequence needs of the settings, copied on the GUI thread.
struct TConnectPlan {
    int16_t McaNo = 1;
    std::string Address;
    uint16_t Port = DefaultLinkPort;
    hal::SlotSettings Setup;        // McaSetup: time-out, pause and the stored presets
    hal::SlotSettings Live;         // Slots[1]: model and discriminators
    int16_t ZeroGain = 0;
    TReadPlan Read;
};

// The connect sequence's transactions, applied on the GUI thread by ApplyConnect.
struct TConnectResult {
    int Result = 0;                 // 0 connected, else ConnectMca's failures
    bool LinkTouched = false;       // the link was opened (and, on a failure, closed again)
    bool Opened = false;            // the instrument accepted the open
    int Refusals = 0;               // refused commands: one error beep each
    std::string PingVersion;
    QString LinkVersion;
    TReadAllResult Data;
};

// One turn of the periodic read: the link transactions done on the link thread, handed to the
// GUI thread, which applies them to the spectra and the times (ApplyReadCycle).
struct TReadCycle {
    uint64_t Generation = 0;        // ReadGeneration when read; an older one is stale
    bool Read = false;              // false: not connected or the link was busy, nothing read
    int Block = 0;                  // the 256-channel block read
    int Next = 0;                   // the block the next read takes
    int32_t Bytes = 0;              // the block read's result: 1024 read, else a failure
    std::array<int32_t, BlockWords> Words{};
    bool StatusRead = false;        // a status transaction followed the block
    TStatusReading Status;
};

class TComData {
public:
    TComData();
    ~TComData();
    TComData(const TComData &) = delete;
    TComData &operator=(const TComData &) = delete;

    // ---- fields --------------------------------------------------------------------------
    int32_t BlockIndex = 0;                 // next 256-channel block of the periodic read
    std::array<QString, 4> ModeNames;
    std::array<QString, 10> TimeUnitNames;
    QString LinkVersionText, CalcVersionText, PingVersionText;
    double Ln10 = 0;
    int32_t ViewStart = 0, ViewWidth = 0, ViewLinear = 0, VfsStep = 0;
    double FullScale = 0;                   // VfsTable at VfsStep (linear) or the decades (log)
    int32_t CursorCh = 0;                   // cursor channel of the displayed view
    std::array<double, 35> VfsTable{};      // 1-2-5 full scales, step 0 = 0.0001 .. step 34 = 2e7
    char VfsNames[18][6] = {};              // labels of steps 17..34
    std::atomic<uint8_t> Connected{0};     // read by the link threads
    int32_t CurSlot = 0;
    std::array<int32_t, 17> Palette{};      // 0x00RRGGBB
    std::array<std::array<int32_t, hal::MaxChannels>, BufferCount> Spectra{};
    std::array<int32_t, BlockWords> BlockBuffer{};
    std::array<QString, SlotCount> SlotNames;
    uint8_t LinkOpen = 0;
    QString StartDir;
    // job control state
    int32_t WaitCount = 0, PrintRoiNumber = 0, JobRunning = 0, PrintRequest = 0;
    char JobCommandNames[hal::JobCommandCount][12] = {};
    hal::JobTable JobTable{};
    hal::SlotSettings McaSetup;
    std::array<hal::SlotSettings, SlotCount> Slots;
    std::array<ViewParams, SlotCount> Views;
    int16_t DefaultCursor = 0;
    int32_t McaNo = 1;                      // instrument number 1..17: module number and InfFile number
    float SampleLive = 0, SampleDue = 0;
    int32_t DeadTime = 0;                   // percent
    int32_t RedrawAll = 0;
    uint8_t ErrorBeep = 0;
    int16_t ZeroGainMode = 0;
    int32_t MessageStyle = 0;               // 1 dialog style, 0 message-box style, other: no box

    // Link set-up: the instrument port passed to Kivonet_Open (tests point it at the simulator).
    uint16_t LinkPort = DefaultLinkPort;
    TComSeams Seams;

    // The link is shared by the periodic reader and the user's commands: whoever talks to the
    // instrument holds this lock for the transactions of one command, so a user command runs
    // between two transactions of the reader and never in the middle of one.
    mutable std::recursive_mutex LinkMutex;

    // ---- start-up and settings file --------------------------------------------------------
    void SetDefaults();
    QString InfFilePath(const QString &stem, int number) const;
    // A file that cannot be read (not openable, not a settings file of this system, a refused
    // value) leaves the defaults, is moved aside to its ".bad" name and is said to be, naming the
    // file and why; while it cannot be moved, no save goes over it (SaveInf -2, said).
    int LoadInf(const QString &stem, int number);
    // 0, or -2 with a message naming the file and why when it cannot be written (the old file then
    // intact).
    int SaveInf(const QString &stem, int number);

    // ---- instrument control ----------------------------------------------------------------
    void SendAdcSetting(int which);
    void SetClearMode(int type);
    // Start, stop and clear: 0 done (or not connected), CommandNoReply when the instrument did not
    // answer; a failed start leaves the slot not running.
    int StartMeas(int32_t preset);
    int StopMeas();
    int ClearMeas(int slot);
    // The same as a link half (link calls only, under the link lock; any thread) and an apply
    // half (GUI thread), for the commands a job hands to the command thread.
    TStartPlan StartPlan(int32_t preset) const;
    TCommandResult TransactStart(const TStartPlan &plan);
    int ApplyStart(const TCommandResult &result);
    TCommandResult TransactStop();
    TCommandResult TransactClear();          // the live slot
    int ApplyClear(const TCommandResult &result);
    TCommandResult TransactClearMode(int type);
    void ApplyCommand(const TCommandResult &result); // the error beeps
    // One status transaction (any thread) and its effect on the live slot (GUI thread): 0, or -2
    // when the instrument did not answer.
    TStatusReading TransactStatusNow(const TReadPlan &plan);
    int ApplyStatusReading(const TStatusReading &reading);
    void LinkInit();
    void LinkEnd();
    void SetLinkWait();
    void SetMeasMode();
    // The connect sequence and its outcome in one call, on the calling thread.
    int ConnectMca();
    // Ends the connection at once; the link calls of the close go to the command thread when it
    // runs (behind any command handed to it before), else they are made here.
    int DisconnectMca();
    // Reads the whole live memory and the status: 0 read; -1 when a block or the status got no
    // reply, and the live spectrum and times are then left as they were.
    int ReadAllData();
    // ---- the command thread (ComUnitConnect.cpp) ----------------------------------------------
    TConnectPlan ConnectPlan() const;
    TConnectResult TransactConnect(const TConnectPlan &plan); // link calls only; any thread
    int ApplyConnect(const TConnectResult &result);           // GUI thread; ConnectMca's result
    TReadAllResult TransactReadAll(const TReadPlan &plan);     // link calls only; any thread
    int ApplyReadAll(const TReadAllResult &result);            // GUI thread; ReadAllData's result
    // Runs the connect sequence on the command thread; `done` gets its result on this thread once
    // the outcome was applied.
    void ConnectOnLink(std::function<void(int)> done);
    // The command thread, made at its first use (it needs the GUI thread's event loop).
    hal::TLinkWorker &CommandThread();
    // Runs `task` on the command thread when it runs, else here, under the link lock either way.
    void RunOnLink(std::function<void()> task);
    // Shut-down: a connect under way gives up at its next step, the commands handed over run,
    // then the command thread ends; their completions are dropped.
    void FinishCommands();
    std::atomic<bool> CancelConnect{false};
    // The user ends a connect under way (any thread): it stops after the transaction in progress
    // and its outcome is ConnectAbandoned, with nothing left open.
    void AbandonConnect();
    int ReadDataBlock();
    int ReadStatus(int flag);
    int LiveChannels() const; // channel count of the live instrument, at most 8192

    // ---- set-up commands (ComUnitSetup.cpp) -------------------------------------------------
    // After the MCA set-up: the discriminators LLD, ULD and ZERO (models 2 and 3) and the
    // measuring mode, one command under the link lock.
    void SendSetup();
    // A new data reading time: the instrument is disconnected, the time stored in McaSetup and
    // the live record, and the link pause set again. The caller makes sure no ROI-MCS
    // measurement runs.
    void ChangeReadInterval(int32_t ms);
    // ---- ROI-MCS measurement (ComUnitRoiMcs.cpp) ---------------------------------------------
    // One instrument transaction each, under the link lock. Results: the link library's result
    // (below 0 refused), -1 when not connected, RoiMcsLinkFailed when the link raised an error.
    static constexpr int RoiMcsLinkFailed = -1000;
    int RoiMcsStop();
    int RoiMcsKeepMemory(int keep);
    int RoiMcsKeepTimes(int keep);
    int RoiMcsClearMemory();
    int RoiMcsPreset(int channels, int32_t preset, int unitFactor, int stopMode);
    int RoiMcsStart();
    // The status (the caller applies it to the live slot).
    int RoiMcsStatus(int16_t &state, int32_t &live, int32_t &real, int16_t &dead);
    int RoiMcsReadBlock(int block, int32_t *words);
    void RoiMcsZeroGain(int32_t *spectrum);
    // ---- periodic read on the link thread (ComUnitReader.cpp) --------------------------------
    // ReadDataBlock is TransactReadCycle (link transactions only; any thread) followed by
    // ApplyReadCycle (spectra, times and beeps; GUI thread). The link thread runs the first half
    // and hands the result over; the spectra are touched by the GUI thread alone.
    TReadPlan CurrentPlan() const;
    TReadCycle TransactReadCycle(const TReadPlan &plan);
    // -1 failed block read, -2 failed status read, 0 nothing to apply (stale or not read), else
    // the block read's byte count.
    int ApplyReadCycle(const TReadCycle &cycle);
    // Starts the link thread; `deliver` is called on the calling thread (which runs an event
    // loop) with each finished read.
    void StartReader(std::function<void(const TReadCycle &)> deliver);
    // Hands the next read to the link thread: false while the previous one is not yet applied.
    bool RequestRead();
    // ApplyReadCycle for a read the link thread delivered: the next one may be requested.
    int ApplyDeliveredRead(const TReadCycle &cycle);
    // Ends the link thread after the read in progress; reads not yet applied become stale.
    void StopReader();
    bool ReaderRunning() const;
    // Raised under LinkMutex by every command that empties or restarts the live spectrum, so a
    // read finished before it is not applied after it.
    std::atomic<uint64_t> ReadGeneration{0};
    // The live slot after the acquisition stopped (GUI thread). A stop, or a status read that
    // finds the acquisition ended, asks for a pass of the periodic read made whole after it (every
    // block read after the stop); until that pass reaches the live slot, FreshPassWanted() is true
    // and the live slot's counts may mix blocks read before the stop with the final times.
    // StopAsked: the user's stop is on its way; StopDone: its transactions (the result).
    bool FreshPassWanted() const { return PassWanted; }
    void StopAsked();
    void StopDone(const TCommandResult &result);
    // A ROI-MCS run fills the live display itself: the periodic read keeps off it (without
    // applying the buffers read before the run) until a pass read whole after the run is in.
    void HoldLiveDisplay();
    bool LiveDisplayHeld() const { return PassHeld; }

    // ---- services --------------------------------------------------------------------------
    double TickCount() const;
    void WaitTicks(float duration) const;
    std::string NowText(hal::DateTimeParts *parts = nullptr) const { return hal::NowText(parts); }
    void StampStartTime(int16_t slot);
    static int16_t MemSizeCode(int16_t v) { return hal::MemSizeCode(v); }
    static int16_t BlockSizeCode(int16_t v) { return hal::BlockSizeCode(v); }
    static int WaitCode(int v) { return hal::WaitCode(v); }
    static int OpenFile(const std::string &path, char mode) { return hal::OpenFile(path, mode); }
    static int OpenFileRead(const std::string &path) { return hal::OpenFileRead(path); }
    static int OpenFileWrite(const std::string &path, int force) { return hal::OpenFileWrite(path, force); }
    int OpenDocument(const QString &dir, const QString &file, const QString &param, const QString &failText);
    // The same with the arguments given one by one (a path with blanks stays one argument).
    int OpenDocument(const QString &dir, const QString &file, const QStringList &args, const QString &failText)
    {
        return hal::OpenDocument(dir, file, args, failText);
    }
    int RunProgram(const QString &text, int16_t wait, int16_t launch);
    int AskMessage(const QString &caption, const QString &text, char kind);
    bool ConfirmMessage(const QString &caption, const QString &text, char kind);
    void NotifyMessage(const QString &caption, const QString &text, char kind);
    static int16_t RoundUpSize(int size) { return hal::RoundUpSize(size); }
    static double LogScale(int a, double b, double c, double d) { return hal::LogScale(a, b, c, d); }
    bool ToggleQuickClear(char flag);
    static int CpuClass(int mhz) { return hal::CpuClass(mhz); }
    int DetectCpu(std::string &vendor, int &mhz, int &pause) const;
    static int DetectCpu(const win::CpuInfoReader &reader, std::string &vendor, int &mhz, int &pause);
    int DetectOs();

    // ---- text spectrum file ----------------------------------------------------------------
    // Writes display slot `slot`, channels first .. end - 1 (at most 8192), as a text spectrum
    // file; the report line carries the current time. 0 written, -1 when the slot is out of range
    // or the file could not be written (an old file of that name is then intact).
    int WriteTextFile(const QString &path, int slot, int header, int oneColumn, int channelNumbers, int first,
                      int end);
    // The same file made from copies of the slot taken now, for the file writer; empty when the
    // slot is out of range.
    std::optional<hal::FileWrite> TextFileWrite(const QString &path, int slot, int header, int oneColumn,
                                                int channelNumbers, int first, int end) const;
    // Reads a one-column text spectrum file with header and channel numbers into display slot
    // `slot`: the record becomes McaSetup with the file's comment, dates, times, mode and size,
    // the spectrum the file's counts from channel 0. 0 read; -1 when the file cannot be opened or
    // is refused ("The format of data is different !"), and the slot is then unchanged.
    int ReadTextFile(const QString &path, int slot);

    // ---- job control (ComUnitJobs.cpp) ---------------------------------------------------------
    // Writes the live slot as a binary spectrum file for a job WRITE: its record as stored (the
    // vertical-scroll byte 0) and its counts. 0 written; -1 not written (an old file is intact).
    int WriteJobSpectrum(const QString &path);
    // The same file made from copies of the live slot taken now, for the file writer.
    hal::FileWrite JobSpectrumWrite(const QString &path) const;
    // Reads a binary spectrum file into the work slot 0 for a job READ: record (its own
    // vertical-scroll byte kept) and counts, McaSetup's colours. 0 read; -1 when the file cannot be
    // opened or is refused, and slot 0 is then unchanged. Nothing is shown.
    int ReadJobSpectrum(const QString &path);
    // This instrument's job auto-save file in the start folder.
    QString JobAutoSaveFile() const;
    // The file writer thread, made at its first use (its outcomes come back through the GUI
    // thread's event loop). Jobs and ROI-MCS runs hand their spectrum files to it.
    hal::TFileWriter &FileWriter();
    // The close: the files handed over are written (at most the writer's bound); those that could
    // not be are named in a message. Files handed over later are written at once.
    void FinishFileWrites();

private:
    hal::TUnreadableSettings InfKeeper; // the settings file that could not be read at start-up
    void ErrBeep();                 // the conditional beep on a failed link call
    void Pause(int ms);
    bool ReadsMustWait();           // LinkBusy set: sleep 128 ms, true
    TStatusReading TransactStatus(int16_t no, bool pha); // throws what the link throws
    int ApplyStatus(const TStatusReading &status, bool pha, int flag);
    void ZeroGainAndTimes();        // PHA: zero/gain correction and the times into channels 0, 1
    void CloseLink();               // link calls of a close: the device, then the network
    void ClearLinkFlags();          // the settings' link markers after a failed connect
    std::minstd_rand Random;
    std::unique_ptr<hal::TLinkWorker> Commands;      // the command thread, once used
    std::unique_ptr<hal::TLinkWorker> Reader;        // the link thread of the periodic read
    std::unique_ptr<hal::TFileWriter> Writer;        // the file writer thread, once used
    std::function<void(const TReadCycle &)> Deliver;  // called on the GUI thread with each read
    bool ReadInFlight = false;      // GUI thread: a requested read is not yet applied
    // The pass wanted after a stop (GUI thread): whether one is wanted, whether the display waits
    // for it, whether the pass under way began after the stop, and the first generation whose
    // reads count (none while a stop is on its way).
    bool PassWanted = false, PassHeld = false, PassFresh = false;
    uint64_t PassAfter = 0;
    void PassSettled();
    void NoPassWanted();
};

// Parses the instrument number text as the first show does: a leading decimal number in 1..17,
// anything else gives 1.
int ParseMcaNo(const QString &text);

} // namespace halmon
