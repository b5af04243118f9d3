// McaSimTest.cpp - the simulator as the link library meets it: real UDP datagrams on loopback,
// a frozen clock moved by AdvanceClock so that every count and time is reproducible.
#include "McaSim.h"
#include "Options.h"
#include "UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>

namespace mcasim {
namespace {

using test::Datagram;
using test::UdpPeer;

uint32_t Big(const std::string &s, size_t at, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
    return v;
}

struct Status {
    char State = 0;
    uint32_t Real = 0, Live = 0;      // PHA reading
    uint32_t B2 = 0, W = 0, B5 = 0, V = 0; // MCS reading of the same bytes
};

Status Decode(const std::string &r)
{
    EXPECT_EQ(r.size(), 8u);
    if (r.size() != 8)
        return {};
    return {r[0], Big(r, 2, 3), Big(r, 5, 3), Big(r, 2, 1), Big(r, 3, 2), Big(r, 5, 1), Big(r, 6, 2)};
}

// The progress the link library derives from an MCS status read after a start (no stop sent).
int64_t LibraryProgress(const Status &s)
{
    const int64_t count = int64_t(s.W) * s.B5;
    if (s.State == 'A')
        return int64_t(s.B2) * s.W - count + (int64_t(s.W) - s.V) + 1;
    return count;
}

int64_t Sum(const std::vector<int32_t> &v, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, v.size());
    return from >= to ? 0 : std::accumulate(v.begin() + long(from), v.begin() + long(to), int64_t{0});
}

class SimTest : public ::testing::Test {
protected:
    Simulator Sim{0.0}; // frozen: only AdvanceClock moves the acquisitions
    UdpPeer Peer;

    int Add(Model kind, const std::function<void(InstrumentConfig &)> &tweak = {})
    {
        InstrumentConfig c;
        c.Address = "127.0.0.2";
        c.Port = 0;
        c.Kind = kind;
        c.Peaks = {{1000, 8, 2000}};
        if (tweak)
            tweak(c);
        const int i = Sim.AddInstrument(c);
        Sim.Start();
        return i;
    }

    void Send(int i, const std::string &bytes) { Peer.Send(Sim.Address(i), Sim.Port(i), bytes); }

    std::string Ask(int i, const std::string &command)
    {
        Send(i, command);
        const std::optional<Datagram> d = Peer.Receive();
        EXPECT_TRUE(d.has_value()) << "no reply to " << command;
        return d ? d->Bytes : std::string();
    }

    // Setting and control commands: each is acknowledged with its own text.
    void Tell(int i, std::initializer_list<std::string> commands)
    {
        for (const std::string &c : commands)
            ASSERT_EQ(Ask(i, c), c);
    }

    Status StatusOf(int i) { return Decode(Ask(i, "$I;")); }

    // The next datagram that arrives, whatever asked for it.
    std::string Next()
    {
        const std::optional<Datagram> d = Peer.Receive();
        EXPECT_TRUE(d.has_value()) << "nothing arrived";
        return d ? d->Bytes : std::string();
    }

    std::vector<int32_t> Block(int i, int n)
    {
        const std::string r = Ask(i, "$R" + std::to_string(n) + ";");
        std::vector<int32_t> words(r.size() / 4);
        for (size_t k = 0; k < words.size(); ++k)
            words[k] = int32_t(uint32_t(uint8_t(r[4 * k])) | uint32_t(uint8_t(r[4 * k + 1])) << 8 |
                               uint32_t(uint8_t(r[4 * k + 2])) << 16 | uint32_t(uint8_t(r[4 * k + 3])) << 24);
        return words;
    }
};

TEST_F(SimTest, SettingCommandsAreAcknowledgedAndApplied)
{
    struct Case {
        const char *Datagram;
        std::function<int(const InstrumentState &)> Field;
        int Expected;
    };
    const Case cases[] = {
        {"$n1;", [](auto &s) { return s.ReplyMode; }, 1},
        {"$L66;", [](auto &s) { return s.Lld; }, 66},
        {"$U4000;", [](auto &s) { return s.Uld; }, 4000},
        {"$T1000;", [](auto &s) { return s.Thresh; }, 1000},
        {"$D8;", [](auto &s) { return s.MeasMode; }, 8},
        {"$D1;", [](auto &s) { return s.MeasMode; }, 1},
        {"$m1;", [](auto &s) { return s.KeepMemory; }, 1},
        {"$N1;", [](auto &s) { return s.KeepTimes; }, 1},
        {"$b3;", [](auto &s) { return s.RamBlock; }, 3},
        {"$B8;", [](auto &s) { return s.BlockSize; }, 8},
        {"$d1;", [](auto &s) { return s.StopMode; }, 1},
        {"$M8;", [](auto &s) { return s.Channels; }, 1024},
        {"$M0;", [](auto &s) { return s.Channels; }, 8192}, // 32768 channels, 8192 kept
        {"$M0;", [](auto &s) { return s.MemoryCode; }, 0},
        {"$P300;", [](auto &s) { return s.Preset; }, 300},
        {"$p60;", [](auto &s) { return s.PresetUnit; }, 60},
        {"$u1;", [](auto &s) { return s.McsKind; }, 1},
        {"$t4;", [](auto &s) { return s.SweepFactor; }, 4},
        {"$s65535;", [](auto &s) { return s.PresetSweeps; }, 65535},
        {"$v225;", [](auto &s) { return s.DwellCode; }, 225},
        {"$G;", [](auto &s) { return int(s.Acquiring); }, 1},
        {"$S;", [](auto &s) { return int(s.Acquiring); }, 0}, // runs after "$G;" above
    };
    const int i = Add(Model::QuissaMcs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Datagram);
        EXPECT_EQ(Ask(i, c.Datagram), c.Datagram);
        EXPECT_EQ(c.Field(Sim.State(i)), c.Expected);
    }
    EXPECT_EQ(Sim.State(i).Commands, int64_t(std::size(cases)));
}

TEST_F(SimTest, MalformedOrRefusedDatagramsAreLoggedAndNotAnswered)
{
    const std::string bad[] = {
        "",       "$",       "$;",     "G;",     "$G",       "$G;;",     " $G;",   "$G; ",
        "$1;",    "$L;",     "$L+5;",  "$L 5;",  "$L5a;",    "$L--5;",   "$L-;",   "$L4096;",
        "$L-1;",  "$D3;",    "$B0;",   "$B256;", "$R0;",     "$R256;",   "$x;",
        "$L99999999999999999999;", std::string("$L1\0;", 5),
    };
    const int i = Add(Model::Quissa);
    const auto before = std::chrono::steady_clock::now();
    std::vector<std::string> sent;
    for (const std::string &b : bad) {
        SCOPED_TRACE("datagram '" + b + "'");
        Send(i, b);
        // One thread answers in arrival order: had the bad datagram been answered, that reply
        // would come before the status.
        const Status s = StatusOf(i);
        EXPECT_EQ(s.State, 'D');
        sent.push_back(b);
        sent.push_back("$I;");
    }
    const InstrumentState st = Sim.State(i);
    EXPECT_EQ(st.Lld, 0);
    EXPECT_EQ(st.BlockSize, 4);
    EXPECT_EQ(st.MeasMode, 2);
    EXPECT_EQ(st.Commands, int64_t(sent.size()));

    const std::vector<LoggedDatagram> log = Sim.Log(i);
    ASSERT_EQ(log.size(), sent.size());
    for (size_t k = 0; k < log.size(); ++k) {
        EXPECT_EQ(log[k].Bytes, sent[k]);
        EXPECT_GE(log[k].At, k ? log[k - 1].At : before);
    }
    EXPECT_LE(log.back().At, std::chrono::steady_clock::now());
    Sim.ClearLog(i);
    EXPECT_TRUE(Sim.Log(i).empty());
}

TEST_F(SimTest, PhaStatusAndBlocksCarryTimesAndCounts)
{
    const int i = Add(Model::Quenta);
    Tell(i, {"$M32;", "$G;"});
    Sim.AdvanceClock(7.5);
    const Status s = StatusOf(i);
    EXPECT_EQ(s.State, 'A');
    EXPECT_EQ(s.Real, 7u);
    EXPECT_EQ(s.Live, 7u); // 2 us dead per count at 2000 counts/s takes 0.03 s

    const std::vector<int32_t> b1 = Block(i, 1);
    ASSERT_EQ(b1.size(), 256u); // 1024 bytes
    EXPECT_EQ(b1[0], 7);        // real time in place of channel 0
    EXPECT_EQ(b1[1], 7);        // live time in place of channel 1
    const std::vector<int32_t> counts = Sim.Counts(i);
    const std::vector<int32_t> b4 = Block(i, 4); // channels 768..1023
    EXPECT_TRUE(std::equal(b1.begin() + 2, b1.end(), counts.begin() + 2));
    EXPECT_TRUE(std::equal(b4.begin(), b4.end(), counts.begin() + 768));
    EXPECT_GT(Sum(b4), 10000); // the line at 1000: 2000/s for 7.5 s

    const std::vector<int32_t> beyond = Block(i, 17); // past the 4096 channels
    EXPECT_EQ(beyond.size(), 256u);
    EXPECT_EQ(Sum(beyond), 0);

    Tell(i, {"$B1;"});
    EXPECT_EQ(Block(i, 16).size(), 64u); // 256 bytes: block 16 of 64 words is channels 960..1023
    EXPECT_TRUE(std::equal(counts.begin() + 960, counts.begin() + 1024, Block(i, 16).begin()));
    Tell(i, {"$S;"});
    EXPECT_EQ(StatusOf(i).State, 'D');
}

TEST_F(SimTest, PhaPresetStopsTheRunInRealAndLiveMode)
{
    struct Case {
        const char *Name;
        const char *StopMode;
        double DeadPerCount;
        double FirstAdvance, SecondAdvance; // the run is still going after the first only
        double RealLo, RealHi;
        double Live; // at the stop; 0 = not checked exactly
    };
    // Preset 5 x unit 2 = 10 s. At 200 counts/s and 1 ms per count the live time runs at 0.8.
    const Case cases[] = {
        {"real", "$d0;", 1e-3, 9.5, 5, 10, 10, 0},
        {"live", "$d1;", 1e-3, 11, 5, 12.3, 12.7, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Simulator sim(0.0);
        InstrumentConfig cfg;
        cfg.Address = "127.0.0.2";
        cfg.Port = 0;
        cfg.Kind = Model::Quorra;
        cfg.Peaks = {{1000, 8, 200}};
        cfg.DeadTimePerCount = c.DeadPerCount;
        const int i = sim.AddInstrument(cfg);
        sim.Start();
        auto ask = [&](const std::string &cmd) {
            Peer.Send(sim.Address(i), sim.Port(i), cmd);
            auto d = Peer.Receive();
            return d ? d->Bytes : std::string();
        };
        for (const char *cmd : {c.StopMode, "$P5;", "$p2;", "$G;"})
            ASSERT_EQ(ask(cmd), cmd);
        sim.AdvanceClock(c.FirstAdvance);
        EXPECT_EQ(Decode(ask("$I;")).State, 'A');
        sim.AdvanceClock(c.SecondAdvance);
        const Status s = Decode(ask("$I;"));
        EXPECT_EQ(s.State, 'D');
        const InstrumentState st = sim.State(i);
        EXPECT_GE(st.RealTime, c.RealLo);
        EXPECT_LE(st.RealTime, c.RealHi);
        EXPECT_LT(st.LiveTime, st.RealTime);
        if (c.Live > 0) {
            EXPECT_DOUBLE_EQ(st.LiveTime, c.Live);
        }
        // A stopped run neither counts nor ages.
        const int64_t counts = Sum(sim.Counts(i));
        sim.AdvanceClock(100);
        EXPECT_EQ(Sum(sim.Counts(i)), counts);
        EXPECT_EQ(sim.State(i).RealTime, st.RealTime);
    }
}

TEST_F(SimTest, CountsGrowWithTimeAndLinesLandAtTheMemorySize)
{
    struct Case {
        int Code, Stored;
        double PeakChannel; // the line at 1000 of the 4096 scale, in this memory
    };
    const Case cases[] = {{4, 512, 125}, {8, 1024, 250}, {32, 4096, 1000}, {64, 8192, 2000}, {0, 8192, 8000}};
    for (const Case &c : cases) {
        SCOPED_TRACE("memory code " + std::to_string(c.Code));
        const int i = Add(Model::Quenta);
        Tell(i, {"$M" + std::to_string(c.Code) + ";", "$G;"});
        Sim.AdvanceClock(5);
        const std::vector<int32_t> first = Sim.Counts(i);
        ASSERT_EQ(first.size(), size_t(c.Stored));
        EXPECT_EQ(Sim.State(i).Channels, c.Stored);
        EXPECT_NEAR(double(Sum(first)), 10000, 500); // 2000/s for 5 s, Poisson sigma 100
        const auto top = std::max_element(first.begin(), first.end()) - first.begin();
        EXPECT_NEAR(double(top), c.PeakChannel, c.PeakChannel / 1000 * 4 + 1); // within half a FWHM

        Sim.AdvanceClock(5);
        EXPECT_NEAR(double(Sum(Sim.Counts(i))), 20000, 700);
        // Blocks past the memory read as zeros.
        EXPECT_EQ(Sum(Block(i, c.Stored / 256 + 1)), 0);
        Tell(i, {"$S;"});
    }
}

TEST_F(SimTest, StartKeepsMemoryAndTimesOnlyWhenAskedAndClearEmptiesBoth)
{
    struct Case {
        int KeepMemory, KeepTimes;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "m " << c.KeepMemory << " N " << c.KeepTimes);
        const int i = Add(Model::Quissa);
        Tell(i, {"$m" + std::to_string(c.KeepMemory) + ";", "$N" + std::to_string(c.KeepTimes) + ";", "$G;"});
        Sim.AdvanceClock(3);
        Tell(i, {"$S;"});
        const int64_t counts = Sum(Sim.Counts(i));
        ASSERT_GT(counts, 0);
        Tell(i, {"$G;"});
        const InstrumentState st = Sim.State(i);
        EXPECT_EQ(Sum(Sim.Counts(i)), c.KeepMemory ? counts : 0);
        EXPECT_EQ(st.RealTime, c.KeepTimes ? 3.0 : 0.0);
        Sim.AdvanceClock(1);
        Tell(i, {"$C;"});
        EXPECT_EQ(Sum(Sim.Counts(i)), 0);
        const Status s = StatusOf(i);
        EXPECT_EQ(s.Real, 0u);
        EXPECT_EQ(s.Live, 0u);
        EXPECT_EQ(s.State, 'A'); // clearing does not stop the run
        Tell(i, {"$S;"});
    }
}

TEST_F(SimTest, DiscriminatorsGateOnlyTheQuissaModels)
{
    for (const Model m : {Model::Quenta, Model::Quorra, Model::Quissa, Model::QuissaMcs}) {
        SCOPED_TRACE(int(m));
        const int i = Add(m, [](InstrumentConfig &c) { c.Peaks = {{500, 8, 1000}, {1000, 8, 1000}}; });
        Tell(i, {"$L800;", "$U1200;", "$T100;", "$M32;", "$G;"});
        Sim.AdvanceClock(5);
        const std::vector<int32_t> counts = Sim.Counts(i);
        const int64_t low = Sum(counts, 480, 521), kept = Sum(counts, 980, 1021);
        EXPECT_NEAR(double(kept), 5000, 400);
        if (HasDiscriminators(m)) {
            EXPECT_EQ(low, 0);
        } else {
            EXPECT_NEAR(double(low), 5000, 400);
        }
        Tell(i, {"$S;"});
    }
}

TEST_F(SimTest, OnlyMcsModelsSwitchToMcs)
{
    for (const Model m : {Model::Quenta, Model::Quorra, Model::Quissa, Model::QuissaMcs}) {
        SCOPED_TRACE(int(m));
        const int i = Add(m);
        Tell(i, {"$D1;", "$M1;", "$v177;", "$G;"}); // 128 channels, 1 ms each
        Sim.AdvanceClock(0.0645);
        const InstrumentState st = Sim.State(i);
        const Status s = StatusOf(i);
        if (HasMcs(m)) {
            EXPECT_EQ(st.MeasMode, 1);
            EXPECT_EQ(s.W, 128u);
            EXPECT_EQ(s.V, 64u);
        } else {
            EXPECT_EQ(st.MeasMode, 2);
            EXPECT_EQ(s.Real, 0u); // a PHA reading: 0.06 s of real time
            EXPECT_EQ(s.Live, 0u);
        }
        Tell(i, {"$S;"});
    }
}

TEST_F(SimTest, McsDwellCodeAndSweepFactorPaceTheChannels)
{
    struct Case {
        int Code, Factor;
        double Dwell; // s per channel
    };
    const Case cases[] = {{177, 1, 1e-3}, {0, 1, 1e-3}, {161, 1, 1e-4}, {225, 1, 1.0}, {241, 1, 10.0}, {179, 3, 9e-3},
                          {176, 1, 1e-3}, // digit 0 runs as digit 1 rather than never advancing
                          {5, 1, 1e-3}};  // no internal dwell code: paced as external
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code << " factor " << c.Factor);
        const int i = Add(Model::QuissaMcs);
        Tell(i, {"$D1;", "$M1;", "$v" + std::to_string(c.Code) + ";", "$t" + std::to_string(c.Factor) + ";",
                 "$G;"});
        Sim.AdvanceClock(200.5 * c.Dwell); // one sweep of 128 and 72 channels into the second
        const Status s = StatusOf(i);
        EXPECT_EQ(s.State, 'A');
        EXPECT_EQ(s.B2, 1u);
        EXPECT_EQ(s.W, 128u);
        EXPECT_EQ(s.V, 56u);
        EXPECT_EQ(LibraryProgress(s), 201);
        EXPECT_EQ(Sim.State(i).Sweep, 1);
        Tell(i, {"$S;"});
    }
}

TEST_F(SimTest, McsSweepsAccumulateUntilThePresetSweeps)
{
    const int i = Add(Model::Quorra, [](InstrumentConfig &c) { c.McsRate = 1e5; }); // 100 per 1 ms
    Tell(i, {"$D1;", "$M1;", "$s3;", "$v177;", "$G;"});
    Sim.AdvanceClock(0.2);
    EXPECT_EQ(LibraryProgress(StatusOf(i)), 201);
    Sim.AdvanceClock(1);
    const Status s = StatusOf(i);
    EXPECT_EQ(s.State, 'D');
    EXPECT_EQ(s.B2, 3u);
    EXPECT_EQ(s.B5, 3u);
    EXPECT_EQ(LibraryProgress(s), 3 * 128);
    const InstrumentState st = Sim.State(i);
    EXPECT_EQ(st.Sweep, 3);
    EXPECT_NEAR(st.RealTime, 0.384, 1e-9);

    const std::vector<int32_t> counts = Sim.Counts(i);
    ASSERT_EQ(counts.size(), 128u);
    for (int32_t n : counts)
        EXPECT_NEAR(n, 300, 90); // three sweeps of mean 100, sigma 17
    // MCS blocks carry counts in words 0 and 1, not times.
    const std::vector<int32_t> b1 = Block(i, 1);
    EXPECT_EQ(b1[0], counts[0]);
    EXPECT_EQ(b1[1], counts[1]);
    EXPECT_EQ(b1[200], 0); // past the 128 channels
}

TEST_F(SimTest, EachFaultShapesTheReplyButNotTheState)
{
    const std::string status = "<status>";
    struct Case {
        const char *Name;
        Fault F;
        std::vector<std::string> Expected; // what arrives after "$G;" then "$I;"
        bool FirstFromElsewhere = false;
    };
    const Case cases[] = {
        {"none", {}, {"$G;", status}},
        {"silence", {FaultKind::Silence}, {status}},
        {"delay", {FaultKind::Delay, 1, 300}, {status, "$G;"}},
        {"late reply", {FaultKind::LateReply}, {"$G;", status}},
        {"duplicate", {FaultKind::Duplicate}, {"$G;", "$G;", status}},
        {"empty", {FaultKind::Empty}, {"", status}},
        {"short", {FaultKind::Short, 1, 0, 2}, {"$G", status}},
        {"oversize", {FaultKind::Oversize, 1, 0, 3000}, {"$G;" + std::string(2997, '\0'), status}},
        {"other address", {FaultKind::OtherAddress}, {"$G;", status}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int i = Add(Model::Quissa);
        Sim.InjectFault(i, c.F);
        Send(i, "$G;");
        Send(i, "$I;");
        for (size_t k = 0; k < c.Expected.size(); ++k) {
            const std::optional<Datagram> d = Peer.Receive();
            ASSERT_TRUE(d.has_value()) << "datagram " << k;
            if (c.Expected[k] == status) {
                EXPECT_EQ(Decode(d->Bytes).State, 'A'); // the start happened in every case
            } else {
                EXPECT_EQ(d->Bytes, c.Expected[k]);
            }
            const bool elsewhere = c.FirstFromElsewhere && k == 0;
            EXPECT_EQ(d->FromAddress, elsewhere ? "127.0.0.1" : "127.0.0.2");
            if (elsewhere) {
                EXPECT_NE(d->FromPort, Sim.Port(i));
            } else {
                EXPECT_EQ(d->FromPort, Sim.Port(i));
            }
        }
        EXPECT_EQ(Ask(i, "$S;"), "$S;"); // nothing else was left in flight
        EXPECT_EQ(Sim.Log(i).size(), 3u);
    }
}

TEST_F(SimTest, FaultsCountRepliesAndCanBeLimitedToOneLetter)
{
    const int i = Add(Model::Quissa);
    Sim.InjectFault(i, {FaultKind::Silence, 2, 0, 0, 'I'});
    for (const char *c : {"$I;", "$G;", "$I;", "$I;"})
        Send(i, c);
    EXPECT_EQ(Next(), "$G;"); // the two first status requests went unanswered
    EXPECT_EQ(Decode(Next()).State, 'A');

    Sim.InjectFault(i, {FaultKind::Duplicate, -1});
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Ask(i, "$S;"), "$S;");
        EXPECT_EQ(Next(), "$S;");
    }
    Sim.ClearFaults(i);
    EXPECT_EQ(Ask(i, "$C;"), "$C;");
    EXPECT_EQ(Ask(i, "$S;"), "$S;"); // the clear was answered once
}

TEST_F(SimTest, LateReplyIsTakenByTheNextCommand)
{
    // The stale acknowledgement arrives first, so a client that reads one reply per command
    // takes it as its own and is one reply behind from then on.
    const int i = Add(Model::Quissa);
    Sim.InjectFault(i, {FaultKind::LateReply, 1, 0, 0, 'B'});
    Send(i, "$B4;");
    EXPECT_EQ(Ask(i, "$L10;"), "$B4;");
    EXPECT_EQ(Next(), "$L10;");
    EXPECT_EQ(Sim.State(i).BlockSize, 4);
}

TEST_F(SimTest, RepliesPastATimeOutAndFaultsOnAShareOfTheReplies)
{
    const int i = Add(Model::Quissa, [](InstrumentConfig &c) { c.CountPattern = true; });
    // Late by twice a 40 ms time-out: the reply comes 120 ms after its command, after the replies
    // to the commands sent meanwhile.
    Sim.InjectFault(i, PastTimeout(40, 2, 'R'));
    const auto sent = std::chrono::steady_clock::now();
    Send(i, "$R2;");
    EXPECT_EQ(Ask(i, "$G;"), "$G;");
    const std::string block = Next();
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(120));
    ASSERT_EQ(block.size(), 1024u);
    for (size_t k : {size_t(0), size_t(255)}) // channel number + 1: block 2 starts at channel 256
        EXPECT_EQ(uint8_t(block[4 * k]) | uint8_t(block[4 * k + 1]) << 8, int(256 + k + 1));
    Sim.ClearFaults(i);

    // A share of the clears go unanswered; which ones follows from the simulator's seed.
    Fault some{FaultKind::Silence, -1, 0, 0, 'C'};
    some.Probability = 0.5;
    Sim.InjectFault(i, some);
    for (int k = 0; k < 40; ++k)
        Send(i, "$C;");
    Send(i, "$S;");
    int answered = 0;
    while (Next() == "$C;")
        ++answered;
    EXPECT_GT(answered, 5);
    EXPECT_LT(answered, 35);
}

TEST_F(SimTest, FaultOptionsTakeTheirOwnShareOfTheReplies)
{
    const int i = Add(Model::Quissa);
    // A fifth of the replies each: lost, duplicated, held back, cut to two bytes. The short ones
    // come last, so a share drawn from what the others left would show as a smaller count.
    for (const Fault &f : SharedFaults({FaultOption("--lost", "20"), FaultOption("--duplicate", "20"),
                                        FaultOption("--held", "20"), FaultOption("--short", "2:20")}))
        Sim.InjectFault(i, f);
    // In rounds that the sockets' queues hold; what a round's lost commands leave unanswered is
    // waited out at its end.
    int whole = 0, cut = 0;
    auto count = [&](const std::string &d) { ++(d == "$C" ? cut : whole); };
    for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < 50; ++k)
            Send(i, "$C;");
        for (std::optional<Datagram> d; (d = Peer.Receive(50));)
            count(d->Bytes);
    }
    Sim.ClearFaults(i);
    Send(i, "$S;"); // answered, and sent after whatever is still held
    for (std::string d; (d = Next()) != "$S;" && !d.empty();)
        count(d);
    // Expected: a short reply for 100 commands; one whole reply for the 200 answered as they
    // should be or held back, two for the 100 duplicated, none for the 100 lost.
    EXPECT_GT(cut, 75);
    EXPECT_LT(cut, 125);
    EXPECT_GT(whole, 340);
    EXPECT_LT(whole, 460);
}

TEST(SimFaultOptions, ValuesAndSharesAreChecked)
{
    const Fault lost = FaultOption("--lost", "12.5");
    EXPECT_EQ(lost.Kind, FaultKind::Silence);
    EXPECT_EQ(lost.Count, -1);
    EXPECT_DOUBLE_EQ(lost.Probability, 0.125);
    const Fault cut = FaultOption("--short", "100");
    EXPECT_EQ(cut.Kind, FaultKind::Short);
    EXPECT_EQ(cut.Bytes, 100);
    EXPECT_DOUBLE_EQ(cut.Probability, 1);
    EXPECT_EQ(FaultOption("--held", "1").Kind, FaultKind::LateReply);
    EXPECT_EQ(FaultOption("--duplicate", "1").Kind, FaultKind::Duplicate);
    EXPECT_EQ(FaultOption("--late", "110:2:10").Kind, FaultKind::Delay);
    for (const auto &[option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--lost", "101"}, {"--lost", "-1"}, {"--lost", ""}, {"--duplicate", "x"}, {"--short", "100:2:3"},
             {"--short", "-4"}, {"--short", "70000"}, {"--held", "5%"}, {"--frob", "1"}})
        EXPECT_THROW(FaultOption(option, value), BadArgs) << option << " " << value;
    EXPECT_THROW(SharedFaults({FaultOption("--lost", "60"), FaultOption("--held", "41")}), BadArgs);
    EXPECT_NO_THROW(SharedFaults({FaultOption("--lost", "60"), FaultOption("--held", "40")}));
}

TEST(SimInstruments, SeveralInstrumentsShareAPortOnTheirOwnAddresses)
{
    // The second instrument reuses the port the first got; another test may hold that port on
    // 127.0.0.3 by chance, so a conflict is retried with a fresh pair.
    std::unique_ptr<Simulator> sim;
    for (int attempt = 0; attempt < 20 && !sim; ++attempt) {
        auto s = std::make_unique<Simulator>(0.0);
        InstrumentConfig a;
        a.Address = "127.0.0.2";
        a.Port = 0;
        a.Kind = Model::Quenta;
        const int first = s->AddInstrument(a);
        InstrumentConfig b = a;
        b.Address = "127.0.0.3";
        b.Port = s->Port(first);
        b.Kind = Model::QuissaMcs;
        try {
            s->AddInstrument(b);
            sim = std::move(s);
        } catch (const std::runtime_error &) {
        }
    }
    ASSERT_TRUE(sim);
    sim->Start();
    ASSERT_EQ(sim->Port(0), sim->Port(1));
    EXPECT_EQ(sim->Address(1), "127.0.0.3");

    UdpPeer peer;
    for (int i : {0, 1}) {
        peer.Send(sim->Address(i), sim->Port(i), "$D1;");
        const std::optional<Datagram> d = peer.Receive();
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->FromAddress, sim->Address(i));
        EXPECT_EQ(d->FromPort, sim->Port(i));
    }
    EXPECT_EQ(sim->State(0).MeasMode, 2); // each instrument keeps its own settings
    EXPECT_EQ(sim->State(1).MeasMode, 1);
    EXPECT_EQ(sim->Log(0).size(), 1u);
    EXPECT_EQ(sim->Log(1).size(), 1u);

    InstrumentConfig again;
    again.Address = "127.0.0.2";
    again.Port = sim->Port(0);
    EXPECT_THROW(sim->AddInstrument(again), std::runtime_error);
}

TEST(SimInstruments, RefusesAddressesOutsideLoopback)
{
    Simulator sim(0.0);
    for (const char *address : {"0.0.0.0", "192.168.1.10", "10.0.0.2", "8.8.8.8", "128.0.0.1", "localhost",
                                "::1", "", "127.0.0.2 "}) {
        SCOPED_TRACE(address);
        InstrumentConfig c;
        c.Address = address;
        c.Port = 0;
        EXPECT_THROW(sim.AddInstrument(c), std::runtime_error);
    }
    InstrumentConfig bad;
    bad.Address = "127.0.0.2";
    bad.Port = 0;
    bad.Kind = Model(7);
    EXPECT_THROW(sim.AddInstrument(bad), std::runtime_error);
    EXPECT_EQ(sim.InstrumentCount(), 0);
}

TEST(SimInstruments, CountsAreReproducibleForASeed)
{
    UdpPeer peer;
    auto run = [&](uint64_t seed) {
        Simulator sim(0.0);
        InstrumentConfig c;
        c.Address = "127.0.0.2";
        c.Port = 0;
        c.Seed = seed;
        c.BackgroundRate = -1; // the default lines and continuum
        const int i = sim.AddInstrument(c);
        sim.Start();
        peer.Send(sim.Address(i), sim.Port(i), "$G;");
        EXPECT_TRUE(peer.Receive().has_value());
        sim.AdvanceClock(2);
        sim.Counts(i);
        sim.AdvanceClock(3);
        return sim.Counts(i);
    };
    const std::vector<int32_t> a = run(7);
    EXPECT_GT(Sum(a), 1000);
    EXPECT_EQ(run(7), a);
    EXPECT_NE(run(8), a);
}

TEST(SimInstruments, ScaledClockRunsTheAcquisition)
{
    Simulator sim(0.0);
    InstrumentConfig c;
    c.Address = "127.0.0.2";
    c.Port = 0;
    const int i = sim.AddInstrument(c);
    sim.Start();
    UdpPeer peer;
    peer.Send(sim.Address(i), sim.Port(i), "$G;");
    ASSERT_TRUE(peer.Receive().has_value());
    sim.SetClockScale(1000); // a simulated second per wall millisecond
    double real = 0;
    for (int k = 0; k < 500 && real < 2; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        real = sim.State(i).RealTime;
    }
    EXPECT_GE(real, 2);
    sim.SetClockScale(0);
    const double frozen = sim.State(i).RealTime;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(sim.State(i).RealTime, frozen);
}

} // namespace
} // namespace mcasim
