// SimInstrument.h - one simulated network MCA without its socket: parses command datagrams,
// keeps the settings and the memory, and produces the reply bytes. The acquisition advances
// lazily to a simulated time in seconds that the caller supplies, so that a frozen clock gives
// reproducible counts for a given seed. Not thread-safe: the Simulator guards it with its mutex.
#pragma once

#include "McaSim.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace mcasim::detail {

// A command datagram split into its parts: "$", letter, optional signed decimal, ";".
struct ParsedCommand {
    char Letter = 0;
    bool HasArgument = false;
    int64_t Argument = 0;
};

// nullopt for anything that is not exactly one well-formed command datagram.
std::optional<ParsedCommand> ParseCommand(std::string_view datagram);

// Dwell time per MCS channel in seconds for a dwell code (128 + 16 x unit + digit); 0 for code 0
// (external) and for any code outside 128..255, which the instrument also paces externally.
double DwellSeconds(int dwellCode);

class SimInstrument {
public:
    explicit SimInstrument(const InstrumentConfig &config);

    // Advances the acquisition to `now` (simulated seconds) and handles one datagram. Returns the
    // reply, or nullopt when the datagram is malformed, names no command of this instrument or
    // carries an argument outside the command's range (the instrument then stays silent).
    std::optional<std::string> Handle(std::string_view datagram, double now);

    // Brings the acquisition up to `now`; time never runs backwards.
    void AdvanceTo(double now);

    const InstrumentState &State() const { return St; }
    const std::vector<int32_t> &Counts() const { return Memory; }

private:
    bool IsMcs() const { return St.MeasMode == 1; }
    void SetMemory(int code);
    void StartRun();
    void ClearMemoryAndTimes();
    void AdvancePha(double dt);
    void AdvanceMcs(double dt);
    void RebuildRates();
    void AddCounts(int channel, double mean);
    int64_t McsSweepLength() const { return MemoryChannels; }
    std::string StatusReply() const;
    std::string BlockReply(int block) const;

    InstrumentConfig Config;
    InstrumentState St;
    std::vector<int32_t> Memory;     // St.Channels stored counts
    int MemoryChannels = 4096;       // the instrument's memory as set by "M", up to 32768
    std::mt19937_64 Rng;
    double Now = 0;                  // simulated time the acquisition has been advanced to

    // PHA: expected counts per second per stored channel; rebuilt when memory or LLD/ULD change.
    std::vector<double> Rates;
    double TotalRate = 0;
    bool RatesDirty = true;
    double RealSinceStart = 0, LiveSinceStart = 0; // preset clocks, reset by every start

    // MCS: channel being filled, its elapsed dwell, and whether the preset sweeps ended the run.
    int64_t McsChannel = 0;
    double McsElapsed = 0;
    bool McsPresetReached = false;
};

} // namespace mcasim::detail
