// SpcPointerTest.cpp - the pointer-to-channel mapping of the plot and the right button's cursor
// step, as tables of pointer columns and the channels they must give.
#include "SpcPointer.h"

#include <gtest/gtest.h>

using namespace halmon;

namespace {

// One table row: a pointer column X in a paint box Width pixels wide, a view of ViewWidth channels
// from Start over MemSize channels, and the channel PointerChannel must give.
struct PointerCase {
    const char *What;
    int X, Width;
    int32_t Start, ViewWidth, MemSize;
    int32_t Channel; // -1: the column is ignored
};

// The expected channels fit Start + trunc(X * ViewWidth / (Width - 3)), held at MemSize - 1. For
// example, column 100 gives 100 * 4096 / 442 = 926, and column 1 of a 4-pixel box gives 1024,
// which is held at 1023.
TEST(PointerChannel, MapsColumnsToChannels)
{
    const PointerCase cases[] = {
        // A 4096-channel view in a paint box 445 pixels wide.
        {"left edge", 0, 445, 0, 4096, 4096, 0},
        {"column 100", 100, 445, 0, 4096, 4096, 926},
        {"last valid column", 442, 445, 0, 4096, 4096, 4095},
        {"first column past the plot", 443, 445, 0, 4096, 4096, -1},
        {"negative column", -1, 445, 0, 4096, 4096, -1},
        {"beyond the memory is held at the last channel", 100, 445, 3900, 4096, 4096, 4095},
        {"view start added", 221, 445, 1000, 512, 4096, 1000 + 256},
        {"plot 3 pixels wide has no columns", 0, 3, 0, 1024, 1024, -1},
        {"plot 4 pixels wide: column 0", 0, 4, 0, 1024, 1024, 0},
        {"plot 4 pixels wide: column 1", 1, 4, 0, 1024, 1024, 1023},
        {"view start below 0 counts as 0", 0, 445, -20, 1024, 1024, 0},
        {"empty view", 10, 445, 0, 0, 1024, -1},
    };
    // Each row streams its What text, so a failure names the case.
    for (const auto &c : cases)
        EXPECT_EQ(PointerChannel(c.X, c.Width, c.Start, c.ViewWidth, c.MemSize), c.Channel) << c.What;
}

// One CursorStep row: the click column, the paint box width, the view, the old cursor and the
// memory size, followed by the expected cursor, the view start and whether the start changed.
struct StepCase {
    const char *What;
    int X, Width;
    int32_t Start, ViewWidth, Cursor, MemSize;
    int32_t NewCursor, NewStart;
    bool Moved;
};

// The scrolled starts fit new cursor - ViewWidth / 2, held at 0. For example, 999 - 256 = 743 and
// 512 - 256 = 256, while 99 - 256 falls below 0 and gives 0.
TEST(CursorStep, StepsTowardsTheClickAndScrollsTheView)
{
    // W = 445, N = 4096, S = 0, C = 2048: the cursor's column is trunc(2048 * 443 / 4096) = 221.
    const StepCase cases[] = {
        {"click on the cursor's column", 221, 445, 0, 4096, 2048, 4096, 2048, 0, false},
        {"click left of the cursor", 100, 445, 0, 4096, 2048, 4096, 2047, 0, false},
        {"click right of the cursor", 300, 445, 0, 4096, 2048, 4096, 2049, 0, false},
        {"on the cursor's column within 5 pixels of the left edge", 0, 445, 0, 4096, 4, 4096, 3, 0, false},
        {"cursor at channel 0 stays there", 0, 445, 0, 512, 0, 4096, 0, 0, false},
        {"left out of the view scrolls half a view back", 0, 445, 1000, 512, 1000, 4096, 999, 743, true},
        {"scroll back stops at channel 0", 0, 445, 100, 512, 100, 4096, 99, 0, true},
        {"right out of the view scrolls half a view on", 444, 445, 0, 512, 511, 4096, 512, 256, true},
        {"on the cursor's column within 6 pixels of the right edge", 442, 445, 0, 512, 511, 4096, 512, 256, true},
        {"last channel is kept", 444, 445, 3584, 512, 4095, 4096, 4095, 3584, false},
    };
    for (const auto &c : cases) {
        // All three result fields are checked for each row, so a wrong start or StartMoved flag
        // fails even when the cursor is right.
        const CursorStepResult r = CursorStep(c.X, c.Width, c.Start, c.ViewWidth, c.Cursor, c.MemSize);
        EXPECT_EQ(r.Cursor, c.NewCursor) << c.What;
        EXPECT_EQ(r.Start, c.NewStart) << c.What;
        EXPECT_EQ(r.StartMoved, c.Moved) << c.What;
    }
}

} // namespace
