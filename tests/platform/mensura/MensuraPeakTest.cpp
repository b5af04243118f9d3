/*
 * MensuraPeakTest.cpp - the filter kernel, the peak search and the automatic energy calibration:
 * analytic cases (kernel sums, a clean Gaussian), then noisy spectra with known truth.
 */
#include "Kernel.h"
#include "Numerics.h"
#include "PeakFinder.h"
#include "PeakFit.h"
#include "SyntheticSpectrum.h"
#include "Tables.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace mensura_test;

namespace {

const std::string IsoFile = std::string(MENSURA_BUILD_DATA_DIR) + "/mca.iso";
const std::string EngFile = std::string(MENSURA_BUILD_DATA_DIR) + "/std_mix.eng";

PeakFindParams Params(int channels, int start, int stop, float sens, int fwhm)
{
    PeakFindParams p{};
    p.Channels = channels;
    p.StartCh = start;
    p.StopCh = stop;
    p.Sensitivity = sens;
    p.Fwhm = fwhm;
    p.FilterWidth = 0;
    p.Recognize = 1;
    p.MaxPeaks = 100;
    p.IsoDiff = 0.5f;
    p.EngDiff = 2.0f;
    p.CalibType = 1;
    p.KnownCh = 1988.0f;
    p.KnownEnergy = 1460.8f;
    return p;
}

void SetText(char* field, const std::string& s)
{
    std::memset(field, 0, MENSURA_PATH_SIZE);
    std::strncpy(field, s.c_str(), MENSURA_PATH_SIZE - 1);
}

TEST(MensuraKernel, ZeroAreaAndBlindToStraightBackgrounds)
{
    for (double sigma : {0.8, 2.0, 5.0}) {
        const auto k = mensura::ZeroAreaKernel(sigma, static_cast<int>(std::ceil(3.5 * sigma)));
        double sum = 0.0;
        for (double v : k)
            sum += v;
        EXPECT_NEAR(sum, 0.0, 1e-12);
        EXPECT_GT(k[k.size() / 2], 0.0);
        EXPECT_LT(k.front(), 0.0);
    }
    const auto line = Rounded(Expected({}, 500.0, 1.0));
    const auto t = mensura::ApplyFilter(line.data(), 4096, 100, 4000, [](int) { return 6.0; },
                                        [](int) { return 9; });
    for (double r : t.Response)
        ASSERT_NEAR(r, 0.0, 1e-6);
    const auto peak = Rounded(Expected({{2000.0, 1e5, 6.0}}, 500.0, 0.25));
    const auto tp = mensura::ApplyFilter(peak.data(), 4096, 1990, 2010, [](int) { return 6.0; },
                                         [](int) { return 9; });
    EXPECT_GT(tp.Significance[10], 50.0);
}

TEST(MensuraFinder, SingleGaussianIsMeasuredToItsErrors)
{
    struct Case {
        const char* what;
        double centre, area, fwhm, a, b;
        unsigned seed;
    };
    const Case cases[] = {
        {"clean peak on a flat background", 1500.4, 40000, 6.0, 100, 0.0, 0},
        {"noisy peak on a sloped background", 2500.7, 20000, 8.0, 300, -0.05, 11},
        {"narrow noisy peak", 700.2, 5000, 3.0, 20, 0.0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mu = Expected({{c.centre, c.area, c.fwhm}}, c.a, c.b);
        const auto s = c.seed ? Poisson(mu, c.seed) : Rounded(mu);
        const auto fs = Settings(4096, 10, 4080, 5.0, 5.0); // deliberately off: the finder learns the width
        const auto peaks = mensura::FindPeaks(s.data(), fs);
        ASSERT_EQ(peaks.size(), 1u);
        const auto& p = peaks[0];
        EXPECT_NEAR(p.Centroid, c.centre, c.seed ? 0.1 : 0.01);
        EXPECT_NEAR(p.Fwhm, c.fwhm, 0.03 * c.fwhm);
        EXPECT_NEAR(p.Net, c.area, c.seed ? 2.0 * p.NetErr : 0.01 * c.area);
        EXPECT_GT(p.NetErr, 0.5 * std::sqrt(c.area));
        EXPECT_LE(p.Left, c.centre - 1.3 * c.fwhm);
        EXPECT_GE(p.Right, c.centre + 1.3 * c.fwhm);
    }
}

TEST(MensuraFinder, ResolvesADoubletAndIgnoresPureNoise)
{
    const auto doublet = Poisson(Expected({{1000.0, 30000, 6.0}, {1009.0, 15000, 6.0}}, 200, 0.0), 3);
    const auto fs = Settings(4096, 10, 4080, 4.0, 6.0);
    const auto peaks = mensura::FindPeaks(doublet.data(), fs);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].Centroid, 1000.0, 0.3);
    EXPECT_NEAR(peaks[1].Centroid, 1009.0, 0.3);
    EXPECT_NEAR(peaks[0].Net, 30000, 3.0 * peaks[0].NetErr);
    EXPECT_NEAR(peaks[1].Net, 15000, 3.0 * peaks[1].NetErr);
    EXPECT_LT(peaks[0].Right, peaks[1].Left);

    int falsePeaks = 0;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const auto noise = Poisson(Expected({}, 50.0, 0.0), seed);
        falsePeaks += static_cast<int>(mensura::FindPeaks(noise.data(), fs).size());
    }
    EXPECT_LE(falsePeaks, 2);
}

// A weak peak just over four FWHM from a far stronger one is fitted in a region of its own that
// starts 1.5 FWHM from the strong centre, where the strong tail is still comparable to the
// continuum. Unless that tail is modelled, it tilts the fitted background and pulls the weak
// centroid away from the strong peak (by 0.05 channel here, with 4 % of the area lost).
TEST(MensuraFinder, StrongNeighbourTailDoesNotPullAWeakPeak)
{
    const double fwhm = 6.0, strong = 1000.3, gap = 4.1 * fwhm;
    for (double side : {+1.0, -1.0}) {
        SCOPED_TRACE(side > 0 ? "weak peak above" : "weak peak below");
        const double weak = strong + side * gap;
        const auto s = Rounded(Expected({{strong, 1.5e6, fwhm}, {weak, 5000, fwhm}}, 100, 0.0));
        const auto fs = Settings(4096, 10, 4080, 4.0, fwhm);
        const auto peaks = mensura::FindPeaks(s.data(), fs);
        ASSERT_EQ(peaks.size(), 2u);
        const auto& w = side > 0 ? peaks[1] : peaks[0];
        EXPECT_NEAR(w.Centroid, weak, 0.005);
        EXPECT_NEAR(w.Net, 5000, 25);
        EXPECT_NEAR((side > 0 ? peaks[0] : peaks[1]).Centroid, strong, 0.001);
    }
}

// Near the ends of the spectrum the kernel is cut to the channels that exist; it must stay blind
// to straight lines there and still see a peak one and a half FWHM from channel 0.
TEST(MensuraKernel, CutAtTheEndsStaysBlindToLinesAndSeesPeaks)
{
    for (auto [left, right] : {std::pair{0, 9}, std::pair{3, 9}, std::pair{9, 2}}) {
        const auto k = mensura::LineBlindKernel(2.5, left, right);
        double sum = 0.0, moment = 0.0;
        for (int j = -left; j <= right; ++j) {
            sum += k[j + left];
            moment += j * k[j + left];
        }
        EXPECT_NEAR(sum, 0.0, 1e-12);
        EXPECT_NEAR(moment, 0.0, 1e-10);
    }
    const auto line = Rounded(Expected({}, 500.0, 1.0));
    const auto t = mensura::ApplyFilter(line.data(), 4096, 0, 30, [](int) { return 6.0; }, [](int) { return 9; });
    for (double r : t.Response)
        ASSERT_NEAR(r, 0.0, 1e-6);
    const auto peak = Rounded(Expected({{9.0, 2e4, 6.0}}, 100.0, 0.5));
    const auto tp = mensura::ApplyFilter(peak.data(), 4096, 0, 30, [](int) { return 6.0; }, [](int) { return 9; });
    EXPECT_GT(tp.Significance[9], 20.0);
}

// The kernel's Gaussian taps over hundreds of channels (a scintillator's width at the top of the
// spectrum): removing a line leaves second differences alone, so they must be the Gaussian's.
TEST(MensuraKernel, BroadKernelsKeepTheGaussianShape)
{
    for (auto [sigma, left, right] : {std::tuple{0.7, 3, 3}, std::tuple{40.0, 160, 60}, std::tuple{150.0, 600, 600}}) {
        const auto k = mensura::LineBlindKernel(sigma, left, right);
        ASSERT_EQ(k.size(), static_cast<size_t>(left + right + 1));
        auto g = [&](int j) { return std::exp(-0.5 * j * j / (sigma * sigma)); };
        for (int j = -left + 1; j < right; ++j)
            ASSERT_NEAR(k[j + left - 1] - 2.0 * k[j + left] + k[j + left + 1], g(j - 1) - 2.0 * g(j) + g(j + 1), 1e-12)
                << "sigma " << sigma << " tap " << j;
    }
}

// The group fit on counts that are its model exactly (scaled up so rounding does not matter):
// narrow members that reach only part of the region, an overlapping pair, a step under them, a
// neighbour's tail held fixed, and bins of one and of three channels. Every parameter comes back,
// and a lone peak's centroid error is the Poisson bound of its region.
TEST(MensuraGroupFit, RecoversAnExactModel)
{
    const int lo = 1000, hi = 1299;
    const double fwhm = 6.0, sg = fwhm / 2.3548200450309493, step = 0.02;
    const std::vector<Line> lines{{1080.0, 4e6, fwhm}, {1087.5, 1.5e6, fwhm}, {1210.0, 2.5e6, fwhm}};
    std::vector<double> mu = Expected(lines, 3000.0, 2.0);
    std::vector<double> fixed(hi - lo + 1);
    for (int ch = lo; ch <= hi; ++ch) {
        for (const Line& l : lines)
            mu[ch] += l.Area * step * 0.5 * std::erfc((ch - l.Centroid) / (sg * std::sqrt(2.0))) / (sg * 2.5066282746310002);
        fixed[ch - lo] = 8e6 * BinGauss(ch, 960.0, fwhm); // the tail of a peak fitted left of the region
        mu[ch] += fixed[ch - lo];
    }
    const auto counts = Rounded(mu);
    const std::vector<double> start{1081.0, 1086.0, 1209.2}, shape(3, sg);
    for (int bin : {1, 3}) {
        mensura::FitOptions o;
        o.Shape = shape;
        o.FixedCounts = fixed;
        o.BinWidth = bin;
        o.Step = true; // taken at a bin's centre: exact on single channels only
        const auto f = mensura::FitGroup(counts.data(), lo, hi, start, 1.0, o);
        ASSERT_TRUE(f.Ok) << "bins of " << bin;
        ASSERT_EQ(f.Peaks.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.Peaks[k].Centroid, lines[k].Centroid, bin == 1 ? 1e-3 : 0.05) << "bins of " << bin;
            EXPECT_NEAR(f.Peaks[k].Area / lines[k].Area, 1.0, bin == 1 ? 1e-4 : 0.03) << "bins of " << bin;
        }
        if (bin == 1) {
            EXPECT_NEAR(f.Step, step, 1e-4);
            EXPECT_NEAR(f.BackgroundAt(1150.0), 3000.0 + 2.0 * 1150.0, 0.5);
        }
    }

    // A lone peak off the region's middle: its centroid and area errors are those of the inverse
    // Fisher matrix of the background line, the centroid and the area (the width held).
    const int a = 1118, b = 1170;
    const auto lone = Rounded(Expected({{1150.0, 2e4, fwhm}}, 50.0, 0.0));
    const double c0[] = {1150.3};
    const auto f = mensura::FitGroup(lone.data(), a, b, c0, sg, mensura::FitOptions{});
    ASSERT_TRUE(f.Ok);
    std::vector<double> fisher(16, 0.0);
    for (int ch = a; ch <= b; ++ch) {
        const double m = 50.0 + 2e4 * BinGauss(ch, 1150.0, fwhm);
        const double d[4] = {1.0, ch - 0.5 * (a + b),
                             (BinGauss(ch, 1150.0 + 1e-4, fwhm) - BinGauss(ch, 1150.0 - 1e-4, fwhm)) / 2e-4 * 2e4,
                             BinGauss(ch, 1150.0, fwhm)};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                fisher[r * 4 + c] += d[r] * d[c] / m;
    }
    ASSERT_TRUE(mensura::InvertMatrix(fisher, 4));
    EXPECT_NEAR(f.Peaks[0].CentroidErr / std::sqrt(fisher[2 * 4 + 2]), 1.0, 2e-3);
    EXPECT_NEAR(f.Peaks[0].AreaErr / std::sqrt(fisher[3 * 4 + 3]), 1.0, 2e-3);
    EXPECT_NEAR(f.Peaks[0].Centroid, 1150.0, 0.01);
}

// A parameter the data push beyond its bound stays on it and the others reach their best values
// given it: under a doublet whose continuum is higher above the peaks than below (a step the model
// cannot take, being at least 0), the fit with a step ends where the fit without one does.
TEST(MensuraGroupFit, ParameterOnItsBoundLeavesTheOthersAtTheirBest)
{
    const int lo = 1000, hi = 1199;
    const double fwhm = 8.0, sg = fwhm / 2.3548200450309493;
    const std::vector<Line> lines{{1090.0, 3e5, fwhm}, {1102.0, 1.5e5, fwhm}};
    std::vector<double> mu = Expected(lines, 3000.0, 0.0);
    for (int ch = lo; ch <= hi; ++ch)
        for (const Line& l : lines) // a step of -3 % of each peak's height
            mu[ch] -= l.Area * 0.03 * 0.5 * std::erfc((ch - l.Centroid) / (sg * std::sqrt(2.0))) / (sg * 2.5066282746310002);
    const auto counts = Rounded(mu);
    const std::vector<double> start{1089.0, 1104.0}, shape(2, sg);
    mensura::FitOptions o;
    o.Shape = shape;
    o.ScaleMin = 0.5;
    o.ScaleMax = 2.0;
    const auto plain = mensura::FitGroup(counts.data(), lo, hi, start, 1.0, o);
    o.Step = true;
    const auto stepped = mensura::FitGroup(counts.data(), lo, hi, start, 1.0, o);
    ASSERT_TRUE(plain.Ok);
    ASSERT_TRUE(stepped.Ok);
    EXPECT_EQ(stepped.Step, 0.0);
    EXPECT_NEAR(stepped.Deviance, plain.Deviance, 0.02);
    EXPECT_NEAR(stepped.Scale, plain.Scale, 0.02 * plain.ScaleErr);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(stepped.Peaks[k].Centroid, plain.Peaks[k].Centroid, 0.02 * plain.Peaks[k].CentroidErr);
        EXPECT_NEAR(stepped.Peaks[k].Area, plain.Peaks[k].Area, 0.02 * plain.Peaks[k].AreaErr);
    }
}

TEST(MensuraWidthModel, QuadraticFromSpreadPointsDefaultShapeFromFew)
{
    auto truth = [](double ch) { return std::sqrt(16.0 + 0.02 * ch + 2e-6 * ch * ch); };
    std::vector<double> ch, fwhm, w;
    for (double c = 800.0; c < 7000.0; c += 700.0) {
        ch.push_back(c);
        fwhm.push_back(truth(c));
        w.push_back(1.0);
    }
    const auto m = mensura::FitWidthModel(ch, fwhm, w, 10.0, 20, 8150);
    for (double c : {800.0, 4000.0, 6400.0})
        EXPECT_NEAR(m.At(c), truth(c), 0.01 * truth(c)) << c;
    // Beyond the points: still growing above, still positive and smaller below.
    EXPECT_GT(m.At(8150), m.At(6400));
    EXPECT_GT(m.At(20), 0.5);
    EXPECT_LT(m.At(20), m.At(800));

    const auto one = mensura::FitWidthModel({2000.0}, {40.0}, {1.0}, 10.0, 20, 8150);
    EXPECT_NEAR(one.At(2000.0), 40.0, 0.01);
    EXPECT_LT(one.At(200.0), 30.0);
    EXPECT_GT(one.At(8000.0), 60.0);
    const auto none = mensura::FitWidthModel({}, {}, {}, 25.0, 20, 8150);
    EXPECT_NEAR(none.At(4085.0), 25.0, 0.01);
    // A scintillator whose zero energy lies some channels above channel 0: FWHM^2 runs through
    // zero there, below the first peak, and the peaks still make the model.
    auto offset = [](double x) { return std::sqrt(8.5 * (x - 60.0)); };
    std::vector<double> och, ofwhm, ow;
    for (double c : {250.0, 450.0, 1000.0, 2100.0, 3700.0, 5800.0}) {
        och.push_back(c);
        ofwhm.push_back(offset(c));
        ow.push_back(1.0 / std::pow(0.06 * offset(c) * offset(c), 2));
    }
    const auto shifted = mensura::FitWidthModel(och, ofwhm, ow, 130.0, 20, 8150);
    for (double c : och)
        EXPECT_NEAR(shifted.At(c), offset(c), 0.01 * offset(c)) << c;
    // Widths that fall with energy are no resolution model.
    const auto falling = mensura::FitWidthModel({1000.0, 3000.0, 5000.0, 7000.0}, {40.0, 30.0, 20.0, 12.0},
                                                {1.0, 1.0, 1.0, 1.0}, 25.0, 20, 8150);
    EXPECT_GE(falling.At(7000.0), falling.At(1000.0));
}

// A scintillator: the FWHM grows fivefold over the spectrum and the user's estimate holds only in
// the middle. Every peak is found and measured with the width of its own position.
TEST(MensuraFinder, WidthsGrowingFivefoldAreLearnt)
{
    auto width = [](double ch) { return std::sqrt(4.0 + 1.9 * ch); };
    std::vector<Line> lines;
    for (double c : {300.0, 1500.0, 3000.0, 5000.0, 7500.0})
        lines.push_back({c, 60000.0, width(c)});
    const auto s = Poisson(Expected(lines, 40.0, -0.003, 8192), 17);
    const auto fs = Settings(8192, 20, 8150, 3.0, 62.0); // right near channel 2000 only
    const auto peaks = mensura::FindPeaks(s.data(), fs);
    ASSERT_EQ(peaks.size(), lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k].Centroid);
        EXPECT_NEAR(peaks[k].Centroid, lines[k].Centroid, 3.0 * peaks[k].CentroidErr + 0.05 * lines[k].Fwhm);
        EXPECT_NEAR(peaks[k].Fwhm, lines[k].Fwhm, 0.06 * lines[k].Fwhm);
        EXPECT_NEAR(peaks[k].Net, lines[k].Area, 3.0 * peaks[k].NetErr);
    }
}

// A line 1.6 FWHM above one 25 times stronger sits in the filter's negative lobe of its
// neighbour; the search of what the fitted strong peak leaves finds it.
// A weak low-energy line of a scintillator within four FWHM of a strong one is fitted together
// with it, with one width scale that the strong line sets, while the model's shape across them
// is still the guess it starts from (too flat at the low end). Each member teaches the model its
// own width, and the weak line is measured with its own.
TEST(MensuraFinder, MultipletMembersTeachTheirOwnWidths)
{
    auto width = [](double ch) { return std::sqrt(8.5 * (ch - 20.0)); };
    std::vector<Line> lines;
    for (const auto& [ch, area] : {std::pair{250.0, 1e5}, {500.0, 8e5}, {2000.0, 3e5}, {3300.0, 2e5}, {4500.0, 1e5}})
        lines.push_back({ch, area, width(ch)});
    const auto fs = Settings(8192, 20, 8150, 3.0, width(2000.0));
    for (unsigned seed = 81; seed < 84; ++seed) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(Expected(lines, 300.0, -0.02, 8192), seed).data(), fs);
        for (const Line& l : lines) {
            const auto p = std::find_if(peaks.begin(), peaks.end(),
                                        [&](const auto& q) { return std::fabs(q.Centroid - l.Centroid) < 0.2 * l.Fwhm; });
            ASSERT_NE(p, peaks.end()) << l.Centroid;
            EXPECT_NEAR(p->Fwhm, l.Fwhm, 0.05 * l.Fwhm) << l.Centroid;
        }
    }
}

TEST(MensuraFinder, WeakLineBesideAStrongOneIsFoundInTheResidual)
{
    const double fwhm = 8.0, weak = 2000.0 + 1.6 * fwhm;
    const auto s = Poisson(Expected({{2000.0, 1e5, fwhm}, {weak, 4000.0, fwhm}}, 100.0, 0.0), 23);
    const auto fs = Settings(4096, 10, 4080, 3.0, fwhm);
    const auto peaks = mensura::FindPeaks(s.data(), fs);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[1].Centroid, weak, 1.0);
    EXPECT_NEAR(peaks[1].Net, 4000.0, 3.0 * peaks[1].NetErr);
}

// An annihilation line Doppler-broadened to twice the resolution among lines at the resolution:
// it is one peak at its own width, not a pair at the model's width whose continuum takes its
// tails, nor one at the model's width that leaves much of its area to the continuum.
TEST(MensuraFinder, BroadenedLineIsOnePeakOfItsOwnWidth)
{
    auto width = [](double ch) { return std::sqrt(16.0 + 0.006 * ch); };
    const double broad = 1620.3, broadFwhm = 2.0 * width(broad);
    std::vector<Line> lines{{broad, 0.0, broadFwhm}};
    for (double c : {500.0, 1100.0, 2300.0, 3000.0, 3600.0})
        lines.push_back({c, 20000.0, width(c)});
    for (const auto& [area, seeds] : {std::pair{5000.0, 121u}, std::pair{9000.0, 131u}}) {
        lines[0].Area = area;
        for (unsigned seed = seeds; seed < seeds + 10; ++seed) {
            SCOPED_TRACE(testing::Message() << "area " << area << " seed " << seed);
            const auto s = Poisson(Expected(lines, 2500.0, -0.4, 4096), seed);
            const auto fs = Settings(4096, 20, 4080, 3.0, 6.0);
            const auto peaks = mensura::FindPeaks(s.data(), fs);
            std::vector<mensura::Peak> near;
            for (const auto& p : peaks)
                if (std::fabs(p.Centroid - broad) < 1.5 * broadFwhm)
                    near.push_back(p);
            ASSERT_EQ(near.size(), 1u);
            EXPECT_NEAR(near[0].Centroid, broad, 3.0 * near[0].CentroidErr);
            EXPECT_NEAR(near[0].Fwhm, broadFwhm, 0.2 * broadFwhm);
            EXPECT_NEAR(near[0].Net, area, 3.0 * near[0].NetErr);
        }
    }
}

// The same broadened line with a line at the resolution 1.6 of its FWHM above it, close enough to
// share its fit: the multiplet's members share one width scale, so the broad line cannot take
// its width from the scale; it is one peak of its own width all the same, and its neighbour is
// found.
TEST(MensuraFinder, BroadenedLineBesideALineIsOnePeak)
{
    auto width = [](double ch) { return std::sqrt(16.0 + 0.006 * ch); };
    const double broad = 1620.3, broadFwhm = 2.0 * width(broad), next = broad + 1.6 * broadFwhm;
    std::vector<Line> lines{{broad, 9000.0, broadFwhm}, {next, 6000.0, width(next)}};
    for (double c : {500.0, 1100.0, 2300.0, 3000.0, 3600.0})
        lines.push_back({c, 20000.0, width(c)});
    int one = 0;
    for (unsigned seed = 141; seed < 151; ++seed) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(Expected(lines, 2500.0, -0.4, 4096), seed).data(),
                                              Settings(4096, 20, 4080, 3.0, 6.0));
        std::vector<mensura::Peak> near;
        for (const auto& p : peaks)
            if (std::fabs(p.Centroid - broad) < 0.8 * broadFwhm)
                near.push_back(p);
        one += near.size() == 1 && std::fabs(near[0].Fwhm - broadFwhm) < 0.25 * broadFwhm;
        EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                                [&](const auto& p) { return std::fabs(p.Centroid - next) < 0.5 * width(next); }));
    }
    // Now and then the pieces of the broad line fit clearly better than one line; not often.
    EXPECT_GE(one, 8);
}

// Below a strong line the continuum is higher by a step of a fraction of a per cent of its
// height, all the way down; the fits of noise candidates beneath the line must see that shelf
// as flat and find nothing there.
TEST(MensuraFinder, StepUnderAStrongLineMakesNoPeaksBelowIt)
{
    const double fwhm = 6.3, line = 3000.0, area = 8.5e5, sg = fwhm / 2.3548200450309493;
    const double shelf = 0.009 * area / (sg * 2.5066282746310002);
    std::vector<double> mu = Expected({{line, area, fwhm}}, 7000.0, 0.0, 4096);
    for (int ch = 0; ch < 4096; ++ch)
        mu[ch] += shelf * 0.5 * std::erfc((ch - line) / (sg * std::sqrt(2.0)));
    const auto fs = Settings(4096, 20, 4080, 3.0, fwhm);
    for (unsigned seed = 41; seed < 71; ++seed) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(mu, seed).data(), fs);
        for (const auto& p : peaks)
            EXPECT_FALSE(p.Centroid < line - fwhm && p.Centroid > line - 12.0 * fwhm) << p.Centroid;
        ASSERT_FALSE(peaks.empty());
    }
}

// A Compton continuum rises to its edge and falls there, smeared by twice the resolution: the
// rounded top is no line, while a line on the continuum below it and the photopeak are found.
TEST(MensuraFinder, ComptonEdgeTopIsNoLine)
{
    const double fwhm = 40.0, edge = 2000.0, smear = 2.0 * fwhm / 2.3548200450309493;
    const std::vector<Line> lines{{3000.0, 4e5, fwhm}, {1400.0, 2e4, fwhm}};
    std::vector<double> mu = Expected(lines, 20.0, 0.0, 4096);
    for (int ch = 0; ch < 4096; ++ch) {
        const double x = std::min(ch / edge, 1.0);
        mu[ch] += 100.0 * (1.0 + x * x) * 0.5 * std::erfc((ch - edge) / (smear * std::sqrt(2.0)));
    }
    const auto fs = Settings(4096, 20, 4080, 3.0, fwhm);
    for (unsigned seed : {31u, 32u, 33u}) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(mu, seed).data(), fs);
        ASSERT_EQ(peaks.size(), lines.size());
        EXPECT_NEAR(peaks[0].Centroid, 1400.0, 0.25 * fwhm);
        EXPECT_NEAR(peaks[1].Centroid, 3000.0, 0.1 * fwhm);
    }
}

// Adds a line's Compton continuum to mu: the Klein-Nishina distribution of the electron's energy up
// to the edge, smeared by the resolution (FWHM the fraction res of the energy at 662 keV, growing
// as its square root), kev channels per keV. Returns the edge's channel and its FWHM.
std::pair<double, double> AddComptonContinuum(std::vector<double>& mu, double energy, double area, double kev, double res)
{
    const double a = energy / 511.0, edgeKev = energy * 2.0 * a / (1.0 + 2.0 * a);
    const int n = static_cast<int>(mu.size());
    std::vector<double> density(mu.size(), 0.0);
    double sum = 0.0;
    for (int ch = 0; ch < n && ch < edgeKev * kev; ++ch) {
        const double r = (ch + 0.5) / kev / energy;
        sum += density[ch] = 2.0 + r * r / (a * a * (1.0 - r) * (1.0 - r)) + r / (1.0 - r) * (r - 2.0 / a);
    }
    const double edgeFwhm = res * std::sqrt(661.7 * edgeKev) * kev;
    for (int ch = 0; ch < n; ++ch)
        for (int t = 0; t < n && density[t] > 0.0; ++t)
            if (std::fabs(ch - t) < 5.0 * edgeFwhm)
                mu[ch] += area * density[t] / sum * BinGauss(ch, t + 0.5, edgeFwhm);
    return {edgeKev * kev, edgeFwhm};
}

// A 662 keV line in a scintillator (1 keV = 3 channels, 7 % FWHM) with its Compton continuum: the
// Klein-Nishina distribution of the electron's energy, rising towards the edge at 477 keV, smeared
// by the resolution. The smeared edge's top, 0.6-0.8 FWHM below the edge, is no line, and the fit
// cuts it into two pieces a FWHM apart that must go together. Now and then one piece takes a
// width of its own broad enough to stand beside the edge; never more than one.
TEST(MensuraFinder, KleinNishinaEdgeIsNoLine)
{
    const double kev = 3.0, energy = 661.7, fwhm = 0.07 * energy * kev, area = 2e5;
    std::vector<double> mu = Expected({{energy * kev, area, fwhm}}, 30.0, 0.0, 4096);
    const auto [edge, edgeFwhm] = AddComptonContinuum(mu, energy, area, kev, 0.07);
    const auto fs = Settings(4096, 20, 4080, 3.0, fwhm);
    int onEdge = 0;
    for (unsigned seed = 51; seed < 59; ++seed) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(mu, seed).data(), fs);
        const auto here = std::count_if(peaks.begin(), peaks.end(), [&](const auto& p) {
            return std::fabs(p.Centroid - edge) < 2.0 * edgeFwhm;
        });
        EXPECT_LE(here, 1);
        onEdge += static_cast<int>(here);
        EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                                [&](const auto& p) { return std::fabs(p.Centroid - energy * kev) < 0.1 * fwhm; }));
    }
    EXPECT_LE(onEdge, 2);
}

// Co-60 in a scintillator: the 1173 keV line sits on the falling Compton edge of the 1332 keV line,
// at hundreds of sigma, where no continuum model is exact. Each line is one peak all the same, not
// a pair of narrower ones that follow the misfit.
TEST(MensuraFinder, StrongLineOnAnEdgeIsOnePeak)
{
    const double kev = 3.1, res = 0.075, area = 6e5;
    std::vector<Line> lines;
    for (double e : {1173.2, 1332.5})
        lines.push_back({e * kev, area, res * std::sqrt(661.7 * e) * kev});
    std::vector<double> mu = Expected(lines, 20.0, 0.0, 8192);
    for (double e : {1173.2, 1332.5})
        AddComptonContinuum(mu, e, 3.0 * area, kev, res);
    for (const Line& l : lines)
        for (int ch = 0; ch < 8192; ++ch)
            mu[ch] += 0.02 * area / (l.Fwhm / 2.3548200450309493 * 2.5066282746310002) * 0.5 *
                      std::erfc((ch - l.Centroid) / (l.Fwhm / 2.3548200450309493 * std::sqrt(2.0)));
    const auto fs = Settings(8192, 20, 8150, 3.0, res * 661.7 * kev);
    for (unsigned seed = 61; seed < 67; ++seed) {
        SCOPED_TRACE(seed);
        const auto peaks = mensura::FindPeaks(Poisson(mu, seed).data(), fs);
        for (const Line& l : lines) {
            const auto here = std::count_if(peaks.begin(), peaks.end(),
                                            [&](const auto& p) { return std::fabs(p.Centroid - l.Centroid) < l.Fwhm; });
            EXPECT_EQ(here, 1) << l.Centroid;
        }
    }
}

// Above a discriminator's rounded cut-off, whose counts never reach zero, the Compton shelf of a
// low-energy line ends in an edge: the bump between the cut-off and that edge is no line, while a
// line four FWHM above the cut-off is found.
TEST(MensuraFinder, BumpAboveTheCutOffIsNoLine)
{
    const double fwhm = 45.0, sg = fwhm / 2.3548200450309493;
    const std::vector<Line> lines{{260.0, 4e4, fwhm}, {420.0, 4e5, 1.2 * fwhm}};
    std::vector<double> mu = Expected(lines, 600.0, 0.0, 4096);
    for (int ch = 0; ch < 4096; ++ch) {
        mu[ch] += 4000.0 * 0.5 * std::erfc((ch - 130.0) / (sg * std::sqrt(2.0)));
        mu[ch] *= 0.02 + 0.98 * 0.5 * std::erfc(-(ch - 45.0) / (12.0 * std::sqrt(2.0)));
    }
    const auto fs = Settings(4096, 20, 4080, 3.0, fwhm);
    for (unsigned seed = 71; seed < 75; ++seed) {
        SCOPED_TRACE(seed);
        auto peaks = mensura::FindPeaks(Poisson(mu, seed).data(), fs);
        std::erase_if(peaks, [&](const auto& p) { return p.Centroid > 1000.0; }); // the low region only
        ASSERT_EQ(peaks.size(), lines.size());
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_NEAR(peaks[k].Centroid, lines[k].Centroid, 0.2 * fwhm);
    }
}

// A sodium iodide spectrum (0.31 keV per channel): Cs-137 at 662 keV (74 sigma) two FWHM above a
// far stronger annihilation line at 511 keV, broadened to 1.7 times the resolution. Tested for a
// step before the weaker lines below it are decided, the line must not see them as a continuum
// that falls across it: it is found, as are the lines around it.
TEST(MensuraFinder, LinesBelowAStrongerLineMakeNoStep)
{
    const auto counts = SpectrumFile("nai-annihilation-cs137.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const auto fs = Settings(8192, 20, 8152, 3.0, 126.0);
    const auto peaks = mensura::FindPeaks(counts.data(), fs);
    // Channel and FWHM of 511, 662, 898 and 1173 keV.
    for (const auto& [ch, fwhm] : {std::pair{1482.3, 210.81}, {1919.9, 126.10}, {2606.8, 150.51}, {3700.3, 185.97}})
        EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                                [&](const auto& p) { return std::fabs(p.Centroid - ch) < 0.25 * fwhm; }))
            << ch;
}

// Sodium iodide spectra (about 0.32 keV per channel) where the top of a Compton edge lies beside
// a line: the 1332 keV line's edge 1.6 FWHM below the 1173 keV line, and the 2614 keV line's edge
// 1.2 FWHM above the weak 2204 keV line. The continuum's curvature and the lines' flanks take the
// rest of the edge's shape, and a peak at its top keeps its area beside a fitted edge; but the
// edge without it fits as well. No peak there, and the lines are found.
TEST(MensuraFinder, ComptonEdgeTopBesideALineIsNoLine)
{
    struct Case {
        const char* File;
        double Fwhm;                                // the user's estimate, at 662 keV
        std::vector<std::pair<double, double>> Lines; // channel, FWHM
        double Top;                                 // the false peak there before
    };
    const std::vector<Case> cases{{"nai-co60-edge.txt", 127.0, {{3403.4, 169.58}, {3867.4, 181.06}}, 3138.0},
                                  {"nai-th232-edge.txt", 159.0, {{6402.4, 336.45}, {7596.7, 378.82}}, 6802.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.File);
        const auto counts = SpectrumFile(k.File);
        ASSERT_EQ(counts.size(), 8192u);
        const auto peaks = mensura::FindPeaks(counts.data(), Settings(8192, 20, 8152, 3.0, k.Fwhm));
        for (const auto& [ch, fwhm] : k.Lines)
            EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                                    [&](const auto& p) { return std::fabs(p.Centroid - ch) < 0.5 * fwhm; }))
                << ch;
        EXPECT_FALSE(std::any_of(peaks.begin(), peaks.end(),
                                 [&](const auto& p) { return std::fabs(p.Centroid - k.Top) < 0.5 * p.Fwhm; }));
    }
}

// A sodium iodide spectrum whose 2614 keV line lies beyond its last channel: the line's Compton
// continuum is a plateau of about 30 counts per channel over 1500 channels, with the weak 2204 keV
// line on it. A row of broad peaks on a continuum bent far below zero once took 50000 to 90000
// counts each there. No peak may hold more counts than the spectrum has around it.
TEST(MensuraFinder, NoPeakOnAContinuumBelowZero)
{
    const auto counts = SpectrumFile("nai-compton-plateau.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const auto peaks = mensura::FindPeaks(counts.data(), Settings(8192, 20, 8152, 3.0, 172.0));
    for (const auto& p : peaks) {
        const int a = std::max(0, static_cast<int>(p.Centroid - 3.0 * p.Fwhm));
        const int b = std::min(8191, static_cast<int>(p.Centroid + 3.0 * p.Fwhm));
        const double around = std::accumulate(counts.begin() + a, counts.begin() + b + 1, 0.0);
        EXPECT_LE(p.Net, around + 5.0 * std::sqrt(around)) << p.Centroid;
    }
}

// A germanium spectrum of 4096 channels (0.7 keV per channel): the 122 keV line, 557000 counts,
// is 1.5 channels wide, and the search of the residual finds three more candidates beside it. A
// fit of all four has more parameters than its region has channels; each of them once took the
// line's whole sum for itself. It is one peak, with its counts once.
TEST(MensuraFinder, NarrowLineIsCountedOnce)
{
    const auto counts = SpectrumFile("ge-4096-narrow-line.txt");
    ASSERT_EQ(counts.size(), 4096u);
    const auto peaks = mensura::FindPeaks(counts.data(), Settings(4096, 10, 4076, 3.0, 2.0));
    const double ch = 171.85;
    double nets = 0.0;
    int here = 0;
    for (const auto& p : peaks)
        if (std::fabs(p.Centroid - ch) < 4.0) {
            nets += p.Net;
            ++here;
        }
    const double around = std::accumulate(counts.begin() + 164, counts.begin() + 180, 0.0);
    EXPECT_EQ(here, 1);
    EXPECT_LE(nets, around);
}

// A sodium iodide spectrum (about 0.33 keV per channel) with the 2204 keV line (3508 counts,
// 21 sigma) on the rise of the 2614 keV line's Compton edge, whose rounded top lies about a FWHM
// above it. A fit whose continuum could not follow the edge gave the line part of the edge's top
// (7600 counts); beside a fitted edge it keeps its own.
TEST(MensuraFinder, LineBelowAComptonEdgeKeepsItsArea)
{
    const auto counts = SpectrumFile("nai-bi214-below-edge.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const auto peaks = mensura::FindPeaks(counts.data(), Settings(8192, 20, 8152, 3.0, 149.0));
    const double ch = 6620.4, fwhm = 293.5, area = 3508.0;
    const auto it =
        std::find_if(peaks.begin(), peaks.end(), [&](const auto& p) { return std::fabs(p.Centroid - ch) < 0.5 * fwhm; });
    ASSERT_NE(it, peaks.end());
    EXPECT_LT(std::fabs(it->Net - area), 2.0 * it->NetErr) << it->Net << " +- " << it->NetErr;
}

// A sodium iodide spectrum (about 0.3 keV per channel) with Y-88's lines at 898 and 1836 keV
// among others. Each took a width of its own, 2-4 % off the true one, with part of a Compton
// edge beside it in or out of its area: 463000 and 268000 counts against 444000 and 281000, with
// errors of 2200 and 700. Fitted beside an edge at the model's width, each keeps its own counts.
TEST(MensuraFinder, LineOfItsOwnWidthBesideAnEdgeKeepsItsArea)
{
    const auto counts = SpectrumFile("nai-y88-own-width.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const auto peaks = mensura::FindPeaks(counts.data(), Settings(8192, 20, 8152, 3.0, 183.0));
    for (const auto& [ch, fwhm, area] : {std::tuple{3002.4, 220.8, 444399.0}, {6080.3, 354.7, 280829.0}}) {
        SCOPED_TRACE(ch);
        const auto it = std::find_if(peaks.begin(), peaks.end(),
                                     [&](const auto& p) { return std::fabs(p.Centroid - ch) < 0.5 * fwhm; });
        ASSERT_NE(it, peaks.end());
        EXPECT_LT(std::fabs(it->Net - area), 2.0 * it->NetErr) << it->Net << " +- " << it->NetErr;
    }
}

// A line 2.5 FWHM above channel 0 on a low continuum, with no cut-off before it: the counts rise
// into it from the first channel, but they fall back after it, so it is no cut-off's rounded top.
TEST(MensuraFinder, LineNearTheStartIsNoCutOff)
{
    const double fwhm = 4.0;
    for (unsigned seed = 111; seed < 115; ++seed) {
        SCOPED_TRACE(seed);
        const auto s = Poisson(Expected({{10.0, 5e4, fwhm}, {600.0, 5e4, 1.1 * fwhm}}, 5.0, 0.0, 2048), seed);
        const auto peaks = mensura::FindPeaks(s.data(), Settings(2048, 0, 2040, 3.0, fwhm));
        EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(),
                                [](const auto& p) { return std::fabs(p.Centroid - 10.0) < 1.0; }));
    }
}

// A sodium iodide spectrum from the benchmark (0.30 keV per channel, the discriminator's cut-off
// near channel 56): Am-241's 59.5 keV line at channel 197.6 (145 sigma, FWHM 41) four FWHM
// above the cut-off, the rounded top of the cut-off and a steep continuum between them. The
// edge test's window must not reach down into the cut-off's roll-off, which neither a line nor
// an edge on a quadratic continuum follows: there the line was taken for the edge. Nothing
// below it is a line.
TEST(MensuraFinder, LineAboveTheCutOffIsNoEdge)
{
    const auto counts = SpectrumFile("nai-am241-above-cutoff.txt");
    ASSERT_EQ(counts.size(), 8192u);
    const auto peaks = mensura::FindPeaks(counts.data(), Settings(8192, 20, 8152, 3.0, 138.0));
    std::vector<double> low;
    for (const auto& p : peaks)
        if (p.Centroid < 300.0)
            low.push_back(p.Centroid);
    ASSERT_EQ(low.size(), 1u);
    EXPECT_NEAR(low[0], 197.6, 0.1 * 41.2);
}

class MensuraPeakFind : public ::testing::Test {
protected:
    // Cs-137 and Co-60 lines at energy = 0.5 ch + 2 keV, plus one line in no table.
    void SetUp() override
    {
        const double gain = 0.5, offset = 2.0;
        auto at = [&](double e) { return (e - offset) / gain; };
        spectrum = Poisson(Expected({{at(661.66), 40000, 7.0}, {at(1173.24), 30000, 9.0},
                                     {at(1332.5), 26000, 9.5}, {at(1000.0), 8000, 8.5}},
                                    40.0, -0.005),
                           21);
        std::memset(&block, 0, sizeof block);
        block.Params = Params(4096, 20, 4000, 5.0f, 8);
        SetText(block.IsoPath, IsoFile);
        SetText(block.EngPath, EngFile);
        block.Coefficients[0] = 0.0f;
        block.Coefficients[1] = 0.5f;
        block.Coefficients[2] = 2.0f;
    }
    std::vector<int32_t> spectrum;
    PeakFindBlock block;
};

TEST_F(MensuraPeakFind, FillsPeaksRoisFlagsAndIsotopes)
{
    ASSERT_EQ(CalcControlPeakFind(spectrum.data(), &block), 4);
    EXPECT_EQ(block.PeakCount, 4);
    EXPECT_EQ(block.Params.MaxPeaks, 5); // entries 0..4: entry 0 is "no ROI"
    EXPECT_EQ(block.RoiLeft[0], 0);
    EXPECT_EQ(block.RoiRight[0], 0);
    const double expectCh[] = {1319.32, 1996.0, 2342.48, 2661.0};
    const int expectFlag[] = {4, 0, 6, 7}; // places in std_mix.eng
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(block.PeakCh[k], expectCh[k], 0.2);
        EXPECT_EQ(block.Flag[k], expectFlag[k]);
        EXPECT_LE(block.RoiLeft[k + 1], block.PeakCh[k]);
        EXPECT_GE(block.RoiRight[k + 1], block.PeakCh[k]);
        EXPECT_GT(block.NetCounts[k], 0.0f);
        EXPECT_GT(block.BackCounts[k], 0.0f);
        EXPECT_GT(block.Error[k], 0.0f);
        EXPECT_LT(block.Error[k], 0.05f);
        EXPECT_GE(block.RoiColor[k + 1], 0);
        EXPECT_LE(block.RoiColor[k + 1], 7);
    }
    // The isotope index is the nearest entry of the shipped table however far it lies (the
    // report decides whether it names the peak): Cs-137, Pa-234m at 1001.03 keV, Co-60, Co-60.
    const std::vector<mensura::IsoLine> iso = mensura::ReadIsoTable(IsoFile.c_str());
    const char *names[] = {"Cs-137", "Pa-234m", "Co-60", "Co-60"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_GE(block.IsoIndex[k], 0) << k;
        ASSERT_LT(size_t(block.IsoIndex[k]), iso.size()) << k;
        EXPECT_EQ(iso[size_t(block.IsoIndex[k])].Name, names[k]) << k;
    }
    EXPECT_NEAR(iso[size_t(block.IsoIndex[1])].Energy, 1001.03f, 0.01f);
    EXPECT_GT(block.FwhmCoef[0], 0.0f);
    // FWHM[keV] at 662 keV from the calibration: 7 channels * 0.5 keV.
    EXPECT_NEAR(block.FwhmCoef[0] * std::sqrt(661.66f) + block.FwhmCoef[1], 3.5f, 0.35f);
}

TEST_F(MensuraPeakFind, MissingTablesOnlyLoseNamesAndFlags)
{
    SetText(block.IsoPath, "*");
    SetText(block.EngPath, "/nonexistent/std_mix.eng");
    ASSERT_EQ(CalcControlPeakFind(spectrum.data(), &block), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(block.IsoIndex[k], -1);
        EXPECT_EQ(block.Flag[k], 0);
    }
}

TEST_F(MensuraPeakFind, BadParametersLeaveTheBlockUntouched)
{
    struct Case {
        const char* what;
        void (*edit)(PeakFindParams&);
    };
    const Case cases[] = {
        {"channels 0", [](PeakFindParams& p) { p.Channels = 0; }},
        {"channels 8193", [](PeakFindParams& p) { p.Channels = 8193; }},
        {"start negative", [](PeakFindParams& p) { p.StartCh = -1; }},
        {"stop 8192", [](PeakFindParams& p) { p.StopCh = 8192; }},
        {"start after stop", [](PeakFindParams& p) { p.StartCh = 3000, p.StopCh = 2000; }},
        {"sensitivity NaN", [](PeakFindParams& p) { p.Sensitivity = std::numeric_limits<float>::quiet_NaN(); }},
        {"sensitivity 0", [](PeakFindParams& p) { p.Sensitivity = 0.0f; }},
        {"FWHM 0", [](PeakFindParams& p) { p.Fwhm = 0; }},
        {"filter width negative", [](PeakFindParams& p) { p.FilterWidth = -2; }},
        {"max peaks 0", [](PeakFindParams& p) { p.MaxPeaks = 0; }},
        {"isotope difference infinite", [](PeakFindParams& p) { p.IsoDiff = INFINITY; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeakFindBlock b = block;
        c.edit(b.Params);
        const PeakFindBlock before = b;
        EXPECT_LT(CalcControlPeakFind(spectrum.data(), &b), 0);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
    EXPECT_LT(CalcControlPeakFind(nullptr, &block), 0);
    EXPECT_LT(CalcControlPeakFind(spectrum.data(), nullptr), 0);
    // Unterminated texts are not read past their field.
    std::memset(block.IsoPath, 'a', sizeof block.IsoPath);
    EXPECT_EQ(CalcControlPeakFind(spectrum.data(), &block), 4);
}

TEST_F(MensuraPeakFind, MoreThanNinetyNinePeaksFillAtMostAHundredEntries)
{
    std::vector<Line> lines;
    for (int k = 0; k < 120; ++k)
        lines.push_back({40.0 + 33.0 * k, 20000, 5.0});
    const auto s = Poisson(Expected(lines, 10.0, 0.0), 5);
    block.Params = Params(4096, 10, 4090, 5.0f, 5);
    ASSERT_EQ(CalcControlPeakFind(s.data(), &block), 100);
    EXPECT_EQ(block.Params.MaxPeaks, 100);
    EXPECT_GT(block.RoiLeft[99], 0);
}

// Spectrum of the standard mix at energy = gain * ch + offset (+ a small quadratic term).
std::vector<int32_t> StdMix(double gain, double offset, double quad, unsigned seed)
{
    const double energies[] = {122.06, 136.47, 165.86, 661.66, 898.04, 1173.24, 1332.5, 1836.06};
    const double areas[] = {50000, 6000, 20000, 30000, 15000, 20000, 18000, 10000};
    std::vector<Line> lines;
    for (int i = 0; i < 8; ++i) {
        // Solve quad*ch^2 + gain*ch + offset = E.
        const double e = energies[i] - offset;
        const double ch = quad == 0.0 ? e / gain : (-gain + std::sqrt(gain * gain + 4 * quad * e)) / (2 * quad);
        lines.push_back({ch, areas[i], 3.0 + 0.002 * ch});
    }
    // A line of no table, to be ignored.
    lines.push_back({(1460.8 - offset) / gain, 5000, 7.0});
    return Poisson(Expected(lines, 30.0, -0.005, 4096), seed);
}

TEST(MensuraEngCalib, RecoversGainAndOffsetByBothTypes)
{
    struct Case {
        const char* what;
        int type;
        double gain, offset, quad;
    };
    const Case cases[] = {
        {"type 1, linear", 1, 0.55, -7.0, 0.0},
        {"type 1, slight curvature", 1, 0.62, 12.0, 4e-6},
        {"type 2, anchored at K-40", 2, 0.5, 3.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = StdMix(c.gain, c.offset, c.quad, 31);
        CalibWorkArea area;
        std::memset(&area, 0, sizeof area);
        area.Params = Params(4096, 20, 4090, 10.0f, 6);
        area.Params.CalibType = c.type;
        area.Params.KnownCh = static_cast<float>((1460.8 - c.offset) / c.gain);
        area.Params.KnownEnergy = 1460.8f;
        float coef[3] = {0, 0, 0};
        const int r = CalcEngCalib(s.data(), &area, EngFile.c_str(), coef);
        ASSERT_GE(r, 7);
        EXPECT_EQ(std::string(area.CalibText), c.type == 1 ? "Type 1" : "Type 2");
        for (double ch : {200.0, 1500.0, 3200.0}) {
            const double truth = c.quad * ch * ch + c.gain * ch + c.offset;
            EXPECT_NEAR(coef[0] * ch * ch + coef[1] * ch + coef[2], truth, 0.3) << ch;
        }
    }
}

// Repeated calls on one buffer: the search of an unchanged spectrum may be reused, but a spectrum
// rewritten in place (a new measurement in the same array) must be searched again.
TEST(MensuraEngCalib, SpectrumRewrittenInPlaceIsSearchedAgain)
{
    const auto first = StdMix(0.55, -7.0, 0.0, 31), second = StdMix(0.62, 12.0, 0.0, 32);
    auto buffer = first;
    CalibWorkArea area;
    std::memset(&area, 0, sizeof area);
    area.Params = Params(4096, 20, 4090, 10.0f, 6);
    area.Params.CalibType = 1;
    const struct {
        const std::vector<int32_t>* counts;
        double gain, offset;
    } steps[] = {{&first, 0.55, -7.0}, {&first, 0.55, -7.0}, {&second, 0.62, 12.0}, {&first, 0.55, -7.0}};
    for (const auto& step : steps) {
        std::copy(step.counts->begin(), step.counts->end(), buffer.begin());
        float coef[3] = {0, 0, 0};
        ASSERT_GE(CalcEngCalib(buffer.data(), &area, EngFile.c_str(), coef), 7);
        for (double ch : {200.0, 3200.0})
            EXPECT_NEAR(coef[0] * ch * ch + coef[1] * ch + coef[2], step.gain * ch + step.offset, 0.3) << ch;
    }
}

// In a scintillator spectrum K-40 (1460.8 keV) lies less than two FWHM above Co-60's 1332.5 keV:
// the anchor must not snap to the stronger neighbour, and both types must hold to a tenth of
// the FWHM over the whole range.
TEST(MensuraEngCalib, ScintillatorWidthsAndAnAnchorBesideAStrongerLine)
{
    const double gain = 0.5, offset = 4.0;
    const double energies[] = {122.06, 165.86, 661.66, 898.04, 1173.24, 1332.5, 1836.06, 1460.82};
    const double areas[] = {90000, 40000, 60000, 30000, 40000, 40000, 20000, 15000};
    auto fwhmKeV = [](double e) { return 0.07 * 661.66 * std::sqrt(e / 661.66); };
    std::vector<Line> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back({(energies[i] - offset) / gain, areas[i], fwhmKeV(energies[i]) / gain});
    const auto s = Poisson(Expected(lines, 30.0, -0.005, 4096), 41);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        CalibWorkArea area;
        std::memset(&area, 0, sizeof area);
        area.Params = Params(4096, 20, 4090, 10.0f, 90);
        area.Params.CalibType = type;
        area.Params.KnownCh = static_cast<float>(std::round((1460.82 - offset) / gain));
        area.Params.KnownEnergy = 1460.82f;
        float coef[3] = {0, 0, 0};
        ASSERT_GE(CalcEngCalib(s.data(), &area, EngFile.c_str(), coef), 3);
        for (double e : {122.06, 661.66, 1836.06}) {
            const double ch = (e - offset) / gain;
            EXPECT_NEAR(coef[0] * ch * ch + coef[1] * ch + coef[2], e, std::max(2.0, 0.1 * fwhmKeV(e))) << e;
        }
    }
}

TEST(MensuraEngCalib, FailuresAreNegativeAndLeaveCoefficients)
{
    const auto good = StdMix(0.5, 0.0, 0.0, 4);
    const auto flat = Poisson(Expected({}, 30.0, 0.0), 4);
    const auto onePeak = Poisson(Expected({{1323.0, 20000, 7.0}}, 30.0, 0.0), 4);
    CalibWorkArea area;
    std::memset(&area, 0, sizeof area);
    area.Params = Params(4096, 20, 4090, 10.0f, 6);
    struct Case {
        const char* what;
        const std::vector<int32_t>* spec;
        std::string path;
        int type;
    };
    const Case cases[] = {
        {"no peaks", &flat, EngFile, 1},
        {"one peak", &onePeak, EngFile, 1},
        {"missing table", &good, "/nonexistent.eng", 1},
        {"bad type", &good, EngFile, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalibWorkArea a = area;
        a.Params.CalibType = c.type;
        float coef[3] = {-1.0f, -2.0f, -3.0f};
        EXPECT_LT(CalcEngCalib(c.spec->data(), &a, c.path.c_str(), coef), 0);
        EXPECT_EQ(coef[0], -1.0f);
        EXPECT_EQ(coef[1], -2.0f);
        EXPECT_EQ(coef[2], -3.0f);
        EXPECT_EQ(a.CalibText[0], '\0');
    }
    float coef[3];
    EXPECT_LT(CalcEngCalib(nullptr, &area, EngFile.c_str(), coef), 0);
    EXPECT_LT(CalcEngCalib(good.data(), nullptr, EngFile.c_str(), coef), 0);
    EXPECT_LT(CalcEngCalib(good.data(), &area, nullptr, coef), 0);
    EXPECT_LT(CalcEngCalib(good.data(), &area, EngFile.c_str(), nullptr), 0);
}

} // namespace
