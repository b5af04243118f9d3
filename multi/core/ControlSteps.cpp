// ControlSteps.cpp - the controller's link traffic, run on the link thread.
#include "ControlSteps.h"

#include "halnet.h"

#include <algorithm>

namespace halmulti {

namespace {

constexpr int BlockBytes = BlockWords * 4;
constexpr int OutOfRange = -2; // the link's result for an argument it refuses
constexpr int NoReply = -3;    // the link's result when the instrument did not answer

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

std::string Named(const char *what, int32_t value) { return std::string(what) + " " + std::to_string(value); }

} // namespace

std::string RefusedPreset(const hal::SlotSettings &s)
{
    if (s.Mode == 1) {
        if (!InRange(s.PresetTime, 1, 65535))
            return Named("preset", s.PresetTime);
        if (!InRange(s.StopMode, 0, 1))
            return Named("stop mode", s.StopMode);
        return {};
    }
    if (!InRange(s.PresetSweeps, 1, 65535))
        return Named("preset sweeps", s.PresetSweeps);
    if (!InRange(s.SweepFactor, 1, 255))
        return Named("sweep factor", s.SweepFactor);
    if (!InRange(s.McsDwellUnit + 1, 1, 8))
        return Named("dwell unit", s.McsDwellUnit);
    return {};
}

int PassChannels(const hal::SlotSettings &s, bool zeroGain)
{
    if (s.Mode == 1 && zeroGain)
        return 4096;
    return hal::MemoryChannels(s);
}

TControlLink::TControlLink(std::array<Spectrum, SlotCount> &readSpectra,
                           std::array<BlockBuffer, SlotCount> &blockBuffers, hal::TComSeams seams)
    : ReadSpectra(readSpectra), BlockBuffers(blockBuffers), Seams(std::move(seams))
{
}

void TControlLink::Pause(int ms) const
{
    if (Seams.Sleep && !Abandoned())
        Seams.Sleep(ms);
}

void TControlLink::GiveUp()
{
    GivenUp = true;
    // The link, too: an open or a preset chain under way ends after its current transaction.
    Kivonet_Give_Up(1);
}

void TControlLink::Report(const char *step, int slot, int index, int count) const
{
    if (Progress && !Abandoned())
        Progress({step, slot, index, count});
}

template <class Command> int32_t TControlLink::Attempted(Command command) const
{
    int32_t result = command();
    for (int attempt = 1; attempt < CommandAttempts && result == NoReply && !Abandoned(); ++attempt)
        result = command();
    return result;
}

int16_t TControlLink::ReadState(const TSlotPlan &plan)
{
    const auto no = int16_t(plan.Slot);
    if (plan.Settings.Mode == 1) {
        int32_t live = 0, real = 0;
        int16_t dead = 0;
        return Kivo_Mca_Status(no, &live, &real, &dead);
    }
    int32_t progress = 0;
    return Kivo_Mcs_Status(no, &progress);
}

void TControlLink::OpenLink(uint16_t port, int16_t timeoutMs)
{
    try {
        WinSock_Init();
        Kivonet_Open(port, hal::UsableLinkTimeout(timeoutMs));
        // A preset chain's command without reply is sent again as any other command is.
        Kivonet_Chain_Attempts(CommandAttempts);
    } catch (...) {
    }
}

void TControlLink::CloseLink()
{
    try {
        Kivonet_Close();
        WinSock_End();
    } catch (...) {
    }
}

int TControlLink::SendDiscriminator(const TSlotPlan &plan, int which)
{
    const hal::SlotSettings &s = plan.Settings;
    if (!hal::SendsDiscriminators(s.McaModel))
        return 0;
    const auto no = int16_t(plan.Slot);
    switch (which) {
    case 1: return Kivo_Set_LLD(no, s.Lld);
    case 2: return Kivo_Set_ULD(no, s.Uld);
    case 3: return Kivo_Set_ZERO(no, s.Zero);
    case 4: return Kivo_Set_THRESH(no, s.Thresh);
    default: return 0;
    }
}

int TControlLink::StorePresets(const TSlotPlan &plan)
{
    const hal::SlotSettings &s = plan.Settings;
    const auto no = int16_t(plan.Slot);
    const int16_t zeroGain = plan.ZeroGain ? 1 : 0;
    if (s.Mode == 1)
        return Kivo_Pha_Pset_Sub(no, s.PhaChannels, s.PresetTime, hal::UnitFactor(s.PhaTimeUnit), s.StopMode, zeroGain);
    return Kivo_Mcs_Pset_Sub(no, s.McsChannels, s.SweepFactor, s.PresetSweeps, hal::UsableDwellDigit(s.McsDwell),
                             s.McsDwellUnit + 1, s.McsKind, zeroGain);
}

TConnectResult TControlLink::Connect(const TSlotPlan &plan)
{
    TConnectResult r;
    r.Slot = plan.Slot;
    const hal::SlotSettings &s = plan.Settings;
    const std::string address = hal::GetText(s.IpAddress);
    r.LinkVersion = "VODOZID";
    if (!hal::UsableAddress(address)) {
        r.BadAddress = true;
        return r;
    }
    // Given up, the pings end at once and fail.
    hal::TComSeams ping = Seams;
    ping.Sleep = [this](int ms) { Pause(ms); };
    ping.Ping = [this](const char *to, std::string &version) {
        if (Abandoned())
            return int(hal::PingNoAnswer);
        return Seams.Ping ? Seams.Ping(to, version) : int(hal::PingAnswered);
    };
    r.Answered = hal::PingCheck(ping, address.c_str(), PingAttempts, PingPause, r.PingVersion);
    if (!r.Answered || Abandoned())
        return r;
    const auto no = int16_t(plan.Slot);
    bool opened = false;
    try {
        if (Kivo_HALNETDEV_Open(no, address.c_str()) < 0)
            return r;
        opened = true;
        char version[128] = {};
        Halnet_Dll_Ver(version);
        version[sizeof version - 1] = 0;
        r.LinkVersion = version;
        DllWait(hal::UsableLinkWait(s.LinkWait));
        // An instrument that answers the ping but not its commands (hung, or its program
        // stopped) is not connected: a discriminator that goes unanswered through its attempts
        // ends the connect, and where no command went out the state is asked (the open does not
        // look at its own replies). One lost reply costs an attempt, not the connect.
        bool heard = false;
        if (s.Mode == 1) {
            for (int which = 1; which <= 4 && !r.NoReply && !Abandoned(); ++which) {
                const int result = Attempted([&] { return SendDiscriminator(plan, which); });
                if (result < 0)
                    ++r.Negatives;
                if (result == NoReply)
                    r.NoReply = true;
                else if (result >= 0 && which != 3 && hal::SendsDiscriminators(s.McaModel))
                    heard = true; // ZERO sends nothing
                Pause(CommandPause);
            }
        }
        if (!r.NoReply && !Abandoned()) {
            const int stored = StorePresets(plan);
            if (stored < 0) {
                ++r.Negatives;
                r.Refused = RefusedPreset(s);
                if (r.Refused.empty())
                    r.Refused = "preset";
            }
            Pause(CommandPause);
        }
        if (!heard && !r.NoReply && r.Refused.empty() && !Abandoned() &&
            Attempted([&] { return int32_t(ReadState(plan)); }) == NoReply) {
            ++r.Negatives;
            r.NoReply = true;
        }
        if (r.NoReply || !r.Refused.empty() || Abandoned()) {
            Kivo_HALNETDEV_Close(no);
            opened = false;
        }
        if (opened) {
            NextBlock[std::size_t(plan.Slot)] = 0;
            ForgetTimes(plan.Slot);
            r.Result = 0;
        }
    } catch (...) {
        r.Exception = true;
        r.Result = -1;
        if (opened) {
            try {
                Kivo_HALNETDEV_Close(no);
            } catch (...) {
            }
        }
    }
    return r;
}

void TControlLink::Disconnect(int slot)
{
    try {
        Kivo_HALNETDEV_Close(int16_t(slot));
    } catch (...) {
    }
}

TReconnectResult TControlLink::ReconnectAll(const std::vector<TSlotPlan> &connected)
{
    TReconnectResult r;
    for (const TSlotPlan &plan : connected) {
        if (Abandoned())
            break;
        const auto no = int16_t(plan.Slot);
        bool open = false;
        try {
            Kivo_HALNETDEV_Close(no);
            Pause(ReopenPause);
            const std::string address = hal::GetText(plan.Settings.IpAddress);
            if (Kivo_HALNETDEV_Open(no, address.c_str()) >= 0) {
                open = true;
                DllWait(hal::UsableLinkWait(plan.Settings.LinkWait));
                // Opening forgets the stored presets and the zero shift: without them a zero-gain
                // instrument's passes would stay uncompressed until the next start.
                StorePresets(plan);
                if (plan.ZeroGain && plan.Settings.Mode == 1)
                    Kivo_Set_ZERO(no, plan.Settings.Zero);
            }
        } catch (...) {
            r.Exception = true;
        }
        NextBlock[std::size_t(plan.Slot)] = 0;
        ForgetTimes(plan.Slot);
        r.Reopened.emplace_back(plan.Slot, open);
    }
    return r;
}

TGroupResult TControlLink::StartAll(const std::vector<TSlotPlan> &connected)
{
    TGroupResult r;
    // Every instrument gets the whole start; a command it does not answer is sent again. One that
    // answers none of a command's attempts is given up for the rest of this start: it is named and
    // not started, and its silence costs one command's attempts, not every command's.
    std::vector<int> silent, heard;
    auto isSilent = [&silent](int slot) { return std::find(silent.begin(), silent.end(), slot) != silent.end(); };
    auto count = [&](int slot, int32_t result) {
        if (result < 0)
            ++r.Negatives;
        if (result != NoReply && std::find(heard.begin(), heard.end(), slot) == heard.end())
            heard.push_back(slot);
        if (result == NoReply && !isSilent(slot)) {
            silent.push_back(slot);
            r.NoReply.push_back(slot);
        }
        return result;
    };
    std::vector<const TSlotPlan *> pha;
    for (const TSlotPlan &p : connected)
        if (p.Settings.Mode == 1)
            pha.push_back(&p);
    try {
        for (std::size_t i = 0; i < pha.size() && !Abandoned(); ++i) {
            const TSlotPlan &p = *pha[i];
            if (hal::SendsDiscriminators(p.Settings.McaModel))
                Report("LLD", p.Slot, int(i) + 1, int(pha.size()));
            for (int which = 1; which <= 4 && !isSilent(p.Slot) && !Abandoned(); ++which) {
                count(p.Slot, Attempted([&] { return SendDiscriminator(p, which); }));
                Pause(CommandPause);
            }
        }
        std::vector<const TSlotPlan *> starting;
        for (std::size_t i = 0; i < connected.size(); ++i) {
            const TSlotPlan &p = connected[i];
            if (Abandoned())
                return r;
            if (isSilent(p.Slot))
                continue;
            Report("Preset", p.Slot, int(i) + 1, int(connected.size()));
            const hal::SlotSettings &s = p.Settings;
            const auto no = int16_t(p.Slot);
            const int16_t zeroGain = p.ZeroGain ? 1 : 0;
            const std::string refused = RefusedPreset(s);
            // The link asks each command of the chain again on its own (OpenLink): a lost reply
            // costs that command again, not the chain from its first command.
            const int32_t result =
                count(p.Slot, s.Mode == 1 ? Kivo_Pha_Pset(no, s.PhaChannels, s.PresetTime, hal::UnitFactor(s.PhaTimeUnit),
                                                          s.StopMode, zeroGain)
                                          : Kivo_Mcs_Pset(no, s.McsChannels, s.SweepFactor, s.PresetSweeps,
                                                          hal::UsableDwellDigit(s.McsDwell), s.McsDwellUnit + 1,
                                                          s.McsKind, zeroGain));
            Pause(CommandPause);
            // A slot whose preset the link refuses is not started: it would run on its old preset
            // while the records show the new one.
            if (result == OutOfRange || !refused.empty())
                r.Refused.emplace_back(p.Slot, refused.empty() ? std::string("preset") : refused);
            else if (!isSilent(p.Slot))
                starting.push_back(&p);
        }
        for (const TSlotPlan *p : starting) {
            if (Abandoned())
                return r;
            if (p->Settings.Mode == 1)
                continue;
            count(p->Slot, Attempted([p] { return int32_t(Kivo_Pha_Stop(int16_t(p->Slot))); }));
            Pause(CommandPause);
        }
        for (std::size_t i = 0; i < starting.size(); ++i) {
            const TSlotPlan *p = starting[i];
            if (Abandoned())
                return r;
            if (isSilent(p->Slot))
                continue;
            Report("Start", p->Slot, int(i) + 1, int(starting.size()));
            NextBlock[std::size_t(p->Slot)] = 0;
            if (count(p->Slot, Attempted([p] { return int32_t(Kivo_Pha_Start(int16_t(p->Slot))); })) < 0) {
                if (!isSilent(p->Slot))
                    r.NoReply.push_back(p->Slot);
            } else {
                // Its run began with this answer.
                hal::DateTimeParts now;
                hal::NowText(&now);
                r.Started.emplace_back(p->Slot, now);
                r.Done.push_back(p->Slot);
                ForgetTimes(p->Slot);
            }
            Pause(CommandPause);
        }
    } catch (...) {
        r.Exception = true;
    }
    for (int slot : r.NoReply)
        if (std::find(heard.begin(), heard.end(), slot) != heard.end())
            r.Heard.push_back(slot);
    return r;
}

TGroupResult TControlLink::EachSlot(const std::vector<TSlotPlan> &connected, int16_t (*command)(int16_t))
{
    TGroupResult r;
    try {
        for (std::size_t i = 0; i < connected.size(); ++i) {
            const TSlotPlan &p = connected[i];
            if (Abandoned())
                break;
            Report("", p.Slot, int(i) + 1, int(connected.size()));
            if (Attempted([&] { return int32_t(command(int16_t(p.Slot))); }) < 0) {
                ++r.Negatives;
                r.NoReply.push_back(p.Slot);
            } else {
                r.Done.push_back(p.Slot);
            }
        }
    } catch (...) {
        r.Exception = true;
    }
    return r;
}

TGroupResult TControlLink::StopAll(const std::vector<TSlotPlan> &connected) { return EachSlot(connected, Kivo_Pha_Stop); }

TGroupResult TControlLink::ClearAll(const std::vector<TSlotPlan> &connected)
{
    TGroupResult r = EachSlot(connected, Kivo_Mem_Clr);
    for (int slot : r.Done)
        ForgetTimes(slot);
    return r;
}

TGroupResult TControlLink::SetClearModeAll(const std::vector<TSlotPlan> &connected, int type)
{
    TGroupResult r;
    const hal::ClearModePair modes = hal::ClearModes(type);
    try {
        for (const TSlotPlan &p : connected) {
            if (Abandoned())
                break;
            const auto no = int16_t(p.Slot);
            const bool memory = Kivo_Mem_Clr_Mode(no, modes.Memory) >= 0;
            Pause(CommandPause);
            const bool times = Kivo_RtLt_Clr_Mode(no, modes.Times) >= 0;
            Pause(CommandPause);
            r.Negatives += int(!memory) + int(!times);
            (memory && times ? r.Done : r.NoReply).push_back(p.Slot);
        }
    } catch (...) {
        r.Exception = true;
    }
    return r;
}

TStateSum TControlLink::SumStates(const std::vector<TSlotPlan> &connected)
{
    TStateSum r;
    BlockBuffer discarded{};
    try {
        for (const TSlotPlan &p : connected) {
            if (Abandoned())
                break;
            const auto no = int16_t(p.Slot);
            // The block the slot's polling asks next: the instrument sees the request it expects.
            int32_t next = NextBlock[std::size_t(p.Slot)];
            if (next < 0 || next * BlockWords >= std::max(PassChannels(p.Settings, p.ZeroGain), 1))
                next = 0;
            Kivo_PHA_Read(no, next + 1, discarded.data());
            r.States.emplace_back(p.Slot, ReadState(p));
        }
    } catch (...) {
        r.Exception = true;
    }
    return r;
}

void TControlLink::ResetBlocks() { NextBlock.fill(0); }

void TControlLink::ForgetTimes(int slot)
{
    if (slot >= 0 && slot < SlotCount)
        LastReal[std::size_t(slot)] = -1;
}

TPollResult TControlLink::Poll(const TPollPlan &plan)
{
    TPollResult r;
    r.Slot = plan.Slot;
    if (!plan.Connected || plan.Slot < 1 || plan.Slot >= SlotCount || Abandoned())
        return r;
    r.Idle = false;
    const auto s = std::size_t(plan.Slot);
    const auto no = int16_t(plan.Slot);
    const int channels = std::clamp(plan.Channels, 0, hal::MaxChannels);
    int32_t &next = NextBlock[s];
    if (next < 0 || next * BlockWords >= std::max(channels, 1))
        next = 0;
    r.Block = next;
    try {
        r.Bytes = Kivo_PHA_Read(no, next + 1, BlockBuffers[s].data());
        if (r.Bytes > 0 && r.Bytes != BlockBytes) {
            // Asked again at this slot's next turn; the round robin goes on meanwhile.
            r.WrongSize = true;
            return r;
        }
        // A block without reply is asked again at this slot's next turn: a pass is complete only
        // once each of its blocks was read in it.
        if (r.Bytes != BlockBytes)
            return r;
        const int room = std::min(BlockWords, hal::MaxChannels - next * BlockWords);
        std::copy_n(BlockBuffers[s].begin(), room, ReadSpectra[s].begin() + next * BlockWords);
        if (next == 0) {
            if (Abandoned())
                return r;
            Pause(StatusPause);
            r.StatusRead = true;
            if (plan.Pha)
                r.State = Kivo_Mca_Status(no, &r.Live, &r.Real, &r.Dead);
            else
                r.State = Kivo_Mcs_Status(no, &r.Live);
            if (r.State < 0) {
                r.StatusFailed = true;
                return r;
            }
            if (plan.Pha) {
                // The real time only grows while the instrument keeps its run (a start or a clear
                // of this program forgets it). Gone back, the instrument was restarted: what this
                // pass would join is another run, so the pass begins again.
                r.Restarted = LastReal[s] >= 0 && r.Real < LastReal[s];
                LastReal[s] = r.Real;
                if (r.Restarted) {
                    next = 0;
                    return r;
                }
                ReadSpectra[s][0] = r.Live;
                ReadSpectra[s][1] = r.Real;
            }
        }
        ++next;
        if (next * BlockWords >= channels) {
            next = 0;
            r.PassDone = true;
            r.Pass.assign(ReadSpectra[s].begin(), ReadSpectra[s].begin() + std::max(channels, 4096));
            if (plan.Pha && plan.ZeroGain)
                Kivo_Zero_Gain(no, r.Pass.data());
            r.Pass.resize(std::size_t(channels));
        }
    } catch (...) {
        r.Exception = true;
        r.PassDone = false;
        r.Pass.clear();
    }
    return r;
}

} // namespace halmulti
