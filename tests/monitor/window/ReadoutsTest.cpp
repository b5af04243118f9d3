// ReadoutsTest.cpp - the readout texts as tables: full scale in all three forms, times in PHA and
// MCS, mode, memory size and time unit, preset, start time, energy and ROI areas.
#include "ComUnit.h"
#include "Readouts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace halmon;

namespace {

// One row of the full-scale table. Linear 1 is a linear axis and 0 is log. Vfs and YOffset go into
// the view. Scroll, Auto and Step go straight to VfsText. Expected is the whole text. Scroll '1'
// gives "VFS: base (range)". Scroll '0' gives "VFS : label" from the step names, with "(AUTO)"
// when Auto is 1. A log axis shows "LOG" with either Scroll.
struct VfsCase {
    int Linear;
    int32_t Vfs, YOffset;
    char Scroll;
    int16_t Auto;
    int32_t Step;
    const char *Expected;
};

TEST(Readouts, FullScaleText)
{
    TComData d;
    d.SetDefaults();
    // Worked rows: Vfs 2000 at YOffset 1500 gives a range from the offset to offset plus Vfs,
    // 1.5K-3.5K. Step 21 takes its label "1K" and step 34 takes "20M" from the default VfsNames of
    // d.
    const std::vector<VfsCase> cases = {
        {1, 999, 0, '1', 0, 17, "VFS: 999 (0-999)"},
        {1, 1000, 0, '1', 0, 17, "VFS: 1K (0-1K)"},
        {1, 1500, 0, '1', 0, 17, "VFS: 1K (0-1.5K)"}, // whole thousands in the base text
        {1, 2000000, 0, '1', 0, 17, "VFS: 2M (0-2M)"},
        {1, 2000, 1500, '1', 0, 17, "VFS: 2K (1.5K-3.5K)"},
        {1, 20000000, 0, '1', 0, 17, "VFS: 20M (0-20M)"},
        {1, 1000, 0, '0', 1, 21, "VFS : 1K(AUTO)"},
        {1, 1000, 0, '0', 0, 34, "VFS : 20M"},
        {1, 1000, 0, '0', 0, 99, "VFS : "}, // a step outside the table shows no label
        {0, 1000, 0, '1', 1, 21, "VFS : LOG"},
        {0, 1000, 0, '0', 1, 21, "VFS : LOG"},
    };
    for (const auto &c : cases) {
        ViewParams v;
        v.Linear = c.Linear;
        v.Vfs = c.Vfs;
        v.YOffset = c.YOffset;
        // Streaming Expected names the failing row, since every row runs through this same
        // assertion.
        EXPECT_EQ(VfsText(v, c.Scroll, c.Auto, c.Step, d.VfsNames), QString::fromLatin1(c.Expected))
            << c.Expected;
    }
}

TEST(Readouts, TimesInPhaAndMcs)
{
    hal::SlotSettings s;
    s.Mode = 1;
    s.LiveTime = 95;
    s.RealTime = 100;
    s.StopMode = 0;
    // In PHA, row 1 is live time and row 2 is real time, both right-aligned in a fixed width with
    // trailing spaces. LiveBasis follows StopMode: 0 gives false and 1 gives true.
    TimesTexts t = TimesText(s);
    EXPECT_EQ(t.Label1, "LT:");
    EXPECT_EQ(t.Value1, "      95   ");
    EXPECT_EQ(t.Label2, "RT:");
    EXPECT_EQ(t.Value2, "     100   ");
    EXPECT_TRUE(t.HasRow2);
    EXPECT_FALSE(t.LiveBasis);
    s.StopMode = 1;
    EXPECT_TRUE(TimesText(s).LiveBasis);

    // In MCS the LiveTime field carries the sweep count, labelled "Swp:", and no second row is
    // shown.
    s.Mode = 2;
    s.LiveTime = 12;
    t = TimesText(s);
    EXPECT_EQ(t.Label1, "Swp:");
    EXPECT_EQ(t.Value1, "      12   ");
    EXPECT_FALSE(t.HasRow2);
}

struct InfoCase {
    int16_t Mode, McsKind, PhaTimeUnit, McsDwellUnit;
    const char *ModeText; // nullptr: label unchanged
    const char *MemSize;
    const char *Unit;
    int64_t Preset;
};

TEST(Readouts, ModeMemorySizeUnitAndPreset)
{
    // PHA preset is PresetTime scaled by the time unit: units 0 to 3 give 1000, 10000, 100000 and
    // 255000, and units 4 to 6 leave 1000. MCS preset is PresetSweeps × SweepFactor = 100 × 3 =
    // 300 whatever the dwell unit. Memory size comes from PhaChannels in PHA and from McsChannels
    // in MCS. PHA unit 5 and MCS dwell unit 8 have no unit text.
    const std::vector<InfoCase> cases = {
        {1, 0, 0, 0, "PHA", "4096", "1s", 1000},   {1, 0, 1, 0, "PHA", "4096", "10s", 10000},
        {1, 0, 2, 0, "PHA", "4096", "100s", 100000}, {1, 0, 3, 0, "PHA", "4096", "255s", 255000},
        {1, 0, 4, 0, "PHA", "4096", "10ms", 1000},  {1, 0, 5, 0, "PHA", "4096", "", 1000},
        {1, 0, 6, 0, "PHA", "4096", "1sec", 1000},  {2, 0, 0, -1, "MCSS", "1024", "1us", 300},
        {2, 1, 0, 0, "MCSR", "1024", "10us", 300},  {2, 2, 0, 5, "RMCS", "1024", "1s", 300},
        {2, 7, 0, 7, nullptr, "1024", "EXT.", 300}, {2, 0, 0, 8, "MCSS", "1024", "", 300},
    };
    for (const auto &c : cases) {
        hal::SlotSettings s;
        s.Mode = c.Mode;
        s.McsKind = c.McsKind;
        s.PhaTimeUnit = c.PhaTimeUnit;
        s.McsDwellUnit = c.McsDwellUnit;
        s.PhaChannels = 4096;
        s.McsChannels = 1024;
        s.PresetTime = 1000;
        s.PresetSweeps = 100;
        s.SweepFactor = 3;
        const auto mode = ModeText(s);
        if (c.ModeText)
            EXPECT_EQ(mode.value_or(QStringLiteral("?")), QString::fromLatin1(c.ModeText));
        else
            EXPECT_FALSE(mode.has_value());
        EXPECT_EQ(MemSizeText(s), QString::fromLatin1(c.MemSize));
        EXPECT_EQ(TimeUnitText(s), QString::fromLatin1(c.Unit)) << c.Mode << " " << c.PhaTimeUnit;
        EXPECT_EQ(PresetValue(s), c.Preset);
    }
}

TEST(Readouts, StartTimeEnergyCountAndLeadingInteger)
{
    hal::SlotSettings s;
    s.StartYear = 2024;
    s.StartMonth = 3;
    s.StartDay = 7;
    s.StartHour = 9;
    s.StartMinute = 5;
    s.StartSecond = 0;
    EXPECT_EQ(StartTimeText(s), "2024/03/07 09:05:00");
    // Default settings still give the full zero-padded pattern.
    EXPECT_EQ(StartTimeText(hal::SlotSettings{}), "0000/00/00 00:00:00");

    s.EnergyA = 0.001f;
    s.EnergyB = 0.5f;
    s.EnergyC = -1.0f;
    // The energy is A·ch² + B·ch + C: 0.001·10000 + 0.5·100 − 1 = 59, right-aligned in eight
    // characters with two decimals. At channel 0 only C is left.
    EXPECT_EQ(EnergyText(s, 100), "   59.00");
    EXPECT_EQ(EnergyText(s, 0), "   -1.00");
    EXPECT_EQ(CountText(-3), "-3 Cnt");

    // LeadingInteger stops at the first non-digit. A string with no leading digit, or an empty
    // one, gives 0.
    EXPECT_EQ(LeadingInteger(QStringLiteral("1000")), 1000);
    EXPECT_EQ(LeadingInteger(QStringLiteral("250s")), 250);
    EXPECT_EQ(LeadingInteger(QStringLiteral("abc")), 0);
    EXPECT_EQ(LeadingInteger(QString()), 0);
}

TEST(Readouts, RoiAreas)
{
    std::vector<int32_t> spectrum(hal::MaxChannels, 10);
    for (int k = 100; k <= 110; ++k)
        spectrum[std::size_t(k)] = 110; // 100 counts above a flat background of 10
    hal::SlotSettings s;
    s.RoiLow[1] = 100;
    s.RoiHigh[1] = 110;
    // Gross is 11 channels of 110 = 1210. Net takes off the flat 10 under each of the 11 channels:
    // 1210 − 110 = 1100.
    const RoiAreaTexts a = RoiAreas(spectrum.data(), s, 1);
    EXPECT_EQ(a.Gross, "1210");
    EXPECT_EQ(a.Net, "1100");

    // Channel 0 is a left edge like any other; an ROI without a right edge is not defined.
    for (int k = 0; k <= 10; ++k)
        spectrum[std::size_t(k)] = 110;
    s.RoiLow[2] = 0;
    s.RoiHigh[2] = 10;
    const RoiAreaTexts first = RoiAreas(spectrum.data(), s, 2);
    EXPECT_EQ(first.Gross, "1210");
    EXPECT_NE(first.Net, "0");
    // ROI 3 was never set, so both edges are 0 and both texts are "0". Numbers 0 and 100 give "0"
    // as well.
    const RoiAreaTexts none = RoiAreas(spectrum.data(), s, 3);
    EXPECT_EQ(none.Net, "0");
    EXPECT_EQ(none.Gross, "0");
    EXPECT_EQ(RoiAreas(spectrum.data(), s, 0).Net, "0");
    EXPECT_EQ(RoiAreas(spectrum.data(), s, 100).Net, "0");
}

} // namespace
