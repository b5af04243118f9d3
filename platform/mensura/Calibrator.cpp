/*
 * Calibrator.cpp - hypothesis search over pairs of strong peaks and pairs of lines; with a known
 * peak (type 2) also over one peak and one line against the anchor, and only hypotheses that put
 * the anchor within half its FWHM of its energy. Each hypothesis is scored by the table lines it
 * puts near a peak (in full within the peak's tolerance, partly up to three tolerances: blends
 * displace scintillator centroids), less half a point for every line it predicts inside the
 * searched range where no peak was found; the best few are refined by least squares weighted by
 * the square of those credits over the peaks' precisions, and rescored; a peak wider than one
 * above it is a blend and weighs less. The refinement is a straight line unless four or
 * more points spread over 30 % of the range ask significantly for curvature, and then only a
 * bounded one: a quadratic through three points fits anything. A hypothesis that only its own two
 * seeds support never wins. The tolerance of a peak grows with its width and centroid error: a
 * scintillator peak 50 keV wide cannot be placed to 2 keV. Found peaks too close to be resolved
 * are one calibration point. Channel 0 must lie near zero energy.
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
constexpr double CurvatureChiSquare = 4.0; // fit improvement a curvature must bring (2 sigma)
constexpr double MissingCost = 0.5;   // score lost per predicted line with no peak
// An MCA's zero sits near channel 0: an amplifier's or ADC's offset is a few percent of the
// range at most (usually well under one). A hypothesis putting channel 0 further from zero
// energy than this part of the spectrum's full scale squeezes the table into the crowded
// low-energy peaks (or stretches it off the top) and is not considered.
constexpr double MaxOffset = 0.05;
// A peak matches a line in full within its tolerance and partly up to this many tolerances: a
// centroid pulled by an unresolved neighbour still says the line is there, but weighs less in
// the score and in the fit.
constexpr double MatchReach = 3.0;

struct Match {
    int Line = 0;
    int PeakIndex = 0;
    double Residual = 0.0; // keV
    double Tol = 0.0;      // keV
    double Sigma = 0.0;    // keV: the peak's own precision (the tolerance without the user's, and its blend)
    double Credit = 0.0;   // 1 within the tolerance, falling to 0 at MatchReach tolerances
};

struct Scored {
    EnergyCalibration Cal;
    std::vector<Match> Matches;
    int Missing = 0;   // lines predicted inside the searched range with no peak near them
    double Credit = 0.0;
    double Cost = 0.0; // sum of squared residuals over tolerance squared
    double Score() const { return Credit - MissingCost * Missing; }
};

// The type 2 anchor: a known line's channel, its energy and how well the channel is known.
struct Anchor {
    double Ch = 0.0, E = 0.0, TolCh = 0.0;
};

// Peaks as calibration points: neighbours closer than two standard deviations of their width
// show no dip between them, so they are one unresolved line however the search split it; such a
// pair stands for one point at its area-weighted centroid, with the spread of the pair added to
// its width (and so to its tolerance).
std::vector<Peak> CalibrationPoints(std::vector<Peak> peaks)
{
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Centroid < b.Centroid; });
    std::vector<Peak> out;
    for (const Peak& p : peaks) {
        if (!out.empty()) {
            Peak& q = out.back();
            const double sq = q.Fwhm / FwhmPerSigma, sp = p.Fwhm / FwhmPerSigma;
            if (p.Centroid - q.Centroid < sq + sp && q.Net > 0.0 && p.Net > 0.0) {
                const double n = q.Net + p.Net, wq = q.Net / n, wp = p.Net / n;
                const double c = wq * q.Centroid + wp * p.Centroid;
                const double var = wq * (sq * sq + (q.Centroid - c) * (q.Centroid - c)) +
                                   wp * (sp * sp + (p.Centroid - c) * (p.Centroid - c));
                q.CentroidErr = std::hypot(wq * q.CentroidErr, wp * p.CentroidErr);
                q.Centroid = c;
                q.Fwhm = FwhmPerSigma * std::sqrt(var);
                q.NetErr = std::hypot(q.NetErr, p.NetErr);
                q.Net = n;
                continue;
            }
        }
        out.push_back(p);
    }
    return out;
}

// Channels each calibration point's centroid may lie from any one line it blends: the width it
// has beyond the narrowest point above it, as the standard deviation of the components' spread.
// A detector's resolution only worsens with energy, so a point wider than one above it holds more
// than one line (an unresolved neighbour, or a pair joined above), and its centroid sits somewhere
// between them. The width less two of its errors is compared, so the scatter of fitted widths
// alone makes no blend. Points sorted by centroid.
std::vector<double> BlendSpread(const std::vector<Peak>& points)
{
    std::vector<double> spread(points.size(), 0.0);
    double narrowest = 0.0;
    for (size_t i = points.size(); i-- > 0;) {
        const double w = points[i].Fwhm - 2.0 * points[i].FwhmErr;
        if (narrowest > 0.0 && w > narrowest)
            spread[i] = std::sqrt(w * w - narrowest * narrowest) / FwhmPerSigma;
        if (narrowest == 0.0 || points[i].Fwhm < narrowest)
            narrowest = points[i].Fwhm;
    }
    return spread;
}

// keV a peak's centroid may lie from its line: a tenth of its FWHM (blends displace scintillator
// centroids) plus three centroid errors, and not below a hundredth of a channel.
double SigmaOf(const Peak& p, const EnergyCalibration& cal)
{
    return std::fabs(cal.Slope(p.Centroid)) * std::max(0.1 * p.Fwhm + 3.0 * p.CentroidErr, 0.01);
}

// One-to-one matches of lines to peaks, nearest pairs first (in units of each pair's tolerance);
// lines predicted inside first..last that found no peak are counted. A match's precision in the
// fit adds the peak's blend spread to its own.
Scored Score(const EnergyCalibration& cal, const std::vector<Peak>& peaks, const std::vector<double>& spread,
             const std::vector<EngLine>& lines, double tol, int excludedPeak, double first, double last)
{
    Scored s;
    s.Cal = cal;
    std::vector<Match> all;
    for (size_t p = 0; p < peaks.size(); ++p) {
        if (static_cast<int>(p) == excludedPeak)
            continue;
        // The tolerance is the user's or the peak's own, whichever is larger.
        const double e = cal.At(peaks[p].Centroid), sigma = SigmaOf(peaks[p], cal), t = std::max(tol, sigma);
        const double fitSigma = std::hypot(sigma, std::fabs(cal.Slope(peaks[p].Centroid)) * spread[p]);
        for (size_t l = 0; l < lines.size(); ++l) {
            const double d = e - lines[l].Energy;
            if (std::fabs(d) < MatchReach * t)
                all.push_back({static_cast<int>(l), static_cast<int>(p), d, t, fitSigma,
                               std::min(1.0, (MatchReach - std::fabs(d) / t) / (MatchReach - 1.0))});
        }
    }
    std::sort(all.begin(), all.end(),
              [](const Match& a, const Match& b) { return std::fabs(a.Residual) / a.Tol < std::fabs(b.Residual) / b.Tol; });
    std::vector<char> lineUsed(lines.size(), 0), peakUsed(peaks.size(), 0);
    for (const Match& m : all) {
        if (lineUsed[m.Line] || peakUsed[m.PeakIndex])
            continue;
        lineUsed[m.Line] = peakUsed[m.PeakIndex] = 1;
        s.Matches.push_back(m);
        s.Credit += m.Credit;
        s.Cost += m.Residual * m.Residual / (m.Tol * m.Tol);
    }
    const double eFirst = cal.At(first), eLast = cal.At(last);
    for (size_t l = 0; l < lines.size(); ++l)
        if (!lineUsed[l] && lines[l].Energy > std::min(eFirst, eLast) && lines[l].Energy < std::max(eFirst, eLast))
            ++s.Missing;
    return s;
}

// Two points determine a line exactly: such a hypothesis proves nothing, whatever its score.
bool Better(const Scored& a, const Scored& b, bool anchored)
{
    const size_t extra = anchored ? 1 : 0;
    const bool over = a.Matches.size() + extra >= 3, oOver = b.Matches.size() + extra >= 3;
    if (over != oOver)
        return over;
    if (a.Score() != b.Score())
        return a.Score() > b.Score();
    return a.Cost < b.Cost;
}

// Weighted least squares over the matches (and the anchor when given), each point weighed by its
// credit squared over its own precision squared: a match beyond its tolerance is a doubtful one,
// and its pull falls off faster than its share of the score. False when it cannot be fitted.
bool Refit(const Scored& s, const std::vector<Peak>& peaks, const std::vector<EngLine>& lines,
           const Anchor* anchor, double range, EnergyCalibration& cal)
{
    std::vector<double> x, y, w;
    for (const Match& m : s.Matches) {
        x.push_back(peaks[m.PeakIndex].Centroid);
        y.push_back(lines[m.Line].Energy);
        w.push_back(m.Credit * m.Credit / (m.Sigma * m.Sigma));
    }
    if (anchor) {
        x.push_back(anchor->Ch);
        y.push_back(anchor->E);
        const double sigma = std::fabs(s.Cal.Slope(anchor->Ch)) * anchor->TolCh;
        w.push_back(1.0 / (sigma * sigma));
    }
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double span = *hi - *lo;
    double c[3] = {0, 0, 0};
    int degree = FitPolynomial(x, y, w, 1, c);
    if (degree < 1)
        return false;
    // Curvature only from four or more points over 30 % of the range, only a bounded one, and
    // only when it fits the points significantly better (their precisions taken as standard errors):
    // centroids pulled by blends must not bend the calibration.
    if (x.size() >= 4 && span >= 0.3 * range) {
        double q[3] = {0, 0, 0};
        auto chiSquare = [&](const double* k) {
            double sum = 0.0;
            for (size_t i = 0; i < x.size(); ++i) {
                const double r = y[i] - ((k[2] * x[i] + k[1]) * x[i] + k[0]);
                sum += w[i] * r * r;
            }
            return sum;
        };
        if (FitPolynomial(x, y, w, 2, q) == 2 &&
            std::fabs(q[2]) * span * span <= MaxCurvature * std::fabs(q[1] + 2.0 * q[2] * 0.5 * (*lo + *hi)) * span &&
            chiSquare(c) - chiSquare(q) > CurvatureChiSquare)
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

CalibOutcome CalibrateEnergy(const std::vector<Peak>& found, const std::vector<EngLine>& lines,
                             const CalibSettings& settings)
{
    const std::vector<Peak> peaks = CalibrationPoints(found);
    const std::vector<double> spread = BlendSpread(peaks);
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

    // The anchor: a found peak near the known channel gives it its precise position, but only
    // within half its FWHM, or K-40 would snap to Co-60's 1332.5 keV in a scintillator spectrum.
    // Its precision is the peak's; without a peak, a tenth of the nearest peak's FWHM. A hypothesis
    // may put the anchor's energy up to half that FWHM from it.
    Anchor anchor;
    int anchorPeak = -1;
    double anchorReach = 0.0;
    if (anchored) {
        int nearest = 0;
        for (size_t p = 0; p < peaks.size(); ++p) {
            const double d = std::fabs(peaks[p].Centroid - settings.KnownCh);
            if (d < std::fabs(peaks[nearest].Centroid - settings.KnownCh))
                nearest = static_cast<int>(p);
            if (d <= 0.5 * peaks[p].Fwhm && (anchorPeak < 0 || d < std::fabs(peaks[anchorPeak].Centroid - settings.KnownCh)))
                anchorPeak = static_cast<int>(p);
        }
        const Peak& local = peaks[anchorPeak >= 0 ? anchorPeak : nearest];
        anchor.E = settings.KnownEnergy;
        anchor.Ch = anchorPeak >= 0 ? local.Centroid : settings.KnownCh;
        anchor.TolCh = 0.1 * local.Fwhm + (anchorPeak >= 0 ? 3.0 * local.CentroidErr : 0.0);
        anchorReach = 0.5 * local.Fwhm;
    }
    auto plausible = [&](const EnergyCalibration& cal) {
        return std::fabs(cal.At(0.0)) <= MaxOffset * std::fabs(cal.At(settings.Last));
    };
    auto anchorHolds = [&](const EnergyCalibration& cal) {
        const double slope = cal.Slope(anchor.Ch);
        return slope > 0.0 && std::fabs(cal.At(anchor.Ch) - anchor.E) <= std::max(tol, slope * anchorReach);
    };

    std::vector<Scored> hyps;
    auto consider = [&](double c1, double e1, double c2, double e2) {
        if (c2 == c1)
            return;
        const double gain = (e2 - e1) / (c2 - c1);
        if (!(gain > 0.0) || !std::isfinite(gain))
            return;
        const EnergyCalibration cal{0.0, gain, e1 - gain * c1};
        if (!plausible(cal) || (anchored && !anchorHolds(cal)))
            return;
        Scored s = Score(cal, peaks, spread, lines, tol, anchorPeak, settings.First, settings.Last);
        if (s.Matches.size() >= (anchored ? 1u : 2u))
            hyps.push_back(std::move(s));
    };
    if (anchored)
        for (int p : order)
            if (p != anchorPeak)
                for (const EngLine& l : lines)
                    consider(anchor.Ch, anchor.E, peaks[p].Centroid, l.Energy);
    // Pairs of strong peaks against pairs of lines; with an anchor, those that put it near its
    // energy (the anchor's own channel may be off by a blend).
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = 0; j < order.size(); ++j) {
            if (order[i] == anchorPeak || order[j] == anchorPeak || peaks[order[i]].Centroid >= peaks[order[j]].Centroid)
                continue;
            for (size_t a = 0; a < lines.size(); ++a)
                for (size_t b = a + 1; b < lines.size(); ++b)
                    consider(peaks[order[i]].Centroid, lines[a].Energy, peaks[order[j]].Centroid, lines[b].Energy);
        }
    if (hyps.empty()) {
        out.Points = -4;
        return out;
    }
    auto better = [anchored](const Scored& a, const Scored& b) { return Better(a, b, anchored); };
    std::sort(hyps.begin(), hyps.end(), better);
    hyps.resize(std::min(hyps.size(), Refined));

    const double range = std::max(1.0, settings.Last - settings.First);
    const Anchor* ap = anchored ? &anchor : nullptr;
    Scored best;
    bool have = false;
    for (Scored s : hyps) {
        // Refine until the matched set stops changing (a few rounds at most).
        for (int round = 0; round < 4; ++round) {
            EnergyCalibration cal;
            if (!Refit(s, peaks, lines, ap, range, cal) || !plausible(cal) || (anchored && !anchorHolds(cal)))
                break;
            Scored next = Score(cal, peaks, spread, lines, tol, anchorPeak, settings.First, settings.Last);
            const bool same = next.Matches.size() == s.Matches.size() && std::fabs(next.Cost - s.Cost) < 1e-9;
            if (next.Score() < s.Score())
                break;
            s = std::move(next);
            if (same)
                break;
        }
        if (!have || better(s, best)) {
            best = s;
            have = true;
        }
    }
    EnergyCalibration cal;
    if (!have || !Refit(best, peaks, lines, ap, range, cal)) {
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
