// The view commands' arithmetic: zoom, scale steps, cursor moves at the view's edges, jump target.
#include "ComUnit.h"
#include "ViewMath.h"

#include <gtest/gtest.h>

namespace halmon {
namespace {

TEST(ViewMath, ExpandAndCompressKeepTheViewInsideTheMemory)
{
    // Each case runs one command on a view and a memory size, and gives the start and width the
    // view must have afterwards.
    struct Case {
        const char *What;
        bool Expand;
        ViewSpan View;
        int32_t Cursor, Mem;
        ViewSpan Want;
    } cases[] = {
        {"expand centres on the cursor", true, {0, 1024}, 300, 1024, {44, 512}},
        {"expand at the left edge starts at 0", true, {0, 1024}, 10, 1024, {0, 512}},
        {"expand at the right edge ends at the memory", true, {0, 1024}, 1020, 1024, {512, 512}},
        {"expand stops at 64", true, {100, 64}, 130, 1024, {98, 64}},
        {"compress doubles around the cursor", false, {200, 256}, 300, 1024, {44, 512}},
        {"compress stops at the memory size", false, {0, 1024}, 512, 1024, {0, 1024}},
        {"compress of 4096 in 8192", false, {4096, 4096}, 8000, 8192, {0, 8192}},
        {"a view wider than a small memory shrinks to it", false, {0, 4096}, 100, 512, {0, 512}},
        {"a memory below 64 still shows 64", true, {0, 128}, 10, 16, {0, 64}},
        {"a memory above 8192 ends at 8192", false, {0, 8192}, 9000, 20000, {0, 8192}},
    };
    for (const Case &c : cases) {
        const ViewSpan v = c.Expand ? ExpandView(c.View, c.Cursor, c.Mem) : CompressView(c.View, c.Cursor, c.Mem);
        EXPECT_EQ(v.Start, c.Want.Start) << c.What;
        EXPECT_EQ(v.Width, c.Want.Width) << c.What;
        // These bounds are checked for every case, so any memory size, even 20000, must give a
        // view inside channels 0 to 8192.
        EXPECT_GE(v.Start, 0) << c.What;
        EXPECT_LE(v.Start + v.Width, 8192) << c.What;
    }
}

TEST(ViewMath, ScaleStepsStopAtTheirLimits)
{
    TComData d;
    d.SetDefaults();
    // The limits below rely on the default table: its entry 17 is 50 and its entry 34 is 2e7.
    EXPECT_DOUBLE_EQ(d.VfsTable[17], 50.0);
    EXPECT_DOUBLE_EQ(d.VfsTable[34], 2e7);
    ScaleState log;
    log.Linear = false;
    log.LogDecades = 2;
    // In log mode the decade count falls to no less than 1, rises to no more than 11, and
    // FullScale follows that count.
    log = ScaleStep(log, -1, d.VfsTable);
    EXPECT_EQ(log.LogDecades, 1);
    log = ScaleStep(log, -1, d.VfsTable);
    EXPECT_EQ(log.LogDecades, 1);
    EXPECT_DOUBLE_EQ(log.FullScale, 1.0);
    for (int i = 0; i < 20; ++i)
        log = ScaleStep(log, +1, d.VfsTable);
    EXPECT_EQ(log.LogDecades, 11);
    EXPECT_DOUBLE_EQ(log.FullScale, 11.0);

    ScaleState lin;
    lin.VfsStep = 18;
    // In linear mode VfsStep stops at 17 going down and at 34 going up, and FullScale is the table
    // value at that step.
    lin = ScaleStep(lin, -1, d.VfsTable);
    lin = ScaleStep(lin, -1, d.VfsTable);
    EXPECT_EQ(lin.VfsStep, 17);
    EXPECT_DOUBLE_EQ(lin.FullScale, 50.0);
    for (int i = 0; i < 30; ++i)
        lin = ScaleStep(lin, +1, d.VfsTable);
    EXPECT_EQ(lin.VfsStep, 34);
    EXPECT_DOUBLE_EQ(lin.FullScale, 2e7);
    EXPECT_EQ(lin.LogDecades, DefaultLogDecades); // the other type's setting is left alone
}

TEST(ViewMath, CursorMovesAtTheViewsEdges)
{
    // Each case gives a cursor channel to check, the view and the memory size, and the cursor,
    // view start and scroll flag that should result.
    struct Case {
        const char *What;
        bool Left;
        int32_t Ch;
        ViewSpan View;
        int32_t Mem;
        CursorMove Want;
    } cases[] = {
        {"inside the view nothing scrolls", true, 150, {100, 256}, 1024, {150, 100, false}},
        {"one left of the start scrolls", true, 99, {100, 256}, 1024, {99, 0, true}},
        {"far left is centred", true, 500, {600, 256}, 1024, {500, 372, true}},
        {"below 0 holds at 0", true, -1, {0, 256}, 1024, {0, 0, false}},
        {"right inside the view", false, 355, {100, 256}, 1024, {355, 100, false}},
        {"one right of the end scrolls", false, 356, {100, 256}, 1024, {356, 228, true}},
        {"scrolling right ends at the memory", false, 1000, {100, 256}, 1024, {1000, 768, true}},
        {"the last channel stays the last", false, 1024, {768, 256}, 1024, {1023, 768, false}},
        {"beyond 8192 holds at the last channel", false, 99999, {0, 8192}, 8192, {8191, 0, false}},
    };
    for (const Case &c : cases) {
        const CursorMove m = c.Left ? CursorToLeft(c.Ch, c.View) : CursorToRight(c.Ch, c.View, c.Mem);
        EXPECT_EQ(m.Cursor, c.Want.Cursor) << c.What;
        EXPECT_EQ(m.Start, c.Want.Start) << c.What;
        EXPECT_EQ(m.StartMoved, c.Want.StartMoved) << c.What;
    }
}

TEST(ViewMath, JumpChannelReadsChannelsAndEnergies)
{
    // Each case gives the typed text, the three calibration coefficients and the channel expected,
    // or none.
    struct Case {
        const char *Text;
        float A, B, C;
        std::optional<int32_t> Want;
    } cases[] = {
        {"512", 0, 1, 0, 512},
        {"661.7", 0, 0.5f, 0, 1323},
        {"661.7", 0, 0, 0, std::nullopt},         // no calibration: no channel
        {"0.0", 0, 0, 0, std::nullopt},           // 0/0
        {"abc", 0, 1, 0, std::nullopt},
        {"", 0, 1, 0, std::nullopt},
        {"100.0", 0.0001f, 0.5f, 1, 190},         // quadratic root
        {"1e30", 0, 1, 0, 1000000000},            // held, never undefined
        {"-5", 0, 1, 0, -5},                      // the cursor move holds it at 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(JumpChannel(c.Text, c.A, c.B, c.C), c.Want) << c.Text;
}

} // namespace
} // namespace halmon
