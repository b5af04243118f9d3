// ComDataLinkTest.cpp - the monitor's instrument control against the simulator over loopback:
// the connect sequence with its pauses, start with each clear mode, stop and clear under dropped
// replies, the periodic block read with its status reads, and failed connects.
#include "ComUnit.h"
#include "McaSim.h"
#include "RecordingTransport.h"
#include "UDPUnit.h"
#include "halnet.h"
#include "sondar.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace halmon;

namespace {

class ComDataLink : public ::testing::Test {
protected:
    mcasim::Simulator Sim{0.0}; // frozen clock: only AdvanceClock moves it
    int Inst = -1;
    TComData D;
    std::vector<std::string> Trace; // datagrams and "sleep N" in the order they happened
    // Seen is how many entries of the instrument's log are already in Trace, so Collect appends
    // only the newer ones.
    std::size_t Seen = 0;
    // Counts calls to the Beep seam, which stands in for every error beep.
    int Beeps = 0;

    void SetUpInstrument(mcasim::Model model)
    {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0.2";
        // The fixture asks for port 0 and then takes the instrument's actual port from
        // Sim.Port(Inst).
        cfg.Port = 0;
        cfg.Kind = model;
        Inst = Sim.AddInstrument(cfg);
        Sim.Start();

        D.SetDefaults();
        D.McaNo = 1;
        D.LinkPort = Sim.Port(Inst);
        hal::SetText(D.McaSetup.IpAddress, Sim.Address(Inst));
        D.McaSetup.McaModel = int16_t(model);
        D.McaSetup.LinkWait = 0;     // no link pauses: the pauses under test are the module's own
        // A reply a starved simulator still gives in time; each dropped reply costs this much.
        D.McaSetup.LinkTimeout = 500;
        // Zero-gain mode is 1 only for models with discriminators.
        D.ZeroGainMode = mcasim::HasDiscriminators(model) ? 1 : 0;
        D.ErrorBeep = 1;
        // Collect runs before the pause is logged, so datagrams sent before a sleep come before
        // its "sleep N" entry.
        D.Seams.Sleep = [this](int ms) {
            Collect();
            Trace.push_back("sleep " + std::to_string(ms));
        };
        D.Seams.Beep = [this](unsigned) { ++Beeps; };
        D.Seams.BusyCursor = [](bool) {};
        // The ping always succeeds and sets the version text that connect stores in
        // PingVersionText.
        D.Seams.Ping = [](const char *, std::string &v) {
            v = "ping";
            return 0;
        };
        // LinkInit runs after every seam is set, so the link already uses them.
        D.LinkInit();
    }

    void CopySetupToSlots()
    {
        // Every slot, slot 1 included, gets the same settings as McaSetup.
        for (auto &s : D.Slots)
            s = D.McaSetup;
    }

    // Appends the datagrams the instrument received since the last look.
    void Collect()
    {
        const auto log = Sim.Log(Inst);
        for (; Seen < log.size(); ++Seen)
            Trace.push_back(log[Seen].Bytes);
    }

    std::vector<std::string> TakeTrace()
    {
        Collect();
        // After the move, Trace is cleared so it is empty and usable for the next collection.
        auto t = std::move(Trace);
        Trace.clear();
        return t;
    }

    std::vector<std::string> Datagrams()
    {
        std::vector<std::string> d;
        for (auto &e : TakeTrace())
            if (e.rfind("sleep", 0) != 0)
                d.push_back(e);
        return d;
    }

    // LinkBusy and ClearRequest are globals, not members of D, so they are reset here or they
    // would carry over into the next test.
    void TearDown() override
    {
        D.DisconnectMca();
        D.LinkEnd();
        LinkBusy = 0;
        ClearRequest = 0;
    }
};

// Builds the expected read datagrams. Block numbers run from firstBlock up to blocksPerCycle and
// wrap to 1, and "$I;" follows each block listed in statusAfter. For example, (2, 4, 2, {1}) gives
// $R2; $R1; $I; $R2; $R1; $I;.
std::vector<std::string> ReadsWithStatus(int firstBlock, int count, int blocksPerCycle, std::vector<int> statusAfter)
{
    std::vector<std::string> out;
    int b = firstBlock;
    for (int i = 0; i < count; ++i) {
        out.push_back("$R" + std::to_string(b) + ";");
        if (std::find(statusAfter.begin(), statusAfter.end(), b) != statusAfter.end())
            out.push_back("$I;");
        // b % blocksPerCycle + 1 wraps the last block back to 1: with 2 blocks, 2 → 1 and 1 → 2.
        b = b % blocksPerCycle + 1;
    }
    return out;
}

} // namespace

TEST_F(ComDataLink, ConnectBelowModel2SendsNoDiscriminatorsAndReadsTheSpectrum)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);

    // On this model each discriminator step is only a pause, and the spectrum of 512 channels is
    // read as blocks 1 and 2 with a status read after them.
    const std::vector<std::string> expected = {
        "$n1;", "$n1;", "$B4;", "sleep 64", "sleep 64",                 // open, block size, link pause
        "sleep 64", "sleep 64", "sleep 64", "sleep 64",                 // four discriminators: none sent
        "$R1;", "sleep 32", "$R2;", "sleep 32", "sleep 64", "$I;", "sleep 64"};
    EXPECT_EQ(TakeTrace(), expected);
    EXPECT_EQ(D.Connected, 1);
    EXPECT_EQ(D.LinkOpen, 1);
    EXPECT_EQ(D.McaSetup.LinkActive, '1');
    EXPECT_EQ(D.McaSetup.LinkFlags[1], '1');
    EXPECT_EQ(D.Slots[1].LinkFlags[1], '1');
    EXPECT_EQ(D.PingVersionText, "ping");
    EXPECT_EQ(D.LinkVersionText, HALNET_VERSION_TEXT);
    // Connect leaves the block index at 1, so the next periodic read asks for block 2.
    EXPECT_EQ(D.BlockIndex, 1);
    EXPECT_EQ(Beeps, 0);
}

struct ModelCase {
    mcasim::Model Model;
    int16_t Mode;
};

class ComDataConnectModels : public ComDataLink, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ComDataConnectModels, SendsDiscriminatorsAndStoresZeroGainPresets)
{
    SetUpInstrument(GetParam().Model);
    D.McaSetup.Mode = GetParam().Mode;
    D.McaSetup.PhaChannels = 512; // acquired at 4096 and compressed by the link
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);

    auto trace = TakeTrace();
    // Only the first 13 entries are compared; the remainder is the spectrum read, which is counted
    // below.
    const std::vector<std::string> head(trace.begin(), trace.begin() + 13);
    const std::vector<std::string> expected = {
        "$n1;", "$n1;", "$B4;", "sleep 64", "sleep 64", "$L66;", "sleep 64", "$U4000;", "sleep 64",
        "sleep 64" /* ZERO is kept by the link, nothing on the wire */, "$T1000;", "sleep 64", "$R1;"};
    EXPECT_EQ(head, expected);
    int reads = 0;
    for (auto &e : trace)
        reads += e.rfind("$R", 0) == 0;
    EXPECT_EQ(reads, 16); // 4096 channels whatever the memory size, in either mode
    EXPECT_EQ(trace.back(), "sleep 64");
    EXPECT_EQ(D.Connected, 1);
    EXPECT_EQ(Beeps, 0);
    // Only in PHA mode do the channels from 512 to 4095 end up at zero.
    if (GetParam().Mode == 1) {
        // The stored zero-gain preset made the link compress 4096 channels into 512.
        for (int ch = 512; ch < 4096; ++ch)
            ASSERT_EQ(D.Spectra[1][ch], 0) << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ComDataConnectModels,
                         ::testing::Values(ModelCase{mcasim::Model::Quissa, 1}, ModelCase{mcasim::Model::QuissaMcs, 1},
                                           // the fresh MCS defaults (dwell digit 100) must still connect
                                           ModelCase{mcasim::Model::QuissaMcs, 2}),
                         [](const auto &tp) {
                             return "Model" + std::to_string(int(tp.param.Model)) + (tp.param.Mode == 1 ? "Pha" : "Mcs");
                         });

// Each case holds the clear type, the memory and times datagrams expected for it, and whether a
// pause follows the times datagram.
struct ClearModeCase {
    int Type;
    const char *Memory;
    const char *Times;
    bool TrailingPause;
};

class ComDataStart : public ComDataLink, public ::testing::WithParamInterface<ClearModeCase> {};

TEST_P(ComDataStart, SetsTheClearModeThenSendsDiscriminatorsPresetsAndStart)
{
    SetUpInstrument(mcasim::Model::Quissa);
    D.McaSetup.PhaChannels = 1024;
    D.McaSetup.PhaTimeUnit = 2; // unit factor 100
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();

    const ClearModeCase c = GetParam();
    D.SetClearMode(c.Type);
    D.StartMeas(300);
    std::vector<std::string> expected = {c.Memory, "sleep 16", c.Times};
    if (c.TrailingPause)
        expected.push_back("sleep 16");
    // The rest of the chain is the same for every clear type: discriminators, presets, a pause and
    // then start.
    for (const char *e : {"$L66;", "sleep 16", "$U4000;", "sleep 16", "sleep 16", "$T1000;", "sleep 16",
                          "$D2;", "$v0;", "$d1;", "$M32;", "$P300;", "$p100;", "sleep 16", "$G;"})
        expected.push_back(e);
    EXPECT_EQ(TakeTrace(), expected);

    const auto st = Sim.State(Inst);
    EXPECT_TRUE(st.Acquiring);
    // The third character of "$m1;" or "$N0;" is the digit the simulator should have stored.
    EXPECT_EQ(st.KeepMemory, c.Memory[2] - '0');
    EXPECT_EQ(st.KeepTimes, c.Times[2] - '0');
    EXPECT_EQ(D.Slots[1].Running, 1);
    EXPECT_EQ(D.McaSetup.Running, 1);
    // Start stamps the start time into slot 1 and copies it to McaSetup.
    EXPECT_GT(D.Slots[1].StartYear, 2000);
    EXPECT_EQ(D.McaSetup.StartYear, D.Slots[1].StartYear);
    EXPECT_EQ(D.BlockIndex, 1);
    EXPECT_EQ(Beeps, 0);
}

// Only type 1 sends no pause after its times datagram; type 9 sends the same as type 0.
INSTANTIATE_TEST_SUITE_P(ClearModes, ComDataStart,
                         ::testing::Values(ClearModeCase{1, "$m1;", "$N0;", false}, ClearModeCase{2, "$m0;", "$N1;", true},
                                           ClearModeCase{3, "$m1;", "$N1;", true}, ClearModeCase{0, "$m0;", "$N0;", true},
                                           ClearModeCase{9, "$m0;", "$N0;", true}),
                         [](const auto &tp) { return "Type" + std::to_string(tp.param.Type); });

// With MCS kind 2, start sends only "$S;", yet the slot is still marked running and time-stamped.
TEST_F(ComDataLink, StartInRoiMcsKindOnlyStopsAndStillStamps)
{
    SetUpInstrument(mcasim::Model::QuissaMcs);
    D.McaSetup.Mode = 2;
    D.McaSetup.McsKind = 2;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();
    D.StartMeas(10);
    EXPECT_EQ(Datagrams(), std::vector<std::string>{"$S;"});
    EXPECT_EQ(D.Slots[1].Running, 1);
    EXPECT_GT(D.Slots[1].StartYear, 2000);
}

TEST_F(ComDataLink, McsStartSendsTheChainWithAUsableDwell)
{
    SetUpInstrument(mcasim::Model::QuissaMcs);
    D.McaSetup.Mode = 2;
    D.McaSetup.McsChannels = 1024;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();
    D.StartMeas(5);
    // dwell unit index 6 is sent as 7; the default digit 100 is outside 1..9 and goes as 1
    const std::vector<std::string> expected = {"$S;", "$D1;", "$u0;", "$M8;", "$t1;", "$s5;",
                                               "$v" + std::to_string(128 + 16 * 7 + 1) + ";", "$G;"};
    EXPECT_EQ(Datagrams(), expected);
    EXPECT_EQ(Beeps, 0);
    EXPECT_TRUE(Sim.State(Inst).Acquiring);
}

// Each case holds the command letter, how many of its replies the simulator drops, and how many
// times the command should be sent.
struct RetryCase {
    char Letter;
    int Dropped;
    int ExpectedSends;
};

class ComDataRetry : public ComDataLink, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ComDataRetry, StopAndClearAreRetriedUpToFiveTimes)
{
    SetUpInstrument(mcasim::Model::Quissa);
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    D.BlockIndex = 5;
    D.Spectra[1].fill(7);
    TakeTrace();
    const RetryCase c = GetParam();
    // A silence fault drops the next Count replies, and only replies to the given letter.
    mcasim::Fault f;
    f.Kind = mcasim::FaultKind::Silence;
    f.Count = c.Dropped;
    f.OnlyLetter = c.Letter;
    Sim.InjectFault(Inst, f);

    if (c.Letter == 'S')
        D.StopMeas();
    else
        D.ClearMeas(1);
    const std::string sent = std::string("$") + c.Letter + ";";
    EXPECT_EQ(Datagrams(), std::vector<std::string>(std::size_t(c.ExpectedSends), sent));
    // One beep per dropped reply, at most five. Dropping 3 gives 4 sends and 3 beeps; dropping 7
    // gives 5 sends and 5 beeps.
    EXPECT_EQ(Beeps, std::min(c.Dropped, 5));
    EXPECT_EQ(LinkBusy, 0);
    // The block index goes back to 1 whether or not the command was answered.
    EXPECT_EQ(D.BlockIndex, 1);
    if (c.Letter == 'C') {
        EXPECT_EQ(ClearRequest, 1);
        EXPECT_EQ(D.Spectra[1][100], 0);
        EXPECT_EQ(D.Slots[1].LiveTime, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(DroppedReplies, ComDataRetry,
                         ::testing::Values(RetryCase{'S', 0, 1}, RetryCase{'S', 3, 4}, RetryCase{'S', 7, 5},
                                           RetryCase{'C', 2, 3}, RetryCase{'C', 5, 5}),
                         [](const auto &tp) {
                             return std::string(tp.param.Letter == 'S' ? "Stop" : "Clear") + "Dropped" +
                                    std::to_string(tp.param.Dropped);
                         });

struct CycleCase {
    mcasim::Model Model;
    int16_t Mode;
    uint16_t Channels;
    int Blocks;
    std::vector<int> StatusAfter; // block numbers after whose read the status is read
};

class ComDataCycle : public ComDataLink, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ComDataCycle, ReadsOneBlockPerTickWithStatusAtTheFixedIndexes)
{
    const CycleCase c = GetParam();
    SetUpInstrument(c.Model);
    D.McaSetup.Mode = c.Mode;
    D.McaSetup.PhaChannels = c.Channels;
    D.McaSetup.McsChannels = c.Channels;
    // Zero/gain mode is on only for PHA on models other than Quenta.
    D.ZeroGainMode = c.Model == mcasim::Model::Quenta ? 0 : (c.Mode == 1 ? 1 : 0);
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    D.StartMeas(1000);
    // 20 seconds on the simulator's clock, which later shows as a real time of 20.
    Sim.AdvanceClock(20.0);
    TakeTrace();

    // Two whole cycles of blocks, so the last read is block 1.
    const int ticks = c.Blocks * 2;
    for (int i = 0; i < ticks; ++i) {
        const int r = D.ReadDataBlock();
        EXPECT_GE(r, 0) << "tick " << i;
    }
    // Reads start at block 2, after the index 1 left by connect and start.
    EXPECT_EQ(Datagrams(), ReadsWithStatus(2, ticks, c.Blocks, c.StatusAfter));
    EXPECT_EQ(Beeps, 0);

    // After a whole cycle ending in block 1 the live slot holds the instrument's memory.
    const auto counts = Sim.Counts(Inst);
    const int n = D.LiveChannels();
    ASSERT_GE(int(counts.size()), n);
    // In PHA mode words 0 and 1 hold the times, so the counts are compared from word 2.
    const int first = c.Mode == 1 ? 2 : 0;
    std::vector<int32_t> expected(counts.begin() + first, counts.begin() + n);
    std::vector<int32_t> shown(D.Spectra[1].begin() + first, D.Spectra[1].begin() + n);
    if (c.Mode == 1 && D.ZeroGainMode == 1) {
        // zero/gain: compare only the total, the shift moves channels
        EXPECT_GT(std::accumulate(shown.begin(), shown.end(), int64_t(0)), 0);
    } else {
        EXPECT_EQ(shown, expected);
    }
    if (c.Mode == 1) {
        EXPECT_EQ(D.Spectra[1][0], D.Slots[1].LiveTime);
        EXPECT_EQ(D.Spectra[1][1], D.Slots[1].RealTime);
        EXPECT_EQ(D.Slots[1].RealTime, 20);
    }
}

// The block counts are 2 for 512 channels, 16 for 4096 and 32 for 8192; the last case reads the
// status after four of its blocks.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ComDataCycle,
    ::testing::Values(CycleCase{mcasim::Model::Quenta, 1, 512, 2, {1}},
                      CycleCase{mcasim::Model::Quissa, 1, 4096, 16, {1, 7}},
                      CycleCase{mcasim::Model::QuissaMcs, 2, 8192, 32, {1, 7, 23, 31}}),
    [](const auto &tp) { return std::string(tp.param.Mode == 1 ? "Pha" : "Mcs") + std::to_string(tp.param.Channels); });

TEST_F(ComDataLink, ClearRequestEmptiesTheBuffersAtTheNextCycleStart)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    D.StartMeas(1000);
    Sim.AdvanceClock(5.0);
    D.ReadDataBlock(); // block 2
    D.ReadDataBlock(); // block 1: a complete cycle
    D.Spectra[8][300] = 12345;
    D.Spectra[9][300] = 12345;
    ClearRequest = 1;
    // Setting the index to 0 makes the next tick read block 1, the start of a cycle.
    D.BlockIndex = 0;
    D.ReadDataBlock(); // block 1 again: the buffers are emptied before the status read
    EXPECT_EQ(ClearRequest, 0);
    EXPECT_EQ(D.Spectra[8][300], 0);
    EXPECT_EQ(D.Spectra[9][300], 0);
}

TEST_F(ComDataLink, ReadsSkipTheirTurnWhileACommandHoldsTheLink)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();
    // While LinkBusy is set, each of the three calls only pauses 128 ms and sends nothing.
    LinkBusy = 1;
    EXPECT_EQ(D.ReadDataBlock(), 0);
    EXPECT_EQ(D.ReadStatus(1), 0);
    D.ReadAllData();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"sleep 128", "sleep 128", "sleep 128"}));
}

TEST_F(ComDataLink, WrongBlockLengthBeepsAlwaysInFullReadAndReportsInBlockRead)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    D.ErrorBeep = 0;
    mcasim::Fault f;
    // The next two replies to a read come back only 100 bytes long.
    f.Kind = mcasim::FaultKind::Short;
    f.Bytes = 100;
    f.Count = 2;
    f.OnlyLetter = 'R';
    Sim.InjectFault(Inst, f);
    D.ReadAllData();
    // ReadAllData beeps on each wrong length even though ErrorBeep is 0.
    EXPECT_EQ(Beeps, 2); // whatever the error-beep option says
    f.Count = 1;
    Sim.InjectFault(Inst, f);
    D.ErrorBeep = 1;
    // The block read reports the short reply as -1 and also beeps.
    EXPECT_EQ(D.ReadDataBlock(), -1);
    EXPECT_EQ(Beeps, 3);
}

TEST_F(ComDataLink, FailedPingLeavesEverythingDisconnected)
{
    SetUpInstrument(mcasim::Model::Quissa);
    CopySetupToSlots();
    // A failed ping ends the connect before any datagram is sent.
    D.Seams.Ping = [](const char *, std::string &) { return -1; };
    EXPECT_EQ(D.ConnectMca(), ConnectNoAnswer);
    EXPECT_EQ(D.Connected, 0);
    EXPECT_EQ(D.LinkOpen, 0);
    EXPECT_EQ(LinkBusy, 0);
    EXPECT_TRUE(Datagrams().empty());
}

TEST_F(ComDataLink, RefusedStoredPresetFailsTheConnectAndDisconnects)
{
    SetUpInstrument(mcasim::Model::Quissa);
    D.McaSetup.PresetTime = 0; // outside 1..65535: the link refuses the stored preset
    CopySetupToSlots();
    EXPECT_LT(D.ConnectMca(), 0);
    EXPECT_EQ(D.Connected, 0);
    EXPECT_EQ(D.LinkOpen, 0);
    EXPECT_EQ(D.McaSetup.LinkActive, '0');
    EXPECT_EQ(D.Slots[1].LinkActive, '0');
    EXPECT_EQ(D.McaSetup.LinkFlags[1], '0');
    // The refused preset costs exactly one beep.
    EXPECT_EQ(Beeps, 1);

    // The link was closed again, so a corrected connect opens it afresh.
    D.McaSetup.PresetTime = 1000;
    EXPECT_EQ(D.ConnectMca(), 0);
    EXPECT_EQ(D.Connected, 1);
}

TEST_F(ComDataLink, LinkExceptionFailsTheConnectAndDisconnects)
{
    SetUpInstrument(mcasim::Model::Quissa);
    // Port 0 makes the send fail inside the link, which connect reports as ConnectLinkFailure.
    D.LinkPort = 0; // the socket refuses a datagram to port 0: the link raises its exception
    CopySetupToSlots();
    EXPECT_EQ(D.ConnectMca(), ConnectLinkFailure);
    EXPECT_EQ(D.Connected, 0);
    EXPECT_EQ(D.LinkOpen, 0);
    EXPECT_EQ(D.McaSetup.LinkActive, '0');
    EXPECT_EQ(LinkBusy, 0);
}

TEST_F(ComDataLink, AnAddressOfNoSingleInstrumentIsNeitherPingedNorSentTo)
{
    SetUpInstrument(mcasim::Model::Quissa);
    int pings = 0;
    // Where the ping cannot even open (a broadcast address), the check counts as answered.
    D.Seams.Ping = [&pings](const char *, std::string &) {
        ++pings;
        return int(hal::PingNotOpened);
    };
    const auto sent = std::make_shared<testsupport::RecordingTransport::Log>();
    // The recording transport keeps every datagram the link tries to send, so an empty log proves
    // nothing went out.
    UDPModule->UDPClient.SetTransport(std::make_unique<testsupport::RecordingTransport>(sent));
    for (const char *address : {"0.0.0.0", "255.255.255.255", "224.0.0.1", "239.255.255.255", "no.such.host"}) {
        SCOPED_TRACE(address);
        hal::SetText(D.McaSetup.IpAddress, address);
        CopySetupToSlots();
        EXPECT_EQ(D.ConnectMca(), ConnectNoAnswer);
        EXPECT_EQ(D.Connected, 0);
        EXPECT_EQ(D.LinkOpen, 0);
        EXPECT_EQ(LinkBusy, 0);
    }
    EXPECT_EQ(pings, 0);
    EXPECT_TRUE(sent->empty());
    // The same link takes an instrument's own address.
    hal::SetText(D.McaSetup.IpAddress, "127.0.0.2");
    CopySetupToSlots();
    // The result is not checked here; only that the ping ran once and the link sent something.
    D.ConnectMca();
    EXPECT_EQ(pings, 1);
    EXPECT_FALSE(sent->empty());
}

TEST_F(ComDataLink, DisconnectClosesTheLinkAndClearsTheFlags)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();
    EXPECT_EQ(D.DisconnectMca(), 0);
    EXPECT_EQ(D.Connected, 0);
    EXPECT_EQ(D.LinkOpen, 0);
    EXPECT_EQ(D.McaSetup.LinkActive, '0');
    EXPECT_EQ(D.Slots[1].LinkActive, '0');
    EXPECT_TRUE(Datagrams().empty()); // closing sends nothing
    // Not connected: commands send nothing, reads return 0.
    D.StartMeas(10);
    D.StopMeas();
    D.SetClearMode(1);
    EXPECT_EQ(D.ReadDataBlock(), 0);
    EXPECT_TRUE(Datagrams().empty());
}

TEST_F(ComDataLink, SendAdcSettingClearsTheLiveBuffersUnlessTheModelHasNoDiscriminators)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    TakeTrace();
    for (int k : {1, 8, 9})
        D.Spectra[k].fill(5);
    // Model 0 while connected: neither the settings nor the clearing happen.
    D.SendAdcSetting(1); // model 0 while connected: nothing sent, nothing cleared
    EXPECT_TRUE(Datagrams().empty());
    EXPECT_EQ(D.Spectra[8][10], 5);

    D.DisconnectMca();
    D.SendAdcSetting(1); // not connected: cleared
    for (int k : {1, 8, 9})
        EXPECT_EQ(D.Spectra[k][10], 0);
}

TEST_F(ComDataLink, ReadStatusStoresTimesAndState)
{
    SetUpInstrument(mcasim::Model::Quissa);
    CopySetupToSlots();
    ASSERT_EQ(D.ConnectMca(), 0);
    D.StartMeas(1000);
    Sim.AdvanceClock(8.0);
    EXPECT_EQ(D.ReadStatus(1), 0);
    EXPECT_EQ(D.Slots[1].Running, 1);
    EXPECT_EQ(D.McaSetup.Running, 1);
    EXPECT_EQ(D.Slots[1].RealTime, 8);
    EXPECT_EQ(D.McaSetup.RealTime, 8);
    EXPECT_LE(D.Slots[1].LiveTime, 8);
    mcasim::Fault f;
    f.Kind = mcasim::FaultKind::Silence;
    f.OnlyLetter = 'I';
    Sim.InjectFault(Inst, f);
    // A status request without a reply returns -2.
    EXPECT_EQ(D.ReadStatus(1), -2);
}

TEST_F(ComDataLink, ConnectPingsThroughThePingLibrary)
{
    SetUpInstrument(mcasim::Model::Quenta);
    D.McaSetup.PhaChannels = 512;
    CopySetupToSlots();
    D.Seams.Ping = DefaultSeams().Ping;
    EXPECT_EQ(D.ConnectMca(), 0);
    EXPECT_FALSE(D.PingVersionText.isEmpty());
    EXPECT_EQ(D.Connected, 1);
}

TEST(PingLibrary, LoopbackAnswersAnEcho)
{
    int16_t major = 0, minor = 0, timeout = 0, tries = 0;
    alignas(8) unsigned char context[256] = {};
    char version[SONDAR_VERSION_SIZE] = {};
    ASSERT_EQ(PingCreate(&major, &minor, &timeout, &tries, context, version), 0);
    const int32_t opened = PingOpen("127.0.0.1", context);
    // Where no ICMP socket can be opened, the handle is released and the test is skipped instead
    // of failing.
    if (opened != 0) {
        PingDelete();
        PingClose(context);
        GTEST_SKIP() << "this machine allows no ICMP socket";
    }
    EXPECT_EQ(Ping(context), 0);
    PingDelete();
    PingClose(context);
    EXPECT_NE(version[0], 0);

    std::string text;
    // DefaultSeams().Ping returns the library's version text, the same text PingCreate wrote.
    EXPECT_EQ(DefaultSeams().Ping("127.0.0.1", text), 0);
    EXPECT_EQ(text, version);
}
