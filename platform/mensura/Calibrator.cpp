/*
 * Calibrator.cpp - hypothesis search over pairs of strong peaks and pairs of lines (type 1) or
 * over one peak and one line against the anchor (type 2); each hypothesis is scored by how many
 * table lines it puts within the tolerance of a peak, the best few are refined by least squares
 * (quadratic once three points exist) and rescored.
 */
#include "Calibrator.h"

#include "Numerics.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

constexpr size_t StrongPeaks = 12; // peaks that may seed a hypothesis
constexpr size_t Refined = 8;      // best hypotheses refined by least squares

struct Match {
    int Line = 0;
    int PeakIndex = 0;
    double Residual = 0.0; // keV
};

struct Scored {
    EnergyCalibration Cal;
    std::vector<Match> Matches;
    double Cost = 0.0; // sum of squared residuals over tolerance squared
    bool Better(const Scored& o) const
    {
        if (Matches.size() != o.Matches.size())
            return Matches.size() > o.Matches.size();
        return Cost < o.Cost;
    }
};

// One-to-one matches of lines to peaks within the tolerance, nearest pairs first.
Scored Score(const EnergyCalibration& cal, const std::vector<Peak>& peaks,
             const std::vector<EngLine>& lines, double tol, int excludedPeak)
{
    Scored s;
    s.Cal = cal;
    std::vector<Match> all;
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t p = 0; p < peaks.size(); ++p) {
            if (static_cast<int>(p) == excludedPeak)
                continue;
            const double d = cal.At(peaks[p].Centroid) - lines[l].Energy;
            if (std::fabs(d) <= tol)
                all.push_back({static_cast<int>(l), static_cast<int>(p), d});
        }
    std::sort(all.begin(), all.end(),
              [](const Match& a, const Match& b) { return std::fabs(a.Residual) < std::fabs(b.Residual); });
    std::vector<char> lineUsed(lines.size(), 0), peakUsed(peaks.size(), 0);
    for (const Match& m : all) {
        if (lineUsed[m.Line] || peakUsed[m.PeakIndex])
            continue;
        lineUsed[m.Line] = peakUsed[m.PeakIndex] = 1;
        s.Matches.push_back(m);
        s.Cost += m.Residual * m.Residual / (tol * tol);
    }
    return s;
}

// Least squares over the matches (and the anchor when given); false when it cannot be fitted.
bool Refit(const Scored& s, const std::vector<Peak>& peaks, const std::vector<EngLine>& lines,
           const double* anchorCh, const double* anchorE, EnergyCalibration& cal)
{
    std::vector<double> x, y, w;
    for (const Match& m : s.Matches) {
        x.push_back(peaks[m.PeakIndex].Centroid);
        y.push_back(lines[m.Line].Energy);
        w.push_back(1.0);
    }
    if (anchorCh) {
        x.push_back(*anchorCh);
        y.push_back(*anchorE);
        w.push_back(1.0);
    }
    double c[3] = {0, 0, 0};
    const int degree = FitPolynomial(x, y, w, x.size() >= 3 ? 2 : 1, c);
    if (degree < 1)
        return false;
    EnergyCalibration r{c[2], c[1], c[0]};
    // The calibration must rise over the peaks it was fitted to.
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    if (!(r.Slope(*lo) > 0.0) || !(r.Slope(*hi) > 0.0))
        return false;
    cal = r;
    return true;
}

} // namespace

CalibOutcome CalibrateEnergy(const std::vector<Peak>& peaks, const std::vector<EngLine>& lines,
                             const CalibSettings& settings)
{
    CalibOutcome out;
    const bool anchored = settings.Type == 2 && settings.KnownCh > 0.0 && settings.KnownEnergy > 0.0;
    out.TypeRan = anchored ? 2 : 1;
    if (peaks.size() < (anchored ? 1u : 2u)) {
        out.Points = -3;
        return out;
    }
    if (lines.size() < (anchored ? 1u : 2u)) {
        out.Points = -4;
        return out;
    }
    const double tol = settings.Tolerance;

    // Seeds: the strongest peaks by significance of their net area.
    std::vector<int> order(peaks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const double sa = peaks[a].Net / std::max(peaks[a].NetErr, 1e-9);
        const double sb = peaks[b].Net / std::max(peaks[b].NetErr, 1e-9);
        return sa > sb;
    });
    order.resize(std::min(order.size(), StrongPeaks));

    double anchorCh = settings.KnownCh;
    int anchorPeak = -1;
    if (anchored) {
        // A found peak near the known channel gives the anchor its precise position.
        for (size_t p = 0; p < peaks.size(); ++p)
            if (std::fabs(peaks[p].Centroid - settings.KnownCh) <= 2.0 * peaks[p].Fwhm &&
                (anchorPeak < 0 || std::fabs(peaks[p].Centroid - settings.KnownCh) <
                                       std::fabs(peaks[anchorPeak].Centroid - settings.KnownCh)))
                anchorPeak = static_cast<int>(p);
        if (anchorPeak >= 0)
            anchorCh = peaks[anchorPeak].Centroid;
    }

    std::vector<Scored> hyps;
    auto consider = [&](double c1, double e1, double c2, double e2) {
        if (c2 == c1)
            return;
        const double gain = (e2 - e1) / (c2 - c1);
        if (!(gain > 0.0) || !std::isfinite(gain))
            return;
        const EnergyCalibration cal{0.0, gain, e1 - gain * c1};
        Scored s = Score(cal, peaks, lines, tol, anchorPeak);
        if (s.Matches.size() >= (anchored ? 1u : 2u))
            hyps.push_back(std::move(s));
    };
    if (anchored) {
        for (int p : order)
            if (p != anchorPeak)
                for (const EngLine& l : lines)
                    consider(anchorCh, settings.KnownEnergy, peaks[p].Centroid, l.Energy);
    } else {
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = 0; j < order.size(); ++j) {
                if (peaks[order[i]].Centroid >= peaks[order[j]].Centroid)
                    continue;
                for (size_t a = 0; a < lines.size(); ++a)
                    for (size_t b = a + 1; b < lines.size(); ++b)
                        consider(peaks[order[i]].Centroid, lines[a].Energy, peaks[order[j]].Centroid,
                                 lines[b].Energy);
            }
    }
    if (hyps.empty()) {
        out.Points = -4;
        return out;
    }
    std::sort(hyps.begin(), hyps.end(), [](const Scored& a, const Scored& b) { return a.Better(b); });
    hyps.resize(std::min(hyps.size(), Refined));

    const double* ac = anchored ? &anchorCh : nullptr;
    const double* ae = anchored ? &settings.KnownEnergy : nullptr;
    Scored best;
    bool have = false;
    for (Scored s : hyps) {
        // Refine until the matched set stops changing (a few rounds at most).
        for (int round = 0; round < 4; ++round) {
            EnergyCalibration cal;
            if (!Refit(s, peaks, lines, ac, ae, cal))
                break;
            Scored next = Score(cal, peaks, lines, tol, anchorPeak);
            const bool same = next.Matches.size() == s.Matches.size() && std::fabs(next.Cost - s.Cost) < 1e-9;
            if (next.Matches.size() < s.Matches.size())
                break;
            s = std::move(next);
            if (same)
                break;
        }
        if (!have || s.Better(best)) {
            best = s;
            have = true;
        }
    }
    EnergyCalibration cal;
    if (!have || !Refit(best, peaks, lines, ac, ae, cal)) {
        out.Points = -4;
        return out;
    }
    out.Cal = cal;
    out.Points = static_cast<int>(best.Matches.size()) + (anchored ? 1 : 0);
    return out;
}

void FitFwhmCalibration(const std::vector<Peak>& peaks, const EnergyCalibration& cal, double& a,
                        double& b)
{
    a = b = 0.0;
    std::vector<double> x, y, w;
    for (const Peak& p : peaks) {
        const double e = cal.At(p.Centroid), slope = cal.Slope(p.Centroid);
        if (!(e > 0.0) || !(slope > 0.0) || !(p.Net > 0.0))
            continue;
        const double rel = p.NetErr / p.Net;
        x.push_back(std::sqrt(e));
        y.push_back(p.Fwhm * slope);
        w.push_back(1.0 / std::max(rel * rel, 1e-4));
    }
    double c[3] = {0, 0, 0};
    if (FitPolynomial(x, y, w, 1, c) == 1) {
        a = c[1];
        b = c[0];
    } else if (!x.empty()) {
        a = y[0] / x[0];
    }
}

} // namespace mensura
