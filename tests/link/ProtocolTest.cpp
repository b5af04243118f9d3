// Table tests of the wire encoders and reply decoders and of the zero/gain correction.
#include "Protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace halnet;

namespace {

std::string Datagram(char letter, std::optional<int32_t> argument)
{
    char buffer[CommandBufferSize];
    std::memset(buffer, 'Z', sizeof buffer); // stale bytes must not leak into the datagram
    if (argument)
        WriteCommand(buffer, letter, *argument);
    else
        WriteCommand(buffer, letter);
    const std::size_t length = FrameCommand(buffer);
    EXPECT_EQ(buffer[length], '\0');
    return std::string(buffer, length);
}

TEST(CommandEncoding, Datagrams)
{
    struct Case {
        char Letter;
        std::optional<int32_t> Argument;
        const char *Bytes;
    } cases[] = {
        {'L', 66, "$L66;"}, {'G', std::nullopt, "$G;"}, {'R', 3, "$R3;"}, {'L', 4095, "$L4095;"},
        {'M', 0, "$M0;"},   {'x', -12, "$x-12;"},        {'P', 65535, "$P65535;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Datagram(c.Letter, c.Argument), c.Bytes) << c.Letter;
}

TEST(CommandEncoding, TextArgumentFillsTheBufferExactly)
{
    char buffer[CommandBufferSize];
    const std::string text(MaxCommandArgument, '7');
    WriteCommand(buffer, 'q', text.c_str());
    const std::size_t length = FrameCommand(buffer);
    EXPECT_EQ(length, CommandBufferSize - 1);
    EXPECT_EQ(std::string(buffer, length), "$q" + text + ";");
}

TEST(CommandEncoding, MemorySizeAndDwellCodes)
{
    struct SizeCase {
        int32_t Channels;
        bool FullResolution;
        int32_t Code;
    } sizes[] = {{512, false, 4},    {1024, false, 8},  {2048, false, 16}, {4096, false, 32}, {8192, false, 64},
                 {16384, false, 128}, {32768, false, 0}, {512, true, 32},  {16384, true, 32}, {3000, false, -1},
                 {3000, true, -1},   {0, false, -1}};
    for (const SizeCase &c : sizes)
        EXPECT_EQ(MemorySizeCode(c.Channels, c.FullResolution), c.Code) << c.Channels << " " << c.FullResolution;

    struct DwellCase {
        int32_t Unit, Digit, Code;
    } dwells[] = {{0, 0, 0}, {8, 5, 0}, {0, 5, 133}, {6, 1, 225}, {1, 1, 145}, {7, 9, 249}};
    for (const DwellCase &c : dwells)
        EXPECT_EQ(DwellCode(c.Unit, c.Digit), c.Code) << c.Unit << "," << c.Digit;
}

TEST(StatusDecoding, PhaFields)
{
    struct Case {
        std::vector<uint8_t> Reply;
        int16_t StateBefore;
        int32_t Real, Live;
        int16_t Dead, State;
    } cases[] = {
        {{'A', 'x', 0x00, 0x01, 0x00, 0x00, 0x00, 0x80}, 0, 256, 128, 50, 1},
        {{'D', 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}, 1, 0, 5, 0, 0},         // real 0: dead 0
        {{'D', 0, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x14}, 1, 10, 20, 0, 0},       // live > real: dead 0
        {{'?', 0, 0x00, 0x00, 0x03, 0x00, 0x00, 0x02}, 1, 3, 2, 33, 1},        // truncated; state kept
        {{'A', 0, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56}, 0, 0xFFFFFF, 0x123456, 92, 1},
    };
    for (const Case &c : cases) {
        const PhaStatus s = DecodePhaStatus(c.Reply.data(), c.StateBefore);
        EXPECT_EQ(s.Real, c.Real);
        EXPECT_EQ(s.Live, c.Live);
        EXPECT_EQ(s.DeadPercent, c.Dead);
        EXPECT_EQ(s.State, c.State);
    }
}

TEST(StatusDecoding, McsProgress)
{
    // Sweep number 3, sweep length W 258 (0x0102), sweep count 2, remaining V 16:
    // count = W x 2 = 516, position = W - V = 242, progress = 3 x W - count + position + 1 = 501.
    const auto reply = [](uint8_t flag) { return std::vector<uint8_t>{flag, 0, 3, 0x01, 0x02, 2, 0x00, 0x10}; };
    struct Case {
        uint8_t Flag;
        int32_t CountBefore, PositionBefore;
        bool Stopped;
        int32_t Progress, Count, Position;
        int16_t State;
    } cases[] = {
        {'A', 0, 0, false, 501, 516, 242, 1},
        {'A', 0, 0, true, 501, 516, 242, 1},
        {'D', 0, 0, true, 501, 242 - 516 + 1, -1, 0}, // stopped: the count restarts from the position
        {'D', 0, 0, false, 516, 516, -1, 0},
        {'A', 77, -1, false, 77, 77, -1, 1},          // no sweep in progress: the count as it was
        {'D', 77, -1, true, 77, 77, -1, 0},
        {'?', 0, 5, false, 516, 516, 242, 1},         // unknown flag keeps the state
    };
    for (const Case &c : cases) {
        const auto bytes = reply(c.Flag);
        const McsStatus s = DecodeMcsStatus(bytes.data(), c.CountBefore, c.PositionBefore, c.Stopped, 1);
        EXPECT_EQ(s.Progress, c.Progress) << c.Flag << c.Stopped;
        EXPECT_EQ(s.Count, c.Count) << c.Flag << c.Stopped;
        EXPECT_EQ(s.Position, c.Position) << c.Flag << c.Stopped;
        EXPECT_EQ(s.State, c.State) << c.Flag << c.Stopped;
    }
}

TEST(BlockDecoding, CopiesWhatArrivedAndZeroesTheRest)
{
    const std::vector<int32_t> words{7, -1, 0x01020304, 42};
    const auto *bytes = reinterpret_cast<const uint8_t *>(words.data());
    std::vector<int32_t> destination(4, 99);
    CopyBlock(bytes, 16, destination.data(), 4);
    EXPECT_EQ(destination, words);
    destination.assign(4, 99);
    CopyBlock(bytes, 6, destination.data(), 4); // one word and half of the next
    EXPECT_EQ(destination[0], 7);
    EXPECT_EQ(destination[1], 0xFFFF);
    EXPECT_EQ(destination[2], 0);
    EXPECT_EQ(destination[3], 0);
    destination.assign(4, 99);
    CopyBlock(bytes, 16, destination.data(), 2); // a longer reply fills only the block
    EXPECT_EQ(destination, (std::vector<int32_t>{7, -1, 99, 99}));
}

// A 4096-channel spectrum whose channel i holds i + 1000.
std::vector<int32_t> Ramp()
{
    std::vector<int32_t> s(SpectrumChannels);
    for (int i = 0; i < SpectrumChannels; ++i)
        s[i] = i + 1000;
    return s;
}

TEST(ZeroGain, Shift)
{
    auto s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), 0, 4096), 0);
    auto expected = Ramp();
    expected[0] = expected[1] = 0;
    EXPECT_EQ(s, expected);

    s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), 3, 4096), 0);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[3], 0); // the old channel 0, cleared before the shift
    EXPECT_EQ(s[5], 1002);
    EXPECT_EQ(s[4095], 4092 + 1000);

    s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), -3, 4096), 0);
    EXPECT_EQ(s[0], 1003);
    EXPECT_EQ(s[4092], 4095 + 1000);
    EXPECT_EQ(s[4093], 0);
    EXPECT_EQ(s[4094], 0);
    EXPECT_EQ(s[4095], 0);

    s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), 256, 4096), 0);
    EXPECT_EQ(s[255], 0);
    EXPECT_EQ(s[258], 1002);

    s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), -7, 1024), -7); // compressed: the result is the shift
    EXPECT_EQ(s[0], 1007 + 1008 + 1009 + 1010);

    s = Ramp();
    EXPECT_EQ(ZeroGainCorrect(s.data(), 2, 8192), -1); // not a compressible size; the shift stays
    EXPECT_EQ(s[4095], 4093 + 1000);
}

TEST(ZeroGain, Compression)
{
    struct Case {
        int32_t MemorySize;
        std::vector<int32_t> Group; // the channels of output channel 1 (input channels factor..)
        int32_t Sum;
    } cases[] = {
        {512, {1, 1, 1, 1, 1, 1, 1, 2}, 9},
        {1024, {5, 6, 7, 8}, 26},
        {2048, {100, -1}, 99},
        // 2^22 + 1 eight times: 2^25 + 8, which a single-precision sum would round to 2^25 + 8 ± 4.
        {512, std::vector<int32_t>(8, (1 << 22) + 1), (1 << 25) + 8},
        {512, std::vector<int32_t>(8, 0x7FFFFFFF), 0x7FFFFFFF}, // held at the largest count
        {2048, {-3, 0}, -2}, // the sum plus 0.5 truncated toward zero, as before
    };
    for (const Case &c : cases) {
        std::vector<int32_t> u(SpectrumChannels, 1);
        const int factor = SpectrumChannels / c.MemorySize;
        std::copy(c.Group.begin(), c.Group.end(), u.begin() + factor);
        EXPECT_EQ(ZeroGainCorrect(u.data(), 0, c.MemorySize), 0);
        EXPECT_EQ(u[1], c.Sum) << c.MemorySize;
        EXPECT_EQ(u[0], factor - 2) << c.MemorySize; // channels 0 and 1 were cleared before summing
        EXPECT_EQ(u[2], factor) << c.MemorySize;
        for (int i = c.MemorySize; i < SpectrumChannels; ++i)
            ASSERT_EQ(u[i], 0) << i;
    }
}

TEST(ByteOrder, ReverseBytes)
{
    EXPECT_EQ(HostSwapsBytes(), 0); // every build host here is least significant byte first
    EXPECT_EQ(ReverseBytes(int32_t(0x01020304)), int32_t(0x04030201));
    EXPECT_EQ(ReverseBytes(int32_t(-2)), int32_t(0xFEFFFFFF));
    EXPECT_EQ(ReverseBytes(int16_t(0x0102)), int16_t(0x0201));
    EXPECT_EQ(ReverseBytes(int16_t(-99)), int16_t(0x9DFF));
}

} // namespace
