// ControlStepsTest.cpp - the controller's link traffic against simulated instruments on loopback:
// the order and pauses of a group start, the connect with its ping check, refused presets and
// addresses, the clear modes, the polling step with and without zero/gain, a reopen after a socket
// failure, and passes read through late, duplicated, short and missing replies. Expected spectra
// come from the simulator's memory at a frozen clock.
#include "BlockWords.h"
#include "ControlSteps.h"
#include "McaSim.h"
#include "RecordingTransport.h"
#include "udp/UdpTransport.h"
#include "UDPUnit.h"
#include "halnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace halmulti;

namespace {

hal::SlotSettings Settings(mcasim::Model model, const std::string &address, int mode, int channels)
{
    hal::SlotSettings s;
    s.McaModel = int16_t(model);
    s.Mode = int16_t(mode);
    s.PhaChannels = uint16_t(channels);
    s.McsChannels = uint16_t(channels);
    s.PresetTime = 1000;
    s.StopMode = 1;
    s.McsDwell = 1;
    s.McsDwellUnit = 6;
    s.McsKind = 0;
    s.PresetSweeps = 100;
    s.SweepFactor = 1;
    s.Lld = 300;
    s.Uld = 4000;
    s.Zero = 255;
    s.Thresh = 1000;
    s.LinkWait = 0;
    hal::SetText(s.IpAddress, address);
    return s;
}

struct Logged {
    int Slot;
    std::string Bytes;
    std::chrono::steady_clock::time_point At;
};

class ControlSteps : public ::testing::Test {
protected:
    mcasim::Simulator Sim{0.0}; // frozen clock: only AdvanceClock moves it
    std::vector<int> Inst = std::vector<int>(SlotCount, -1); // slot -> simulator index
    std::array<Spectrum, SlotCount> ReadSpectra{};
    std::array<BlockBuffer, SlotCount> BlockBuffers{};
    std::vector<int> Sleeps;
    int Pings = 0;
    std::vector<int> PingAnswers; // one per attempt; missing ones answer
    bool RealSleeps = false;
    uint16_t Port = 0;
    std::unique_ptr<TControlLink> Link;

    hal::TComSeams Seams()
    {
        hal::TComSeams s;
        s.Sleep = [this](int ms) {
            Sleeps.push_back(ms);
            if (RealSleeps)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        s.Ping = [this](const char *, std::string &v) {
            v = "ping 1.0";
            const int k = Pings++;
            return k < int(PingAnswers.size()) ? PingAnswers[std::size_t(k)] : hal::PingAnswered;
        };
        return s;
    }

    // Instruments on 127.0.0.(slot + 1), all at one port as real instruments are.
    void AddInstrument(int slot, mcasim::Model model, bool countPattern = false)
    {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0." + std::to_string(slot + 1);
        cfg.Port = Port;
        cfg.Kind = model;
        cfg.Seed = uint64_t(slot);
        cfg.CountPattern = countPattern;
        Inst[std::size_t(slot)] = Sim.AddInstrument(cfg);
        Port = Sim.Port(Inst[std::size_t(slot)]);
    }

    // The reply time-out: by default one a starved simulator still meets (a silent instrument
    // costs that much per command); the tests of late replies give a short one of their own.
    void Open(int timeoutMs = 500)
    {
        Sim.Start();
        Link = std::make_unique<TControlLink>(ReadSpectra, BlockBuffers, Seams());
        Link->OpenLink(Port, int16_t(timeoutMs));
    }

    TSlotPlan Plan(int slot, int mode, int channels)
    {
        TSlotPlan p;
        p.Slot = slot;
        const auto model = mcasim::Model(ModelOf(slot));
        p.Settings = Settings(model, Sim.Address(Inst[std::size_t(slot)]), mode, channels);
        p.ZeroGain = model == mcasim::Model::Quissa || model == mcasim::Model::QuissaMcs;
        return p;
    }
    std::map<int, int> Models;
    int ModelOf(int slot) { return Models[slot]; }
    void Add(int slot, mcasim::Model model, bool countPattern = false)
    {
        Models[slot] = int(model);
        AddInstrument(slot, model, countPattern);
    }

    std::vector<Logged> Merged(const std::vector<int> &which)
    {
        std::vector<Logged> all;
        for (int slot : which)
            for (const auto &d : Sim.Log(Inst[std::size_t(slot)]))
                all.push_back({slot, d.Bytes, d.At});
        std::stable_sort(all.begin(), all.end(), [](const Logged &a, const Logged &b) { return a.At < b.At; });
        return all;
    }
    void ClearLogs()
    {
        for (int i : Inst)
            if (i >= 0)
                Sim.ClearLog(i);
    }

    void TearDown() override
    {
        if (Link)
            Link->CloseLink();
    }
};

std::vector<std::string> Texts(const std::vector<Logged> &log)
{
    std::vector<std::string> t;
    for (const auto &l : log)
        t.push_back(std::to_string(l.Slot) + l.Bytes);
    return t;
}

// The first letter of each datagram to one slot, in order ("$D2;" -> 'D').
std::string Letters(const std::vector<Logged> &log, int slot)
{
    std::string s;
    for (const auto &l : log)
        if (l.Slot == slot && l.Bytes.size() > 1)
            s += l.Bytes[1];
    return s;
}

TEST_F(ControlSteps, StartSendsTheDesignedOrderWithItsPauses)
{
    Add(1, mcasim::Model::Quissa);     // model 2, PHA
    Add(2, mcasim::Model::QuissaMcs);  // model 3, MCS
    Open();
    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    ASSERT_EQ(Link->Connect(Plan(2, 2, 1024)).Result, 0);
    ClearLogs();
    RealSleeps = true;
    const TGroupResult r = Link->StartAll({Plan(1, 1, 1024), Plan(2, 2, 1024)});
    EXPECT_FALSE(r.Exception);
    EXPECT_EQ(r.Done, (std::vector<int>{1, 2}));
    const auto log = Merged({1, 2});
    // Discriminators to 1 only, the PHA chain to 1, the MCS chain to 2, a stop to 2, the starts.
    std::string order;
    for (const auto &l : log)
        order += std::to_string(l.Slot) + l.Bytes[1];
    EXPECT_EQ(order, "1L1U1T" "1D1v1d1M1P1p" "2D2u2M2t2s2v" "2S" "1G2G") << ::testing::PrintToString(Texts(log));
    // Every gap the design pauses (after a discriminator, a preset chain, a stop, a start) is at
    // least 16 ms; the commands inside a chain follow each other at once.
    const std::vector<std::size_t> paused = {0, 1, 2, 8, 14, 15};
    for (std::size_t i : paused) {
        ASSERT_LT(i + 1, log.size());
        EXPECT_GE(log[i + 1].At - log[i].At, std::chrono::milliseconds(16)) << "after " << Texts(log)[i];
    }
}

TEST_F(ControlSteps, ClearModesAndClearAndStop)
{
    Add(1, mcasim::Model::Quorra);
    Open();
    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    const struct {
        int Type;
        const char *Memory, *Times;
    } cases[] = {{1, "$m1;", "$N0;"}, {2, "$m0;", "$N1;"}, {3, "$m1;", "$N1;"}, {7, "$m0;", "$N0;"}, {0, "$m0;", "$N0;"}};
    for (const auto &c : cases) {
        ClearLogs();
        EXPECT_TRUE(Link->SetClearModeAll({Plan(1, 1, 1024)}, c.Type).Done == std::vector<int>{1});
        EXPECT_EQ(Texts(Merged({1})), (std::vector<std::string>{std::string("1") + c.Memory, std::string("1") + c.Times}))
            << "type " << c.Type;
    }
    ClearLogs();
    EXPECT_EQ(Link->ClearAll({Plan(1, 1, 1024)}).Done, std::vector<int>{1});
    EXPECT_EQ(Link->StopAll({Plan(1, 1, 1024)}).Done, std::vector<int>{1});
    EXPECT_EQ(Letters(Merged({1}), 1), "CS");
    // An instrument gone silent is named, not counted as stopped.
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, -1});
    const TGroupResult stop = Link->StopAll({Plan(1, 1, 1024)});
    EXPECT_TRUE(stop.Done.empty());
    EXPECT_EQ(stop.NoReply, std::vector<int>{1});
}

TEST_F(ControlSteps, AnInstrumentSilentAtStartIsAskedAgainThenGivenUpAndNamed)
{
    Add(1, mcasim::Model::Quissa);
    Add(2, mcasim::Model::Quissa);
    Add(3, mcasim::Model::QuissaMcs);
    Open();
    for (int slot : {1, 2})
        ASSERT_EQ(Link->Connect(Plan(slot, 1, 1024)).Result, 0);
    ASSERT_EQ(Link->Connect(Plan(3, 2, 1024)).Result, 0);
    ClearLogs();
    Sim.InjectFault(Inst[2], {mcasim::FaultKind::Silence, -1});
    Sim.InjectFault(Inst[3], {mcasim::FaultKind::Silence, -1, 0, 0, 'S'}); // silent to the stop only
    const TGroupResult r = Link->StartAll({Plan(1, 1, 1024), Plan(2, 1, 1024), Plan(3, 2, 1024)});
    EXPECT_EQ(r.Done, std::vector<int>{1});
    EXPECT_EQ(r.NoReply, (std::vector<int>{2, 3}));
    // The unanswered command is sent five times in all, then nothing more of this start.
    const auto log = Merged({1, 2, 3});
    EXPECT_EQ(Letters(log, 2), "LLLLL");
    EXPECT_EQ(Letters(log, 3), "DuMtsvSSSSS");
    EXPECT_EQ(Letters(log, 1), "LUTDvdMPpG");
}

// Any one command of a connect, a start, a stop or a clear may lose its reply: it is sent again
// and the instrument is reached all the same.
TEST_F(ControlSteps, OneLostReplyNeverEndsAConnectOrAGroupCommand)
{
    Add(1, mcasim::Model::Quissa);    // PHA with discriminators
    Add(2, mcasim::Model::QuissaMcs); // MCS
    Add(3, mcasim::Model::Quenta);    // PHA without discriminators: its state is asked
    Open();
    const std::vector<TSlotPlan> plans = {Plan(1, 1, 1024), Plan(2, 2, 1024), Plan(3, 1, 1024)};
    const struct {
        int Slot;
        char Letter;
    } connects[] = {{1, 'L'}, {1, 'U'}, {1, 'T'}, {3, 'I'}, {2, 'I'}};
    for (const auto &c : connects) {
        const int lost = Sim.FaultsApplied(Inst[std::size_t(c.Slot)], mcasim::FaultKind::Silence);
        Sim.InjectFault(Inst[std::size_t(c.Slot)], {mcasim::FaultKind::Silence, 1, 0, 0, c.Letter});
        const TConnectResult r = Link->Connect(plans[std::size_t(c.Slot - 1)]);
        EXPECT_EQ(r.Result, 0) << c.Slot << c.Letter;
        EXPECT_FALSE(r.NoReply) << c.Slot << c.Letter;
        EXPECT_EQ(Sim.FaultsApplied(Inst[std::size_t(c.Slot)], mcasim::FaultKind::Silence), lost + 1) << c.Slot << c.Letter;
        Sim.ClearFaults(Inst[std::size_t(c.Slot)]);
    }
    const struct {
        int Slot;
        char Letter;
    } starts[] = {{1, 'L'}, {1, 'T'}, {1, 'M'}, {1, 'P'}, {1, 'G'}, {2, 'u'}, {2, 'S'}, {2, 'G'}, {3, 'D'}, {3, 'G'}};
    for (const auto &c : starts) {
        ASSERT_EQ(Link->StopAll(plans).Done.size(), 3u);
        const int i = Inst[std::size_t(c.Slot)];
        Sim.InjectFault(i, {mcasim::FaultKind::Silence, 1, 0, 0, c.Letter});
        const TGroupResult r = Link->StartAll(plans);
        EXPECT_EQ(r.Done, (std::vector<int>{1, 2, 3})) << c.Slot << c.Letter;
        EXPECT_TRUE(r.NoReply.empty()) << c.Slot << c.Letter;
        for (int slot : {1, 2, 3})
            EXPECT_TRUE(Sim.State(Inst[std::size_t(slot)]).Acquiring) << slot << " after " << c.Slot << c.Letter;
        Sim.ClearFaults(i);
    }
    for (int slot : {1, 2, 3}) {
        const int i = Inst[std::size_t(slot)];
        ASSERT_EQ(Link->StartAll(plans).Done.size(), 3u);
        Sim.AdvanceClock(5);
        Sim.InjectFault(i, {mcasim::FaultKind::Silence, 1, 0, 0, 'S'});
        EXPECT_EQ(Link->StopAll(plans).Done, (std::vector<int>{1, 2, 3})) << slot;
        EXPECT_FALSE(Sim.State(i).Acquiring) << slot;
        EXPECT_GT(Sim.State(i).RealTime, 0) << slot;
        Sim.ClearFaults(i);
        Sim.InjectFault(i, {mcasim::FaultKind::Silence, 1, 0, 0, 'C'});
        EXPECT_EQ(Link->ClearAll(plans).Done, (std::vector<int>{1, 2, 3})) << slot;
        EXPECT_EQ(Sim.State(i).RealTime, 0) << slot;
        Sim.ClearFaults(i);
    }
}

TEST_F(ControlSteps, ConnectPingsOpensAndStoresThePresetsWithoutSendingThem)
{
    Add(1, mcasim::Model::Quenta);
    Open();
    PingAnswers = {hal::PingNoAnswer, hal::PingNoAnswer, hal::PingAnswered};
    const TConnectResult r = Link->Connect(Plan(1, 1, 1024));
    EXPECT_EQ(r.Result, 0);
    EXPECT_EQ(Pings, 3);
    EXPECT_EQ(std::count(Sleeps.begin(), Sleeps.end(), PingPause), 3); // about 1.5 s of pings
    EXPECT_EQ(r.PingVersion, "ping 1.0");
    EXPECT_NE(r.LinkVersion, "VODOZID");
    const auto log = Merged({1});
    // No preset datagram; the state is asked, since nothing else here shows the instrument
    // answers.
    ASSERT_EQ(Texts(log), (std::vector<std::string>{"1$n1;", "1$n1;", "1$I;"}));
    const auto gap = log[1].At - log[0].At;
    EXPECT_GE(gap, std::chrono::milliseconds(90));
    EXPECT_LT(gap, std::chrono::milliseconds(400));
}

TEST_F(ControlSteps, AnInstrumentThatAnswersThePingButNotItsCommandsIsNotConnected)
{
    // Its program stopped: the ping is answered by the host, the commands by nobody.
    Add(1, mcasim::Model::Quenta);    // PHA without discriminators: the state is asked
    Add(2, mcasim::Model::Quissa);    // PHA with discriminators: the first one goes unanswered
    Add(3, mcasim::Model::QuissaMcs); // MCS: the state is asked
    Open();
    const TSlotPlan plans[] = {Plan(1, 1, 1024), Plan(2, 1, 1024), Plan(3, 2, 1024)};
    for (const TSlotPlan &p : plans)
        Sim.InjectFault(Inst[std::size_t(p.Slot)], {mcasim::FaultKind::Silence, -1});
    for (const TSlotPlan &p : plans) {
        const TConnectResult r = Link->Connect(p);
        EXPECT_EQ(r.Result, -1) << p.Slot;
        EXPECT_TRUE(r.NoReply) << p.Slot;
        EXPECT_GE(r.Negatives, 1) << p.Slot;
        EXPECT_EQ(UDPModule->Records[p.Slot].Open, 0) << p.Slot; // closed again
    }
    const auto log = Merged({1, 2, 3});
    // Each unanswered command is sent five times in all; nothing more after that.
    EXPECT_EQ(Letters(log, 1), "nnIIIII");
    EXPECT_EQ(Letters(log, 2), "nnLLLLL");
    EXPECT_EQ(Letters(log, 3), "nnIIIII");
    // Answering again, each connects; an instrument that answered a discriminator is not asked
    // its state.
    ClearLogs();
    for (const TSlotPlan &p : plans) {
        Sim.ClearFaults(Inst[std::size_t(p.Slot)]);
        const TConnectResult r = Link->Connect(p);
        EXPECT_EQ(r.Result, 0) << p.Slot;
        EXPECT_FALSE(r.NoReply) << p.Slot;
    }
    EXPECT_EQ(Letters(Merged({2}), 2), "nnLUT");
}

TEST_F(ControlSteps, AUnitGivenUpSendsNothingMore)
{
    Add(1, mcasim::Model::Quissa);
    Add(2, mcasim::Model::Quissa);
    Open();
    for (int slot : {1, 2})
        ASSERT_EQ(Link->Connect(Plan(slot, 1, 1024)).Result, 0);
    ClearLogs();
    Sleeps.clear();
    Link->GiveUp();
    EXPECT_TRUE(Link->StartAll({Plan(1, 1, 1024), Plan(2, 1, 1024)}).Done.empty());
    EXPECT_TRUE(Link->StopAll({Plan(1, 1, 1024), Plan(2, 1, 1024)}).Done.empty());
    EXPECT_TRUE(Link->Poll({1, true, true, true, 1024}).Idle);
    Pings = 0;
    EXPECT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, -1);
    EXPECT_EQ(Pings, 0);
    EXPECT_TRUE(Merged({1, 2}).empty());
    EXPECT_TRUE(Sleeps.empty()); // no pause waited either
}

TEST_F(ControlSteps, PingOutcomes)
{
    Add(1, mcasim::Model::Quenta);
    Open();
    const struct {
        std::vector<int> Answers;
        bool Connects;
        int Attempts;
    } cases[] = {
        {{hal::PingNotOpened}, true, 1},                              // a ping that cannot open: go on
        {{hal::PingNoAnswer, hal::PingNotOpened, hal::PingAnswered}, true, 3},
        {{-1, -1, -1, -1, -1}, false, 5},                             // five attempts, then give up
        {{-1, hal::PingNotOpened, -1, hal::PingNotOpened, hal::PingNotOpened}, false, 5},
    };
    for (const auto &c : cases) {
        Pings = 0;
        PingAnswers = c.Answers;
        const TConnectResult r = Link->Connect(Plan(1, 1, 1024));
        EXPECT_EQ(r.Result == 0, c.Connects) << ::testing::PrintToString(c.Answers);
        EXPECT_EQ(Pings, c.Attempts);
        Link->Disconnect(1);
    }
}

TEST_F(ControlSteps, UnusableAddressesSendNothing)
{
    for (const char *a : {"", "0.0.0.0", "127.0.0", "127.0.0.2.5", "256.0.0.1", "127.0.0.x", " 127.0.0.2", "1..2.3",
                          "255.255.255.255", "224.0.0.0", "224.0.0.1", "239.255.255.255"})
        EXPECT_FALSE(hal::UsableAddress(a)) << a;
    for (const char *a : {"127.0.0.2", "10.0.0.1", "192.168.1.250", "223.255.255.255", "240.0.0.1"})
        EXPECT_TRUE(hal::UsableAddress(a)) << a;
    Add(1, mcasim::Model::Quenta);
    Open();
    // Where the ping cannot open (as for a broadcast address), the check counts as answered: the
    // address test alone keeps the link from opening it.
    PingAnswers = {hal::PingNotOpened};
    const auto sent = std::make_shared<testsupport::RecordingTransport::Log>();
    UDPModule->UDPClient.SetTransport(std::make_unique<testsupport::RecordingTransport>(sent));
    for (const char *a : {"", "0.0.0.0", "255.255.255.255", "224.0.0.1"}) {
        TSlotPlan p = Plan(1, 1, 1024);
        hal::SetText(p.Settings.IpAddress, a);
        Pings = 0;
        const TConnectResult r = Link->Connect(p);
        EXPECT_TRUE(r.BadAddress) << a;
        EXPECT_EQ(r.Result, -1);
        EXPECT_EQ(Pings, 0);
    }
    EXPECT_TRUE(sent->empty());
    EXPECT_TRUE(Sim.Log(Inst[1]).empty());
}

TEST_F(ControlSteps, RefusedPresetsAreNamedAndNotStarted)
{
    Add(1, mcasim::Model::Quorra);
    Add(2, mcasim::Model::QuissaMcs);
    Open();
    // A monitor's MCS file keeps the dwell 100: it connects with the shortest dwell.
    TSlotPlan mcs = Plan(2, 2, 1024);
    mcs.Settings.McsDwell = 100;
    EXPECT_EQ(Link->Connect(mcs).Result, 0);
    // A preset the link refuses fails the connect and closes the module.
    TSlotPlan bad = Plan(1, 1, 1024);
    bad.Settings.PresetTime = 70000;
    const TConnectResult refused = Link->Connect(bad);
    EXPECT_EQ(refused.Result, -1);
    EXPECT_EQ(refused.Refused, "preset 70000");
    EXPECT_EQ(UDPModule->Records[1].Open, 0);

    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    ClearLogs();
    TSlotPlan start2 = mcs;
    start2.Settings.PresetSweeps = 70000;
    const TGroupResult r = Link->StartAll({Plan(1, 1, 1024), start2});
    ASSERT_EQ(r.Refused.size(), 1u);
    EXPECT_EQ(r.Refused[0].first, 2);
    EXPECT_EQ(r.Refused[0].second, "preset sweeps 70000");
    EXPECT_EQ(r.Done, std::vector<int>{1});
    const auto log = Merged({1, 2});
    EXPECT_EQ(Letters(log, 2).find('G'), std::string::npos);
    EXPECT_NE(Letters(log, 1).find('G'), std::string::npos);
}

// Polls one slot until its pass completes; the number of steps it took. `last` is the last
// step's result with the times of the pass's status read.
int PollPass(TControlLink &link, const TPollPlan &plan, TPollResult &last, int limit = 64)
{
    int32_t live = 0, real = 0;
    for (int i = 1; i <= limit; ++i) {
        last = link.Poll(plan);
        if (last.StatusRead && !last.StatusFailed) {
            live = last.Live;
            real = last.Real;
        }
        if (last.PassDone) {
            last.Live = live;
            last.Real = real;
            return i;
        }
    }
    return -1;
}

std::vector<int32_t> ExpectedZeroGain(std::vector<int32_t> raw, int shift, int channels)
{
    raw.resize(4096);
    raw[0] = raw[1] = 0;
    std::vector<int32_t> shifted(4096, 0);
    for (int c = 0; c < 4096; ++c)
        if (c - shift >= 0 && c - shift < 4096)
            shifted[std::size_t(c)] = raw[std::size_t(c - shift)];
    const int factor = 4096 / channels;
    std::vector<int32_t> out(4096, 0);
    for (int k = 0; k < channels; ++k)
        for (int c = k * factor; c < (k + 1) * factor; ++c)
            out[std::size_t(k)] += shifted[std::size_t(c)];
    std::copy(shifted.begin() + channels, shifted.end(), out.begin() + channels);
    return out;
}

TEST_F(ControlSteps, PassesOfPlainAndZeroGainInstruments)
{
    Add(1, mcasim::Model::Quorra);  // model 1: 1024 channels as read
    Add(2, mcasim::Model::Quissa);  // model 2: read at 4096 channels, compressed to 1024
    Open();
    TSlotPlan plan2 = Plan(2, 1, 1024);
    plan2.Settings.Zero = 265; // a zero shift of 10 channels
    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    ASSERT_EQ(Link->Connect(plan2).Result, 0);
    ASSERT_EQ(Link->StartAll({Plan(1, 1, 1024), plan2}).Done.size(), 2u);
    Sim.AdvanceClock(30);

    TPollResult r;
    EXPECT_EQ(PollPass(*Link, {1, true, true, false, 1024}, r), 4);
    const auto counts1 = Sim.Counts(Inst[1]);
    ASSERT_EQ(r.Pass.size(), 1024u);
    EXPECT_EQ(r.Pass[0], r.Live);
    EXPECT_EQ(r.Pass[1], r.Real);
    EXPECT_GT(r.Live, 0);
    EXPECT_TRUE(std::equal(r.Pass.begin() + 2, r.Pass.end(), counts1.begin() + 2));

    EXPECT_EQ(PollPass(*Link, {2, true, true, true, 4096}, r), 16);
    const auto expected = ExpectedZeroGain(Sim.Counts(Inst[2]), 10, 1024);
    ASSERT_EQ(r.Pass.size(), 4096u);
    EXPECT_TRUE(std::equal(r.Pass.begin(), r.Pass.begin() + 1024, expected.begin()));

    // A socket failure: the step reports it, and reopening every instrument keeps the presets
    // and the zero shift, so the next pass of the model-2 instrument is compressed alike.
    auto transport = std::make_unique<udp::FaultTransport>(std::make_unique<udp::SocketTransport>());
    udp::FaultTransport &faults = *transport;
    UDPModule->UDPClient.SetTransport(std::move(transport));
    faults.FailSends(1);
    EXPECT_TRUE(Link->Poll({2, true, true, true, 4096}).Exception);
    const TReconnectResult again = Link->ReconnectAll({Plan(1, 1, 1024), plan2});
    EXPECT_FALSE(again.Exception);
    EXPECT_EQ(again.Reopened, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
    EXPECT_EQ(PollPass(*Link, {2, true, true, true, 4096}, r), 16);
    EXPECT_TRUE(std::equal(r.Pass.begin(), r.Pass.begin() + 1024, expected.begin()));
}

// The state sum's discarded block request is the block each slot's polling asks next, so the
// instrument sees the request it expects; the counters do not move.
TEST_F(ControlSteps, TheStateSumAsksEachSlotsNextBlockAndLeavesTheCountersAlone)
{
    Add(1, mcasim::Model::Quorra);
    Add(2, mcasim::Model::Quissa); // zero/gain: a pass of 16 blocks
    Open();
    const TSlotPlan plan1 = Plan(1, 1, 1024), plan2 = Plan(2, 1, 1024);
    ASSERT_EQ(Link->Connect(plan1).Result, 0);
    ASSERT_EQ(Link->Connect(plan2).Result, 0);
    for (int i = 0; i < 2; ++i)
        Link->Poll({1, true, true, false, 1024});
    for (int i = 0; i < 6; ++i)
        Link->Poll({2, true, true, true, 4096});
    ClearLogs();
    const TStateSum sum = Link->SumStates({plan1, plan2});
    ASSERT_FALSE(sum.Exception);
    EXPECT_EQ(Texts(Merged({1, 2}))[0], "1$R3;");
    EXPECT_EQ(Texts(Merged({1, 2}))[2], "2$R7;");
    EXPECT_EQ(Link->NextBlock[1], 2);
    EXPECT_EQ(Link->NextBlock[2], 6);
    // A counter past the pass (a memory size changed meanwhile) asks the first block.
    Link->NextBlock[1] = 9;
    ClearLogs();
    Link->SumStates({plan1});
    EXPECT_EQ(Texts(Merged({1}))[0], "1$R1;");
}

// A block without reply is asked again at the slot's next turn: the pass completes only with
// every block read in it, never with a block kept from before.
TEST_F(ControlSteps, ABlockWithoutReplyIsAskedAgainAndThePassWaitsForIt)
{
    Add(1, mcasim::Model::Quorra, true); // each channel holds its number + 1
    Open();
    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    const TPollPlan plan{1, true, true, false, 1024};
    for (const int lost : {0, 1, 3}) {
        ReadSpectra[1].fill(0);
        std::vector<int> asked;
        TPollResult r;
        for (int turn = 0; turn < 8 && !r.PassDone; ++turn) {
            if (turn == lost)
                Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, 1, 0, 0, 'R'});
            r = Link->Poll(plan);
            asked.push_back(r.Block);
        }
        std::vector<int> expected = {0, 1, 2, 3};
        expected.insert(expected.begin() + lost, lost);
        EXPECT_EQ(asked, expected) << "block " << lost << " lost";
        ASSERT_TRUE(r.PassDone);
        ASSERT_TRUE(testsupport::WordsAre(r.Pass, 2, 1024, [](int c) { return c + 1; })) << "block " << lost << " lost";
    }
}

TEST_F(ControlSteps, AFailedStatusOrAWrongSizedBlockIsAskedAgainNextTurn)
{
    Add(1, mcasim::Model::Quorra);
    Open();
    ASSERT_EQ(Link->Connect(Plan(1, 1, 1024)).Result, 0);
    const TPollPlan plan{1, true, true, false, 1024};
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Short, 1, 0, 100, 'R'});
    TPollResult r = Link->Poll(plan);
    EXPECT_TRUE(r.WrongSize);
    EXPECT_EQ(r.Block, 0);
    Sim.InjectFault(Inst[1], {mcasim::FaultKind::Silence, 1, 0, 0, 'I'});
    r = Link->Poll(plan);
    EXPECT_TRUE(r.StatusFailed);
    EXPECT_EQ(Link->NextBlock[1], 0);
    r = Link->Poll(plan);
    EXPECT_TRUE(r.StatusRead && !r.StatusFailed);
    EXPECT_EQ(r.Block, 0);
    EXPECT_EQ(Link->NextBlock[1], 1);
    // Without a connection the step is idle and sends nothing.
    Sim.ClearLog(Inst[1]);
    EXPECT_TRUE(Link->Poll({1, false, true, false, 1024}).Idle);
    EXPECT_TRUE(Sim.Log(Inst[1]).empty());
}


// A preset command whose reply is lost is sent again on its own, where it stands in the chain:
// the commands before it are not sent again.
TEST_F(ControlSteps, APresetCommandWithoutReplyIsAskedAgainOnItsOwn)
{
    Add(1, mcasim::Model::Quorra);
    Add(2, mcasim::Model::QuissaMcs);
    Open();
    const std::vector<TSlotPlan> plans = {Plan(1, 1, 1024), Plan(2, 2, 1024)};
    for (const TSlotPlan &p : plans)
        ASSERT_EQ(Link->Connect(p).Result, 0);
    const auto letters = [this](int slot) {
        std::string out;
        for (const auto &d : Sim.Log(Inst[std::size_t(slot)]))
            if (d.Bytes.size() > 1)
                out += d.Bytes[1];
        return out;
    };
    const struct {
        int Slot;
        char Lost;
        int Times;
        const char *Wire;
    } cases[] = {
        {1, 'P', 1, "DvdMPPpG"},
        {2, 's', 2, "DuMtsssvSG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.Lost));
        const int i = Inst[std::size_t(c.Slot)];
        Sim.ClearLog(i);
        Sim.InjectFault(i, {mcasim::FaultKind::Silence, c.Times, 0, 0, c.Lost});
        const TGroupResult r = Link->StartAll(plans);
        EXPECT_EQ(r.Done, (std::vector<int>{1, 2}));
        EXPECT_EQ(letters(c.Slot), c.Wire);
        Sim.ClearFaults(i);
    }
}

} // namespace

namespace {

// Sixteen instruments on one port; slot k on 127.0.0.(k + 1), models 1 and 2 by turns.
class ControlStepsSixteen : public ControlSteps {
protected:
    std::vector<TSlotPlan> Plans;
    std::map<int, std::vector<int32_t>> Memory;

    void SetUpSixteen(int timeoutMs)
    {
        for (int slot = 1; slot <= 16; ++slot)
            Add(slot, slot % 2 ? mcasim::Model::Quorra : mcasim::Model::Quissa);
        Open(timeoutMs);
        // On a busy machine a reply of the set-up can miss the short time-out these tests keep
        // for their faults: a connect or a group command is then given again.
        for (int slot = 1; slot <= 16; ++slot) {
            Plans.push_back(Plan(slot, 1, 1024));
            int result = -1;
            for (int attempt = 0; attempt < 10 && result != 0; ++attempt)
                result = Link->Connect(Plans.back()).Result;
            ASSERT_EQ(result, 0) << slot;
        }
        ASSERT_NO_FATAL_FAILURE(UntilAllAnswer([this](const auto &p) { return Link->StartAll(p); }, "start"));
        Sim.AdvanceClock(20);
        ASSERT_NO_FATAL_FAILURE(UntilAllAnswer([this](const auto &p) { return Link->StopAll(p); }, "stop"));
        for (int slot = 1; slot <= 16; ++slot)
            Memory[slot] = Sim.Counts(Inst[std::size_t(slot)]);
    }

    // A group command given again to the instruments that did not answer it, a few times.
    void UntilAllAnswer(const std::function<TGroupResult(const std::vector<TSlotPlan> &)> &command, const char *what)
    {
        std::vector<TSlotPlan> left = Plans;
        for (int attempt = 0; attempt < 10 && !left.empty(); ++attempt) {
            const TGroupResult r = command(left);
            std::erase_if(left, [&r](const TSlotPlan &p) {
                return std::find(r.Done.begin(), r.Done.end(), p.Slot) != r.Done.end();
            });
        }
        ASSERT_TRUE(left.empty()) << what << ": " << left.size() << " of 16 never answered";
    }

    TPollPlan PollPlan(int slot) const
    {
        const TSlotPlan &p = Plans[std::size_t(slot - 1)];
        return {slot, true, true, p.ZeroGain, PassChannels(p.Settings, p.ZeroGain)};
    }

    // What a completed pass must hold: the instrument's memory (compressed for model 2).
    bool PassMatches(int slot, const std::vector<int32_t> &pass)
    {
        const std::vector<int32_t> &m = Memory[slot];
        if (pass.size() < 1024 || m.size() < 1024 || std::size_t(slot) > Plans.size())
            return false;
        if (Plans[std::size_t(slot - 1)].ZeroGain) {
            const auto expected = ExpectedZeroGain(m, 0, 1024);
            return std::equal(pass.begin(), pass.begin() + 1024, expected.begin());
        }
        return pass.size() == 1024 && std::equal(pass.begin() + 2, pass.end(), m.begin() + 2);
    }
};

TEST_F(ControlStepsSixteen, LateAndDuplicatedRepliesNeverPutABlockInTheWrongPass)
{
    ASSERT_NO_FATAL_FAILURE(SetUpSixteen(40));
    // One pass each first; a block that times out is asked again, so a pass completes only with
    // each of its blocks read in it. With the memory standing still every pass is the memory
    // itself: any block taken from another instrument or another block number shows.
    for (int slot = 1; slot <= 16; ++slot) {
        TPollResult r;
        ASSERT_GT(PollPass(*Link, PollPlan(slot), r), 0);
        ASSERT_TRUE(PassMatches(slot, r.Pass)) << slot;
    }
    const double lateness[] = {0.5, 1, 2, 3};
    for (int slot = 1; slot <= 16; ++slot) {
        const int i = Inst[std::size_t(slot)];
        if (slot % 5 == 0)
            Sim.InjectFault(i, {mcasim::FaultKind::Duplicate, -1, 0, 0, 0, 0.3});
        else
            Sim.InjectFault(i, mcasim::PastTimeout(40, lateness[slot % 4], 0, 0.15));
    }
    std::map<int, int> passes;
    int bad = 0;
    for (int turn = 0; turn < 16 * 40 && int(passes.size()) < 16; ++turn) {
        const int slot = turn % 16 + 1;
        const TPollResult r = Link->Poll(PollPlan(slot));
        ASSERT_FALSE(r.Exception);
        if (r.PassDone) {
            ++passes[slot];
            bad += PassMatches(slot, r.Pass) ? 0 : 1;
        }
    }
    EXPECT_EQ(passes.size(), 16u);
    EXPECT_EQ(bad, 0);
}

TEST_F(ControlStepsSixteen, ASilentAndAShortBlockInstrumentNeverStopTheRoundRobin)
{
    ASSERT_NO_FATAL_FAILURE(SetUpSixteen(40));
    Sim.InjectFault(Inst[4], {mcasim::FaultKind::Silence, -1});
    Sim.InjectFault(Inst[9], {mcasim::FaultKind::Short, -1, 0, 512, 'R'});
    std::map<int, int> passes;
    using Clock = std::chrono::steady_clock;
    Clock::duration slowest{};
    for (int turn = 0; turn < 16 * 16; ++turn) {
        const int slot = turn % 16 + 1;
        const auto t0 = Clock::now();
        const TPollResult r = Link->Poll(PollPlan(slot));
        if (slot == 4)
            slowest = std::max(slowest, Clock::now() - t0);
        ASSERT_FALSE(r.Exception);
        if (slot == 9) {
            EXPECT_TRUE(r.WrongSize);
        }
        if (r.PassDone) {
            ++passes[slot];
            EXPECT_TRUE(PassMatches(slot, r.Pass)) << slot;
        }
    }
    // Sixteen rounds: four passes of every healthy 1024-channel instrument, one of every healthy
    // zero/gain instrument (read at 4096 channels), none of the two bad ones.
    for (int slot = 1; slot <= 16; ++slot)
        EXPECT_EQ(passes[slot], slot == 4 || slot == 9 ? 0 : slot % 2 ? 4 : 1) << slot;
    // A silent instrument's turn: at most two reply time-outs, the status pause and the horizon
    // for late replies (generous: a bound, not a speed target).
    EXPECT_LT(slowest, std::chrono::milliseconds(2 * 40 + StatusPause + 200 + 250));
}

} // namespace
