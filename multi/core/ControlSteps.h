// ControlSteps.h - the controller's link traffic, as plain code without widgets: the link set-up
// and tear-down, the connect and disconnect of one instrument, the close-and-reopen of all, the
// group commands and the polling step. Each unit runs on the link thread as a whole, from a plan
// the control window copied from the data module on the GUI thread, and returns a result that the
// control window applies there. The link-thread side owns the link, the block buffers, the read
// spectra and the block counters; nothing here touches what the GUI thread owns.
#pragma once

#include "CodeMaps.h"
#include "ComDataUnit.h"
#include "LinkSeams.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace halmulti {

constexpr int CommandPause = 16;   // ms after each command of a preset or group command
constexpr int PingAttempts = 5;    // a connect pings up to this often,
constexpr int PingPause = 500;     // this many ms apart
constexpr int ReopenPause = 64;    // ms between a close and the reopen of a reconnect
constexpr int StatusPause = 128;   // ms between a pass's first block request and its status read
constexpr int CommandAttempts = 5; // a command without reply is sent this often before its
                                   // instrument is given up (as the monitor's stop and clear)

// One instrument as a unit needs it: the slot, its settings as the GUI thread held them.
struct TSlotPlan {
    int Slot = 0;
    hal::SlotSettings Settings;
    bool ZeroGain = false;          // model 2 or 3: 4096-channel PHA with software zero/gain
};

// The preset value the link refuses for this slot ("preset 70000"), empty when it takes them all.
std::string RefusedPreset(const hal::SlotSettings &s);

struct TConnectResult {
    int Slot = 0;
    int Result = -1;                // 0 connected, -1 failed
    bool BadAddress = false;        // not pinged, not opened
    bool Answered = false;          // the ping check's outcome
    bool Exception = false;         // the link raised an error
    bool NoReply = false;           // the instrument did not answer (the module was closed again)
    std::string Refused;            // the refused preset (the module was closed again)
    int Negatives = 0;              // negative results (beeped in error-beep mode)
    std::string PingVersion, LinkVersion;
};

struct TGroupResult {
    bool Exception = false;                          // ended by a link error: reopen all
    int Negatives = 0;
    std::vector<std::pair<int, std::string>> Refused; // slots not started: their refused preset
    std::vector<int> Done;                           // slots whose start/stop/clear was answered
    std::vector<int> NoReply;                        // slots that did not answer a command of it
                                                     // after its attempts: given up, not reached
    std::vector<int> Heard;                          // of those, the ones that answered another
                                                     // command of it: not silent, only not reached
    // Per slot whose start was answered, the local date and time of that answer.
    std::vector<std::pair<int, hal::DateTimeParts>> Started;
};

// Where a unit is: the step it is in ("Preset", or empty for a unit of one step) and the
// instrument it is at, `index` of `count` (1-based) in that step.
struct TProgress {
    const char *Step = "";
    int Slot = 0;
    int Index = 0, Count = 0;
};

// A state sum: each slot asked, with its state or the link's negative result.
struct TStateSum {
    bool Exception = false;
    std::vector<std::pair<int, int16_t>> States;
};

struct TReconnectResult {
    bool Exception = false;
    std::vector<std::pair<int, bool>> Reopened;      // each slot tried, and whether it is open
};

struct TPollPlan {
    int Slot = 0;
    bool Connected = false;         // Reconnect '1'; otherwise an idle turn
    bool Pha = true;
    bool ZeroGain = false;
    int Channels = 0;               // of one pass, at most 8192
};

struct TPollResult {
    int Slot = 0;
    bool Idle = true;               // nothing was read
    bool Exception = false;
    int Block = 0;                  // the block asked for
    int32_t Bytes = 0;              // the block read's result
    bool WrongSize = false;         // a reply of a wrong size: beeps, asked again next turn
    bool StatusRead = false, StatusFailed = false;
    int16_t State = 0;
    int32_t Live = 0, Real = 0;     // PHA live and real time, or the MCS progress in Live
    int16_t Dead = 0;
    bool Restarted = false;         // the times went back since the last status read: the
                                    // instrument lost its run; the pass begins again
    bool PassDone = false;
    std::vector<int32_t> Pass;      // the completed pass (after zero/gain for zero-gain PHA)
};

// The channels of one pass of a slot: 4096 for zero-gain PHA, else its memory size (<= 8192).
int PassChannels(const hal::SlotSettings &s, bool zeroGain);

class TControlLink {
public:
    // `readSpectra` and `blockBuffers` are the data module's; from now on only the link thread
    // touches them.
    TControlLink(std::array<Spectrum, SlotCount> &readSpectra, std::array<BlockBuffer, SlotCount> &blockBuffers,
                 hal::TComSeams seams);

    // WinSock_Init and Kivonet_Open once for the program's life.
    void OpenLink(uint16_t port, int16_t timeoutMs);
    // Kivonet_Close and WinSock_End.
    void CloseLink();

    TConnectResult Connect(const TSlotPlan &plan);
    void Disconnect(int slot);
    TReconnectResult ReconnectAll(const std::vector<TSlotPlan> &connected);

    // The discriminators LLD, ULD, ZERO, THRESH (which 1..4) of a model above 1; the result, or 0
    // when nothing was sent. Throws what the link throws.
    int SendDiscriminator(const TSlotPlan &plan, int which);

    TGroupResult StartAll(const std::vector<TSlotPlan> &connected);
    TGroupResult StopAll(const std::vector<TSlotPlan> &connected);
    TGroupResult ClearAll(const std::vector<TSlotPlan> &connected);
    TGroupResult SetClearModeAll(const std::vector<TSlotPlan> &connected, int type);

    // Per slot a request of the block its polling asks next, whose data are discarded, and a
    // status request (MCS instruments with the MCS call, which leaves the library's MCS record
    // alone); the block counters do not move.
    TStateSum SumStates(const std::vector<TSlotPlan> &connected);

    TPollResult Poll(const TPollPlan &plan);
    // Every slot's next read starts a new pass.
    void ResetBlocks();
    // The slot's times were changed by a command (connect, start, clear): the next status read
    // is not compared with the one before.
    void ForgetTimes(int slot);

    // The next block of each slot, 0 = the first block of a pass (link thread only).
    std::array<int32_t, SlotCount> NextBlock{};
    // The PHA real time of each slot's last status read, -1 when none is to be compared with.
    std::array<int32_t, SlotCount> LastReal = [] {
        std::array<int32_t, SlotCount> a{};
        a.fill(-1);
        return a;
    }();

    // Any thread: the unit under way ends after the transaction it waits for, also inside the
    // link's open or a preset chain (its outcome is then a failure), and every unit after it
    // sends nothing; the pauses are skipped. For the shut-down, which must not wait for a connect
    // or a group command on a silent instrument.
    void GiveUp();

    // Called on the link thread as a group command moves from one instrument to the next; set
    // before the first unit runs.
    std::function<void(const TProgress &)> Progress;

private:
    bool Abandoned() const { return GivenUp.load(); }
    void Pause(int ms) const;
    void Report(const char *step, int slot, int index, int count) const;
    // Runs the command again while it goes unanswered, up to CommandAttempts in all (not once
    // given up); its last result.
    template <class Command> int32_t Attempted(Command command) const;
    // The state (1 acquiring, 0 done) by the status call of the slot's mode, or the link's
    // negative result.
    static int16_t ReadState(const TSlotPlan &plan);
    int StorePresets(const TSlotPlan &plan);
    // One command to every slot, without pauses, each sent again while unanswered.
    TGroupResult EachSlot(const std::vector<TSlotPlan> &connected, int16_t (*command)(int16_t));

    std::array<Spectrum, SlotCount> &ReadSpectra;
    std::array<BlockBuffer, SlotCount> &BlockBuffers;
    hal::TComSeams Seams;
    std::atomic<bool> GivenUp{false};
};

} // namespace halmulti
