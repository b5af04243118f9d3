/*
 * MensuraCalibratorTest.cpp - the automatic energy calibration on the peaks the search found in
 * sodium iodide spectra of the quality benchmark (standard mix, natural lines, random gain,
 * offset and curvature): the places where a wrong hypothesis or a displaced centroid misled it.
 * Each peak is the search's record (centroid, FWHM and centroid error in channels, significance);
 * the calibration must place every standard mix line within the benchmark's margin.
 */
#include "Calibrator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace mensura;

// Energies in keV of the standard mix lines that every case must place within the margin.
const std::vector<float> StdMix = {122.06f, 136.47f, 165.86f, 661.66f, 898.04f, 1173.24f, 1332.5f, 1836.06f};

struct FoundPeak {
    // Centroid, FWHM and centroid error are in channels. Significance is the search's net divided
    // by its error.
    double Centroid, Fwhm, CentroidErr, Significance;
};

struct Case {
    const char* What;
    std::vector<int> Types;
    // Quad is of order 1e-8, so the curvature shifts the top of the spectrum by only a few keV.
    double Gain, Offset, Quad; // the truth: energy = Offset + (Gain + Quad * ch) * ch
    double K40Ch;              // the type 2 anchor (1460.82 keV), rounded as a user would give it
    std::vector<FoundPeak> Peaks;
};

// The narrowest sodium iodide resolution the spectra had (6.5 % at 662 keV, FWHM squared with a
// fifth of its energy term quadratic): the margin is a tenth of it, at least 2 keV.
double Margin(double e)
{
    // At 661.66 keV the root is exactly 1, giving 0.1 * 0.065 * 661.66, about 4.3 keV. At 122 keV
    // it is about 0.4, giving 1.7 keV, so the 2 keV floor applies.
    const double x = e / 661.66;
    return std::max(2.0, 0.1 * 0.065 * 661.66 * std::sqrt(0.004 + 0.796 * x + 0.2 * x * x));
}

// Each case runs every calibration type in Types on the same peak list.
const Case Cases[] = {
    {"1836 keV split in two; Am-241 and Ba-133 taken for 122 and 136 keV fit as many lines",
     {1, 2}, 0.311544191, 12.602187, 9.81999e-09, 4648,
     {{151.3, 43.8, 0.10, 189.9}, {219.2, 45.3, 0.08, 274.5}, {354.4, 48.2, 0.08, 234.0},
      {493.1, 50.9, 0.14, 155.7}, {919.4, 97.7, 0.46, 75.3}, {1104.9, 106.9, 0.37, 206.9},
      {1201.1, 111.3, 3.98, 18.0}, {1582.1, 126.6, 1.22, 53.6}, {1688.1, 130.2, 2.37, 28.6},
      {1889.2, 136.2, 1.09, 55.0}, {2075.5, 146.7, 0.90, 77.2}, {2639.5, 165.0, 0.45, 220.7},
      {2856.4, 171.7, 1.05, 67.6}, {3723.4, 183.7, 0.39, 199.2}, {4132.2, 193.1, 4.26, 14.6},
      {4249.4, 196.0, 1.32, 56.6}, {4963.4, 212.0, 5.27, 19.7}, {5791.9, 228.8, 3.88, 19.1},
      {5917.3, 231.0, 4.06, 16.7}}},
    {"K-40 found 27 keV low, pulled by Co-60",
     {1, 2}, 0.317694743, -4.21800927, 9.64677e-09, 4611,
     {{99.3, 82.6, 0.09, 444.8}, {212.0, 85.7, 0.07, 576.0}, {398.9, 90.6, 0.06, 869.9},
      {538.1, 95.5, 0.09, 498.9}, {751.1, 103.3, 0.45, 96.5}, {1125.8, 114.6, 0.40, 131.5},
      {1715.4, 159.3, 3.04, 31.0}, {1895.7, 166.5, 0.94, 124.7}, {2089.9, 174.6, 0.41, 215.7},
      {2642.0, 196.3, 0.34, 302.7}, {2848.5, 203.8, 0.86, 156.8}, {3053.6, 210.7, 3.67, 27.2},
      {3696.3, 237.2, 0.80, 88.4}, {4211.7, 249.8, 1.02, 84.7}, {4526.9, 254.7, 4.38, 15.0},
      {5788.0, 308.8, 0.74, 200.4}}},
    {"1332.5 keV pulled 11 keV low by K-40",
     {1, 2}, 0.324528038, 14.074446, 1.944e-08, 4457,
     {{205.9, 51.6, 1.87, 11.9}, {334.1, 54.7, 0.12, 213.8}, {391.6, 56.6, 1.39, 25.2},
      {469.0, 59.2, 0.17, 170.9}, {689.5, 67.3, 0.57, 46.8}, {876.2, 86.2, 1.24, 14.7},
      {1042.5, 93.8, 1.12, 36.7}, {1482.0, 117.3, 3.69, 14.3}, {1570.0, 121.2, 3.11, 18.5},
      {1801.6, 134.2, 1.50, 30.2}, {1994.7, 143.0, 0.65, 124.6}, {2535.8, 169.1, 0.65, 89.0},
      {2736.0, 185.5, 3.12, 37.8}, {3566.4, 218.7, 1.31, 53.8}, {4027.1, 242.4, 1.29, 54.0},
      {5600.3, 285.2, 1.73, 88.0}, {8035.4, 395.3, 12.55, 8.9}}},
    {"a hypothesis with channel 0 at 130 keV matches as many lines",
     {1, 2}, 0.310217652, -12.7959179, 1.06146e-08, 4749,
     {{114.4, 58.6, 0.12, 214.4}, {164.4, 59.8, 0.18, 222.5}, {232.4, 61.9, 0.15, 157.4},
      {315.3, 63.8, 0.18, 89.7}, {435.5, 68.5, 0.04, 530.7}, {574.6, 74.1, 0.04, 353.7},
      {821.9, 82.1, 0.25, 143.0}, {1154.3, 97.9, 0.22, 232.1}, {1493.7, 115.0, 6.52, 8.7},
      {1976.3, 139.3, 1.57, 37.8}, {2177.9, 150.1, 0.37, 177.8}, {2545.8, 170.5, 0.77, 67.5},
      {2938.7, 191.6, 0.55, 155.1}, {3144.3, 203.7, 1.83, 69.1}, {3637.6, 222.0, 1.05, 83.6},
      {4346.8, 209.3, 0.80, 138.7}, {4599.4, 216.8, 0.91, 124.2}, {5036.7, 231.1, 1.66, 65.2},
      {5956.2, 256.8, 0.49, 261.5}, {7126.5, 282.2, 4.30, 28.6}}},
    {"weak peaks above 1.4 MeV that a stretched gain matches",
     {1, 2}, 0.327851036, -2.47939421, -2.44007e-08, 4465,
     {{139.3, 62.2, 0.07, 439.8}, {383.5, 69.7, 0.06, 492.0}, {514.3, 73.5, 0.03, 1159.6},
      {739.4, 78.8, 0.71, 52.9}, {1069.4, 94.1, 0.85, 58.4}, {1361.0, 102.0, 2.01, 24.2},
      {2004.5, 113.6, 0.92, 42.3}, {2554.5, 163.9, 0.17, 595.8}, {2750.8, 172.4, 0.30, 344.4},
      {3350.9, 193.1, 4.35, 17.9}, {3587.9, 203.0, 0.45, 194.0}, {4030.0, 222.8, 1.20, 105.6},
      {4331.0, 224.8, 4.84, 14.3}, {4544.9, 233.7, 7.31, 14.8}, {4752.6, 243.1, 4.98, 25.6},
      {4955.3, 250.6, 8.60, 11.7}, {5610.5, 251.8, 0.31, 284.0}, {8003.2, 334.2, 7.92, 16.1}}},
    {"a split 1836 keV peak",
     {1, 2}, 0.351501028, -8.73719057, 5.7732e-09, 4181,
     {{90.0, 55.0, 0.11, 201.1}, {134.5, 56.3, 0.28, 175.1}, {185.3, 57.7, 0.26, 131.0},
      {255.6, 59.8, 0.09, 212.9}, {374.0, 63.0, 0.03, 531.6}, {495.0, 66.1, 0.05, 369.7},
      {878.6, 91.4, 1.07, 19.6}, {1035.0, 95.4, 0.44, 68.3}, {1599.6, 137.1, 1.95, 43.3},
      {1743.7, 143.5, 0.97, 108.7}, {1906.0, 145.2, 0.34, 221.4}, {2400.6, 155.1, 0.22, 468.8},
      {2582.2, 161.6, 0.18, 529.1}, {3362.6, 184.8, 0.35, 153.5}, {5212.1, 225.3, 2.87, 25.9},
      {5293.9, 227.6, 3.08, 20.6}}},
    {"lines 1173 to 1836 keV displaced by 4 to 7 keV either way",
     {2}, 0.324471891, -6.83289156, 9.20092e-09, 4523,
     {{123.3, 77.5, 0.39, 95.6}, {400.6, 83.4, 0.42, 96.2}, {533.3, 87.9, 0.42, 101.8},
      {783.1, 96.7, 1.08, 23.5}, {920.5, 102.4, 0.90, 22.6}, {2810.4, 212.1, 3.00, 36.4},
      {3649.2, 261.7, 11.41, 10.9}, {3986.0, 280.6, 3.09, 51.4}, {5659.6, 338.0, 5.66, 32.8}}},
};

TEST(MensuraCalibrator, ScintillatorPeaksFromTheBenchmark)
{
    // The line list is built once from the mix and shared by every case and type.
    const std::vector<EngLine> lines = UsableLines(StdMix);
    for (const Case& c : Cases) {
        std::vector<Peak> peaks;
        for (const FoundPeak& f : c.Peaks) {
            Peak p;
            p.Centroid = f.Centroid;
            p.Fwhm = f.Fwhm;
            p.CentroidErr = f.CentroidErr;
            // Setting Net to the significance squared and NetErr to the significance gives back
            // the search's significance as Net / NetErr.
            p.Net = f.Significance * f.Significance;
            p.NetErr = f.Significance;
            peaks.push_back(p);
        }
        for (int type : c.Types) {
            SCOPED_TRACE(testing::Message() << c.What << ", type " << type);
            CalibSettings s;
            s.Type = type;
            // The K-40 anchor is filled in for every case but is used only by type 2. First and
            // Last bound the channel range.
            s.Tolerance = 2.0;
            s.KnownCh = c.K40Ch;
            s.KnownEnergy = 1460.82;
            s.First = 20;
            s.Last = 8152;
            const CalibOutcome r = CalibrateEnergy(peaks, lines, s);
            // The fit must rest on at least three matched points.
            ASSERT_GE(r.Points, 3);
            // Each requested type must run itself, not fall back to the other.
            EXPECT_EQ(r.TypeRan, type);
            for (float line : StdMix) {
                const double e = line;
                // The linear inverse starts Newton's method on Offset + Gain ch + Quad ch^2 = e.
                // With Quad this small, four steps are enough.
                double ch = (e - c.Offset) / c.Gain;
                for (int i = 0; i < 4; ++i) // Newton on the true quadratic
                    ch -= (c.Offset + (c.Gain + c.Quad * ch) * ch - e) / (c.Gain + 2.0 * c.Quad * ch);
                // The fitted calibration is evaluated at each line's true channel and compared
                // with the line's energy.
                EXPECT_NEAR(r.Cal.At(ch), e, Margin(e)) << e << " keV";
            }
        }
    }
}

} // namespace
