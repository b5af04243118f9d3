// SpcFileTextTest.cpp - the text spectrum file: the one-column and ten-column forms byte for
// byte, the mode names and dead time, reading back the one-column form (CR LF and LF), and the
// files the reader refuses.
#include "TextFile.h"
#include "SpcFileTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace spctest;

namespace {

// Lines end in CR LF, and the banner is followed by one blank line.
const std::string Banner = "    -------<<  MADE IN ORVANE  >>-------\r\n\r\n";
// The 57 spaces are followed by ReportTime, zero-padded: 2024, 1, 2, 3, 4, 5 prints as
// 2024/01/02,03:04:05.
const std::string ReportLine = std::string(57, ' ') + "Report,2024/01/02,03:04:05\r\n";
// A ten-column row prints a channel before First as eleven spaces, which is wider than the
// nine-character count cells.
const std::string Blank11 = "           ";

hal::DateTimeParts ReportTime()
{
    hal::DateTimeParts t;
    t.Year = 2024;
    t.Month = 1;
    t.Day = 2;
    t.Hour = 3;
    t.Minute = 4;
    t.Second = 5;
    return t;
}

hal::SlotSettings PhaSlot()
{
    // Live 90 and real 100 give the header's dead time of 10. PhaChannels and McsChannels differ
    // from the four channels written, so read-back tests can show that the channel count comes
    // from End ch.
    hal::SlotSettings s;
    hal::SetText(s.Signature, "Orvane");
    hal::SetText(s.Comment, "Kivo:test");
    s.StartYear = 2005;
    s.StartMonth = 9;
    s.StartDay = 16;
    s.StartHour = 14;
    s.StartMinute = 3;
    s.StartSecond = 7;
    s.LiveTime = 90;
    s.RealTime = 100;
    s.PresetTime = 1000;
    s.Mode = 1;
    s.PhaChannels = 4096;
    s.McsChannels = 1024;
    return s;
}

std::vector<int32_t> Spectrum()
{
    // Channel 1 is 0 to show that zero counts are still printed. From channel 4 on, the count is i
    // * 100, so channel 8190 holds 819000.
    std::vector<int32_t> c(hal::MaxChannels, 0);
    c[0] = 5;
    c[1] = 0;
    c[2] = 12;
    c[3] = 7;
    for (int i = 4; i < hal::MaxChannels; ++i)
        c[std::size_t(i)] = i * 100;
    return c;
}

// End is exclusive: first 0 and end 4 write channels 0..3, and the header says End ch,3. The file
// name and report time are fixed, and the dead time is taken from the slot.
std::string Encode(const hal::SlotSettings &s, bool header, bool oneColumn, bool numbers, int first, int end)
{
    hal::TextFileOptions o;
    o.Header = header;
    o.OneColumn = oneColumn;
    o.ChannelNumbers = numbers;
    o.First = first;
    o.End = end;
    const auto c = Spectrum();
    return hal::EncodeTextSpectrum(s, c.data(), o, "spec.asc", ReportTime(), hal::TextDeadTime(s));
}

// The written one-column file of the first example: header, title and four 13-character lines.
const std::string OneColumnFile = Banner + ReportLine +
                                  "MCA Data File,spec.asc\r\n"
                                  "Comment,Kivo:test\r\n"
                                  "Date,2005/09/16,14:03:07\r\n"
                                  "Live Time,90,Real Time,100,Preset time,1000,Dead Time,10,(%),Mode,PHA\r\n"
                                  "Spectrum Data,Start ch,0,End ch,3\r\n"
                                  "  chn  ,  data\r\n"
                                  "   0,       5\r\n"
                                  "   1,       0\r\n"
                                  "   2,      12\r\n"
                                  "   3,       7\r\n";

} // namespace

TEST(SpcFileText, OneColumnFileByteForByte)
{
    // This covers the header, one column and channel numbers over channels 0..3.
    EXPECT_EQ(Encode(PhaSlot(), true, true, true, 0, 4), OneColumnFile);
}

TEST(SpcFileText, DataFormsByteForByte)
{
    // The ten-column title labels each column with a channel's place within its row, 0..9.
    const std::string title = "  chn  ,         0,         1,         2,         3,         4,         5,         6,"
                              "         7,         8,         9\r\n";
    struct Case {
        const char *Name;
        bool OneColumn, Numbers;
        int First, End;
        std::string Data;
    };
    // With First 3, the row still starts at channel 0, and channels 0..2 are blank cells. End 13
    // stops the second row, labelled 10, at channel 12. End 10 fills exactly one row, and an empty
    // line follows it.
    const Case cases[] = {
        {"one column without numbers", true, false, 0, 4, "       5\r\n       0\r\n      12\r\n       7\r\n"},
        {"ten columns from channel 3", false, true, 3, 13,
         title + "   0," + Blank11 + "," + Blank11 + "," + Blank11 + ",        7,      400,      500,      600,"
                 "      700,      800,      900\r\n"
                 "  10,     1000,     1100,     1200\r\n"},
        {"ten columns without numbers, whole rows", false, false, 0, 10,
         "        5,        0,       12,        7,      400,      500,      600,      700,      800,      900\r\n"
         "\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Encode(PhaSlot(), false, c.OneColumn, c.Numbers, c.First, c.End), c.Data) << c.Name;
}

TEST(SpcFileText, HeaderNamesTheModeAndOmitsAnImpossibleRange)
{
    struct Case {
        int16_t Mode, Kind;
        const char *Tail;
    };
    // Mode 1 prints PHA whatever the kind. Mode 2 with kind 0, 1 or 2 prints MCSS, MCSR or RMCS.
    // An unknown kind, or mode 0, prints an empty name.
    const Case cases[] = {{1, 2, ",Mode,PHA\r\n"}, {2, 0, ",Mode,MCSS\r\n"}, {2, 1, ",Mode,MCSR\r\n"},
                          {2, 2, ",Mode,RMCS\r\n"}, {2, 7, ",Mode,\r\n"},    {0, 0, ",Mode,\r\n"}};
    for (const Case &c : cases) {
        auto s = PhaSlot();
        s.Mode = c.Mode;
        s.McsKind = c.Kind;
        const std::string text = Encode(s, true, true, true, 0, 4);
        // Prefixing "(%)" anchors the match to the end of the times line.
        const std::string timesLine = "(%)" + std::string(c.Tail);
        EXPECT_NE(text.find(timesLine), std::string::npos) << c.Mode << "/" << c.Kind;
    }
    // A negative First drops the Spectrum Data line but still writes data from channel 0.
    const std::string negative = Encode(PhaSlot(), true, true, true, -1, 4);
    EXPECT_EQ(negative.find("Spectrum Data"), std::string::npos);
    EXPECT_NE(negative.find("  chn  ,  data\r\n   0,       5\r\n"), std::string::npos); // channels from 0 only
    // End 9000 is cut at the last channel, so only channels 8190 and 8191 are written.
    const std::string tooFar = Encode(PhaSlot(), false, true, true, 8190, 9000);
    EXPECT_EQ(tooFar, "  chn  ,  data\r\n8190,  819000\r\n8191,  819100\r\n");
}

TEST(SpcFileText, ANeverStartedSpectrumHasAnEmptyDateThatReadsBackAsNone)
{
    auto s = PhaSlot();
    // All start fields being zero marks a spectrum that was never started.
    s.StartYear = s.StartMonth = s.StartDay = s.StartHour = s.StartMinute = s.StartSecond = 0;
    const std::string text = Encode(s, true, true, true, 0, 4);
    EXPECT_NE(text.find("\r\nComment,Kivo:test\r\nDate,\r\nLive Time,90,"), std::string::npos) << text;
    const auto r = hal::DecodeTextSpectrum(text, hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::TextReadStatus::Ok);
    EXPECT_FALSE(hal::HasStartDate(r.Settings));
    EXPECT_EQ(r.Settings.LiveTime, 90);
    // Started, the date is printed as it always was.
    EXPECT_NE(Encode(PhaSlot(), true, true, true, 0, 4).find("\r\nDate,2005/09/16,14:03:07\r\n"), std::string::npos);
}

TEST(SpcFileText, DeadTimeFromTheTimes)
{
    // The cases fit (real - live) * 100 / real, truncated and held to 0..100, with 0 when real is
    // 0. For example, 2/3 gives 100 / 3 = 33, 120/100 gives -20 and is held to 0, and -50/100
    // gives 150 and is held to 100.
    const std::tuple<int32_t, int32_t, int> cases[] = {
        {90, 100, 10}, {0, 0, 0}, {100, 0, 0}, {120, 100, 0}, {0, 100, 100}, {2, 3, 33}, {-50, 100, 100}};
    for (auto [live, real, dead] : cases) {
        hal::SlotSettings s;
        s.LiveTime = live;
        s.RealTime = real;
        EXPECT_EQ(hal::TextDeadTime(s), dead) << live << "/" << real;
    }
}

TEST(SpcFileText, OneColumnFileReadsBackWithCrLfOrLf)
{
    auto lf = OneColumnFile;
    // Each pass removes the CR of the first CR LF left, so only LF line ends remain.
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    // The base differs in every field the file carries, so each check below proves that the value
    // came from the file. The file's End ch gives PhaChannels 4, not the base's 4096.
    hal::SlotSettings base = PhaSlot();
    hal::SetText(base.Comment, "from the set-up");
    base.StartYear = 1;
    base.LiveTime = base.RealTime = base.PresetTime = 0;
    base.Mode = 2;
    for (const std::string &text : {OneColumnFile, lf}) {
        const auto r = hal::DecodeTextSpectrum(text, base);
        ASSERT_EQ(r.Status, hal::TextReadStatus::Ok) << r.Reason;
        const auto &s = r.Settings;
        EXPECT_EQ(hal::GetText(s.Comment), "Kivo:test");
        EXPECT_EQ(s.StartYear, 2005);
        EXPECT_EQ(s.StartMonth, 9);
        EXPECT_EQ(s.StartDay, 16);
        EXPECT_EQ(s.StartHour, 14);
        EXPECT_EQ(s.StartMinute, 3);
        EXPECT_EQ(s.StartSecond, 7);
        EXPECT_EQ(s.LiveTime, 90);
        EXPECT_EQ(s.RealTime, 100);
        EXPECT_EQ(s.PresetTime, 1000);
        EXPECT_EQ(s.Mode, 1);
        EXPECT_EQ(s.PhaChannels, 4);
        EXPECT_EQ(r.Channels, 4);
        // Channel 4 must be 0, so channels past the file's range are cleared rather than taken
        // from anywhere else.
        EXPECT_EQ(std::vector<int32_t>(r.Counts.begin(), r.Counts.begin() + 5), (std::vector<int32_t>{5, 0, 12, 7, 0}));
        EXPECT_EQ(r.Counts.size(), std::size_t(hal::MaxChannels));
    }
}

TEST(SpcFileText, ModeCommentAndMcsSizeReadBack)
{
    auto s = PhaSlot();
    s.Mode = 2;
    s.McsKind = 2;
    hal::SetText(s.Comment, "Cs-137 check, 10 cm");
    // In MCS mode, End 256 reads back as McsChannels 256. Counts[255] is 25500 from Spectrum's i *
    // 100.
    const auto r = hal::DecodeTextSpectrum(Encode(s, true, true, true, 0, 256), hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::TextReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Settings.Mode, 2);
    EXPECT_EQ(r.Settings.McsKind, 2);
    EXPECT_EQ(r.Settings.McsChannels, 256);
    EXPECT_EQ(r.Settings.PhaChannels, 0);
    EXPECT_EQ(hal::GetText(r.Settings.Comment), "Cs-137 check"); // up to the ','
    EXPECT_EQ(r.Counts[255], 25500);
    EXPECT_EQ(r.Counts[256], 0);
}

TEST(SpcFileText, RefusedFilesSayWhy)
{
    // This is a valid header up to the times line, and the cases below append variants to it.
    const std::string head = Banner + ReportLine +
                             "MCA Data File,x.asc\r\nComment,c\r\nDate,2005/09/16,14:03:07\r\n"
                             "Live Time,1,Real Time,2,Preset time,3,Dead Time,0,(%),Mode,PHA\r\n";
    // The reader must refuse each of these: ten-column data, an End ch outside 0..8191, a missing
    // End ch, no header, one column without numbers, and an empty file.
    const std::pair<const char *, std::string> cases[] = {
        {"ten-column data", Encode(PhaSlot(), true, false, true, 0, 20)},
        {"End ch 99999", head + "Spectrum Data,Start ch,0,End ch,99999\r\n  chn  ,  data\r\n   0,       1\r\n"},
        {"End ch 8192", head + "Spectrum Data,Start ch,0,End ch,8192\r\n  chn  ,  data\r\n"},
        {"End ch -1", head + "Spectrum Data,Start ch,0,End ch,-1\r\n  chn  ,  data\r\n"},
        {"no End ch", head + "Spectrum Data\r\n  chn  ,  data\r\n"},
        {"no header", "  chn  ,  data\r\n   0,       5\r\n"},
        {"one column without numbers", Encode(PhaSlot(), true, true, false, 0, 4)},
        {"empty", ""},
    };
    for (const auto &[name, text] : cases) {
        const auto r = hal::DecodeTextSpectrum(text, PhaSlot());
        EXPECT_EQ(r.Status, hal::TextReadStatus::BadFormat) << name;
        // Each refusal must also give a reason.
        EXPECT_FALSE(r.Reason.empty()) << name;
    }
    // The largest channel count passes, and a short file leaves the rest of the channels 0.
    const auto big = hal::DecodeTextSpectrum(head + "Spectrum Data,Start ch,0,End ch,8191\r\n  chn  ,  data\r\n"
                                                    "   0,  99\r\n   1,-4\r\n   2,\r\n",
                                             PhaSlot());
    ASSERT_EQ(big.Status, hal::TextReadStatus::Ok) << big.Reason;
    EXPECT_EQ(big.Settings.PhaChannels, 8192);
    EXPECT_EQ(big.Counts[0], 99);
    EXPECT_EQ(big.Counts[1], -4);
    EXPECT_EQ(big.Counts[2], 0);
    EXPECT_EQ(big.Counts[8191], 0);
}

TEST(SpcFileText, WriteAndReadThroughFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.v2.asc"));
    // The file is pre-filled with 100000 bytes so that the shorter write must truncate it.
    ASSERT_TRUE(WriteAll(path, QByteArray(100000, 'q'))); // a longer old file is replaced whole
    hal::TextFileOptions o;
    // Since the bytes must equal OneColumnFile, the default options have to give a header, one
    // column with numbers, and First 0.
    o.End = 4;
    const auto c = Spectrum();
    // The dead time of 10 is passed explicitly, matching live 90 against real 100.
    ASSERT_TRUE(hal::WriteTextSpectrum(path, PhaSlot(), c.data(), o, ReportTime(), 10));
    const QByteArray bytes = ReadAll(path);
    std::string expected = OneColumnFile;
    // The title line carries only the file's name, two dots and all, without its folder. The 8
    // replaced characters are the length of "spec.asc".
    expected.replace(expected.find("spec.asc"), 8, "run.v2.asc");
    EXPECT_EQ(bytes.toStdString(), expected);

    const auto r = hal::ReadTextSpectrum(path, hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::TextReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Counts[2], 12);
    // A missing file reports OpenFailed, which is distinct from BadFormat.
    EXPECT_EQ(hal::ReadTextSpectrum(dir.filePath(QStringLiteral("missing.asc")), hal::SlotSettings{}).Status,
              hal::TextReadStatus::OpenFailed);
    // Writing into a folder that does not exist must return false.
    EXPECT_FALSE(hal::WriteTextSpectrum(dir.filePath(QStringLiteral("no/dir/x.asc")), PhaSlot(), c.data(), o,
                                        ReportTime(), 0));
}
