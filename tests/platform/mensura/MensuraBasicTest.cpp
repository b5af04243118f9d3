/*
 * MensuraBasicTest.cpp - version text, ROI areas, range FWHM, smoothing and the quadratic
 * energy fit through the C exports: analytic cases first, then noisy spectra with a fixed seed.
 */
#include "SyntheticSpectrum.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace mensura_test;

namespace {

// A sentinel no routine would write as a result, so each bad-argument case can check with exact
// equality that its outputs were left alone.
constexpr float Untouched = -777.0f;

TEST(MensuraVersion, WritesTextInsideBuffer)
{
    char buf[MENSURA_VERSION_SIZE];
    // Filling with 'x' makes a missing terminator visible: strnlen would then return sizeof buf
    // and the ASSERT_LT below would fail.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(Mensura_Ver(buf), 0);
    const size_t len = strnlen(buf, sizeof buf);
    ASSERT_LT(len, sizeof buf);
    EXPECT_EQ(std::strncmp(buf, "Mensura", 7), 0);
    EXPECT_LT(Mensura_Ver(nullptr), 0);
}

// Background rule: the level two channels outside the ROI, or the mean of the three outside
// channels when they agree within three Poisson sigma.
TEST(MensuraArea, GrossAndNetFollowTheSideRule)
{
    // b1 and b2 are the background levels the side rule should pick on the left and on the right.
    struct Case {
        const char* what;
        std::array<int32_t, 3> leftOut;  // channels L-3, L-2, L-1
        std::array<int32_t, 3> rightOut; // channels R+1, R+2, R+3
        double b1, b2;
    };
    // Left spike: 9, 10 and 40 have a mean near 19.7, whose three sigma is about 13, and 40 lies
    // further off than that, so channel L-2 gives 10. Right case: 80 spoils the agreement, so R+2
    // gives 30.
    const Case cases[] = {
        {"both sides agree: means", {9, 10, 11}, {20, 21, 22}, 10.0, 21.0},
        {"left spike: its middle channel", {9, 10, 40}, {20, 21, 22}, 10.0, 21.0},
        {"left differs: middle only", {100, 16, 16}, {20, 20, 20}, 16.0, 20.0},
        {"right differs: middle only", {5, 5, 5}, {20, 30, 80}, 5.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> s(8192, 0);
        const int L = 100, R = 109;
        // The ROI counts 150 to 159, so gross is 1545. In the first case the net is 1545 - (10 +
        // 21) / 2 * 10 = 1390.
        for (int k = L; k <= R; ++k)
            s[k] = 50 + k;
        s[L - 3] = c.leftOut[0];
        s[L - 2] = c.leftOut[1];
        s[L - 1] = c.leftOut[2];
        s[R + 1] = c.rightOut[0];
        s[R + 2] = c.rightOut[1];
        s[R + 3] = c.rightOut[2];
        double gross = 0;
        for (int k = L; k <= R; ++k)
            gross += s[k];
        float g = 0, n = 0, t = 0;
        const float r = CalcAreaNet(s.data(), L, R, &g, &n, &t);
        // The background is a trapezoid: the mean of the two side levels times the ROI width.
        const double expectNet = gross - (c.b1 + c.b2) * 0.5 * (R - L + 1);
        EXPECT_FLOAT_EQ(g, static_cast<float>(gross));
        EXPECT_NEAR(n, expectNet, 1e-3);
        // The third output is the background, gross minus net. The return value repeats the net.
        EXPECT_NEAR(t, gross - expectNet, 1e-3);
        EXPECT_FLOAT_EQ(r, n);
    }
}

// Every channel holds 7. Clamped side channels still read 7, so the net is 0, and gross is 5 * 7
// at the low end and 2 * 7 at the high end.
TEST(MensuraArea, RangesAtTheArrayEndsClampTheOutsideChannels)
{
    std::vector<int32_t> s(8192, 7);
    float g = 0, n = 0;
    CalcAreaNet(s.data(), 0, 4, &g, &n, nullptr);
    EXPECT_FLOAT_EQ(g, 35.0f);
    EXPECT_NEAR(n, 0.0f, 1e-4);
    CalcAreaNet(s.data(), 8190, 8191, &g, &n, nullptr);
    EXPECT_FLOAT_EQ(g, 14.0f);
    EXPECT_NEAR(n, 0.0f, 1e-4);
}

TEST(MensuraArea, BadArgumentsLeaveOutputsUntouched)
{
    std::vector<int32_t> s(8192, 1);
    struct Case {
        const int32_t* spec;
        int32_t l, r;
        bool nullOut;
    };
    // The cases are a null spectrum, a negative left edge, a right edge past the last channel
    // 8191, a reversed range and a null gross output.
    const Case cases[] = {{nullptr, 1, 2, false}, {s.data(), -1, 2, false}, {s.data(), 1, 8192, false},
                          {s.data(), 20, 10, false}, {s.data(), 1, 2, true}};
    for (const Case& c : cases) {
        float g = Untouched, n = Untouched;
        // Passing nullptr for the background output is accepted, as the clamping test shows, so
        // only the gross output is nulled here.
        EXPECT_LT(CalcAreaNet(c.spec, c.l, c.r, c.nullOut ? nullptr : &g, &n, nullptr), 0.0f);
        EXPECT_EQ(g, Untouched);
        EXPECT_EQ(n, Untouched);
    }
    // A range that starts below the first count word, or a first word outside the spectrum.
    for (auto [first, l] : {std::pair{2, 1}, std::pair{-1, 0}, std::pair{8192, 8192}}) {
        float g = Untouched, n = Untouched;
        // Streaming first labels which of the three cases failed.
        EXPECT_LT(CalcAreaNetFrom(s.data(), first, l, 8191, &g, &n, nullptr), 0.0f) << first;
        EXPECT_EQ(g, Untouched);
        EXPECT_EQ(n, Untouched);
    }
}

TEST(MensuraFwhm, CleanAndNoisyGaussiansWithinThreePercent)
{
    struct Case {
        const char* what;
        double fwhm, area, a, b;
        bool noisy;
    };
    const Case cases[] = {
        {"clean, flat", 6.0, 1e5, 20.0, 0.0, false},
        {"clean, narrow", 3.0, 1e5, 0.0, 0.0, false},
        {"noisy, sloped", 8.0, 2e5, 200.0, -0.05, true},
        {"noisy, wide", 14.0, 5e5, 50.0, 0.02, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fractional centre keeps the peak from sitting symmetrically on one channel.
        const double centre = 1000.3;
        const auto mu = Expected({{centre, c.area, c.fwhm}}, c.a, c.b);
        const auto s = c.noisy ? Poisson(mu, 7) : Rounded(mu);
        // The window covers about two FWHM on each side. For a FWHM of 6 it runs from channel 988
        // to 1012.
        const int lo = static_cast<int>(centre - 2.0 * c.fwhm), hi = static_cast<int>(centre + 2.0 * c.fwhm);
        const float w = CalcFwhmCal(s.data(), lo, hi);
        // Bin integration widens a Gaussian by sqrt(1 + 1/(12 sigma^2)): within the tolerance.
        EXPECT_NEAR(w, c.fwhm, 0.03 * c.fwhm);
    }
}

TEST(MensuraFwhm, NoPeakOrBadRangeGivesMinusOne)
{
    // A flat spectrum has no peak. The other four calls pass a null spectrum, a reversed range, a
    // negative start and an end past the array.
    std::vector<int32_t> s(8192, 100);
    EXPECT_EQ(CalcFwhmCal(s.data(), 100, 200), -1.0f);
    EXPECT_EQ(CalcFwhmCal(nullptr, 100, 200), -1.0f);
    EXPECT_EQ(CalcFwhmCal(s.data(), 200, 100), -1.0f);
    EXPECT_EQ(CalcFwhmCal(s.data(), -5, 100), -1.0f);
    EXPECT_EQ(CalcFwhmCal(s.data(), 100, 9000), -1.0f);
}

TEST(MensuraSmooth, ImpulseGivesTheBinomialWeights)
{
    const std::vector<std::vector<int>> rows = {
        {1, 2, 1}, {1, 4, 6, 4, 1}, {1, 6, 15, 20, 15, 6, 1}, {1, 8, 28, 56, 70, 56, 28, 8, 1}};
    for (const auto& row : rows) {
        const int points = static_cast<int>(row.size());
        int total = 0;
        for (int v : row)
            total += v;
        std::vector<int32_t> s(8192, 0);
        // The impulse is the row's total times 1000, so every weighted tap is an exact integer.
        // With 5 points the total is 16, and 16000 spreads to 1000, 4000, 6000, 4000 and 1000.
        s[500] = total * 1000;
        ASSERT_EQ(CalcSmooth(s.data(), points, 8192), 0);
        for (int j = 0; j < points; ++j)
            EXPECT_EQ(s[500 - points / 2 + j], row[j] * 1000) << points << " points, tap " << j;
        // The neighbours just outside the taps stay 0: the weights reach no further.
        EXPECT_EQ(s[500 - points / 2 - 1], 0);
        EXPECT_EQ(s[500 + points / 2 + 1], 0);
    }
}

TEST(MensuraSmooth, EndsUnchangedAndOnlyCountChannelsTouched)
{
    std::vector<int32_t> s(8192);
    for (int i = 0; i < 8192; ++i)
        s[i] = (i * 37) % 101;
    const std::vector<int32_t> before = s;
    // With 9 points and a count of 1024, the first and last four counted channels keep their
    // values, and nothing from channel 1024 on is written.
    ASSERT_EQ(CalcSmooth(s.data(), 9, 1024), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i], before[i]);
        EXPECT_EQ(s[1023 - i], before[1023 - i]);
    }
    EXPECT_FALSE(std::equal(s.begin() + 4, s.begin() + 1020, before.begin() + 4));
    for (int i = 1024; i < 8192; ++i)
        ASSERT_EQ(s[i], before[i]);
    // A straight line stays a straight line.
    std::vector<int32_t> line(8192);
    for (int i = 0; i < 8192; ++i)
        line[i] = 3 * i + 10;
    const std::vector<int32_t> straight = line;
    // Symmetric weights summing to one turn a straight line into itself, and its ends stay
    // unchanged as well.
    ASSERT_EQ(CalcSmooth(line.data(), 7, 8192), 0);
    EXPECT_EQ(line, straight);
}

TEST(MensuraSmooth, BadArgumentsFailAndLeaveTheSpectrum)
{
    std::vector<int32_t> s(8192, 5);
    s[10] = 1000;
    const std::vector<int32_t> before = s;
    // 9 points is accepted elsewhere in this file, yet 0, 1, 2, even values, 11 and negative
    // values all fail.
    for (int points : {0, 1, 2, 4, 6, 11, -3})
        EXPECT_EQ(CalcSmooth(s.data(), points, 8192), -1) << points;
    for (int count : {0, -1, 8193})
        EXPECT_EQ(CalcSmooth(s.data(), 5, count), -1) << count;
    EXPECT_EQ(CalcSmooth(nullptr, 5, 100), -1);
    // None of the failing calls may have written to the spectrum.
    EXPECT_EQ(s, before);
}

TEST(MensuraFit, RecoversKnownCoefficients)
{
    struct Case {
        const char* what;
        std::vector<float> ch;
        double a, b, c;
        double tol; // relative to the largest energy
    };
    // The second case uses channels 7000 to 7950 and a negative curvature.
    const Case cases[] = {
        {"exact quadratic through three points", {100.0f, 2000.0f, 7000.0f}, 2.0e-6, 0.35, -3.0, 1e-6},
        {"twenty points near the top of the range", {}, -1.0e-7, 0.4, 12.0, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> ch = c.ch;
        if (ch.empty())
            for (int i = 0; i < 20; ++i)
                ch.push_back(7000.0f + 50.0f * i);
        std::vector<float> e;
        for (float x : ch)
            e.push_back(static_cast<float>(c.a * x * x + c.b * x + c.c));
        float coef[3] = {Untouched, Untouched, Untouched};
        EXPECT_EQ(CalcKaikiSquare(ch.data(), e.data(), static_cast<int32_t>(ch.size()), coef), 0);
        for (size_t i = 0; i < ch.size(); ++i) {
            const double x = ch[i];
            // In the first case the largest energy is 98 + 2450 - 3 = 2545, which allows about
            // 0.045.
            EXPECT_NEAR(coef[0] * x * x + coef[1] * x + coef[2], e[i], 1e-5 * e.back() + 0.02);
        }
        // Only the exact three-point case checks each coefficient. For the twenty close points
        // only the curve through them is checked.
        if (ch.size() == 3) {
            EXPECT_NEAR(coef[0], c.a, 1e-9);
            EXPECT_NEAR(coef[1], c.b, 1e-5);
            EXPECT_NEAR(coef[2], c.c, 1e-2);
        }
    }
}

TEST(MensuraFit, TwoDistinctChannelsGiveALine)
{
    // There are two distinct channels. The two points at 100 average to 51, and with 151 at 300
    // they give a slope of 0.5, an intercept of 1 and no quadratic term.
    const float ch[] = {100.0f, 100.0f, 300.0f};
    const float e[] = {50.0f, 52.0f, 151.0f};
    float coef[3] = {Untouched, Untouched, Untouched};
    ASSERT_EQ(CalcKaikiSquare(ch, e, 3, coef), 0);
    EXPECT_EQ(coef[0], 0.0f);
    EXPECT_NEAR(coef[1], 0.5f, 1e-5);
    EXPECT_NEAR(coef[2], 1.0f, 1e-3);
}

TEST(MensuraFit, TooFewOrBadPointsLeaveCoefficients)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float ch[] = {10.0f, 10.0f, 10.0f, 20.0f};
    const float e[] = {5.0f, 6.0f, 7.0f, 9.0f};
    const float chNan[] = {10.0f, nan, 30.0f};
    const float eInf[] = {1.0f, 2.0f, std::numeric_limits<float>::infinity()};
    struct Case {
        const float* ch;
        const float* e;
        int n;
    };
    // The cases are zero or one point, three points on a single channel, a negative count, 21
    // points, null inputs, a NaN channel, and an infinite energy with channels 10, 10 and 20.
    const Case cases[] = {{ch, e, 0}, {ch, e, 1}, {ch, e, 3}, {ch, e, -1}, {ch, e, 21},
                          {nullptr, e, 3}, {ch, nullptr, 3}, {chNan, e, 3}, {ch + 1, eInf, 3}};
    for (const Case& c : cases) {
        float coef[3] = {Untouched, Untouched, Untouched};
        EXPECT_LT(CalcKaikiSquare(c.ch, c.e, c.n, coef), 0) << c.n;
        EXPECT_EQ(coef[0], Untouched);
        EXPECT_EQ(coef[1], Untouched);
        EXPECT_EQ(coef[2], Untouched);
    }
    // A null coefficient array fails as well.
    EXPECT_LT(CalcKaikiSquare(ch, e, 4, nullptr), 0);
}

} // namespace
