// RoiMcsCodecTest.cpp - the ROI-MCS page record (ROIMCS.INF), the ROI-MCS data file and the ROI
// file: golden images, round trips and hostile input.
#include "RoiFile.h"
#include "RoiMcsFile.h"
#include "SpcFile.h"
#include "TrendPageRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a signed little-endian 16-bit value from the image, low byte first: the bytes 0x00 0x04 at
// offset 54 give 1024, and 0xFF 0xFF give -1 through the int16_t cast. Le32 builds a 32-bit value
// the same way from four bytes.
int16_t Le16(const std::array<uint8_t, 1024> &b, std::size_t at) { return int16_t(b[at] | b[at + 1] << 8); }
int32_t Le32(const std::array<uint8_t, 1024> &b, std::size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Pins the default record to fixed byte offsets, so any shift of a field in the encoder fails here
// at the offset it moved.
TEST(TrendPageRecord, DefaultImageHasTheShortBlockLayout)
{
    const auto b = hal::EncodeTrendRecord(hal::TrendDefaults("Orvane"));
    ASSERT_EQ(b.size(), 1024u);
    EXPECT_EQ(std::memcmp(b.data(), "Orvane\0", 7), 0);
    EXPECT_EQ(Le16(b, 50), 1);     // instrument number
    EXPECT_EQ(Le16(b, 54), 1024);  // points
    // Copies the four bytes with memcpy instead of casting the pointer, because offset 68 need not
    // be aligned for a float.
    float energyB;
    std::memcpy(&energyB, b.data() + 68, 4);
    EXPECT_EQ(energyB, 0.5f);
    EXPECT_EQ(Le16(b, 694), 1);    // mode
    EXPECT_EQ(Le16(b, 700), 1);
    EXPECT_EQ(Le32(b, 704), 1000); // preset time
    EXPECT_EQ(Le16(b, 730), 99);
    EXPECT_EQ(Le16(b, 756), 1024);
    EXPECT_EQ(Le16(b, 760), 1);
    EXPECT_EQ(Le16(b, 762), 1);
    EXPECT_EQ(Le16(b, 764), 1);
    EXPECT_EQ(std::memcmp(b.data() + 774, "Kivo:", 5), 0);
    // The default peak stop channel is six below the 1024 points, so 1018.
    EXPECT_EQ(Le16(b, 846), 1024 - 6); // peak stop channel
    EXPECT_EQ(b[864], '0');            // clear mode: Continue
    EXPECT_EQ(std::memcmp(b.data() + 871, "0000", 4), 0);
    EXPECT_EQ(b[895], '0');
    EXPECT_EQ(b[960], '0');
    EXPECT_EQ(Le16(b, 961), 1);
    EXPECT_EQ(Le32(b, 967), 300);
    EXPECT_EQ(Le32(b, 971), 1000);
    EXPECT_EQ(b[987], 10);             // Colors[10]
    EXPECT_EQ(b[989], '0');
    EXPECT_EQ(Le16(b, 991), 6);
    EXPECT_EQ(b[1023], 0);
    // A step file header is recognised by the spectrum reader as the short-block layout.
    EXPECT_TRUE(hal::IsShortBlockHeader(b.data()));
}

// Bytes 76 and 1001 belong to no decoded field, yet they must come back unchanged after a decode
// and an encode. The decoder therefore has to keep the whole image, not only the fields it reads.
TEST(TrendPageRecord, FieldsAndUninterpretedBytesSurviveARoundTrip)
{
    auto image = hal::EncodeTrendRecord(hal::TrendDefaults("Orvane"));
    image[76] = 0x5A;   // reserved words the window never interprets
    image[1001] = 0x77;
    hal::TrendPageRecord r;
    ASSERT_TRUE(hal::DecodeTrendRecord(image.data(), image.size(), r));
    r.Preset = 65000;
    r.Count = 8192;
    r.RoiLow[16] = 100;
    r.RoiHigh[16] = 8191;
    r.RoiColor[99] = 16;
    r.ClearMode = '1';
    r.TickInterval = 450;
    r.LiveTime = 123456;
    // SavePath is given 70 characters and comes back with 63. FileName is given 20 letters and
    // comes back with its first 15. Text longer than a field is cut to what the field holds.
    hal::SetText(r.SavePath, std::string(70, 'p'));
    hal::SetText(r.FileName, "abcdefghijklmnopqrst");
    const auto again = hal::EncodeTrendRecord(r);
    EXPECT_EQ(again[76], 0x5A);
    EXPECT_EQ(again[1001], 0x77);
    hal::TrendPageRecord back;
    ASSERT_TRUE(hal::DecodeTrendRecord(again.data(), again.size(), back));
    EXPECT_EQ(back.Preset, 65000);
    EXPECT_EQ(back.Count, 8192);
    EXPECT_EQ(back.RoiHigh[16], 8191);
    EXPECT_EQ(back.RoiColor[99], 16);
    EXPECT_EQ(back.ClearMode, '1');
    EXPECT_EQ(back.TickInterval, 450);
    EXPECT_EQ(back.LiveTime, 123456);
    EXPECT_EQ(hal::GetText(back.SavePath).size(), 63u);
    EXPECT_EQ(hal::GetText(back.FileName), "abcdefghijklmno");
    // Encoding the decoded record must give back the same 1024 bytes, field for field and byte for
    // byte.
    EXPECT_EQ(hal::EncodeTrendRecord(back), again);
    // One byte short of 1024 is refused.
    EXPECT_FALSE(hal::DecodeTrendRecord(again.data(), 1023, back)); // short: refused, record kept
}

// Builds a page with a fixed start of 2026/03/04 05:06:07, a preset of 10 and a count of 3. Each
// ROI number k is used as the array index as it stands.
hal::TrendPageRecord PageWithRois(std::initializer_list<std::tuple<int, int, int>> rois)
{
    hal::TrendPageRecord p = hal::TrendDefaults("Orvane");
    p.StartYear = 2026;
    p.StartMonth = 3;
    p.StartDay = 4;
    p.StartHour = 5;
    p.StartMinute = 6;
    p.StartSecond = 7;
    p.Preset = 10;
    p.Count = 3;
    for (auto [k, lo, hi] : rois) {
        p.RoiLow[std::size_t(k)] = int16_t(lo);
        p.RoiHigh[std::size_t(k)] = int16_t(hi);
    }
    return p;
}

// Of ROIs 3, 7 and 17, only 3 and 7 appear in the text. ROI numbers are written with two digits
// and channels with four. The step values are indexed by ROI number minus one: step0[2]=55 is ROI
// 3 and step0[6]=-4 is ROI 7, giving the line "0000,55,-4".
TEST(RoiMcsFile, GoldenTextAndRoundTrip)
{
    hal::TrendPageRecord p = PageWithRois({{3, 100, 200}, {7, 1000, 1200}, {17, 1, 2}});
    const int32_t step0[16] = {0, 0, 55, 0, 0, 0, -4};
    const QByteArray text = hal::RoiMcsHeaderText(p) + hal::RoiMcsStepLine(p, 0, step0);
    EXPECT_EQ(text, QByteArray("ROIMCS DATA\r\n"
                               "Start:2026/03/04 05:06:07\r\n"
                               "Preset:10 , Measure of number:3 , Data mode:NET\r\n"
                               "<ROI>\r\n"
                               "03,0100 - 0200\r\n"
                               "07,1000 - 1200\r\n"
                               "No.,3,7\r\n"
                               "0000,55,-4\r\n"));
    // The same text is decoded once with CRLF line ends and once with bare LF, and both must read
    // alike.
    for (bool lf : {false, true}) {
        QByteArray in = text;
        if (lf)
            in.replace("\r\n", "\n");
        const auto r = hal::DecodeRoiMcsFile(in);
        ASSERT_EQ(r.Status, hal::RoiMcsReadStatus::Ok) << r.Reason;
        EXPECT_EQ(r.Data.Start.Year, 2026);
        EXPECT_EQ(r.Data.Start.Second, 7);
        EXPECT_EQ(r.Data.Preset, 10);
        EXPECT_EQ(r.Data.RoiMode, 0);
        ASSERT_EQ(r.Data.Rois, 2); // renumbered 1, 2 in file order
        EXPECT_EQ(r.Data.RoiLow[1], 1000);
        EXPECT_EQ(r.Data.RoiHigh[1], 1200);
        ASSERT_EQ(r.Data.Rows.size(), 1u);
        // Count is taken from the rows actually present, not from the header's "Measure of
        // number".
        EXPECT_EQ(r.Data.Count, 1); // the rows the file holds, not the header's 3
        EXPECT_EQ(r.Data.Rows[0][0], 55);
        EXPECT_EQ(r.Data.Rows[0][1], -4);
    }
}

// Four header lines plus sixteen ROI lines make twenty, so the "No." line is the twenty-first. ROI
// 16 has high channel 16*10+5=165 and step value v[15]=15000.
TEST(RoiMcsFile, SixteenRoisPutTheNoLineOnLine21)
{
    hal::TrendPageRecord p = PageWithRois({});
    for (int k = 1; k <= 16; ++k) {
        p.RoiLow[std::size_t(k)] = int16_t(k * 10);
        p.RoiHigh[std::size_t(k)] = int16_t(k * 10 + 5);
    }
    int32_t v[16];
    for (int i = 0; i < 16; ++i)
        v[i] = i * 1000;
    const auto r = hal::DecodeRoiMcsFile(hal::RoiMcsHeaderText(p) + hal::RoiMcsStepLine(p, 0, v));
    ASSERT_EQ(r.Status, hal::RoiMcsReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Data.Rois, 16);
    EXPECT_EQ(r.Data.RoiHigh[15], 165);
    EXPECT_EQ(r.Data.Rows.at(0)[15], 15000);
}

TEST(RoiMcsFile, ModesEmptyRoiSetAndHostileFiles)
{
    hal::TrendPageRecord p = PageWithRois({});
    p.RoiMode = 1;
    // With no ROIs and a null value array, the header ends in a bare "No." line and the step line
    // holds only its number, 0000.
    const QByteArray none = hal::RoiMcsHeaderText(p) + hal::RoiMcsStepLine(p, 0, nullptr);
    EXPECT_TRUE(none.endsWith("No.\r\n0000\r\n"));
    EXPECT_TRUE(none.contains("Data mode:GROSS"));
    auto r = hal::DecodeRoiMcsFile(none);
    ASSERT_EQ(r.Status, hal::RoiMcsReadStatus::Ok);
    EXPECT_EQ(r.Data.Rois, 0);
    EXPECT_EQ(r.Data.RoiMode, 1);

    // Lowercase "net" is read as mode 1, the same as GROSS.
    QByteArray lower = hal::RoiMcsHeaderText(PageWithRois({{1, 1, 2}}));
    lower.replace("Data mode:NET", "Data mode:net");
    EXPECT_EQ(hal::DecodeRoiMcsFile(lower).Data.RoiMode, 1);

    // Not ours, no "No." line, huge and fractional numbers, short data lines.
    EXPECT_NE(hal::DecodeRoiMcsFile("hello\r\n").Status, hal::RoiMcsReadStatus::Ok);
    // Twenty ROI lines with no "No." line after them must not decode.
    QByteArray noNo("ROIMCS DATA\nStart:x\nPreset:1 , Measure of number:1 , Data mode:NET\n<ROI>\n");
    for (int i = 0; i < 20; ++i)
        noNo += "01,0001 - 0002\n";
    EXPECT_NE(hal::DecodeRoiMcsFile(noNo).Status, hal::RoiMcsReadStatus::Ok);
    // A year of 99999999999, a high channel of 99999, a value of 99999999999 and a value of 2.5
    // each read as 0. The short line "0001" still counts as a row, with its missing value 0.
    const QByteArray odd("ROIMCS DATA\nStart:99999999999/x\nPreset:1e9 , Measure of number:-5 , Data mode:NET\n"
                         "<ROI>\n01,0001 - 99999\n02,0003 - 0004\nNo.,1,2\n0000,99999999999,2.5\n0001\n");
    r = hal::DecodeRoiMcsFile(odd);
    ASSERT_EQ(r.Status, hal::RoiMcsReadStatus::Ok);
    EXPECT_EQ(r.Data.Start.Year, 0);
    EXPECT_EQ(r.Data.RoiHigh[0], 0);
    ASSERT_EQ(r.Data.Rows.size(), 2u);
    EXPECT_EQ(r.Data.Rows[0][0], 0);
    EXPECT_EQ(r.Data.Rows[1][1], 0);
}

// Colours run over n%17, so from 0 to 16. The high channels start at byte 200, where the low byte
// of RoiHigh[0] is 7.
TEST(RoiFile, RoundTripOfAll99RoisAndElementZero)
{
    hal::SlotSettings s;
    for (int n = 0; n < hal::RoiCount; ++n) {
        s.RoiLow[std::size_t(n)] = int16_t(n * 10);
        s.RoiHigh[std::size_t(n)] = int16_t(n * 10 + 7);
        s.RoiColor[std::size_t(n)] = int16_t(n % 17);
    }
    const QByteArray bytes = hal::EncodeRoiFile(s);
    ASSERT_EQ(bytes.size(), 600);
    EXPECT_EQ(uint8_t(bytes[200]), 7); // element 0 of the right channels
    hal::SlotSettings back;
    EXPECT_EQ(hal::DecodeRoiFile(bytes, back), 600);
    EXPECT_EQ(back.RoiLow, s.RoiLow);
    EXPECT_EQ(back.RoiHigh, s.RoiHigh);
    EXPECT_EQ(back.RoiColor, s.RoiColor);
}

// A low channel below 0, a high channel above 8191, or a low channel above the high one makes the
// ROI undefined, with both channels 0. Colours are clamped into 0..16: -3 gives 0 and 400 gives
// 16.
TEST(RoiFile, HostileValuesBecomeUndefinedRoisAndClampedColours)
{
    hal::SlotSettings s;
    s.RoiLow[1] = -5;   s.RoiHigh[1] = 10;
    s.RoiLow[2] = 10;   s.RoiHigh[2] = 8192;
    s.RoiLow[3] = 300;  s.RoiHigh[3] = 200;
    s.RoiLow[4] = 0;    s.RoiHigh[4] = 8191; // the whole range stays
    s.RoiColor[5] = -3; s.RoiColor[6] = 400;
    hal::SlotSettings back;
    hal::DecodeRoiFile(hal::EncodeRoiFile(s), back);
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(back.RoiLow[std::size_t(n)], 0) << n;
        EXPECT_EQ(back.RoiHigh[std::size_t(n)], 0) << n;
    }
    EXPECT_EQ(back.RoiHigh[4], 8191);
    EXPECT_EQ(back.RoiColor[5], 0);
    EXPECT_EQ(back.RoiColor[6], 16);

    // A short file fills only the leading part; the rest keeps its values.
    hal::SlotSettings part;
    part.RoiHigh[50] = 77;
    // Of 201 bytes, 200 are taken. ROI 50's high channel lies beyond them, so it keeps the 77 it
    // had before the decode.
    EXPECT_EQ(hal::DecodeRoiFile(hal::EncodeRoiFile(s).left(201), part), 200);
    EXPECT_EQ(part.RoiHigh[50], 77);
}

} // namespace
