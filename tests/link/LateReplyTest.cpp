// The link against an instrument whose replies come after the time-out: every block read either
// fails or holds its own block, and a late block reply is never decoded as a status. Blocks carry
// the simulator's count pattern (channel number + 1), so block k is told from block k - 1.
#include "LinkFixture.h"
#include "UDPUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reply time-out of 100 ms: the late-reply horizon of 200 ms covers replies up to two time-outs
// late; later ones come while the next command is under way.
class LateReplyTest : public LinkFixture, public ::testing::WithParamInterface<double> {
protected:
    LateReplyTest() : LinkFixture(mcasim::Model::Quissa, 0.0, true) { Timeout = 100; }

    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_EQ(Kivo_Meas_Mode(Module, 2), 1); // PHA: block 1 brings the times in words 0 and 1
    }

    // Reads the block; a success must hold exactly that block.
    bool ReadBlock(int32_t block)
    {
        std::vector<int32_t> data(256, -7);
        const int32_t result = Kivo_PHA_Read(Module, block, data.data());
        if (result < 0) {
            EXPECT_EQ(result, -3) << "block " << block;
            ++Failed;
            return false;
        }
        EXPECT_EQ(result, 1024) << "block " << block;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t channel = (block - 1) * 256 + i;
            const int32_t expected = block == 1 && i < 2 ? 0 : channel + 1;
            if (data[static_cast<std::size_t>(i)] != expected) {
                ADD_FAILURE() << "block " << block << " holds channel " << data[static_cast<std::size_t>(i)] - 1
                              << " at word " << i;
                break;
            }
        }
        return true;
    }

    // A status read either fails or decodes the instrument's own 8-byte status.
    void ReadStatus()
    {
        int32_t live = -1, real = -1;
        int16_t dead = -1;
        const int32_t state = Kivo_Mca_Status(Module, &live, &real, &dead);
        if (state < 0) {
            EXPECT_EQ(state, -3);
            return;
        }
        EXPECT_EQ(state, 0);
        EXPECT_EQ(UDPModule->ReplyText.size(), 8u);
        EXPECT_EQ(live, 0); // the frozen instrument never ran
        EXPECT_EQ(real, 0);
    }

    int Failed = 0;
};

TEST_P(LateReplyTest, OneLateBlockAmongPromptOnes)
{
    mcasim::Fault late = mcasim::PastTimeout(Timeout, GetParam(), 'R');
    late.Count = 1;
    Sim.InjectFault(Inst, late);
    int held = 0;
    for (int32_t block = 1; block <= 6; ++block) {
        held += ReadBlock(block);
        ReadStatus();
    }
    EXPECT_EQ(Failed, 1);
    EXPECT_EQ(held, 5);
    EXPECT_EQ(ReadBlock(7), true); // back to block after block: the late reply was dropped
}

TEST_P(LateReplyTest, EveryBlockLate)
{
    Sim.InjectFault(Inst, mcasim::PastTimeout(Timeout, GetParam(), 'R'));
    for (int32_t block = 1; block <= 2; ++block) {
        EXPECT_FALSE(ReadBlock(block));
        ReadStatus();
    }
    EXPECT_FALSE(ReadBlock(3));
    EXPECT_FALSE(ReadBlock(4)); // two in a row: the first late reply does not pass for the second
    Sim.ClearFaults(Inst);
    ReadBlock(5); // may fail: the late reply to block 4 can come with this one's own
    EXPECT_TRUE(ReadBlock(6));
    EXPECT_TRUE(ReadBlock(7));
}

INSTANTIATE_TEST_SUITE_P(TimesTheTimeout, LateReplyTest, ::testing::Values(0.5, 1.0, 2.0, 3.0),
                         [](const ::testing::TestParamInfo<double> &late) {
                             return "LateBy" + std::to_string(static_cast<int>(late.param * 10)) + "Tenths";
                         });

} // namespace
