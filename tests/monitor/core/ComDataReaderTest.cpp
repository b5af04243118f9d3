// ComDataReaderTest.cpp - the periodic read on the link thread against the simulator: the wire
// sees the same datagrams in the same order as when the GUI thread read, a read finished before a
// clear is not applied after it, and a reply that comes after the time-out never puts another
// block's counts into the spectrum.
#include "BlockWords.h"
#include "ComUnit.h"
#include "McaSim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <deque>
#include <string>
#include <vector>

using namespace halmon;

namespace {

class ComDataReader : public ::testing::Test {
protected:
    mcasim::Simulator Sim{0.0}; // frozen clock: only AdvanceClock moves it
    int Inst = -1;
    TComData D;

    // A connected Quenta with a 1024-channel PHA memory.
    void Connect(int linkWait, int16_t timeout)
    {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0.2";
        cfg.Port = 0;
        cfg.Kind = mcasim::Model::Quenta;
        Inst = Sim.AddInstrument(cfg);
        Sim.Start();
        D.SetDefaults();
        D.McaNo = 1;
        D.LinkPort = Sim.Port(Inst);
        hal::SetText(D.McaSetup.IpAddress, Sim.Address(Inst));
        D.McaSetup.McaModel = 0;
        D.McaSetup.PhaChannels = 1024;
        D.McaSetup.LinkWait = linkWait;
        D.McaSetup.LinkTimeout = timeout;
        for (auto &s : D.Slots)
            s = D.McaSetup;
        D.Seams.Sleep = [](int) {};
        D.Seams.BusyCursor = [](bool) {};
        D.Seams.Ping = [](const char *, std::string &) { return 0; };
        D.LinkInit();
        ASSERT_EQ(D.ConnectMca(), 0);
    }

    // Counts in every channel: a run, then stopped so the memory holds still.
    void Acquire()
    {
        ASSERT_EQ(D.StartMeas(1000), 0);
        Sim.AdvanceClock(60.0);
        ASSERT_EQ(D.StopMeas(), 0);
    }

    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        for (const auto &d : Sim.Log(Inst))
            out.push_back(d.Bytes);
        Sim.ClearLog(Inst);
        return out;
    }

    void TearDown() override
    {
        D.DisconnectMca();
        D.LinkEnd();
    }
};

// Collects the reads the link thread hands back to this thread, for the test to apply in order.
struct Mailbox {
    std::deque<TReadCycle> Cycles;

    void Put(const TReadCycle &c) { Cycles.push_back(c); }
    TReadCycle Take()
    {
        while (Cycles.empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        TReadCycle c = Cycles.front();
        Cycles.pop_front();
        return c;
    }
};

TEST_F(ComDataReader, TheLinkThreadSendsWhatTheGuiThreadSent)
{
    Connect(0, 40);
    Acquire();
    constexpr int Reads = 24; // six cycles of four blocks, with their status reads
    D.BlockIndex = 1;
    TakeLog();
    for (int i = 0; i < Reads; ++i)
        D.ReadDataBlock();
    const std::vector<std::string> direct = TakeLog();
    const auto spectrum = D.Spectra[9]; // the raw reads (slot 1 takes a random sample of them)

    D.BlockIndex = 1;
    D.Spectra[9].fill(0);
    Mailbox box;
    D.StartReader([&box](const TReadCycle &c) { box.Put(c); });
    EXPECT_FALSE(D.RequestRead() && D.RequestRead()); // one read at a time
    for (int i = 0; i < Reads; ++i) {
        if (i > 0) {
            ASSERT_TRUE(D.RequestRead());
        }
        EXPECT_GE(D.ApplyDeliveredRead(box.Take()), 0);
    }
    D.StopReader();
    EXPECT_EQ(TakeLog(), direct);
    ASSERT_TRUE(testsupport::WordsAre(D.Spectra[9], 2, 1024, [&](int ch) { return spectrum[std::size_t(ch)]; }));
}

TEST_F(ComDataReader, AReadFinishedBeforeAClearOrDisconnectIsNotApplied)
{
    Connect(0, 40);
    Acquire();
    D.BlockIndex = 0;
    const TReadCycle before = D.TransactReadCycle(D.CurrentPlan());
    ASSERT_EQ(before.Bytes, 1024);
    ASSERT_EQ(D.ClearMeas(1), 0);
    EXPECT_EQ(D.ApplyReadCycle(before), 0);
    for (int k : {1, 8, 9})
        EXPECT_EQ(D.Spectra[std::size_t(k)][100], 0) << k;

    const TReadCycle late = D.TransactReadCycle(D.CurrentPlan());
    ASSERT_TRUE(late.Read);
    D.DisconnectMca();
    EXPECT_EQ(D.ApplyReadCycle(late), 0);
}

// Replies later than the time-out, by a part or a multiple of it: a block read either fails or
// holds the instrument's own counts of that block, never those of another.
class ComDataLateReply : public ComDataReader, public ::testing::WithParamInterface<double> {};

TEST_P(ComDataLateReply, EveryBlockReadFailsOrHoldsItsOwnBlock)
{
    constexpr int16_t Timeout = 50; // half of it late still fails on a loaded machine
    constexpr int Pause = 8; // the shortest link pause the monitor sets
    Connect(Pause, Timeout);
    Acquire();
    const std::vector<int32_t> memory = Sim.Counts(Inst);
    const auto checkRead = [&](int i) {
        const TReadCycle c = D.TransactReadCycle(D.CurrentPlan());
        if (!c.Read || c.Bytes != 1024)
            return false;
        EXPECT_TRUE(testsupport::WordsAre(c.Words, c.Block == 0 ? 2 : 0, 256,
                                          [&](int w) { return memory[std::size_t(c.Block * 256 + w)]; }))
            << "block " << c.Block << " read " << i;
        return true;
    };
    // Every block reply comes GetParam() time-outs after the client's time-out has ended.
    Sim.InjectFault(Inst, mcasim::PastTimeout(Timeout, GetParam(), 'R'));
    D.BlockIndex = 0;
    int failed = 0;
    for (int i = 0; i < 6; ++i)
        failed += checkRead(i) ? 0 : 1;
    EXPECT_GT(failed, 0); // the fault reached the reads
    // Once the instrument answers in time again, the reads hold their own blocks.
    Sim.ClearFaults(Inst);
    int good = 0;
    for (int i = 6; i < 12; ++i)
        good += checkRead(i) ? 1 : 0;
    EXPECT_GE(good, 4);
}

INSTANTIATE_TEST_SUITE_P(TimesTheTimeOut, ComDataLateReply, ::testing::Values(0.5, 1.0, 2.0, 3.0),
                         [](const auto &param) { return "x" + std::to_string(int(param.param * 10)); });

} // namespace
