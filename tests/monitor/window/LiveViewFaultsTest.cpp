// LiveViewFaultsTest.cpp - the monitor's live view against a simulated instrument whose replies
// are lost, duplicated, cut short and held back until the next one, all at once, as the
// simulator's fault options inject them: the displayed spectrum never holds counts of another
// block, and once every block has been read it equals the instrument's memory.
#include "MainFormFixture.h"
#include "Options.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <iterator>
#include <numeric>
#include <vector>

using namespace halmon;

namespace {

class LiveViewFaults : public MainFormFixture {};

constexpr mcasim::FaultKind Kinds[] = {mcasim::FaultKind::Silence, mcasim::FaultKind::Duplicate,
                                       mcasim::FaultKind::Short, mcasim::FaultKind::LateReply};

TEST_F(LiveViewFaults, TheDisplayedSpectrumIsTheInstrumentsUnderEveryFaultAtOnce)
{
    constexpr int Channels = 1024; // four blocks
    // A model without the zero/gain correction, so the display shows the counts as read; the
    // monitor's shortest link pause.
    WriteInf(mcasim::Model::Quorra, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = Channels;
        s.ReadInterval = 2;
        s.RefreshInterval = 20;
        s.LinkTimeout = 40;
        s.LinkWait = 8;
    });
    StartForms(1);
    ASSERT_EQ(ComData->Connected, 1);
    ASSERT_EQ(ComData->LiveChannels(), Channels);
    for (const mcasim::Fault &f :
         mcasim::SharedFaults({mcasim::FaultOption("--lost", "8"), mcasim::FaultOption("--duplicate", "8"),
                               mcasim::FaultOption("--short", "100:8"), mcasim::FaultOption("--held", "8")}))
        Sim.InjectFault(Inst, f);

    // Start, again while a lost or held reply leaves the instrument stopped.
    for (int tries = 0; tries < 10 && !Sim.State(Inst).Acquiring; ++tries) {
        MainForm->Button15->click();
        ASSERT_TRUE(WaitForCommands(10000));
    }
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    Sim.AdvanceClock(60); // the counts; the clock stands still from here on
    const std::vector<int32_t> counts = Sim.Counts(Inst);
    ASSERT_GE(counts.size(), std::size_t(Channels));
    ASSERT_GT(std::accumulate(counts.begin() + 2, counts.begin() + Channels, int64_t(0)), 0);

    // Until it was read again, a channel shows the cleared memory of the start; once read, the
    // instrument's count there. Anything else came from another block or from a status reply.
    std::vector<int> before;
    for (mcasim::FaultKind k : Kinds)
        before.push_back(Sim.FaultsApplied(Inst, k));
    auto everyFaultCame = [&](int times) {
        for (std::size_t k = 0; k < std::size(Kinds); ++k)
            if (Sim.FaultsApplied(Inst, Kinds[k]) < before[k] + times)
                return false;
        return true;
    };
    int misplaced = 0, firstBad = -1;
    auto displayed = [&] {
        bool all = true;
        for (int ch = 2; ch < Channels; ++ch) { // channels 0 and 1 hold the times
            const int32_t shown = ComData->Spectra[1][std::size_t(ch)];
            if (shown == counts[std::size_t(ch)])
                continue;
            all = false;
            if (shown != 0 && misplaced++ == 0)
                firstBad = ch;
        }
        return all;
    };
    // Every fault came more than once while the counts were read (each lost or held reply costs
    // the link's late-reply horizon, a quarter of a second or more).
    const bool done = WaitFor([&] { return displayed() && everyFaultCame(2); }, 60000);
    EXPECT_EQ(misplaced, 0) << "first at channel " << firstBad;
    EXPECT_TRUE(done);
    for (std::size_t k = 0; k < std::size(Kinds); ++k)
        EXPECT_GE(Sim.FaultsApplied(Inst, Kinds[k]) - before[k], 2) << "fault kind " << int(Kinds[k]);
}

} // namespace
