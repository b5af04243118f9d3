/*
 * SyntheticSpectrum.h - test spectra with a known truth: Gaussian peaks (bin-integrated) on a
 * straight background, optionally with Poisson noise from a fixed seed.
 */
#pragma once

#include "PeakFinder.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace mensura_test {

struct Line {
    double Centroid;
    double Area;
    double Fwhm;
};

inline double BinGauss(int ch, double c, double fwhm)
{
    const double s = fwhm / 2.3548200450309493;
    auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    return phi((ch + 0.5 - c) / s) - phi((ch - 0.5 - c) / s);
}

// Expected counts: background a + b * ch plus the lines, over 8192 words.
inline std::vector<double> Expected(const std::vector<Line>& lines, double a, double b, int channels = 8192)
{
    std::vector<double> mu(8192, 0.0);
    for (int ch = 0; ch < channels; ++ch) {
        mu[ch] = a + b * ch;
        for (const Line& l : lines)
            if (std::fabs(ch - l.Centroid) < 8.0 * l.Fwhm)
                mu[ch] += l.Area * BinGauss(ch, l.Centroid, l.Fwhm);
    }
    return mu;
}

inline std::vector<int32_t> Rounded(const std::vector<double>& mu)
{
    std::vector<int32_t> c(mu.size());
    for (size_t i = 0; i < mu.size(); ++i)
        c[i] = static_cast<int32_t>(std::lround(mu[i]));
    return c;
}

inline std::vector<int32_t> Poisson(const std::vector<double>& mu, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int32_t> c(mu.size());
    for (size_t i = 0; i < mu.size(); ++i)
        c[i] = mu[i] > 0.0 ? std::poisson_distribution<int32_t>(mu[i])(rng) : 0;
    return c;
}

// Counts of a spectrum kept with the tests, one channel per line.
inline std::vector<int32_t> SpectrumFile(const std::string& name)
{
    std::ifstream in(std::string(HAL_SOURCE_DIR) + "/tests/platform/mensura/data/" + name);
    std::vector<int32_t> counts;
    for (int32_t c = 0; in >> c;)
        counts.push_back(c);
    return counts;
}

// The finder's settings as a user gives them; the rest at their defaults.
inline mensura::FinderSettings Settings(int channels, int start, int stop, double sensitivity, double fwhm)
{
    mensura::FinderSettings fs;
    fs.Channels = channels;
    fs.Start = start;
    fs.Stop = stop;
    fs.Sensitivity = sensitivity;
    fs.Fwhm = fwhm;
    return fs;
}

} // namespace mensura_test
