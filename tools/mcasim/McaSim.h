// McaSim.h - the network MCA simulator: real UDP peers on loopback that answer the instruments'
// command datagrams as the hardware does. Tests start it in-process; the mcasim program serves
// instruments from the command line. Every instrument binds its own loopback address (127.0.0.2,
// 127.0.0.3, ...); the simulator refuses any address outside 127.0.0.0/8 and never binds 0.0.0.0.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mcasim {

// Model indexes as the settings record stores them.
enum class Model : int { Quenta = 0, Quorra = 1, Quissa = 2, QuissaMcs = 3 };

// True for models that take the software discriminators and acquire PHA at 4096 channels.
bool HasDiscriminators(Model m);
// True for models that do MCS.
bool HasMcs(Model m);

// One Gaussian line of the simulated source, at the 4096-channel scale.
struct Peak {
    double Channel = 0;   // centroid
    double Fwhm = 0;      // channels
    double Rate = 0;      // counts per second of real time
};

struct InstrumentConfig {
    std::string Address = "127.0.0.2"; // loopback only
    uint16_t Port = 36051;              // 0 = any free port (tests); read the bound one with Port()
    Model Kind = Model::Quissa;
    uint64_t Seed = 1;                  // counts are reproducible for a given seed and clock
    std::vector<Peak> Peaks;            // empty = a default set of lines
    double BackgroundRate = 0;          // counts/s on the falling continuum; < 0 = default
    double DeadTimePerCount = 2e-6;     // s of dead time per detected count (live-time model)
    double McsRate = 200;               // counts/s for MCS channels
    // Block replies carry channel number + 1 in every channel instead of the counts (PHA block 1
    // still carries the times in words 0 and 1), so a test can tell one block from another.
    bool CountPattern = false;
};

enum class FaultKind {
    None,
    Silence,      // the command is logged and not answered
    Delay,        // the reply is sent DelayMs late (the client may have given up)
    LateReply,    // the reply to this command is held back and sent just before the next reply
    Duplicate,    // the reply is sent twice
    Empty,        // an empty datagram is sent as the reply
    Short,        // only the first Bytes bytes of the reply are sent
    Oversize,     // the reply is padded to Bytes bytes
    OtherAddress, // the reply comes from a different socket (127.0.0.1, another port)
};

struct Fault {
    FaultKind Kind = FaultKind::None;
    int Count = 1;          // number of replies affected; -1 = until cleared
    int DelayMs = 0;        // for Delay
    int Bytes = 0;          // for Short and Oversize
    char OnlyLetter = 0;    // 0 = any command; else only commands with this letter count
    double Probability = 1; // share of the matching replies affected, drawn from the simulator's
                            // seeded generator; the others pass untouched and use up no Count
};

// Replies that come lateBy x timeoutMs after a client's time-out of timeoutMs has ended, that is
// (1 + lateBy) x timeoutMs after the command: a Delay fault until cleared.
Fault PastTimeout(int timeoutMs, double lateBy, char onlyLetter = 0, double probability = 1);

struct LoggedDatagram {
    std::string Bytes;                               // the datagram exactly as received
    std::chrono::steady_clock::time_point At;        // arrival
};

// A snapshot of one instrument's settings and acquisition state.
struct InstrumentState {
    int MeasMode = 2;        // last "D": 1 MCS, 2 PHA (4, 8 accepted and kept)
    bool Acquiring = false;
    double RealTime = 0;     // s since the last start, accumulated over runs unless cleared
    double LiveTime = 0;
    int MemoryCode = 32;     // last "M" argument
    int Channels = 4096;     // channels the memory holds
    int StopMode = 0, Preset = 0, PresetUnit = 1;
    int McsKind = 0, SweepFactor = 1, PresetSweeps = 0, DwellCode = 0;
    int Lld = 0, Uld = 4095, Thresh = 0;
    int ReplyMode = 0, BlockSize = 4, RamBlock = 0;
    int KeepMemory = 0, KeepTimes = 0;  // "m" and "N"
    int Sweep = 0;           // MCS sweep number
    int64_t Commands = 0;    // datagrams received
};

class Simulator {
public:
    // ClockScale: simulated seconds per wall-clock second; 0 freezes the clock so that only
    // AdvanceClock moves it (deterministic tests).
    // faultSeed: seed of the generator that decides which replies a fault with a Probability
    // below 1 affects.
    explicit Simulator(double clockScale = 1.0, uint64_t faultSeed = 1);
    ~Simulator(); // stops serving
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Binds the instrument's socket at once; throws std::runtime_error when the address is not
    // loopback or cannot be bound. Returns the instrument's index.
    int AddInstrument(const InstrumentConfig &config);
    uint16_t Port(int index) const;
    std::string Address(int index) const;

    void Start(); // one serving thread for all instruments
    void Stop();

    void SetClockScale(double scale);
    void AdvanceClock(double seconds);

    // The instrument is switched off and on again: its settings, memory, times and run are those
    // of a fresh instrument; its faults and log stay.
    void Restart(int index);

    void InjectFault(int index, const Fault &fault);
    void ClearFaults(int index);
    // Replies of the instrument that had a fault of this kind since it was added.
    int FaultsApplied(int index, FaultKind kind) const;

    std::vector<LoggedDatagram> Log(int index) const;
    void ClearLog(int index);

    InstrumentState State(int index) const;
    std::vector<int32_t> Counts(int index) const; // the memory as the instrument holds it

    int InstrumentCount() const;
    // Called on the serving thread for every datagram received, after it was logged and answered
    // and outside the simulator's lock (the mcasim program prints traffic with it).
    using DatagramObserver = std::function<void(int index, const LoggedDatagram &datagram)>;
    void SetDatagramObserver(DatagramObserver observer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mcasim
