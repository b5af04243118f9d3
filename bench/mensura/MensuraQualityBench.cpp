/*
 * MensuraQualityBench.cpp - quality benchmark of the peak search and the automatic energy
 * calibration. Generates realistic spectra with known truth (standard mix plus random extra
 * sources and natural background lines, FWHM growing with energy, Compton continua with smeared
 * edges, an exponential low-energy continuum, Poisson noise, random gain, offset and a slight
 * non-linearity), runs Mensura on them, runs scipy.signal.find_peaks on the same files in the
 * same run, and prints the scores side by side.
 *
 *     mensura_quality_bench [spectra=200] [sensitivity=4.0] [seed=1]
 * MENSURA_BENCH_DEBUG=1 also lists every false peak with the nearest true one.
 * MENSURA_BENCH_CENTROIDS=<file> writes one line per matched peak: spectrum, true channel, true
 * FWHM, true area, significance, isolated, centroid error, the two centroid bounds, fitted FWHM,
 * fitted net area, continuum counts in +-1.5 FWHM, energy in keV.
 */
#include "Numerics.h"
#include "mensura.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Channels per spectrum (MENSURA_BENCH_CHANNELS, 1024..8192); the gain scales with it, so that
// every spectrum spans the same energies.
int Nch = 8192;
double Coarse() { return 8192.0 / Nch; }
double CountsScale = 1.0;   // MENSURA_BENCH_COUNTS_SCALE: every spectrum's counts times this
double FwhmMisjudged = 1.0; // MENSURA_BENCH_FWHM_SCALE: the search's FWHM estimate times this

struct TrueLine {
    double Energy, Ch, Fwhm, Area, Background, Significance;
    bool Isolated;
    bool Unresolved = false; // another true peak within one FWHM
};

struct Spectrum {
    std::vector<int32_t> Counts;
    std::vector<double> Continuum; // expected counts without the photopeaks
    std::vector<TrueLine> Lines;
    std::vector<TrueLine> Resolvable; // lines closer than one FWHM merged
    double Gain, Offset, Quad;
    double FwhmAt662;
    double K40Ch;                   // the anchor of the type 2 calibration
    struct Check {
        double Energy, Ch, FwhmKeV;
    };
    std::vector<Check> CalibCheck;  // the standard mix lines a calibration must reproduce
    std::vector<double> FwhmKnots;  // true FWHM in channels at 17 evenly spaced channels
    std::vector<double> EdgeChs;    // Compton edges, channels (for the false-peak listing)
};

struct Source {
    const char* Name;
    std::vector<std::pair<double, double>> Lines; // keV, emission %
};

const Source StdMix[] = {
    {"Co-57", {{122.06, 85.6}, {136.47, 10.7}}}, {"Ce-139", {{165.86, 79.9}}},
    {"Cs-137", {{661.66, 85.1}}},                {"Y-88", {{898.04, 93.7}, {1836.06, 99.2}}},
    {"Co-60", {{1173.24, 99.85}, {1332.5, 99.98}}},
};
const Source Extra[] = {
    {"Am-241", {{59.54, 35.9}}},
    {"Ba-133", {{81.0, 34.1}, {276.4, 7.2}, {302.85, 18.3}, {356.01, 62.1}, {383.85, 8.9}}},
    {"Eu-152", {{121.78, 28.5}, {244.7, 7.6}, {344.28, 26.6}, {778.9, 12.9}, {964.08, 14.5},
                {1085.84, 10.1}, {1112.08, 13.7}, {1408.01, 20.9}}},
    {"Mn-54", {{834.85, 99.98}}},
    {"Na-22", {{511.0, 180.0}, {1274.54, 99.94}}},
};
const Source Natural[] = {
    {"K-40", {{1460.82, 10.7}}},
    {"U", {{186.21, 3.6}, {242.0, 7.3}, {295.22, 18.4}, {351.93, 35.6}, {609.31, 45.5}, {1120.29, 14.9},
           {1764.49, 15.3}, {2204.21, 4.9}}},
    {"Th", {{238.63, 43.6}, {338.32, 11.3}, {583.19, 30.6}, {911.2, 25.8}, {968.97, 15.8}, {2614.51, 35.9}}},
    {"Annihilation", {{511.0, 20.0}}},
};

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

enum class Detector { Germanium, SodiumIodide };
const char* const DetectorName[] = {"germanium", "sodium iodide"};

Spectrum Generate(std::mt19937& rng, Detector kind)
{
    std::uniform_real_distribution<double> U(0.0, 1.0);
    auto uni = [&](double a, double b) { return a + (b - a) * U(rng); };
    auto logUni = [&](double a, double b) { return std::exp(uni(std::log(a), std::log(b))); };
    const bool nai = kind == Detector::SodiumIodide;
    // The counting noise has its own stream, so a change in the expected counts leaves every
    // other spectrum's parameters as they were.
    std::mt19937 noise(rng());
    Spectrum s;
    s.Gain = uni(0.30, 0.36) * Coarse();
    s.Offset = uni(-20.0, 20.0);
    s.Quad = uni(-3e-8, 3e-8) * Coarse() * Coarse();
    auto energyAt = [&](double ch) { return s.Offset + (s.Gain + s.Quad * ch) * ch; };
    auto slopeAt = [&](double ch) { return s.Gain + 2.0 * s.Quad * ch; };
    auto chAt = [&](double e) { // invert by Newton from the linear guess
        double ch = (e - s.Offset) / s.Gain;
        for (int i = 0; i < 6; ++i)
            ch -= (energyAt(ch) - e) / slopeAt(ch);
        return ch;
    };
    // Germanium: noise plus charge statistics, two- to threefold over the spectrum. Sodium iodide:
    // 6.5..8.5 % at 662 keV, the variance mostly linear in E with an E^2 term (non-proportional
    // light yield, crystal non-uniformity) that makes the FWHM grow six- to ninefold from 60 keV
    // to 2.6 MeV, and a little electronic noise.
    const double res = uni(0.85, 1.3);
    const double f662 = uni(0.065, 0.085) * 661.66, quadShare = uni(0.0, 0.2), noiseShare = 0.004;
    auto fwhmKeV = [&](double e) {
        if (!nai)
            return res * std::sqrt(0.81 + 0.0045 * e);
        const double x = e / 661.66;
        return f662 * std::sqrt(noiseShare + (1.0 - quadShare - noiseShare) * x + quadShare * x * x);
    };
    auto eff = [&](double e) {
        if (nai)
            return e < 80.0 ? std::pow(e / 80.0, 1.5) : std::pow(e / 80.0, -0.7);
        return e < 120.0 ? std::pow(e / 120.0, 1.5) : std::pow(e / 120.0, -0.9);
    };
    s.FwhmAt662 = fwhmKeV(661.66) / slopeAt(chAt(661.66));
    // The annihilation line is Doppler broadened beyond the detector resolution.
    const double doppler = uni(1.3, 2.0);

    struct Emit {
        double E, N, Broadening;
    };
    std::vector<Emit> emits;
    const double total = logUni(3e4, 3e6) * CountsScale;
    for (const Source& src : StdMix) {
        const double act = total * logUni(0.3, 3.0);
        for (auto [e, pct] : src.Lines)
            emits.push_back({e, act * pct / 100.0 * eff(e), 1.0});
    }
    for (const Source& src : Extra)
        if (U(rng) < 0.3) {
            const double act = total * logUni(0.1, 2.0);
            for (auto [e, pct] : src.Lines)
                emits.push_back({e, act * pct / 100.0 * eff(e), e == 511.0 ? doppler : 1.0});
        }
    const double natural = total * logUni(0.02, 0.5);
    for (const Source& src : Natural)
        for (auto [e, pct] : src.Lines)
            emits.push_back({e, natural * pct / 100.0 * eff(e), e == 511.0 ? doppler : 1.0});

    struct Raw {
        double E, Ch, Fwhm, N;
    };
    std::vector<Raw> raw;
    for (const Emit& m : emits) {
        const double ch = chAt(m.E);
        if (ch < 40.0 / Coarse() || ch > Nch - 60.0 / Coarse())
            continue;
        raw.push_back({m.E, ch, m.Broadening * fwhmKeV(m.E) / slopeAt(ch), m.N});
    }

    // Expected counts: continua first, then the photopeaks.
    std::vector<double> mu(Nch, 0.0);
    const double ambient = total * logUni(0.002, 0.02);
    for (int ch = 0; ch < Nch; ++ch) {
        const double e = energyAt(ch);
        mu[ch] = (ambient * std::exp(-std::max(e, 0.0) / 150.0) / 150.0 + ambient * 2e-4) * slopeAt(ch);
    }
    for (const Emit& m : emits) {
        const double a = m.E / 511.0, ec = m.E * 2.0 * a / (1.0 + 2.0 * a); // Compton edge
        // Germanium: photoabsorption dominates below ~150 keV, Compton scattering above. Sodium
        // iodide has a larger photofraction.
        const double compton = m.N * (nai ? 0.1 + m.E / 700.0 : 0.05 + m.E / 400.0);
        // The Klein-Nishina distribution of the energy given to the electron, smeared by the
        // resolution and by the bound electrons' motion (1 keV + 1.5 %). Its rise towards the
        // edge puts the maximum of the smeared edge 0.6-0.8 FWHM below it.
        auto kleinNishina = [&](double t) {
            const double r = t / m.E;
            return 2.0 + r * r / (a * a * (1.0 - r) * (1.0 - r)) + r / (1.0 - r) * (r - 2.0 / a);
        };
        const double sEdge = std::hypot(fwhmKeV(ec) / 2.3548, 1.0 + 0.015 * ec);
        const int steps = std::max(64, int(4.0 * ec / sEdge));
        const double h = ec / steps;
        std::vector<double> dens(steps);
        double sum = 0.0;
        for (int k = 0; k < steps; ++k)
            sum += dens[k] = kleinNishina((k + 0.5) * h) * h;
        s.EdgeChs.push_back(chAt(ec));
        const int chLo = std::max(0, int(chAt(-6.0 * sEdge))), chHi = std::min(Nch - 1, int(chAt(ec + 6.0 * sEdge)) + 1);
        for (int ch = chLo; ch <= chHi; ++ch) {
            const double e = energyAt(ch);
            const int k0 = std::max(0, int((e - 6.0 * sEdge) / h)), k1 = std::min(steps - 1, int((e + 6.0 * sEdge) / h));
            double v = 0.0;
            for (int k = k0; k <= k1; ++k) {
                const double z = (e - (k + 0.5) * h) / sEdge;
                v += dens[k] * std::exp(-0.5 * z * z);
            }
            mu[ch] += compton / sum * v / (2.5066282746 * sEdge) * slopeAt(ch);
        }
    }
    // Small-angle scattering in the source and the detector's dead layers leave a step under
    // every photopeak: a fraction of its height, smeared like the peak.
    for (const Raw& r : raw) {
        const double sg = r.Fwhm / 2.3548, height = r.N / (sg * 2.5066282746);
        const double step = (nai ? uni(0.01, 0.03) : uni(0.002, 0.01)) * height;
        for (int ch = 0; ch < std::min(Nch, int(r.Ch + 8 * sg)); ++ch)
            mu[ch] += step * Phi((r.Ch - ch) / sg);
    }
    // The discriminator threshold rolls the continuum off smoothly at low energy.
    for (int ch = 0; ch < Nch; ++ch)
        mu[ch] /= 1.0 + std::exp(-(energyAt(ch) - 12.0) / 2.5);
    s.Continuum = mu;
    for (const Raw& r : raw) {
        const double sg = r.Fwhm / 2.3548;
        for (int ch = std::max(0, int(r.Ch - 8 * sg)); ch <= std::min(Nch - 1, int(r.Ch + 8 * sg)); ++ch)
            mu[ch] += r.N * (Phi((ch + 0.5 - r.Ch) / sg) - Phi((ch - 0.5 - r.Ch) / sg));
    }
    std::sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) { return a.Ch < b.Ch; });
    // Truth: lines closer than half a FWHM are one peak (area-weighted), the benchmark's own
    // definition. Beside it a resolvable truth: two Gaussians of one width show no dip between
    // them closer than about 0.85 FWHM (less still at unequal areas), and the Cramer-Rao bound of
    // such a split diverges, so lines closer than one FWHM are one peak there, at their
    // area-weighted centroid, its width the FWHM of the blend's second moment.
    auto truthOf = [&](double apart, bool blendWidth) {
        std::vector<Raw> merged;
        std::vector<double> moment; // area-weighted second moment about 0 of each merged peak
        for (const Raw& r : raw) {
            const double var = r.Fwhm * r.Fwhm / (2.3548 * 2.3548);
            if (!merged.empty() && r.Ch - merged.back().Ch < apart * r.Fwhm) {
                Raw& m = merged.back();
                const double n = m.N + r.N;
                m.Ch = (m.Ch * m.N + r.Ch * r.N) / n;
                m.E = (m.E * m.N + r.E * r.N) / n;
                m.Fwhm = (m.Fwhm * m.N + r.Fwhm * r.N) / n;
                moment.back() += r.N * (var + r.Ch * r.Ch);
                m.N = n;
            } else {
                merged.push_back(r);
                moment.push_back(r.N * (var + r.Ch * r.Ch));
            }
        }
        if (blendWidth)
            for (size_t i = 0; i < merged.size(); ++i)
                merged[i].Fwhm = 2.3548 * std::sqrt(std::max(0.0, moment[i] / merged[i].N - merged[i].Ch * merged[i].Ch));
        std::vector<TrueLine> lines;
        for (size_t i = 0; i < merged.size(); ++i) {
            const Raw& r = merged[i];
            TrueLine t{r.E, r.Ch, r.Fwhm, r.N, 0.0, 0.0, true};
            for (int ch = int(std::lround(r.Ch - 1.5 * r.Fwhm)); ch <= int(std::lround(r.Ch + 1.5 * r.Fwhm)); ++ch)
                t.Background += s.Continuum[std::clamp(ch, 0, Nch - 1)];
            t.Significance = r.N / std::sqrt(r.N + t.Background);
            for (size_t j = 0; j < merged.size(); ++j)
                if (j != i && std::fabs(merged[j].Ch - r.Ch) < 3.0 * std::max(r.Fwhm, merged[j].Fwhm) &&
                    merged[j].N > 0.01 * r.N)
                    t.Isolated = false;
            for (size_t j = 0; j < merged.size(); ++j)
                if (j != i && std::fabs(merged[j].Ch - r.Ch) < std::max(r.Fwhm, merged[j].Fwhm))
                    t.Unresolved = true;
            lines.push_back(t);
        }
        return lines;
    };
    s.Lines = truthOf(0.5, false);
    s.Resolvable = truthOf(1.0, true);
    s.K40Ch = chAt(1460.82);
    for (double e : {122.06, 136.47, 165.86, 661.66, 898.04, 1173.24, 1332.5, 1836.06})
        s.CalibCheck.push_back({e, chAt(e), fwhmKeV(e)});
    const int knots = 17;
    for (int k = 0; k < knots; ++k) {
        const double ch = k * (Nch - 1.0) / (knots - 1);
        s.FwhmKnots.push_back(fwhmKeV(std::max(energyAt(ch), 1.0)) / slopeAt(ch));
    }
    s.Counts.resize(Nch);
    for (int ch = 0; ch < Nch; ++ch)
        s.Counts[ch] = mu[ch] > 0.0 ? std::poisson_distribution<int32_t>(mu[ch])(noise) : 0;
    return s;
}

// Poisson Cramer-Rao lower bounds of the centroid of a true peak, in channels: the peak is a
// bin-integrated Gaussian of the true width and area on the true continuum, seen over the region
// the library fits for a lone peak (centroid +- 2.5 FWHM, whole channels). Known is the bound
// when every other parameter is known, 1 / sqrt(sum (dmu/dc)^2 / mu); Nuisance the bound when the
// fit also has to estimate what the library's model estimates (straight background, width,
// area): sqrt of the centroid element of the inverse Fisher matrix. Neighbouring peaks are left
// out, so both are optimistic for peaks in clusters.
struct CentroidBound {
    double Known = 0.0, Nuisance = 0.0;
};

CentroidBound BoundOf(const TrueLine& t, const std::vector<double>& continuum)
{
    constexpr double InvSqrt2Pi = 0.3989422804014327;
    const double sg = t.Fwhm / 2.3548200450309493;
    const int lo = std::max(0, int(std::floor(t.Ch - 2.5 * t.Fwhm)));
    const int hi = std::min(Nch - 1, int(std::ceil(t.Ch + 2.5 * t.Fwhm)));
    const double mid = 0.5 * (lo + hi);
    constexpr int np = 5; // background level, slope, sigma, centroid, area
    std::vector<double> fisher(np * np, 0.0);
    double known = 0.0;
    for (int ch = lo; ch <= hi; ++ch) {
        const double zu = (ch + 0.5 - t.Ch) / sg, zl = (ch - 0.5 - t.Ch) / sg;
        const double pu = InvSqrt2Pi * std::exp(-0.5 * zu * zu), pl = InvSqrt2Pi * std::exp(-0.5 * zl * zl);
        const double g = Phi(zu) - Phi(zl);
        const double mu = std::max(continuum[ch] + t.Area * g, 1e-9);
        const double d[np] = {1.0, ch - mid, t.Area * (zl * pl - zu * pu) / sg, t.Area * (pl - pu) / sg, g};
        known += d[3] * d[3] / mu;
        for (int a = 0; a < np; ++a)
            for (int b = 0; b < np; ++b)
                fisher[a * np + b] += d[a] * d[b] / mu;
    }
    CentroidBound out;
    out.Known = known > 0.0 ? 1.0 / std::sqrt(known) : INFINITY;
    // Invert the correlation form: the raw entries span too many decades for a strong peak.
    double scale[np];
    for (int a = 0; a < np; ++a)
        scale[a] = 1.0 / std::sqrt(fisher[a * np + a]);
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b)
            fisher[a * np + b] *= scale[a] * scale[b];
    out.Nuisance = mensura::InvertMatrix(fisher, np) && fisher[3 * np + 3] > 0.0
                       ? std::sqrt(fisher[3 * np + 3]) * scale[3]
                       : INFINITY;
    return out;
}

// Greedy one-to-one matching of found positions to true lines; returns the truth index per found
// position (-1 = false peak).
std::vector<int> MatchPeaks(const std::vector<double>& found, const std::vector<TrueLine>& truth)
{
    struct Pair {
        double D;
        int F, T;
    };
    std::vector<Pair> pairs;
    for (size_t f = 0; f < found.size(); ++f)
        for (size_t t = 0; t < truth.size(); ++t) {
            const double d = std::fabs(found[f] - truth[t].Ch);
            if (d <= std::max(1.0, 0.5 * truth[t].Fwhm))
                pairs.push_back({d, int(f), int(t)});
        }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.D < b.D; });
    std::vector<int> of(found.size(), -1);
    std::vector<char> used(truth.size(), 0);
    for (const Pair& p : pairs)
        if (of[p.F] < 0 && !used[p.T]) {
            of[p.F] = p.T;
            used[p.T] = 1;
        }
    return of;
}

const double ClassEdges[] = {0.0, 3.0, 5.0, 10.0, 30.0, 1e99};
int ClassOf(double s)
{
    int c = 0;
    while (c < 4 && s >= ClassEdges[c + 1])
        ++c;
    return c;
}

// Centroid errors of matched peaks against their bounds, for one significance class.
struct CentroidStats {
    long N = 0;
    double Err2 = 0.0, Known2 = 0.0, Nuisance2 = 0.0, OverKnown2 = 0.0, OverNuisance2 = 0.0;
    void Add(double err, const CentroidBound& b)
    {
        ++N;
        Err2 += err * err;
        Known2 += b.Known * b.Known;
        Nuisance2 += b.Nuisance * b.Nuisance;
        OverKnown2 += (err / b.Known) * (err / b.Known);
        OverNuisance2 += (err / b.Nuisance) * (err / b.Nuisance);
    }
    void Add(const CentroidStats& o)
    {
        N += o.N;
        Err2 += o.Err2;
        Known2 += o.Known2;
        Nuisance2 += o.Nuisance2;
        OverKnown2 += o.OverKnown2;
        OverNuisance2 += o.OverNuisance2;
    }
    static double Rms(double sum2, long n) { return n ? std::sqrt(sum2 / double(n)) : 0.0; }
    void Print(const char* name) const
    {
        std::printf("%-12s %6ld %8.4f %8.4f %8.4f %8.3f %8.3f\n", name, N, Rms(Err2, N), Rms(Known2, N),
                    Rms(Nuisance2, N), Rms(OverKnown2, N), Rms(OverNuisance2, N));
    }
};

struct Score {
    long Found[5] = {}, Total[5] = {};
    long FalsePeaks = 0, Tp5 = 0, Fn5 = 0;
    long Fn5Unresolved = 0; // missed peaks above 5 sigma with another true peak within one FWHM
    double Precision() const { return Tp5 + FalsePeaks ? double(Tp5) / double(Tp5 + FalsePeaks) : 0.0; }
    double Recall5() const { return Tp5 + Fn5 ? double(Tp5) / double(Tp5 + Fn5) : 0.0; }
    double F1() const
    {
        const double p = Precision(), r = Recall5();
        return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
    }
    void Add(const std::vector<double>& found, const std::vector<TrueLine>& truth)
    {
        const auto of = MatchPeaks(found, truth);
        std::vector<char> hit(truth.size(), 0);
        for (int t : of) {
            if (t < 0)
                ++FalsePeaks;
            else
                hit[t] = 1;
        }
        for (size_t t = 0; t < truth.size(); ++t) {
            const int c = ClassOf(truth[t].Significance);
            ++Total[c];
            Found[c] += hit[t];
            if (truth[t].Significance >= 5.0) {
                (hit[t] ? Tp5 : Fn5) += 1;
                Fn5Unresolved += !hit[t] && truth[t].Unresolved;
            }
        }
    }
};

void PrintRecall(const char* name, const Score& s, int spectra)
{
    std::printf("%-30s", name);
    for (int c = 0; c < 5; ++c)
        std::printf(" %6.3f", s.Total[c] ? double(s.Found[c]) / double(s.Total[c]) : 0.0);
    std::printf("  %7.3f  %6.3f %6.3f %6.3f  %5ld of %ld\n", double(s.FalsePeaks) / spectra, s.Recall5(), s.Precision(),
                s.F1(), s.Fn5Unresolved, s.Fn5);
}

// Everything measured on the test spectra of one detector kind.
struct KindStats {
    Score Ours, OursResolvable; // against the benchmark's truth and the resolvable one
    CentroidStats Centroid[5];
    double FwhmSq = 0.0;
    long FwhmN = 0, AreaN = 0, AreaIn = 0, AreaInOwn = 0;
    int Calib1 = 0, Calib2 = 0, Runs = 0;
    // Per call: the search (the user's sensitivity), calibration type 1 (its own search at
    // sensitivity 10) and type 2 (which finds that search kept and only calibrates).
    double Millis[3] = {}, MillisMax[3] = {}, CpuMillis[3] = {};
};

// True when every standard mix line comes out within max(2 keV, a tenth of its FWHM): a
// scintillator cannot place a line to 2 keV when its peak is 40 keV wide.
bool CalibrationRight(const Spectrum& s, const float coef[3])
{
    for (const Spectrum::Check& c : s.CalibCheck) {
        const double got = (coef[0] * c.Ch + coef[1]) * c.Ch + coef[2];
        if (std::fabs(got - c.Energy) > std::max(2.0, 0.1 * c.FwhmKeV))
            return false;
    }
    return true;
}

// Processor time of the whole process, every thread the library works on included.
double ProcessCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

// Runs call() and adds its wall and processor time to slot `which` of k.
template <typename Call>
auto Timed(KindStats& k, int which, Call call)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double cpu0 = ProcessCpuMillis();
    const auto result = call();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    k.CpuMillis[which] += ProcessCpuMillis() - cpu0;
    k.Millis[which] += ms;
    k.MillisMax[which] = std::max(k.MillisMax[which], ms);
    return result;
}

void Measure(const Spectrum& s, int index, float sensitivity, const std::string& engFile, KindStats& k,
             std::FILE* dump)
{
    PeakFindBlock b;
    std::memset(&b, 0, sizeof b);
    b.Params.Channels = Nch;
    b.Params.StartCh = static_cast<int>(std::lround(20.0 / Coarse()));
    b.Params.StopCh = Nch - static_cast<int>(std::lround(40.0 / Coarse()));
    b.Params.Sensitivity = sensitivity;
    b.Params.Fwhm = std::max(1, int(std::lround(s.FwhmAt662 * FwhmMisjudged)));
    b.Params.FilterWidth = 0;
    b.Params.Recognize = 1;
    b.Params.MaxPeaks = 100;
    b.Params.IsoDiff = 0.5f;
    b.Params.EngDiff = 2.0f;
    b.Params.CalibType = 1;
    if (const char* save = std::getenv("MENSURA_BENCH_SAVE")) { // counts and continuum, for a closer look
        std::ofstream f(std::string(save) + std::to_string(index) + ".txt");
        for (int ch = 0; ch < Nch; ++ch)
            f << s.Counts[ch] << ' ' << s.Continuum[ch] << '\n';
        std::ofstream(std::string(save) + std::to_string(index) + ".fwhm") << b.Params.Fwhm << '\n';
    }
    const int n = Timed(k, 0, [&] { return CalcControlPeakFind(s.Counts.data(), &b); });
    std::vector<double> found;
    for (int i = 0; i < n; ++i)
        found.push_back(b.PeakCh[i]);
    k.Ours.Add(found, s.Lines);
    k.OursResolvable.Add(found, s.Resolvable);
    const auto of = MatchPeaks(found, s.Lines);
    if (std::getenv("MENSURA_BENCH_DEBUG"))
        for (int i = 0; i < n; ++i)
            if (of[i] < 0) {
                double nearest = 1e9, nearSig = 0, nearFwhm = 0, nearE = 0;
                for (const TrueLine& t : s.Lines)
                    if (std::fabs(t.Ch - b.PeakCh[i]) < std::fabs(nearest)) {
                        nearest = b.PeakCh[i] - t.Ch;
                        nearSig = t.Significance;
                        nearFwhm = t.Fwhm;
                        nearE = t.Energy;
                    }
                double edge = 1e9;
                for (double e : s.EdgeChs)
                    if (std::fabs(b.PeakCh[i] - e) < std::fabs(edge))
                        edge = b.PeakCh[i] - e;
                std::printf("false: spectrum %d ch %.1f net %.0f err %.3f fwhm %.2f | nearest truth %+.1f ch (sig %.1f fwhm "
                            "%.2f, %.1f keV), Compton edge %+.1f ch\n",
                            index, b.PeakCh[i], b.NetCounts[i], b.Error[i], b.FwhmCh[i], nearest, nearSig, nearFwhm, nearE,
                            edge);
            }
    if (std::getenv("MENSURA_BENCH_DEBUG") && std::atoi(std::getenv("MENSURA_BENCH_DEBUG")) > 1) {
        for (int i = 0; i < n; ++i)
            std::printf("found: spectrum %d ch %.1f net %.0f err %.3f fwhm %.2f truth %d\n", index, b.PeakCh[i],
                        b.NetCounts[i], b.Error[i], b.FwhmCh[i], of[i]);
        for (size_t t = 0; t < s.Lines.size(); ++t)
            std::printf("truth %zu: ch %.1f sig %.1f fwhm %.2f area %.0f\n", t, s.Lines[t].Ch, s.Lines[t].Significance,
                        s.Lines[t].Fwhm, s.Lines[t].Area);
    }
    // Missed peaks above 5 sigma of both truths, with the nearest stronger true peak (in FWHM).
    if (std::getenv("MENSURA_BENCH_DEBUG"))
        for (int truth = 0; truth < 2; ++truth) {
            const std::vector<TrueLine>& lines = truth == 0 ? s.Lines : s.Resolvable;
            const auto hit = truth == 0 ? of : MatchPeaks(found, lines);
            for (size_t t = 0; t < lines.size(); ++t) {
                if (lines[t].Significance < 5.0 || std::find(hit.begin(), hit.end(), int(t)) != hit.end())
                    continue;
                double stronger = 1e9;
                for (const TrueLine& o : lines)
                    if (o.Area > lines[t].Area && std::fabs(o.Ch - lines[t].Ch) < std::fabs(stronger))
                        stronger = (o.Ch - lines[t].Ch) / lines[t].Fwhm;
                std::printf("%s: spectrum %d ch %.1f sig %.1f fwhm %.2f area %.0f isolated %d %.1f keV stronger %+.2f "
                            "FWHM\n",
                            truth == 0 ? "missed" : "missed resolvable", index, lines[t].Ch, lines[t].Significance,
                            lines[t].Fwhm, lines[t].Area, int(lines[t].Isolated), lines[t].Energy, stronger);
            }
        }
    for (int i = 0; i < n; ++i) {
        if (of[i] < 0)
            continue;
        const TrueLine& t = s.Lines[of[i]];
        const CentroidBound bound = BoundOf(t, s.Continuum);
        k.Centroid[ClassOf(t.Significance)].Add(b.PeakCh[i] - t.Ch, bound);
        if (dump)
            std::fprintf(dump, "%d %.4f %.4f %.3f %.2f %d %.5f %.5f %.5f %.3f %.1f %.1f %.2f\n", index, t.Ch, t.Fwhm,
                         t.Area, t.Significance, int(t.Isolated), b.PeakCh[i] - t.Ch, bound.Known, bound.Nuisance,
                         b.FwhmCh[i], b.NetCounts[i], t.Background, t.Energy);
        if (t.Significance >= 10.0) {
            const double rel = (b.FwhmCh[i] - t.Fwhm) / t.Fwhm;
            k.FwhmSq += rel * rel;
            ++k.FwhmN;
        }
        if (t.Isolated && t.Significance >= 5.0) {
            ++k.AreaN;
            const double sigma = std::sqrt(t.Area + 2.0 * t.Background);
            k.AreaIn += std::fabs(b.NetCounts[i] - t.Area) <= 2.0 * sigma;
            k.AreaInOwn += std::fabs(b.NetCounts[i] - t.Area) <= 2.0 * b.Error[i] * b.NetCounts[i];
        }
    }

    // Both calibration types, as the calculation module calls them: sensitivity 10.
    for (int type = 1; type <= 2; ++type) {
        CalibWorkArea w;
        std::memset(&w, 0, sizeof w);
        w.Params = b.Params;
        w.Params.MaxPeaks = 100;
        w.Params.Sensitivity = 10.0f;
        w.Params.CalibType = type;
        w.Params.KnownCh = static_cast<float>(std::round(s.K40Ch));
        w.Params.KnownEnergy = 1460.82f;
        float coef[3] = {0, 0, 0};
        const bool debug = std::getenv("MENSURA_BENCH_DEBUG") != nullptr;
        if (debug)
            std::fprintf(stderr, "CAL %d type %d\n", index, type);
        const int points = Timed(k, type, [&] { return CalcEngCalib(s.Counts.data(), &w, engFile.c_str(), coef); });
        if (points >= 2 && CalibrationRight(s, coef))
            ++(type == 1 ? k.Calib1 : k.Calib2);
        else if (debug) {
            // A wrong calibration: the truth's line against what the calibration says.
            std::fprintf(stderr, "WRONG spectrum %d type %d points %d:", index, type, points);
            for (const Spectrum::Check& c : s.CalibCheck)
                std::fprintf(stderr, " %.1f@%.1f->%.1f", c.Energy, c.Ch, (coef[0] * c.Ch + coef[1]) * c.Ch + coef[2]);
            std::fprintf(stderr, "\n");
        }
    }
    ++k.Runs;
}

// The recall table of one truth: Mensura and the baselines tuned on it.
void PrintTable(const Score& ours, int spectra, const std::vector<std::string>& baselines,
                const std::vector<Score>& baseScores)
{
    std::printf("%-30s %6s %6s %6s %6s %6s  %7s  %6s %6s %6s  %s\n", "finder (recall by class)", "<3", "3-5", "5-10",
                "10-30", ">30", "false/sp", "R(>5)", "prec", "F1", "missed >5 sigma: within 1 FWHM of another");
    std::printf("%-30s", "true peaks per class");
    for (int c = 0; c < 5; ++c)
        std::printf(" %6ld", ours.Total[c]);
    std::printf("\n");
    PrintRecall("Mensura", ours, spectra);
    for (size_t i = 0; i < baselines.size(); ++i)
        PrintRecall(baselines[i].c_str(), baseScores[i], spectra);
}

void PrintKind(const char* name, const KindStats& k, int spectra, const std::vector<std::string> (&baselines)[2],
               const std::vector<Score> (&baseScores)[2])
{
    long truthTotal = 0;
    for (int c = 0; c < 5; ++c)
        truthTotal += k.Ours.Total[c];
    std::printf("\n== %s: %d spectra, %ld true peaks\n", name, spectra, truthTotal);
    PrintTable(k.Ours, spectra, baselines[0], baseScores[0]);
    std::printf("resolvable truth: lines closer than one FWHM are one peak (area-weighted centroid, width of the "
                "blend)\n");
    PrintTable(k.OursResolvable, spectra, baselines[1], baseScores[1]);
    std::printf("centroid against its Poisson Cramer-Rao bound (known: all else known; nuisance: background\n"
                "line, width and area also estimated), RMS over matched peaks:\n");
    std::printf("%-12s %6s %8s %8s %8s %8s %8s\n", "class", "peaks", "err ch", "known ch", "nuis ch", "err/kn",
                "err/nuis");
    const char* className[] = {"<3 sigma", "3-5 sigma", "5-10 sigma", "10-30 sigma", ">30 sigma"};
    for (int c = 2; c < 5; ++c)
        k.Centroid[c].Print(className[c]);
    CentroidStats above10 = k.Centroid[3];
    above10.Add(k.Centroid[4]);
    above10.Print(">10 sigma");
    std::printf("FWHM RMS relative error, peaks >10 sigma: %.2f %%\n",
                k.FwhmN ? 100.0 * std::sqrt(k.FwhmSq / k.FwhmN) : 0.0);
    std::printf("net area within 2 sigma (sigma = sqrt(N + 2B)), isolated peaks >5 sigma: %.3f (%ld peaks); "
                "within 2x its own error: %.3f\n",
                k.AreaN ? double(k.AreaIn) / k.AreaN : 0.0, k.AreaN, k.AreaN ? double(k.AreaInOwn) / k.AreaN : 0.0);
    std::printf("automatic calibration right (std_mix.eng, every line within max(2 keV, FWHM/10)): type 1 %.3f, "
                "type 2 (K-40 anchor) %.3f\n",
                k.Runs ? double(k.Calib1) / k.Runs : 0.0, k.Runs ? double(k.Calib2) / k.Runs : 0.0);
    const char* const call[3] = {"search", "calibration type 1", "calibration type 2 (search kept)"};
    for (int c = 0; c < 3; ++c)
        std::printf("time of %s: mean %.1f ms, max %.1f ms; processor time mean %.1f ms\n", call[c],
                    k.Runs ? k.Millis[c] / k.Runs : 0.0, k.MillisMax[c], k.Runs ? k.CpuMillis[c] / k.Runs : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int spectra = argc > 1 ? std::atoi(argv[1]) : 200;
    const float sensitivity = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 3.0f;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u;
    const int tuning = std::max(20, spectra / 2);
    const std::string engFile = std::string(MENSURA_BUILD_DATA_DIR) + "/std_mix.eng";
    const fs::path dir = fs::temp_directory_path() / ("mensura_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* only = std::getenv("MENSURA_BENCH_KIND"); // "ge" or "nai": one kind only
    if (const char* n = std::getenv("MENSURA_BENCH_CHANNELS"))
        Nch = std::clamp(std::atoi(n), 1024, 8192);
    if (const char* f = std::getenv("MENSURA_BENCH_COUNTS_SCALE"))
        CountsScale = std::atof(f);
    if (const char* f = std::getenv("MENSURA_BENCH_FWHM_SCALE"))
        FwhmMisjudged = std::atof(f);

    constexpr int Kinds = 2;
    std::vector<Spectrum> test[Kinds], tune[Kinds];
    bool run[Kinds] = {true, true};
    if (only) {
        run[0] = std::strcmp(only, "ge") == 0;
        run[1] = std::strcmp(only, "nai") == 0;
    }
    // One file per spectrum and a list for the baseline: name, then the true FWHM knots.
    std::ofstream list(dir / "list.txt");
    for (int kind = 0; kind < Kinds; ++kind) {
        if (!run[kind])
            continue;
        std::mt19937 rngTest(seed + 7919u * kind), rngTune(seed + 1000003u + 7919u * kind);
        for (int set = 0; set < 2; ++set) {
            std::vector<Spectrum>& v = set == 0 ? test[kind] : tune[kind];
            const int count = set == 0 ? spectra : tuning;
            for (int i = 0; i < count; ++i) {
                v.push_back(Generate(set == 0 ? rngTest : rngTune, Detector(kind)));
                char name[32];
                std::snprintf(name, sizeof name, "%c%d_%04d", set == 0 ? 's' : 't', kind, i);
                std::ofstream(dir / (std::string(name) + ".bin"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(v.back().Counts.data()), Nch * sizeof(int32_t));
                list << name;
                for (double w : v.back().FwhmKnots)
                    list << ' ' << w;
                list << '\n';
            }
        }
    }
    list.close();

    std::FILE* dump = std::getenv("MENSURA_BENCH_CENTROIDS") ? std::fopen(std::getenv("MENSURA_BENCH_CENTROIDS"), "w")
                                                             : nullptr;
    KindStats stats[Kinds];
    for (int kind = 0; kind < Kinds; ++kind)
        for (size_t i = 0; i < test[kind].size(); ++i)
            Measure(test[kind][i], int(i), sensitivity, engFile, stats[kind], dump);
    if (dump)
        std::fclose(dump);

    // scipy on the same files: the prominence with the best F1 on the tuning set of each kind.
    // (set, kind, variant, prominence index), against the benchmark's truth [0] and the resolvable one [1]
    std::map<std::tuple<char, int, int, int>, Score> base[2];
    std::vector<double> grid;
    bool haveBaseline = false;
    if (!std::getenv("MENSURA_BENCH_NO_SCIPY")) {
        const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        const std::string cmd = python + " " + MENSURA_BENCH_SCRIPT + " " + dir.string();
        if (std::FILE* pipe = ::popen(cmd.c_str(), "r")) {
            char buf[1 << 16];
            while (std::fgets(buf, sizeof buf, pipe)) {
                std::istringstream ls(buf);
                std::string name;
                ls >> name;
                if (name == "grid") {
                    for (double g; ls >> g;)
                        grid.push_back(g);
                    continue;
                }
                int v, p;
                if (name.size() != 7 || !(ls >> v >> p))
                    continue;
                const char set = name[0];
                const int kind = name[1] - '0', i = std::atoi(name.c_str() + 3);
                if (kind < 0 || kind >= Kinds)
                    continue;
                const std::vector<Spectrum>& v2 = set == 's' ? test[kind] : tune[kind];
                if (i < 0 || i >= int(v2.size()))
                    continue;
                std::vector<double> found;
                for (double c; ls >> c;)
                    found.push_back(c);
                base[0][{set, kind, v, p}].Add(found, v2[i].Lines);
                base[1][{set, kind, v, p}].Add(found, v2[i].Resolvable);
                haveBaseline = true;
            }
            haveBaseline = (::pclose(pipe) == 0) && haveBaseline;
        }
    }
    fs::remove_all(dir);

    std::printf("Mensura quality benchmark: %d test spectra per detector kind (tuning set %d), %d channels, seed %u, "
                "sensitivity %.1f\nsignificance class: N/sqrt(N+B), B = continuum in +-1.5 FWHM\n",
                spectra, tuning, Nch, seed, sensitivity);
    if (!haveBaseline)
        std::printf("scipy baseline did not run (install with scripts/bench-deps.sh)\n");
    for (int kind = 0; kind < Kinds; ++kind) {
        if (!run[kind])
            continue;
        std::vector<std::string> names[2];
        std::vector<Score> scores[2];
        for (int truth = 0; truth < 2; ++truth)
            for (int v = 0; haveBaseline && v < 2; ++v) {
                std::map<std::tuple<char, int, int, int>, Score>& b = base[truth];
                int best = -1;
                for (int p = 0; p < int(grid.size()); ++p)
                    if (b.count({'t', kind, v, p}) &&
                        (best < 0 || b[{'t', kind, v, p}].F1() > b[{'t', kind, v, best}].F1()))
                        best = p;
                if (best < 0)
                    continue;
                char label[64];
                std::snprintf(label, sizeof label, "scipy smooth%s prom %.3g", v == 0 ? "" : "+width", grid[best]);
                names[truth].push_back(label);
                scores[truth].push_back(b[{'s', kind, v, best}]);
            }
        PrintKind(DetectorName[kind], stats[kind], spectra, names, scores);
    }
    return 0;
}
