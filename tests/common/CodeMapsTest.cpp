// The one-way traffic maps and the MCS kind of old headers.
#include "CodeMaps.h"

#include <gtest/gtest.h>

namespace hal {
namespace {

TEST(CodeMaps, TrafficMapsGoOneWayAtATime)
{
    const struct {
        int Pause, Level;
    } pairs[] = {{8, 0}, {16, 1}, {24, 2}, {32, 3}, {64, 4}, {128, 5}, {192, 6}};
    for (const auto &p : pairs) {
        EXPECT_EQ(TrafficLevelOfPause(p.Pause), p.Level);
        EXPECT_EQ(PauseOfTrafficLevel(p.Level), p.Pause);
    }
    // A pause of 0..6 ms is a pause, not a level; pauses off the list select the first level.
    for (int pause : {0, 1, 6, 7, 100, -8, 1000})
        EXPECT_EQ(TrafficLevelOfPause(pause), 0) << pause;
    for (int level : {-1, 7, 64})
        EXPECT_EQ(PauseOfTrafficLevel(level), 8) << level;
}

TEST(CodeMaps, McsKindCharactersReadAsNumbers)
{
    EXPECT_EQ(McsKindNumber('0'), 0);
    EXPECT_EQ(McsKindNumber('1'), 1);
    for (int16_t k : {0, 1, 2})
        EXPECT_EQ(McsKindNumber(k), k);
}

} // namespace
} // namespace hal
