// The link against an instrument whose replies come after the time-out, and against a give-up
// that lands just as a block read is sent: every block read either fails or holds its own block,
// and a late block reply is never decoded as a status. Blocks carry the simulator's count pattern
// (channel number + 1), so block k is told from block k - 1.
#include "BlockWords.h"
#include "LinkFixture.h"
#include "UDPUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Block reads of a PHA instrument with the count pattern.
class PatternBlockTest : public LinkFixture {
protected:
    PatternBlockTest() : LinkFixture(mcasim::Model::Quissa, 0.0, true) {}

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
        EXPECT_TRUE(testsupport::WordsAre(data, 0, 256, [block](int i) {
            return block == 1 && i < 2 ? 0 : (block - 1) * 256 + i + 1;
        })) << "block " << block;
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

// A reply time-out of 100 ms: the late-reply horizon of 200 ms covers replies up to two time-outs
// late; later ones come while the next command is under way.
class LateReplyTest : public PatternBlockTest, public ::testing::WithParamInterface<double> {
protected:
    LateReplyTest() { Timeout = 100; }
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

// Passes every datagram on, and gives the link up just as the one with the given bytes has been
// sent: where another thread's give-up lands when it comes during that send. Its reply is still
// on its way at the next look for replies already queued (one that does not wait): that look
// finds nothing.
class GiveUpOnSend final : public udp::ITransport {
public:
    GiveUpOnSend(std::unique_ptr<udp::ITransport> inner, std::string bytes)
        : Inner(std::move(inner)), Bytes(std::move(bytes))
    {
    }
    void SendTo(const udp::Endpoint &to, const uint8_t *data, std::size_t length) override
    {
        Inner->SendTo(to, data, length);
        if (std::string(reinterpret_cast<const char *>(data), length) == Bytes) {
            OnItsWay = true;
            Kivonet_Give_Up(1);
        }
    }
    std::optional<std::size_t> ReceiveFrom(const udp::Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                           std::chrono::microseconds wait) override
    {
        if (wait.count() == 0 && std::exchange(OnItsWay, false))
            return std::nullopt;
        return Inner->ReceiveFrom(peer, buffer, capacity, wait);
    }

private:
    std::unique_ptr<udp::ITransport> Inner;
    std::string Bytes;
    bool OnItsWay = false;
};

using GiveUpResetTest = PatternBlockTest;

// Given up as block 2's request goes out, the read fails at once; its reply still comes (at once,
// late within the time-out, or never), and after the give-up ends every read holds its own block.
TEST_F(GiveUpResetTest, AfterTheGiveUpEndsEveryBlockReadHoldsItsOwnBlock)
{
    const struct {
        const char *Name;
        mcasim::Fault Reply; // of block 2's request (the next block read), once
    } cases[] = {
        {"prompt reply", mcasim::Fault{}},
        {"reply late within the time-out", mcasim::Fault{mcasim::FaultKind::Delay, 1, TimeoutMs / 2, 0, 'R'}},
        {"no reply", mcasim::Fault{mcasim::FaultKind::Silence, 1, 0, 0, 'R'}},
    };
    udp::UdpClient &client = UDPModule->UDPClient;
    client.SetTransport(std::make_unique<GiveUpOnSend>(client.SetTransport(nullptr), "$R2;"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(ReadBlock(1));
        if (c.Reply.Kind != mcasim::FaultKind::None)
            Sim.InjectFault(Inst, c.Reply);
        std::vector<int32_t> data(256, -7);
        EXPECT_EQ(Kivo_PHA_Read(Module, 2, data.data()), -3);
        EXPECT_EQ(data[0], -7); // nothing taken
        EXPECT_EQ(Kivonet_Give_Up(0), 0);
        for (int32_t block = 3; block <= 6; ++block) {
            EXPECT_TRUE(ReadBlock(block));
            ReadStatus();
        }
        EXPECT_EQ(Failed, 0);
    }
}

} // namespace
