/*
 * Calibrator.cpp - hypothesis search over pairs of strong peaks and pairs of lines (type 1) or
 * over one peak and one line against the anchor (type 2); each hypothesis is scored by how many
 * table lines it puts within the tolerance of a peak, less half a point for every line it
 * predicts inside the searched range where no peak was found; the best few are refined by least
 * squares and rescored. The refinement is a straight line unless four or more points spread over
 * 30 % of the range ask for curvature, and then only a bounded one: a quadratic through three points
 * fits anything. A hypothesis that only its own two seeds support never wins. The tolerance of a
 * peak grows with its width and centroid error: a scintillator peak 50 keV wide cannot be placed
 * to 2 keV.
 */
#include "Calibrator.h"

#include "Numerics.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

constexpr size_t StrongPeaks = 12; // peaks that may seed a hypothesis
constexpr size_t Refined = 12;     // best hypotheses refined by least squares
constexpr double MaxCurvature = 0.05; // quadratic term over the fitted span, against the linear one
constexpr double MissingCost = 0.5;   // score lost per predicted line with no peak

struct Match {
    int Line = 0;
    int PeakIndex = 0;
    double Residual = 0.0; // keV
};

struct Scored {
    EnergyCalibration Cal;
    std::vector<Match> Matches;
    int Missing = 0;   // lines predicted inside the searched range with no peak near them
    double Cost = 0.0; // sum of squared residuals over tolerance squared
    double Score() const { return static_cast<double>(Matches.size()) - MissingCost * Missing; }
    bool Better(const Scored& o) const
    {
        // Two points determine a line exactly: such a hypothesis proves nothing.
        const bool over = Matches.size() >= 3, oOver = o.Matches.size() >= 3;
        if (over != oOver)
            return over;
        if (Score() != o.Score())
            return Score() > o.Score();
        return Cost < o.Cost;
    }
};

// keV between a peak and its line: the user's tolerance, or a tenth of the peak's FWHM plus three
// centroid errors when that is larger.
double ToleranceOf(const Peak& p, const EnergyCalibration& cal, double tol)
{
    const double slope = std::fabs(cal.Slope(p.Centroid));
    return std::max(tol, slope * (0.1 * p.Fwhm + 3.0 * p.CentroidErr));
}

// One-to-one matches of lines to peaks within the tolerance, nearest pairs first (in units of
// each pair's tolerance); lines predicted inside first..last that found no peak are counted.
Scored Score(const EnergyCalibration& cal, const std::vector<Peak>& peaks,
             const std::vector<EngLine>& lines, double tol, int excludedPeak, double first, double last)
{
    Scored s;
    s.Cal = cal;
    struct Near {
        Match M;
        double Tol;
    };
    std::vector<Near> all;
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t p = 0; p < peaks.size(); ++p) {
            if (static_cast<int>(p) == excludedPeak)
                continue;
            const double d = cal.At(peaks[p].Centroid) - lines[l].Energy;
            const double t = ToleranceOf(peaks[p], cal, tol);
            if (std::fabs(d) <= t)
                all.push_back({{static_cast<int>(l), static_cast<int>(p), d}, t});
        }
    std::sort(all.begin(), all.end(),
              [](const Near& a, const Near& b) { return std::fabs(a.M.Residual) / a.Tol < std::fabs(b.M.Residual) / b.Tol; });
    std::vector<char> lineUsed(lines.size(), 0), peakUsed(peaks.size(), 0);
    for (const Near& n : all) {
        const Match& m = n.M;
        if (lineUsed[m.Line] || peakUsed[m.PeakIndex])
            continue;
        lineUsed[m.Line] = peakUsed[m.PeakIndex] = 1;
        s.Matches.push_back(m);
        s.Cost += m.Residual * m.Residual / (n.Tol * n.Tol);
    }
    const double eFirst = cal.At(first), eLast = cal.At(last);
    for (size_t l = 0; l < lines.size(); ++l)
        if (!lineUsed[l] && lines[l].Energy > std::min(eFirst, eLast) && lines[l].Energy < std::max(eFirst, eLast))
            ++s.Missing;
    return s;
}

// Least squares over the matches (and the anchor when given); false when it cannot be fitted.
bool Refit(const Scored& s, const std::vector<Peak>& peaks, const std::vector<EngLine>& lines,
           const double* anchorCh, const double* anchorE, double range, EnergyCalibration& cal)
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
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double span = *hi - *lo;
    double c[3] = {0, 0, 0};
    int degree = FitPolynomial(x, y, w, 1, c);
    if (degree < 1)
        return false;
    // Curvature only from four or more points over 30 % of the range, and only a bounded one.
    if (x.size() >= 4 && span >= 0.3 * range) {
        double q[3] = {0, 0, 0};
        if (FitPolynomial(x, y, w, 2, q) == 2 && std::fabs(q[2]) * span * span <= MaxCurvature * std::fabs(q[1] + 2.0 * q[2] * 0.5 * (*lo + *hi)) * span)
            std::copy(q, q + 3, c);
    }
    EnergyCalibration r{c[2], c[1], c[0]};
    // The calibration must rise over the peaks it was fitted to.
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
        // A found peak near the known channel gives the anchor its precise position; only within
        // half its FWHM, or K-40 would snap to Co-60's 1332.5 keV in a scintillator spectrum.
        for (size_t p = 0; p < peaks.size(); ++p)
            if (std::fabs(peaks[p].Centroid - settings.KnownCh) <= 0.5 * peaks[p].Fwhm &&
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
        Scored s = Score(cal, peaks, lines, tol, anchorPeak, settings.First, settings.Last);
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

    const double range = std::max(1.0, settings.Last - settings.First);
    const double* ac = anchored ? &anchorCh : nullptr;
    const double* ae = anchored ? &settings.KnownEnergy : nullptr;
    Scored best;
    bool have = false;
    for (Scored s : hyps) {
        // Refine until the matched set stops changing (a few rounds at most).
        for (int round = 0; round < 4; ++round) {
            EnergyCalibration cal;
            if (!Refit(s, peaks, lines, ac, ae, range, cal))
                break;
            Scored next = Score(cal, peaks, lines, tol, anchorPeak, settings.First, settings.Last);
            const bool same = next.Matches.size() == s.Matches.size() && std::fabs(next.Cost - s.Cost) < 1e-9;
            if (next.Score() < s.Score())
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
    if (!have || !Refit(best, peaks, lines, ac, ae, range, cal)) {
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
