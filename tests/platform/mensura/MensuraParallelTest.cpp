/*
 * MensuraParallelTest.cpp - the worker pool the search spreads its cluster fits over, and
 * searches run from several threads at once (also built with ThreadSanitizer).
 */
#include "Parallel.h"
#include "PeakFinder.h"
#include "SyntheticSpectrum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace mensura_test;

namespace {

// Every index runs exactly once, whether one caller or several share the pool, and a call made
// from inside a piece of work (as a search inside a search would) finishes too.
TEST(MensuraParallel, EveryIndexRunsOnceForEveryCaller)
{
    constexpr int Callers = 4;
    constexpr size_t Count = 2000;
    std::vector<std::vector<std::atomic<int>>> runs(Callers);
    for (auto& r : runs)
        r = std::vector<std::atomic<int>>(Count);
    std::vector<std::thread> callers;
    for (int c = 0; c < Callers; ++c)
        callers.emplace_back([&, c] {
            mensura::ParallelFor(Count, [&](size_t i) {
                if (i % 500 == 0) {
                    std::atomic<int> inner{0};
                    mensura::ParallelFor(10, [&](size_t) { ++inner; });
                    EXPECT_EQ(inner.load(), 10);
                }
                ++runs[c][i];
            });
        });
    for (std::thread& t : callers)
        t.join();
    for (int c = 0; c < Callers; ++c)
        for (size_t i = 0; i < Count; ++i)
            ASSERT_EQ(runs[c][i].load(), 1) << "caller " << c << " index " << i;
}

// A failing piece does not stop the others, and its exception reaches the caller once they end.
TEST(MensuraParallel, ExceptionReachesTheCallerAfterTheRestRan)
{
    std::atomic<int> done{0};
    EXPECT_THROW(mensura::ParallelFor(100,
                                      [&](size_t i) {
                                          if (i == 7)
                                              throw std::runtime_error("piece 7");
                                          ++done;
                                      }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 99);
    // The pool serves the next call as before.
    std::atomic<int> again{0};
    mensura::ParallelFor(50, [&](size_t) { ++again; });
    EXPECT_EQ(again.load(), 50);
}

// The same scintillator spectrum searched on three threads at once gives, on each, exactly the
// peaks a search on its own gives.
TEST(MensuraParallel, ConcurrentSearchesMatchASearchAlone)
{
    const auto counts = SpectrumFile("nai-y88-own-width.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const mensura::FinderSettings s = Settings(8192, 20, 8152, 3.0, 183.0);
    const std::vector<mensura::Peak> alone = mensura::FindPeaks(counts.data(), s);
    ASSERT_GT(alone.size(), 5u);
    std::vector<std::vector<mensura::Peak>> got(3);
    std::vector<std::thread> searches;
    for (auto& g : got)
        searches.emplace_back([&] { g = mensura::FindPeaks(counts.data(), s); });
    for (std::thread& t : searches)
        t.join();
    for (const auto& g : got) {
        ASSERT_EQ(g.size(), alone.size());
        for (size_t k = 0; k < g.size(); ++k) {
            EXPECT_EQ(g[k].Centroid, alone[k].Centroid);
            EXPECT_EQ(g[k].Net, alone[k].Net);
            EXPECT_EQ(g[k].NetErr, alone[k].NetErr);
            EXPECT_EQ(g[k].Fwhm, alone[k].Fwhm);
        }
    }
}

} // namespace
