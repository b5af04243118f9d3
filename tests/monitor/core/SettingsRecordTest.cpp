// SettingsRecordTest.cpp - the 1024-byte settings header: the defaults byte for byte against a
// golden file, a round trip that keeps every byte, the field offsets, short input and text fields.
#include "ComUnit.h"
#include "SlotSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// golden test then catches at its size check.
std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The fixture path is rooted at HAL_SOURCE_DIR, so the test finds the file whatever the working
// directory is.
std::vector<uint8_t> Golden() { return ReadFile(std::string(HAL_SOURCE_DIR) + "/tests/common/fixtures/HALMON_default.INF"); }

} // namespace

TEST(SettingsHeader, MonitorDefaultsEncodeToTheGoldenFile)
{
    // The data module is put on the heap because it carries the per-slot spectrum arrays.
    auto d = std::make_unique<halmon::TComData>();
    d->SetDefaults();
    const auto bytes = hal::EncodeHeader(d->McaSetup);
    const auto golden = Golden();
    // Checking the size first means the loop below may index both buffers up to golden.size().
    ASSERT_EQ(golden.size(), hal::SpcHeaderSize);
    // ASSERT stops at the first differing byte and names its offset.
    for (std::size_t i = 0; i < golden.size(); ++i)
        ASSERT_EQ(int(bytes[i]), int(golden[i])) << "offset " << i;
}

TEST(SettingsHeader, FieldsLieAtTheirOffsetsWithoutGaps)
{
    const auto layout = hal::HeaderLayout();
    // An unknown name gives -1, so a field missing from the layout shows up as a plain mismatch.
    auto offset = [&](const std::string &name) {
        for (auto &[n, o] : layout)
            if (n == name)
                return int(o);
        return -1;
    };
    // Offsets such as 1003, 1005 and 1013 are odd, so the fields are packed with no alignment
    // padding; "End" at 1024 is the header size.
    const std::pair<const char *, int> table[] = {
        {"McaNumber", 50}, {"EnergyA", 64}, {"RoiLow", 94}, {"RoiColor", 494}, {"Mode", 694}, {"PresetTime", 704},
        {"VerticalScale", 730}, {"EnergyUnit", 766}, {"Comment", 774}, {"PeakSensitivity", 838}, {"IpAddress", 872},
        {"McsChannels", 888}, {"Reserved10", 898}, {"LinkFlags", 966}, {"ColorIndex", 980}, {"ClearConfirm", 1002},
        {"LogDecades", 1003}, {"LinkWait", 1005}, {"LinkActive", 1009}, {"LinkTimeout", 1013}, {"SweepFactor", 1015},
        {"Thresh", 1019}, {"VerticalScroll", 1021}, {"Pad", 1022}, {"End", 1024}};
    for (auto [name, expected] : table)
        EXPECT_EQ(offset(name), expected) << name;
}

TEST(SettingsHeader, EveryByteSurvivesAReadAndAWrite)
{
    // The fixed seed makes the random headers the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        // Random bytes put values in fields that are far outside their usual ranges; the round
        // trip only holds if decoding keeps them as they are.
        std::array<uint8_t, hal::SpcHeaderSize> in{};
        for (auto &b : in)
            b = uint8_t(rng());
        hal::SlotSettings s;
        // DecodeHeader returns the number of bytes it consumed.
        EXPECT_EQ(hal::DecodeHeader(in.data(), in.size(), s), hal::SpcHeaderSize);
        EXPECT_EQ(hal::EncodeHeader(s), in);
    }
}

TEST(SettingsHeader, FieldsAtOddOffsetsAreLittleEndian)
{
    hal::SlotSettings s;
    // 0x0102 at offset 1003 must come out low byte first: 0x02, then 0x01.
    s.LogDecades = 0x0102;
    s.LinkWait = 0x0A0B0C0D;
    // -2 as a 16-bit two's complement value is 0xFFFE, which is written as 0xFE, 0xFF at 1013 and
    // 1014.
    s.LinkTimeout = -2;
    // 70000 does not fit in 16 bits, so the four bytes at 1015 must keep the full value.
    s.SweepFactor = 70000;
    s.Thresh = 4095;
    s.Pad = {0xAB, 0xCD};
    const auto b = hal::EncodeHeader(s);
    EXPECT_EQ(b[1003], 0x02);
    EXPECT_EQ(b[1004], 0x01);
    EXPECT_EQ((std::array<uint8_t, 4>{b[1005], b[1006], b[1007], b[1008]}), (std::array<uint8_t, 4>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(b[1013], 0xFE);
    EXPECT_EQ(b[1014], 0xFF);
    hal::SlotSettings back;
    hal::DecodeHeader(b.data(), b.size(), back);
    EXPECT_EQ(back.LinkWait, s.LinkWait);
    EXPECT_EQ(back.LinkTimeout, -2);
    EXPECT_EQ(back.SweepFactor, 70000);
    EXPECT_EQ(back.Thresh, 4095);
    EXPECT_EQ(back.Pad, s.Pad);
}

TEST(SettingsHeader, ShortInputLeavesTheUnreadFieldsAsTheyWere)
{
    hal::SlotSettings source;
    source.Mode = 2;          // offset 694
    source.PresetTime = 77;   // offset 704, beyond the cut
    source.Lld = 9;
    const auto b = hal::EncodeHeader(source);

    hal::SlotSettings s;
    s.PresetTime = 1000;
    s.Lld = 66;
    s.McsDwell = 100; // 698..699: only one byte of it is present
    // Only 699 bytes are given: Mode at 694 is read whole, while McsDwell at 698..699 is cut off
    // and keeps its value, as do PresetTime and Lld beyond the cut.
    EXPECT_EQ(hal::DecodeHeader(b.data(), 699, s), 699u);
    EXPECT_EQ(s.Mode, 2);
    EXPECT_EQ(s.PhaTimeUnit, 0);
    EXPECT_EQ(s.McsDwell, 100);
    EXPECT_EQ(s.PresetTime, 1000);
    EXPECT_EQ(s.Lld, 66);
}

TEST(SettingsHeader, TextFieldsAreCutAtACharacterBoundary)
{
    hal::SlotSettings s;
    // Comment spans 64 bytes (774 to 838), so 80 characters are cut to 63 and followed by a zero
    // byte.
    const std::string ascii(80, 'x');
    hal::SetText(s.Comment, ascii);
    EXPECT_EQ(hal::GetText(s.Comment), std::string(63, 'x'));
    EXPECT_EQ(s.Comment[63], 0);

    // 62 ASCII bytes then a two-byte character that would end at byte 64: it is dropped whole.
    hal::SetText(s.Comment, std::string(62, 'a') + "é");
    EXPECT_EQ(hal::GetText(s.Comment), std::string(62, 'a'));
    // 61 ASCII bytes plus the two-byte character make 63 bytes, so the character fits whole before
    // the terminator.
    hal::SetText(s.Comment, std::string(61, 'a') + "é");
    EXPECT_EQ(hal::GetText(s.Comment), std::string(61, 'a') + "é");

    // IpAddress has 16 bytes (872 to 888): the 15 characters and a terminator fit, and the
    // trailing 'x' is dropped.
    hal::SetText(s.IpAddress, "255.255.255.255x");
    EXPECT_EQ(hal::GetText(s.IpAddress), "255.255.255.255");
    hal::SetText(s.IpAddress, std::string_view()); // empty, without a data pointer
    // An empty view leaves the whole field zero-filled.
    EXPECT_EQ(std::string(s.IpAddress, sizeof s.IpAddress), std::string(sizeof s.IpAddress, '\0'));
}

TEST(SettingsHeader, MemoryChannelsFollowTheModeAndStopAt8192)
{
    hal::SlotSettings s;
    // In mode 1 the PHA count is used; in mode 2 the MCS count is used but capped at 8192, so
    // 60000 gives 8192 and 512 stays 512.
    s.PhaChannels = 1024;
    s.McsChannels = 60000;
    s.Mode = 1;
    EXPECT_EQ(hal::MemoryChannels(s), 1024);
    s.Mode = 2;
    EXPECT_EQ(hal::MemoryChannels(s), 8192);
    s.McsChannels = 512;
    EXPECT_EQ(hal::MemoryChannels(s), 512);
}
