// ReportTextTest.cpp - the report texts through a recording page sink, without a printer: the
// page set-up arithmetic, the count listing and the ROI report line by line (PHA and MCS slots,
// page breaks), the ROI net area, the clipboard count report byte for byte and the set-up page.
#include "PrintPage.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <functional>
#include <vector>

using namespace halmon;

namespace {

// Sink.Lines turns each text's Y into a line with this height, so it must equal the page's own
// LineHeight, which the first test checks.
constexpr int LineHeight = 93; // 8 points at 600 dpi: trunc(67 x 1.4)

// A PHA slot of 1024 channels. Channels 0 and 1 hold live time 90 and real time 100, giving dead
// time 10%. The comment and the file name carry % signs, which the expected texts show passing
// through unchanged. Now is fixed, so the report time is known. Src points into Counts and
// Settings of the same object.
struct Fixture {
    std::array<int32_t, hal::MaxChannels> Counts{};
    hal::SlotSettings Settings;
    TReportSource Src;
    hal::TRecordingSink Sink;
    hal::TPrintPage Page;

    explicit Fixture(int slot = 1)
    {
        Settings.Mode = 1;
        Settings.PhaChannels = 1024;
        Settings.PresetTime = 300;
        Settings.StartYear = 2025, Settings.StartMonth = 12, Settings.StartDay = 31;
        Settings.StartHour = 23, Settings.StartMinute = 59, Settings.StartSecond = 58;
        hal::SetText(Settings.Comment, "run %s %d (%)");
        Counts[0] = 90;
        Counts[1] = 100;
        Src.Slot = slot;
        Src.Counts = Counts.data();
        Src.Settings = &Settings;
        Src.SetupPresetTime = 300;
        Src.DataFileName = QStringLiteral("/data/%n%s.roi");
        Src.Now = {2026, 3, 4, 5, 6, 7, 0};
    }
    void Begin()
    {
        // SetupPrintPage reads the sink's page size, so a test that changes Sink.Height must do so
        // before Begin. The 12- and 10-line pages below depend on that order.
        Page.SetupPrintPage(Sink);
        Page.BeginDocument(Sink);
    }
    QStringList Lines() const
    {
        // Each recorded text becomes "page:line text", e.g. "1:02 …", which LineOf and PageOf
        // split again.
        QStringList out;
        for (const QString &l : Sink.Lines(LineHeight))
            out << l;
        return out;
    }
};

const QString Columns = QStringLiteral(
    " Ch  -   0  - -   1  - -   2  - -   3  - -   4  - -   5  - -   6  - -   7  - -   8  - -   9  -");

// For "1:02 text", LineOf takes the number after the colon in the first word (2), and PageOf takes
// the number before the colon (1).
int LineOf(const QString &line) { return line.section(u' ', 0, 0).section(u':', 1).toInt(); }
int PageOf(const QString &line) { return line.section(u':', 0, 0).toInt(); }

} // namespace

TEST(PrintPage, SetsUpAt600DpiAndPrintsCharactersAtTheFixedPitch)
{
    hal::TRecordingSink sink;
    hal::TPrintPage page;
    page.SetupPrintPage(sink);
    EXPECT_EQ(page.LineHeight, LineHeight);
    // Page height 6600 / 93 = 70 lines, less 3, gives 67.
    EXPECT_EQ(page.LinesPerPage, 6600 / LineHeight - 3);
    EXPECT_EQ(page.LeftMargin, 356);
    page.BeginDocument(sink);
    page.LineNo = 4;
    page.PrintTextLine(QStringLiteral("ab"));
    page.PrintText(QStringLiteral("whole"));
    ASSERT_EQ(sink.Texts.size(), 3u);
    EXPECT_EQ(sink.Texts[0].X, 356);
    // Texts are placed at a fixed character pitch from LeftMargin: the second lies 40 dots right
    // of the margin. Its Y is LineNo × LineHeight = 4 × 93.
    EXPECT_EQ(sink.Texts[1].X, 356 + 40);
    EXPECT_EQ(sink.Texts[1].Y, 4 * LineHeight);
    EXPECT_EQ(sink.Texts[2].Value, "whole");
}

TEST(CountListing, PhaSlotPrintsHeaderBlankLeadingChannelsAndPartialLastRow)
{
    Fixture f;
    for (int ch = 2; ch < 1024; ++ch)
        f.Counts[std::size_t(ch)] = ch * 3;
    f.Begin();
    PrintCountList(f.Page, f.Src, 5, 23);
    const QStringList expected = {
        "1:02 [ SPECTRUM DATA ]    Report  2026/03/04 05:06:07  MCA# 1",
        "1:03 Data File : /data/%n%s.roi",
        "1:04 Comment   : run %s %d (%) ",
        "1:05 Date      : 2025/12/31 23-59-58",
        "1:06 Live Time= 90        Real Time= 100       Preset time= 300       Dead Time= 10  (%)",
        "1:08 Spectrum Data:    Lch = 5       Hch = 23  ",
        "1:09 " + Columns,
        "1:10    0                                                    15       18       21       24       27",
        "1:11   10       30       33       36       39       42       45       48       51       54       57",
        "1:12   20       60       63       66       69",
    };
    EXPECT_EQ(f.Lines(), expected);
}

TEST(CountListing, SlotLabelsAndDeadTime)
{
    // Slot 0 is "FDD", 5 is "Calc" and 6 is "Mem". The other slots take the "MCA# n" form, or the
    // format passed in.
    EXPECT_EQ(SlotLabel(0), "FDD");
    EXPECT_EQ(SlotLabel(3), "MCA# 3");
    EXPECT_EQ(SlotLabel(5), "Calc");
    EXPECT_EQ(SlotLabel(6), "Mem");
    EXPECT_EQ(SlotLabel(1, "#%2d"), "# 1");
    const int32_t times[][2] = {{90, 100}, {0, 0}, {1, 3}};
    // Times are {live, real}. (100 − 90) / 100 gives 10%. A real time of 0 gives 0. {1, 3} gives
    // 66, so 2/3 is truncated, not rounded.
    EXPECT_EQ(DeadTimePercent(times[0]), 10);
    EXPECT_EQ(DeadTimePercent(times[1]), 0);
    EXPECT_EQ(DeadTimePercent(times[2]), 66);
}

// Every page repeats the header; no row is printed at or below the last line; every channel
// appears once and in order; the second document starts at the top again.
TEST(CountListing, PageBreaksRepeatTheHeaderAndEachDocumentStartsAtTheTop)
{
    Fixture f;
    for (int ch = 2; ch < 1024; ++ch)
        f.Counts[std::size_t(ch)] = ch;
    f.Sink.Height = 15 * LineHeight; // 12 lines per page
    f.Begin();
    ASSERT_EQ(f.Page.LinesPerPage, 12);
    PrintCountList(f.Page, f.Src, 0, 99);
    const QStringList lines = f.Lines();
    // pages counts header lines. expectRow is the next row start expected (0, 10, …, 90), so rows
    // must come in order, each exactly once.
    int pages = 0, expectRow = 0;
    for (const QString &l : lines) {
        const QString text = l.mid(5);
        if (text.startsWith(QStringLiteral("[ SPECTRUM DATA ]"))) {
            ++pages;
            EXPECT_EQ(LineOf(l), pages == 1 ? 2 : 1) << l.toStdString();
        }
        // A count row is one whose first four characters read as the expected row and whose fourth
        // character is a digit. The column header is excluded explicitly.
        if (text.size() > 4 && text.left(4).trimmed().toInt() == expectRow && text != Columns &&
            text.at(3).isDigit()) {
            EXPECT_LT(LineOf(l), 12) << l.toStdString();
            EXPECT_EQ(PageOf(l), pages);
            expectRow += 10;
        }
    }
    EXPECT_EQ(expectRow, 100);
    EXPECT_EQ(pages, 4); // rows 0, 10 on page 1; three rows on each page after it
    EXPECT_EQ(f.Sink.Page, 4);

    hal::TRecordingSink second;
    f.Page.BeginDocument(second);
    PrintCountList(f.Page, f.Src, 0, 9);
    ASSERT_FALSE(second.Texts.empty());
    EXPECT_EQ(second.Texts.front().Y, 2 * LineHeight);
}

namespace {

Fixture McsFixture()
{
    // Slot 2 in MCS mode with 256 channels: a flat 100 with 1000 in channels 30..38. ROI 5 spans
    // 27..41, 15 channels. Gross is 9 × 1000 + 6 × 100 = 9600, and net is 9600 − 15 × 100 = 8100.
    // The one-channel ROI 3 has gross 100 and net 0.
    Fixture f(2);
    f.Settings.Mode = 2;
    f.Settings.McsChannels = 256;
    for (int ch = 2; ch < hal::MaxChannels; ++ch)
        f.Counts[std::size_t(ch)] = ch >= 30 && ch <= 38 ? 1000 : 100;
    f.Settings.RoiLow[2] = 0, f.Settings.RoiHigh[2] = 0;    // not set: skipped
    f.Settings.RoiLow[3] = 15, f.Settings.RoiHigh[3] = 15;  // one channel: one row
    f.Settings.RoiLow[5] = 27, f.Settings.RoiHigh[5] = 41;
    return f;
}

} // namespace

TEST(RoiReport, McsSlotPrintsDefinedRoisWithTitlesAndRows)
{
    Fixture f = McsFixture();
    f.Begin();
    ASSERT_TRUE(PrintROIPage(f.Page, f.Src, 1, 99));
    const QStringList expected = {
        "1:02 MCA# 2 ROI Data  Measure Start:  2025/12/31 23:59:58",
        "1:03 Preset time:     300",
        "1:04 Live time:      90    Real time:     100    Dead time: 10(%)",
        "1:06 ROI No. 3    Lch:  15    Hch:  15    Gross:     100    Net:       0",
        "1:07 " + Columns,
        "1:08   10                                                   100                                    ",
        "1:10 ROI No. 5    Lch:  27    Hch:  41    Gross:    9600    Net:    8100",
        "1:11 " + Columns,
        "1:12   20                                                                     100      100      100",
        "1:13   30     1000     1000     1000     1000     1000     1000     1000     1000     1000      100",
        "1:14   40      100      100                                                                        ",
    };
    EXPECT_EQ(f.Lines(), expected);
}

// A page that ends inside a ROI: the next page repeats the header and the ROI's title before its
// next row, and nothing runs below the page's last line (the last line test is "at or past").
TEST(RoiReport, PageBreakRepeatsHeaderAndTitleAndNothingRunsOffThePage)
{
    Fixture f = McsFixture();
    // ROI 27..251 fills many rows. The page is 13 − 3 = 10 lines.
    f.Settings.RoiLow[5] = 27, f.Settings.RoiHigh[5] = 251;
    f.Sink.Height = 13 * LineHeight; // 10 lines per page
    f.Begin();
    ASSERT_TRUE(PrintROIPage(f.Page, f.Src, 1, 99));
    const QStringList lines = f.Lines();
    int lastRow = 0;
    for (const QString &l : lines) {
        // No text of any kind goes below LinesPerPage + 2, and count rows stay above LinesPerPage.
        EXPECT_LE(LineOf(l), f.Page.LinesPerPage + 2) << l.toStdString();
        const QString text = l.mid(5);
        if (text.size() > 4 && text.at(3).isDigit()) {
            EXPECT_LT(LineOf(l), f.Page.LinesPerPage) << l.toStdString();
            lastRow = text.left(4).trimmed().toInt();
        }
    }
    // The last row starts at 250 and holds channels 250 and 251.
    EXPECT_EQ(lastRow, 250);
    EXPECT_GT(f.Sink.Page, 2);
    // Page 2 opens with the header, then ROI 5's title and column header before its rows.
    QStringList second;
    for (const QString &l : lines)
        if (PageOf(l) == 2)
            second << l.mid(5);
    // Blank lines record no text. So on page 2 the three header lines are followed directly by the
    // ROI title at index 3 and the column header at index 4.
    ASSERT_GE(second.size(), 6);
    EXPECT_TRUE(second[0].startsWith(QStringLiteral("MCA# 2 ROI Data")));
    EXPECT_TRUE(second[3].startsWith(QStringLiteral("ROI No. 5")));
    EXPECT_EQ(second[4], Columns);
}

TEST(RoiReport, NumbersOutsideOneTo99PrintNothing)
{
    Fixture f = McsFixture();
    f.Begin();
    // Any range with an end outside 1..99 returns false and records no text at all. 3..3 then
    // prints exactly one ROI.
    EXPECT_FALSE(PrintROIPage(f.Page, f.Src, 1, 100));
    EXPECT_FALSE(PrintROIPage(f.Page, f.Src, 0, 5));
    EXPECT_FALSE(PrintROIPage(f.Page, f.Src, -1, -1));
    EXPECT_TRUE(f.Sink.Texts.empty());
    ASSERT_TRUE(PrintROIPage(f.Page, f.Src, 3, 3));
    EXPECT_EQ(f.Lines().filter(QStringLiteral("ROI No.")).size(), 1);
}

TEST(RoiNetArea, BackgroundFromTheNeighboursClampedToTheMemory)
{
    struct Case {
        const char *Name;
        int Left, Right;
        std::vector<std::pair<int, int32_t>> Set; // channel, count on a flat 100
        double Gross, Net;
    } cases[] = {
        {"flat background, peak inside", 10, 14, {{12, 500}}, 900, 400},
        {"noisy left side: c(L-2) alone", 10, 14, {{9, 400}}, 500, 500 - (100 + 100) * 0.5 * 5},
        {"noisy left mean rule off, far side high", 10, 14, {{8, 300}, {7, 600}}, 500, 500 - (300 + 100) * 0.5 * 5},
        {"left edge: channels below 0 read channel 0", 1, 3, {{0, 100}}, 300, 0},
        {"right edge: channels above 8191 read 8191", 8189, 8191, {}, 300, 0},
        {"unset ROI", 0, 0, {}, 0, 0},
        {"right below left", 20, 10, {}, 0, 0},
        {"right beyond the memory", 8000, 9000, {}, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> counts(hal::MaxChannels, 100);
        for (auto [ch, v] : c.Set)
            counts[std::size_t(ch)] = v;
        hal::SlotSettings s;
        s.RoiLow[7] = int16_t(c.Left);
        // std::min keeps the right edge within int16_t before the cast.
        s.RoiHigh[7] = int16_t(std::min(c.Right, 32767));
        const TRoiArea a = RoiNetArea(counts.data(), s, 7);
        EXPECT_DOUBLE_EQ(a.Gross, c.Gross) << c.Name;
        EXPECT_DOUBLE_EQ(a.Net, c.Net) << c.Name;
    }
    hal::SlotSettings s;
    std::vector<int32_t> counts(hal::MaxChannels, 1);
    // ROI numbers 0 and 100 give no area even on non-zero counts.
    EXPECT_DOUBLE_EQ(RoiNetArea(counts.data(), s, 0).Gross, 0);
    EXPECT_DOUBLE_EQ(RoiNetArea(counts.data(), s, 100).Gross, 0);
}

// Channels 0 and 1 of a PHA spectrum hold the live and real times: a ROI is summed from channel 2
// and its left background is read no lower than channel 2, while the stored edges stay as they
// are. In an MCS spectrum the same words are counts. A flat 100 with a peak of 400 at channel 5.
TEST(RoiNetArea, PhaTimeWordsAreNeitherSummedNorTakenAsBackground)
{
    std::vector<int32_t> counts(hal::MaxChannels, 100);
    counts[0] = 50000;
    counts[1] = 60000;
    counts[5] = 400;
    struct Case {
        int16_t Mode;
        int Left, Right;
        double Gross, Net;
    } cases[] = {
        {1, 0, 50, 4900 + 300, 300},  {1, 1, 10, 900 + 300, 300}, {1, 2, 10, 900 + 300, 300},
        {1, 3, 7, 500 + 300, 300},    {1, 0, 1, 0, 0},
        // MCS: channels 0 and 1 are counts, and the edge channels below 0 read channel 0.
        {2, 0, 50, 115200, 115200 - (50000 + 100) * 0.5 * 51},
        {2, 1, 10, 61200, 61200 - (50000 + 100) * 0.5 * 10},
        {2, 2, 10, 1200, 1200 - (50000 + 100) * 0.5 * 9}, // c(L-2) alone: the three disagree
        {2, 3, 7, 800, 800 - (60000 + 100) * 0.5 * 5},
        {2, 0, 1, 110000, 110000 - (50000 + 100) * 0.5 * 2},
    };
    for (const Case &c : cases) {
        // A fresh SlotSettings per case, so only Mode and ROI 4's edges differ.
        hal::SlotSettings s;
        s.Mode = c.Mode;
        s.RoiLow[4] = int16_t(c.Left);
        s.RoiHigh[4] = int16_t(c.Right);
        const TRoiArea a = RoiNetArea(counts.data(), s, 4);
        EXPECT_DOUBLE_EQ(a.Gross, c.Gross) << c.Mode << " " << c.Left << ".." << c.Right;
        EXPECT_DOUBLE_EQ(a.Net, c.Net) << c.Mode << " " << c.Left << ".." << c.Right;
    }
}

TEST(CountsText, ByteForByteWithTheExtraLineAfterAFullLastRow)
{
    Fixture f;
    for (int ch = 2; ch < 1024; ++ch)
        f.Counts[std::size_t(ch)] = ch;
    const QString head = QStringLiteral(
        "[ SPECTRUM DATA ]\tReport\t2026/03/04\t05:06:07\tMCA# 1\n"
        "Data File\t/data/%n%s.roi\n"
        "Comment\trun %s %d (%)\n"
        "Date\t2025/12/31\t23:59:58\n"
        "Live Time\t90\tReal Time\t100\tPreset time\t300\tDead Time\t10\t(%)\n");
    const QString columns = QStringLiteral(" Ch\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\n");
    // The range 10..19 ends on a full row, so one extra empty line follows. The range 5..12 leaves
    // empty tab fields for channels 0–4 and ends without it.
    EXPECT_EQ(CountsText(f.Src, 10, 19),
              head + "Spectrum Data\tLch\t10\tHch\t19\n" + columns +
                  "10\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\n\n");
    EXPECT_EQ(CountsText(f.Src, 5, 12),
              head + "Spectrum Data\tLch\t5\tHch\t12\n" + columns +
                  "0\t\t\t\t\t\t5\t6\t7\t8\t9\n10\t10\t11\t12\n");
}

TEST(SetupReport, PhaMcsAndOtherModes)
{
    struct Case {
        const char *Name;
        int Slot;
        // Edit is applied to a fresh SlotSettings. The Fixture supplies only the page, the sink
        // and Now.
        std::function<void(hal::SlotSettings &)> Edit;
        QStringList Expected;
    } cases[] = {
        {"PHA slot 1, IP address, 100sec",
         1,
         [](hal::SlotSettings &s) {
             s.Mode = 1, s.StopMode = 1, s.PhaChannels = 2048, s.PhaTimeUnit = 2, s.PresetTime = 600, s.Running = 1;
             hal::SetText(s.IpAddress, "0.0.0.0");
         },
         {"1:02 [ MCA Setup Information ]    Report  2026/03/04 05:06:07",
          "1:04 MCA No.               = # 1",
          "1:05 IP Address           = 0.0.0.0",
          "1:06 MCA Acquire         =Acquire",
          "1:07 MCA Mode            = PHA",
          "1:08 PHA Setup Mode    = Live Time",
          "1:09 PHA Memory Size  = 2048",
          "1:10 PHA Time Unit      = 100sec",
          "1:11 PHA Preset Time   = 600"}},
        {"MCS memory slot, I/O address, EXT",
         6,
         [](hal::SlotSettings &s) {
             s.Mode = 2, s.McsKind = 1, s.McsChannels = 1024, s.McsDwellUnit = 7, s.McsDwell = 5, s.PresetSweeps = 12;
             hal::SetText(s.IpAddress, "300");
         },
         {"1:02 [ MCA Setup Information ]    Report  2026/03/04 05:06:07",
          "1:04 MCA No.               = Mem",
          "1:05 I/O Address          = 300",
          "1:06 MCA Acquire         =Stop",
          "1:07 MCA Mode          = MCA",
          "1:08 MCS Mode          = MCSR",
          "1:09 MCS Memory Size   = 1024",
          "1:10 MCS Time Unit     = EXT",
          "1:11 MCS Dwell Time    = 5",
          "1:12 MCS Preset Sweep  = 12"}},
        {"ROI-MCS stops at the mode line",
         0,
         [](hal::SlotSettings &s) { s.Mode = 3; hal::SetText(s.IpAddress, "10.0.0.1"); },
         {"1:02 [ MCA Setup Information ]    Report  2026/03/04 05:06:07",
          "1:04 MCA No.               = FDD",
          "1:05 IP Address           = 10.0.0.1",
          "1:06 MCA Acquire         =Stop",
          "1:07 MCA Mode          = ROIMCS"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        hal::SlotSettings s;
        c.Edit(s);
        f.Begin();
        // Slot 1 prints "# 1" and slot 0 "FDD". The ROI-MCS mode (3) ends the report after its
        // mode line.
        PrintMCASetup(f.Page, c.Slot, s, f.Src.Now);
        EXPECT_EQ(f.Lines(), c.Expected) << c.Name;
    }
    // Units without a name, and the micro sign of the dwell units.
    Fixture f;
    hal::SlotSettings s;
    s.Mode = 2, s.McsDwellUnit = 9;
    f.Begin();
    PrintMCASetup(f.Page, 1, s, f.Src.Now);
    EXPECT_TRUE(f.Lines().contains("1:10 MCS Time Unit     = ???"));
    s.McsDwellUnit = 1;
    // Clearing the texts and beginning a new document leaves only the second report in Lines.
    f.Sink.Texts.clear();
    f.Page.BeginDocument(f.Sink);
    PrintMCASetup(f.Page, 1, s, f.Src.Now);
    // Unit 1 prints "100μs" with the micro sign, so the expected line is built from UTF-8.
    EXPECT_TRUE(f.Lines().contains(QString::fromUtf8("1:10 MCS Time Unit     = 100\u03bcs")));
}
