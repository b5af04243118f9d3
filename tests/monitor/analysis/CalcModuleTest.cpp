// CalcModuleTest.cpp - TCalcModule's FWHM, peak channel, smoothing and spectrum arithmetic, with
// the real dialogs answered through the scripted prompter, and the peak search's ROI table.
#include "AddMemUnit.h"
#include "CalcUnit.h"
#include "MClcMcaUnit.h"
#include "Prompter.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <cmath>
#include <optional>
#include <cstring>

using namespace halmon;

namespace {

// Scripts one arithmetic dialog: operator, number, then OK (or Cancel).
win::ScriptedPrompter::Answer ArithAnswer(int op, const QString &number, bool ok = true)
{
    win::ScriptedPrompter::Answer a;
    a.Fill = [op, number, ok](QDialog &dialog) {
        auto &d = dynamic_cast<TAddMEMDlg &>(dialog);
        d.ComboBox1->setCurrentIndex(op);
        d.MaskEdit1->setText(number);
        (ok ? d.OKBtn : d.CancelBtn)->click();
    };
    return a;
}

TEST(CalcArithmetic, WordsWrapAndDivideTowardZero)
{
    struct Case {
        ArithOp Op;
        int32_t A, K, Expect;
    };
    const Case cases[] = {
        {ArithOp::Add, 10, 5, 15},
        {ArithOp::Add, INT32_MAX, 1, INT32_MIN},
        {ArithOp::Sub, INT32_MIN, 1, INT32_MAX},
        {ArithOp::Mul, 0x10000, 0x10000, 0},
        {ArithOp::Mul, -7, 3, -21},
        {ArithOp::Div, 10, 3, 3},
        {ArithOp::Div, -10, 3, -3},
    };
    for (const Case &c : cases) {
        auto a = std::make_unique<Spectrum>();
        a->fill(c.A);
        EXPECT_TRUE(ApplyConstant(c.Op, c.K, *a));
        EXPECT_EQ((*a)[0], c.Expect) << int(c.Op) << " " << c.A << " " << c.K;
        EXPECT_EQ((*a)[8191], c.Expect);
    }
    EXPECT_EQ(WrapDiv(INT32_MIN, -1), INT32_MIN);
    auto a = std::make_unique<Spectrum>();
    a->fill(9);
    EXPECT_FALSE(ApplyConstant(ArithOp::Div, 0, *a)); // below 1: refused, nothing changes
    EXPECT_EQ((*a)[5], 9);
}

TEST(CalcArithmetic, FactorDivisionSkipsZeroDivisorsAndSmallFactors)
{
    auto a = std::make_unique<Spectrum>(), b = std::make_unique<Spectrum>();
    a->fill(100);
    b->fill(0);
    (*b)[3] = 4;
    (*b)[4] = -1;
    (*a)[4] = INT32_MIN;
    ApplyFactor(ArithOp::Div, 0, *a, *b); // factor below 1: unchanged
    EXPECT_EQ((*a)[3], 100);
    ApplyFactor(ArithOp::Div, 5, *a, *b);
    EXPECT_EQ((*a)[3], 5);          // 100 / 20
    EXPECT_EQ((*a)[4], 429496729);  // INT32_MIN / -5
    EXPECT_EQ((*a)[0], 100);        // divisor 0: the word keeps its value
    (*a)[4] = INT32_MIN;
    ApplyFactor(ArithOp::Div, 1, *a, *b);
    EXPECT_EQ((*a)[4], INT32_MIN);
    ApplyFactor(ArithOp::Add, 3, *a, *b);
    EXPECT_EQ((*a)[3], 1 + 12); // 5 / 4, then + 4 * 3
    ApplyFactor(ArithOp::Mul, 2, *a, *b);
    EXPECT_EQ((*a)[3], 13 * 8);
    EXPECT_EQ((*a)[0], 0);
}

TEST(CalcArithmetic, LeadingIntegerOfTheEditText)
{
    const std::pair<const char *, int> good[] = {{"12.7", 12}, {"-3", -3}, {"5", 5}, {"0", 0}, {"-0.9", 0}};
    for (const auto &[text, value] : good) {
        int32_t k = 99;
        EXPECT_TRUE(LeadingInteger(QString::fromLatin1(text), k)) << text;
        EXPECT_EQ(k, value) << text;
    }
    for (const char *text : {"", "-", ".", ".5", "-.5"}) {
        int32_t k = 99;
        EXPECT_FALSE(LeadingInteger(QString::fromLatin1(text), k)) << text;
        EXPECT_EQ(k, 99);
    }
}

TEST(CalcArithmetic, ResultWidthRules)
{
    auto rec = [](int mode, int pha, int mcs) {
        hal::SlotSettings s;
        s.Mode = int16_t(mode);
        s.PhaChannels = uint16_t(pha);
        s.McsChannels = uint16_t(mcs);
        return s;
    };
    struct Case {
        hal::SlotSettings M;
        std::optional<hal::SlotSettings> O;
        int Width, Mode, Pha, Mcs;
    };
    const Case cases[] = {
        {rec(1, 2048, 1024), std::nullopt, 2048, 1, 2048, 1024},              // constant: Mem's width
        {rec(1, 2048, 1024), rec(1, 4096, 1024), 4096, 1, 4096, 1024},         // live spectrum larger
        {rec(1, 4096, 1024), rec(1, 2048, 1024), 4096, 1, 4096, 1024},         // Mem larger
        {rec(2, 1024, 512), rec(2, 1024, 2048), 2048, 2, 2048, 2048},          // MCS file larger: MCS
        {rec(1, 1024, 4096), rec(1, 2048, 1024), 2048, 1, 2048, 4096},         // both rules run: PHA
        {rec(1, 1024, 4096), rec(2, 1024, 8192), 8192, 0, 8192, 8192},         // PHA and MCS: by the counts
        {rec(1, 2048, 1024), rec(1, 65535, 1024), 8192, 1, 8192, 1024},        // held at 8192
    };
    for (const Case &c : cases) {
        hal::SlotSettings cal;
        const int w = CalcResultWidth(c.M, c.O ? &*c.O : nullptr, cal);
        EXPECT_EQ(w, c.Width);
        EXPECT_EQ(cal.Mode, c.Mode);
        EXPECT_EQ(cal.PhaChannels, c.Pha);
        EXPECT_EQ(cal.McsChannels, c.Mcs);
    }
}

TEST(CalcModule, ConstantAndFactorThroughTheirDialogs)
{
    win::ScriptedPrompter prompter;
    TCalcModule m;
    m.SpecA.fill(10);
    m.MsgText[0] = QStringLiteral("Calculate with Constant");
    prompter.Push(ArithAnswer(0, QStringLiteral("5")));
    m.CalcConstant();
    EXPECT_EQ(m.Accepted, 1);
    EXPECT_EQ(m.SpecA[0], 15); // the live and real time words too
    EXPECT_EQ(m.SpecA[8191], 15);
    EXPECT_EQ(prompter.Asked.back().Title, "Calculate with Constant");

    // An edit without a leading number refuses OK; the dialog stays open and is then cancelled.
    win::ScriptedPrompter::Answer refused;
    refused.Fill = [](QDialog &dialog) {
        auto &d = dynamic_cast<TAddMEMDlg &>(dialog);
        d.MaskEdit1->setText(QStringLiteral("-"));
        d.OKBtn->click();
        EXPECT_EQ(d.Accepted, 0);
        EXPECT_EQ(d.result(), 0);
    };
    prompter.Push(refused);
    m.CalcConstant();
    EXPECT_EQ(m.Accepted, 0);
    EXPECT_EQ(m.SpecA[0], 15);

    prompter.Push(ArithAnswer(3, QStringLiteral("0"))); // division by 0: refused
    m.CalcConstant();
    EXPECT_EQ(m.Accepted, 0);
    EXPECT_EQ(m.SpecA[0], 15);

    m.SpecB.fill(0);
    m.SpecB[2] = 3;
    win::ScriptedPrompter::Answer factor = ArithAnswer(1, QStringLiteral("2.9"));
    auto fill = factor.Fill;
    factor.Fill = [fill](QDialog &dialog) {
        EXPECT_EQ(dynamic_cast<TMemClcMcaDlg &>(dialog).Label2->text(), "× MCA ）");
        fill(dialog);
    };
    prompter.Push(factor);
    m.CalcMca();
    EXPECT_EQ(m.Accepted, 1);
    EXPECT_EQ(m.SpecA[2], 15 - 3 * 2);
    EXPECT_EQ(m.SpecA[3], 15);

    prompter.Push(ArithAnswer(3, QStringLiteral("0"))); // factor below 1: accepted, unchanged
    m.CalcMca();
    EXPECT_EQ(m.Accepted, 1);
    EXPECT_EQ(m.SpecA[2], 9);
}

TEST(CalcModule, FwhmAndPeakChannelOfTheCurrentRoi)
{
    win::ScriptedPrompter prompter;
    TCalcModule m;
    m.MsgText[0] = QStringLiteral("No ROI");
    m.Header.CurrentRoi = 1;
    m.Header.RoiLow[1] = 0;
    m.Header.RoiHigh[1] = 0; // not set
    EXPECT_EQ(m.Fwhm(), -1.0f);
    EXPECT_EQ(m.PeakCh(), -1.0f);
    ASSERT_EQ(prompter.Asked.size(), 2u);
    EXPECT_EQ(prompter.Asked[0].Icon, win::MsgIcon::Warning);
    EXPECT_EQ(prompter.Asked[1].Text, "No ROI");

    // A ROI number outside the table (from a file header) counts as no ROI.
    m.Header.CurrentRoi = 500;
    EXPECT_EQ(m.PeakCh(), -1.0f);

    // A Gaussian of sigma 4 at channel 200.
    for (int ch = 150; ch <= 250; ++ch)
        m.SpecA[std::size_t(ch)] = int32_t(std::lround(1000.0 * std::exp(-0.5 * std::pow((ch - 200) / 4.0, 2))));
    m.Header.CurrentRoi = 3;
    m.Header.RoiLow[3] = 180;
    m.Header.RoiHigh[3] = 220;
    const float fwhm = m.Fwhm();
    EXPECT_NEAR(fwhm, 2.3548 * 4, 0.3);
    EXPECT_EQ(prompter.Asked.back().Text,
              QString::asprintf("** FWHM **\n\nROI No.  = 3\nFWHM(ch) = %-8.2f", double(fwhm)));
    EXPECT_NEAR(m.PeakCh(), 200.0f, 0.01f);
    EXPECT_TRUE(prompter.Asked.back().Text.startsWith("** Peak Ch **\n\nRoi No. = 3\r\r180 [ch] ･･･\r 195 [ch] = "));

    // A right channel beyond the spectrum is held at its end.
    m.Header.RoiHigh[3] = 30000;
    EXPECT_GT(m.PeakCh(), 199.0f);
}

TEST(CalcModule, FwhmAndPeakChannelOfAPhaRoiStartAtChannelTwo)
{
    // Words 0 and 1 of a PHA spectrum hold the times: a ROI from channel 1 is measured from 2.
    win::ScriptedPrompter prompter;
    TCalcModule m;
    m.MsgText[0] = QStringLiteral("No ROI");
    m.Header.Mode = 1;
    m.SpecA[0] = 90000;
    m.SpecA[1] = 100000;
    for (int ch = 2; ch <= 16; ++ch) // a Gaussian of sigma 1.5 at channel 8
        m.SpecA[std::size_t(ch)] = int32_t(std::lround(1000.0 * std::exp(-0.5 * std::pow((ch - 8) / 1.5, 2))));
    m.Header.CurrentRoi = 2;
    m.Header.RoiLow[2] = 1;
    m.Header.RoiHigh[2] = 16;
    EXPECT_NEAR(m.Fwhm(), 2.3548 * 1.5, 0.3);
    EXPECT_NEAR(m.PeakCh(), 8.0f, 0.01f);
    EXPECT_TRUE(prompter.Asked.back().Text.contains("Calculated by G Method (2 - 16 [ch])"));
    EXPECT_EQ(m.Header.RoiLow[2], 1); // the stored edge stays
    m.Header.RoiHigh[2] = 1;         // no channel of it holds a count
    EXPECT_EQ(m.PeakCh(), -1.0f);
    EXPECT_EQ(prompter.Asked.back().Text, "No ROI");
    // In MCS channel 1 is a count like any other.
    m.Header.Mode = 2;
    m.Header.RoiHigh[2] = 16;
    EXPECT_LT(m.PeakCh(), 2.0f);
}

TEST(CalcModule, PeakChannelListing)
{
    auto s = std::make_unique<Spectrum>();
    s->fill(0);
    // Exactly 11 channels: all listed, no ellipsis lines.
    (*s)[14] = 7;
    QString t = PeakChText(*s, 2, 10, 20, Centroid(*s, 10, 20));
    EXPECT_EQ(t, QString::fromUtf8("Roi No. = 2\r\r"
                                   "  10 [ch] =        0 [cts]\r  11 [ch] =        0 [cts]\r  12 [ch] =        0 [cts]\r"
                                   "  13 [ch] =        0 [cts]\r  14 [ch] =        7 [cts]\r  15 [ch] =        0 [cts]\r"
                                   "  16 [ch] =        0 [cts]\r  17 [ch] =        0 [cts]\r  18 [ch] =        0 [cts]\r"
                                   "  19 [ch] =        0 [cts]\r  20 [ch] =        0 [cts]\r"
                                   "\rCalculated by G Method (10 - 20 [ch])\rPeak [ch] =   14.00 [ch]"));
    // 12 channels with all counts 0: centroid 0, an 11-channel window from lo, then the end.
    t = PeakChText(*s, 1, 30, 41, Centroid(*s, 30, 41));
    EXPECT_TRUE(t.contains(QString::fromUtf8("  40 [ch] =        0 [cts]\r･･･ 41 [ch]\r")));
    EXPECT_FALSE(t.contains("  41 [ch] ="));
    EXPECT_TRUE(t.endsWith("Peak [ch] =    0.00 [ch]"));
    // A centroid near hi lists channels beyond hi; the window never passes channel 8191.
    (*s)[8190] = 5;
    t = PeakChText(*s, 1, 8170, 8191, Centroid(*s, 8170, 8191));
    EXPECT_TRUE(t.contains(QString::fromUtf8("8170 [ch] ･･･\r8185 [ch]")));
    EXPECT_TRUE(t.contains("8191 [ch] =        0 [cts]\r\r"));
    // One channel.
    EXPECT_EQ(Centroid(*s, 8190, 8190), 8190.0f);
}

TEST(CalcModule, SmoothingAKnownSpectrum)
{
    TCalcModule m;
    m.Header.PhaChannels = 1024;
    m.SpecA[100] = 400;
    m.SpecA[2000] = 77; // beyond the channel count: untouched
    EXPECT_EQ(m.Smooth(3), 0);
    EXPECT_EQ(m.SpecA[99], 100);
    EXPECT_EQ(m.SpecA[100], 200);
    EXPECT_EQ(m.SpecA[101], 100);
    EXPECT_EQ(m.SpecA[2000], 77);
    EXPECT_EQ(m.Smooth(4), -1);
}

TEST(CalcPeakSearch, RoiTableEntryZeroIsNoRoiAndABadEntryRefusesTheTable)
{
    auto b = std::make_unique<PeakFindBlock>();
    std::memset(b.get(), 0, sizeof(PeakFindBlock));
    hal::SlotSettings h;
    h.RoiLow[5] = 99;
    b->Params.MaxPeaks = 3;
    b->RoiLeft[1] = 100;
    b->RoiRight[1] = 120;
    b->RoiColor[1] = 0;
    b->RoiLeft[2] = 8192; // the last channel but one past the spectrum is still accepted
    b->RoiRight[2] = 8192;
    b->RoiColor[2] = 7;
    ASSERT_TRUE(TakeRoiTable(*b, h));
    EXPECT_EQ(h.PeakMax, 3);
    EXPECT_EQ(h.RoiLow[0], 0);
    EXPECT_EQ(h.RoiLow[1], 100);
    EXPECT_EQ(h.RoiHigh[1], 120);
    EXPECT_EQ(h.RoiLow[2], 8192);
    EXPECT_EQ(h.RoiColor[2], 7);
    EXPECT_EQ(h.RoiLow[5], 99); // entries past the table stay

    const hal::SlotSettings before = h;
    for (auto bad : {std::make_pair(&PeakFindBlock::RoiLeft, 8193), {&PeakFindBlock::RoiRight, -1},
                     {&PeakFindBlock::RoiColor, 8}}) {
        auto c = std::make_unique<PeakFindBlock>(*b);
        (c.get()->*bad.first)[2] = bad.second;
        hal::SlotSettings g = before;
        EXPECT_FALSE(TakeRoiTable(*c, g));
        EXPECT_EQ(g.RoiLow[1], before.RoiLow[1]);
        EXPECT_EQ(g.PeakMax, before.PeakMax);
    }
    b->Params.MaxPeaks = 101; // at most 100 entries
    hal::SlotSettings g;
    ASSERT_TRUE(TakeRoiTable(*b, g));
    EXPECT_EQ(g.PeakMax, 100);
}

} // namespace
