// SimInstrument.cpp - the command set, memory and acquisition model of one simulated MCA.
//
// PHA: counts are Poisson samples of Gaussian lines on an exponentially falling continuum, defined
// at the 4096-channel scale and integrated over the 4096-scale span of each memory channel, so a
// line at 1000 lands in channel 250 of a 1024-channel memory. Live time is real time minus
// DeadTimePerCount seconds for every recorded count. MCS: one dwell per channel, a sweep covers
// the whole memory, counts are Poisson samples of McsRate x dwell.
#include "SimInstrument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace mcasim {

bool HasDiscriminators(Model m) { return m == Model::Quissa || m == Model::QuissaMcs; }
bool HasMcs(Model m) { return m == Model::Quorra || m == Model::QuissaMcs; }

namespace detail {
namespace {

constexpr double FullScale = 4096;        // channels of the scale peaks and discriminators use
constexpr int MaxStoredChannels = 8192;   // what the memory keeps of a larger memory size
constexpr double ExternalDwell = 1e-3;    // s per channel when the dwell code selects external
constexpr double DefaultBackground = 400; // counts/s when the config asks for the default
constexpr double BackgroundSlope = 700;   // channels per e-fold of the continuum

const std::vector<Peak> &DefaultPeaks()
{
    static const std::vector<Peak> peaks = {
        {600, 14, 180}, {1330, 20, 90}, {1510, 22, 70}, {2620, 30, 40}};
    return peaks;
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Counts per second of the continuum between 4096-scale positions a and b.
double BackgroundBetween(double rate, double a, double b)
{
    const double norm = 1 - std::exp(-FullScale / BackgroundSlope);
    return rate * (std::exp(-a / BackgroundSlope) - std::exp(-b / BackgroundSlope)) / norm;
}

void PutLittle32(std::string &out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutBig(std::string &out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Seconds as the instrument's 24-bit counters hold them.
uint32_t Seconds24(double s)
{
    if (!(s > 0))
        return 0;
    return static_cast<uint32_t>(std::min(std::floor(s + 1e-9), double(0xFFFFFF)));
}

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

} // namespace

std::optional<ParsedCommand> ParseCommand(std::string_view d)
{
    if (d.size() < 3 || d.front() != '$' || d.back() != ';')
        return std::nullopt;
    const char letter = d[1];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return std::nullopt;
    ParsedCommand c;
    c.Letter = letter;
    const std::string_view arg = d.substr(2, d.size() - 3);
    if (arg.empty())
        return c;
    const bool negative = arg.front() == '-';
    const std::string_view digits = negative ? arg.substr(1) : arg;
    // 18 digits always fit in 64 bits; no instrument argument comes near that.
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    int64_t v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    c.HasArgument = true;
    c.Argument = negative ? -v : v;
    return c;
}

double DwellSeconds(int code)
{
    if (code < 128 || code > 255)
        return 0;
    const int unit = (code - 128) / 16; // 1 = 10 us ... 7 = 10 s; 0 taken as 1 us
    int digit = code % 16;
    if (digit == 0)
        digit = 1; // a zero dwell would never advance a channel
    return digit * std::pow(10.0, unit - 6);
}

SimInstrument::SimInstrument(const InstrumentConfig &config) : Config(config), Rng(config.Seed)
{
    if (Config.Peaks.empty())
        Config.Peaks = DefaultPeaks();
    if (Config.BackgroundRate < 0)
        Config.BackgroundRate = DefaultBackground;
    SetMemory(32);
}

void SimInstrument::SetMemory(int code)
{
    St.MemoryCode = code;
    MemoryChannels = code == 0 ? 32768 : code * 128;
    St.Channels = std::min(MemoryChannels, MaxStoredChannels);
    Memory.resize(static_cast<size_t>(St.Channels), 0);
    RatesDirty = true;
}

void SimInstrument::RebuildRates()
{
    Rates.assign(static_cast<size_t>(St.Channels), 0.0);
    TotalRate = 0;
    const bool gated = HasDiscriminators(Config.Kind);
    const double scale = FullScale / MemoryChannels;
    for (int c = 0; c < St.Channels; ++c) {
        double a = c * scale, b = (c + 1) * scale;
        if (gated) { // the discriminators pass 4096-scale channels Lld..Uld
            a = std::max(a, double(St.Lld));
            b = std::min(b, double(St.Uld) + 1);
            if (b <= a)
                continue;
        }
        double r = Config.BackgroundRate > 0 ? BackgroundBetween(Config.BackgroundRate, a, b) : 0;
        for (const Peak &p : Config.Peaks) {
            const double sigma = std::max(p.Fwhm, 0.1) / 2.3548;
            r += p.Rate * (NormalCdf((b - p.Channel) / sigma) - NormalCdf((a - p.Channel) / sigma));
        }
        Rates[static_cast<size_t>(c)] = std::max(r, 0.0);
        TotalRate += Rates[static_cast<size_t>(c)];
    }
    RatesDirty = false;
}

void SimInstrument::AddCounts(int channel, double mean)
{
    if (!(mean > 0) || channel < 0 || channel >= St.Channels)
        return;
    std::poisson_distribution<int64_t> poisson(std::min(mean, 1e12));
    const int64_t n = poisson(Rng);
    int32_t &cell = Memory[static_cast<size_t>(channel)];
    cell = static_cast<int32_t>(
        std::min<int64_t>(int64_t(cell) + n, std::numeric_limits<int32_t>::max()));
}

void SimInstrument::AdvanceTo(double now)
{
    const double dt = now - Now;
    if (!(dt > 0))
        return; // also ignores a NaN clock
    Now = now;
    if (!St.Acquiring)
        return;
    if (IsMcs())
        AdvanceMcs(dt);
    else
        AdvancePha(dt);
}

void SimInstrument::AdvancePha(double dt)
{
    if (RatesDirty)
        RebuildRates();
    const double tau = std::max(Config.DeadTimePerCount, 0.0);
    const double target = double(St.Preset) * St.PresetUnit; // s; 0 = run until stopped
    const bool liveMode = St.StopMode == 1;
    double step = dt;
    bool reached = false;
    if (target > 0) {
        if (liveMode) {
            const double fraction = 1 - TotalRate * tau; // expected live share of real time
            const double need = (target - LiveSinceStart) / fraction;
            if (fraction > 0 && need <= dt) {
                step = std::max(need, 0.0);
                reached = true;
            }
        } else if (target - RealSinceStart <= dt) {
            step = std::max(target - RealSinceStart, 0.0);
            reached = true;
        }
    }
    int64_t recorded = 0;
    for (int c = 0; c < St.Channels; ++c) {
        const int32_t before = Memory[static_cast<size_t>(c)];
        AddCounts(c, Rates[static_cast<size_t>(c)] * step);
        recorded += Memory[static_cast<size_t>(c)] - before;
    }
    double live = std::clamp(step - tau * double(recorded), 0.0, step);
    if (target > 0 && liveMode) {
        const double remaining = std::max(target - LiveSinceStart, 0.0);
        if (reached || live >= remaining) {
            live = remaining; // the live-time counter stops the run when it reaches the preset
            reached = true;
        }
    }
    St.RealTime += step;
    RealSinceStart += step;
    St.LiveTime += live;
    LiveSinceStart += live;
    if (reached)
        St.Acquiring = false;
}

void SimInstrument::AdvanceMcs(double dt)
{
    // Code 0 selects the external dwell; so does any code that names no internal dwell time.
    const double internal = DwellSeconds(St.DwellCode);
    const double dwell = (internal > 0 ? internal : ExternalDwell) * std::max(St.SweepFactor, 1);
    const int64_t w = McsSweepLength();
    if (McsChannel >= w)
        McsChannel = 0; // the memory shrank under a running sweep
    const double pending = McsElapsed + dt;
    int64_t steps = static_cast<int64_t>(std::min(std::floor(pending / dwell + 1e-9), 1e15));
    bool finished = false;
    if (St.PresetSweeps > 0) {
        const int64_t left = std::max<int64_t>((St.PresetSweeps - St.Sweep) * w - McsChannel, 0);
        if (steps >= left) {
            steps = left;
            finished = true;
        }
    }
    const double mean = std::max(Config.McsRate, 0.0) * dwell;
    if (steps >= w) {
        // Sums of Poisson samples are Poisson: one sample per channel covers many sweeps.
        for (int64_t c = 0; c < std::min<int64_t>(w, St.Channels); ++c) {
            const int64_t hits = steps / w + (((c - McsChannel + w) % w) < steps % w ? 1 : 0);
            AddCounts(static_cast<int>(c), mean * double(hits));
        }
    } else {
        for (int64_t j = 0; j < steps; ++j)
            AddCounts(static_cast<int>((McsChannel + j) % w), mean);
    }
    const int64_t total = McsChannel + steps;
    St.Sweep = static_cast<int>(std::min<int64_t>(St.Sweep + total / w, std::numeric_limits<int>::max()));
    McsChannel = total % w;
    double used = dt;
    if (finished) {
        used = std::max(double(steps) * dwell - McsElapsed, 0.0);
        McsElapsed = 0;
        McsChannel = 0;
        McsPresetReached = true;
        St.Acquiring = false;
    } else {
        McsElapsed = std::max(pending - double(steps) * dwell, 0.0);
    }
    St.RealTime += used;
    St.LiveTime += used;
}

void SimInstrument::StartRun()
{
    if (St.Acquiring)
        return; // a start while running changes nothing
    if (!St.KeepMemory)
        std::fill(Memory.begin(), Memory.end(), 0);
    if (!St.KeepTimes)
        St.RealTime = St.LiveTime = 0;
    RealSinceStart = LiveSinceStart = 0;
    St.Sweep = 0;
    McsChannel = 0;
    McsElapsed = 0;
    McsPresetReached = false;
    St.Acquiring = true;
}

void SimInstrument::ClearMemoryAndTimes()
{
    std::fill(Memory.begin(), Memory.end(), 0);
    St.RealTime = St.LiveTime = 0;
    St.Sweep = 0;
    McsChannel = 0;
    McsElapsed = 0;
}

std::string SimInstrument::StatusReply() const
{
    std::string r;
    r.push_back(St.Acquiring ? 'A' : 'D');
    r.push_back('\0');
    if (IsMcs()) {
        // The link library's progress while acquiring is B2*W - W*B5 + (W - V) + 1: with B2 the
        // completed sweeps, B5 0 and V the channels left, that is the channel steps done so far
        // plus one. After the preset sweeps ended the run it reports W*B5, so B5 then holds the
        // completed sweeps and the count is the total channel steps.
        const auto w = static_cast<uint32_t>(McsSweepLength());
        const uint32_t b5 = McsPresetReached ? static_cast<uint32_t>(std::min(St.Sweep, 255)) : 0;
        PutBig(r, static_cast<uint32_t>(St.Sweep) & 0xFF, 1);
        PutBig(r, w, 2);
        PutBig(r, b5, 1);
        PutBig(r, w - static_cast<uint32_t>(McsChannel), 2);
    } else {
        PutBig(r, Seconds24(St.RealTime), 3);
        PutBig(r, Seconds24(St.LiveTime), 3);
    }
    return r;
}

std::string SimInstrument::BlockReply(int block) const
{
    const int64_t words = int64_t(St.BlockSize) * 64;
    const int64_t first = (block - 1) * words;
    std::string r;
    r.reserve(static_cast<size_t>(words * 4));
    for (int64_t i = 0; i < words; ++i) {
        const int64_t ch = first + i;
        int32_t v = ch < St.Channels ? Memory[static_cast<size_t>(ch)] : 0;
        if (Config.CountPattern)
            v = static_cast<int32_t>(ch + 1);
        if (!IsMcs() && block == 1 && i < 2) // PHA: the times ride in words 0 and 1 of block 1
            v = static_cast<int32_t>(Seconds24(i == 0 ? St.RealTime : St.LiveTime));
        PutLittle32(r, v);
    }
    return r;
}

std::optional<std::string> SimInstrument::Handle(std::string_view datagram, double now)
{
    ++St.Commands;
    AdvanceTo(now);
    const std::optional<ParsedCommand> c = ParseCommand(datagram);
    if (!c)
        return std::nullopt;
    const int64_t a = c->Argument;
    const auto arg = static_cast<int>(a); // only used after a range check
    const std::string ack(datagram);
    // Commands that take an argument refuse a missing or out-of-range one with silence.
    auto need = [&](int64_t lo, int64_t hi) { return c->HasArgument && InRange(a, lo, hi); };
    switch (c->Letter) {
    case 'n': if (!need(0, 1)) return std::nullopt; St.ReplyMode = arg; return ack;
    case 'L': if (!need(0, 4095)) return std::nullopt; St.Lld = arg; RatesDirty = true; return ack;
    case 'U': if (!need(0, 4095)) return std::nullopt; St.Uld = arg; RatesDirty = true; return ack;
    case 'T': if (!need(0, 4095)) return std::nullopt; St.Thresh = arg; return ack;
    case 'D':
        if (!c->HasArgument || (a != 1 && a != 2 && a != 4 && a != 8))
            return std::nullopt;
        if (a != 1 || HasMcs(Config.Kind)) // a PHA-only model acknowledges MCS and stays PHA
            St.MeasMode = arg;
        return ack;
    case 'm': if (!need(0, 1)) return std::nullopt; St.KeepMemory = arg; return ack;
    case 'N': if (!need(0, 1)) return std::nullopt; St.KeepTimes = arg; return ack;
    case 'b': if (!need(0, 3)) return std::nullopt; St.RamBlock = arg; return ack;
    case 'B': if (!need(1, 255)) return std::nullopt; St.BlockSize = arg; return ack;
    case 'd': if (!need(0, 1)) return std::nullopt; St.StopMode = arg; return ack;
    case 'M': if (!need(0, 255)) return std::nullopt; SetMemory(arg); return ack;
    case 'P': if (!need(0, 65535)) return std::nullopt; St.Preset = arg; return ack;
    case 'p': if (!need(1, 255)) return std::nullopt; St.PresetUnit = arg; return ack;
    case 'u': if (!need(0, 1)) return std::nullopt; St.McsKind = arg; return ack;
    case 't': if (!need(1, 255)) return std::nullopt; St.SweepFactor = arg; return ack;
    case 's': if (!need(0, 65535)) return std::nullopt; St.PresetSweeps = arg; return ack;
    case 'v': if (!need(0, 255)) return std::nullopt; St.DwellCode = arg; return ack;
    case 'G': StartRun(); return ack;
    case 'S': St.Acquiring = false; return ack;
    case 'C': ClearMemoryAndTimes(); return ack;
    case 'I': return StatusReply();
    case 'R': if (!need(1, 255)) return std::nullopt; return BlockReply(arg);
    default: return std::nullopt; // not a command of this instrument
    }
}

} // namespace detail
} // namespace mcasim
