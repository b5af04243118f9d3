/*
 * PeakFinder.cpp - detection, width model, group fits and ROIs.
 *
 * The user's FWHM holds only somewhere mid-spectrum: germanium widths grow two- to threefold over
 * a spectrum, scintillator widths six- to ninefold. So the search first learns the width: it
 * filters with the estimate, fits every cluster, lets the strong ones take their own width and
 * fits FWHM^2 as a quadratic in the channel through them; it does that twice, the second time
 * with the first model. The real search then filters with the local width, fits every cluster
 * with each peak held to the model's width for its position (a cluster takes a width of its own
 * only when the likelihood clearly prefers it, as a Doppler-broadened annihilation line does),
 * subtracts the fitted peaks and searches the residual, where a line beside a stronger one is no
 * longer hidden under the filter's negative lobes, and fits once more with everything found.
 * Peaks are kept on the significance of their fitted area, and refused when the counts around
 * them, with the neighbours subtracted, look like a smeared step (a Compton edge) rather than a
 * peak, or when a falling smeared step fitted beside them takes their area away (EdgeTests.cpp).
 */
#include "PeakFinder.h"

#include "EdgeTests.h"
#include "Kernel.h"
#include "Numerics.h"
#include "Parallel.h"
#include "PeakFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace mensura {

namespace {

constexpr double WidthPeak = 12.0;     // significance from which a cluster teaches the width model
constexpr double OwnWidthPeak = 8.0;   // significance from which a cluster may try its own width
constexpr double OwnWidthGain = 9.0;   // deviance drop that earns it (3 sigma for one parameter)
constexpr double HeldPeak = 8.0;       // significance from which a member that vanished far from its
                                       // start earns a second fit held near it
constexpr double DipNeeded = 1.5;      // significance drop between two maxima of one cluster
constexpr double ApartFwhm = 0.7;      // closer maxima are one peak
constexpr double ChainFwhm = 4.0;      // candidates closer than this share a fit
constexpr double MaxSpanFwhm = 10.0;   // widest cluster from first to last member
constexpr double MinAreaSigma = 3.8;   // fitted area over its error that a peak needs at least: the
                                       // search looks at every position and twice at the residual,
                                       // so 3.5 still let noise through about once a spectrum
constexpr double MergeFwhm = 2.0;      // members closer than this may be one broad line: a line twice
                                       // the resolution's width falls apart into members that far apart
constexpr double MaxOwnWidth = 2.5;    // no line is broader than this many model widths: continuum
constexpr double CutFwhm = 2.0;        // a peak stands this many of its FWHM above the cut-off's middle
constexpr double StepPeak = 15.0;      // significance from which a cluster fits the step under its peaks
constexpr double RegionFwhm = 2.5;     // a cluster's region reaches this many FWHM beyond its members
constexpr double HoldsFwhm = 2.0;      // a region that reaches this many of a line's own FWHM beyond
                                       // it holds all of it (4.7 sigma)
constexpr double EdgeAreaShift = 3.0;  // errors by which an edge beside a line must move its area
constexpr double NegativeSigmas = 10.0; // a continuum this far below zero under a peak is no fit of counts
constexpr int MaxGroup = 8;
constexpr int ResidualRounds = 2;

// The deviance drop that a fit with extra more free parameters than another must gain to be
// preferred: the chi-square quantile of the same significance as OwnWidthGain for one parameter
// (Wilson-Hilferty), so that a fit which also frees the continuum's curvature or a step pays for it.
double GainNeeded(int extra)
{
    if (extra <= 1)
        return OwnWidthGain;
    const double k = extra, z = (std::cbrt(OwnWidthGain) - 1.0 + 2.0 / 9.0) / std::sqrt(2.0 / 9.0);
    const double c = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * c * c * c;
}

// The error of the FWHM a fit measured for a peak of the given shape factor, scaled up by the
// fit's misfit: a strong cluster on a continuum of edges and steps misfits by thousands and still
// measures its width to a few per cent, and the width fit drops the points far off. 0 when the
// fit has no degrees of freedom.
double MeasuredFwhmErr(const GroupFit& g, double shape)
{
    if (g.Dof <= 0)
        return 0.0;
    return g.ScaleErr * shape * FwhmPerSigma * std::sqrt(std::max(1.0, g.Deviance / g.Dof));
}

struct Candidate {
    int Channel = 0;
    double Position = 0.0;  // sub-channel position of the significance maximum
    double Significance = 0.0;
};

// True when the fitted continuum under one of the peaks lies below zero by more than
// NegativeSigmas Poisson sigmas of the counts around it (over its FWHM).
bool ContinuumBelowZero(const int32_t* counts, const GroupFit& f)
{
    for (const FittedPeak& q : f.Peaks) {
        const double w = q.Sigma * FwhmPerSigma;
        const int a = std::max(f.Lo, static_cast<int>(std::lround(q.Centroid - 0.5 * w)));
        const int b = std::min(f.Hi, static_cast<int>(std::lround(q.Centroid + 0.5 * w)));
        double sum = 0.0;
        for (int ch = a; ch <= b; ++ch)
            sum += counts[ch];
        const double level = sum / std::max(1, b - a + 1);
        if (f.BackgroundAt(q.Centroid) < -NegativeSigmas * std::sqrt(std::max(level, 1.0)))
            return true;
    }
    return false;
}

std::vector<Candidate> Detect(std::span<const double> data, std::span<const double> variance,
                              const FinderSettings& s, const WidthModel& wm)
{
    auto fwhmAt = [&](int ch) { return wm.At(ch); };
    const double scale = s.FilterWidth > 0 ? s.FilterWidth / std::max(1.0, s.Fwhm) : 0.0;
    auto halfAt = [&](int ch) {
        const double w = wm.At(ch);
        return std::clamp(static_cast<int>(std::lround(std::max(1.5 * w, scale * w))), 2, s.Channels / 4);
    };
    const FilterTrace t = ApplyFilter(data, variance, s.Start, s.Stop, fwhmAt, halfAt);
    const std::vector<double>& S = t.Significance;
    const int n = static_cast<int>(S.size());
    const double thr = s.Sensitivity;

    std::vector<Candidate> maxima;
    for (int i = 1; i + 1 < n; ++i) {
        if (S[i] < thr || S[i] < S[i - 1] || S[i] <= S[i + 1])
            continue;
        int a = i, b = i;
        while (a > 0 && S[a - 1] >= thr)
            --a;
        while (b + 1 < n && S[b + 1] >= thr)
            ++b;
        if (b - a + 1 < std::max(1, s.Recognize))
            continue;
        Candidate c;
        c.Channel = t.First + i;
        c.Significance = S[i];
        const double den = S[i - 1] - 2.0 * S[i] + S[i + 1];
        c.Position = c.Channel + (den < 0.0 ? std::clamp(0.5 * (S[i - 1] - S[i + 1]) / den, -0.5, 0.5) : 0.0);
        maxima.push_back(c);
    }

    // Strongest first; a weaker maximum survives only when it is apart from every stronger one
    // and the trace dips between them by more than noise.
    std::sort(maxima.begin(), maxima.end(),
              [](const Candidate& x, const Candidate& y) { return x.Significance > y.Significance; });
    std::vector<Candidate> kept;
    for (const Candidate& c : maxima) {
        const double w = wm.At(c.Channel);
        bool ok = true;
        for (const Candidate& k : kept) {
            const int d = std::abs(k.Channel - c.Channel);
            if (d < ApartFwhm * w) {
                ok = false;
                break;
            }
            if (d < 3.0 * w) {
                double valley = c.Significance;
                for (int ch = std::min(k.Channel, c.Channel); ch <= std::max(k.Channel, c.Channel); ++ch)
                    valley = std::min(valley, S[ch - t.First]);
                if (c.Significance - valley < DipNeeded) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok)
            kept.push_back(c);
    }
    std::sort(kept.begin(), kept.end(),
              [](const Candidate& x, const Candidate& y) { return x.Channel < y.Channel; });
    return kept;
}

// How a cluster treats its width: Learn lets every strong cluster fit its own width over a wide
// range (the model is still a guess); Fixed holds it to the model; Search holds it to the model
// unless the likelihood ratio says otherwise.
enum class WidthMode { Learn, Fixed, Search };

// Adds the expected counts of a fitted peak over lo..hi into v (channel lo first). Its step is
// a shelf at full height down to 8 sigma below the peak, then faded out by a half cosine: over
// another 8 sigma, or with shelfTo (the first channel above the discriminator's cut-off) over
// everything down to there. The step runs on under every lower energy until the cut-off rolls
// it off with the rest, and a fade as short as 8 sigma bends the continuum like a broad peak
// would: in a neighbour's fit beneath a strong line it makes a false peak of it. A step held on
// its bound was not measured (the continuum's shape took it) and only fades out near its peak.
void AddPeakCounts(const Peak& q, int lo, int hi, std::vector<double>& v, double sign = 1.0, int shelfTo = -1)
{
    const double sg = q.Fwhm / FwhmPerSigma;
    if (!(sg > 0.0) || !(q.Net > 0.0))
        return;
    const double top = q.Centroid - 8.0 * sg; // the shelf's full height ends here
    const double fade = shelfTo >= 0 && q.Step < MaxStep ? std::max(8.0 * sg, top - shelfTo) : 8.0 * sg;
    const int a = std::max(lo, static_cast<int>(std::floor(q.Step > 0.0 ? top - fade : top)));
    const int b = std::min(hi, static_cast<int>(std::ceil(q.Centroid + 8.0 * sg)));
    const double shelf = StepAt(top - 8.0 * sg, q.Centroid, sg, q.Step); // the step's full height
    int peakFrom = a; // the first channel at or above top
    for (; peakFrom <= b && peakFrom < top; ++peakFrom) { // the peak has ended and the step is at its full height
        const double f = 0.5 * (1.0 + std::cos(3.141592653589793 * std::min(1.0, (top - peakFrom) / fade)));
        v[static_cast<size_t>(peakFrom - lo)] += sign * q.Net * f * shelf;
    }
    if (peakFrom > b)
        return;
    thread_local std::vector<double> bins;
    bins.resize(static_cast<size_t>(b - peakFrom + 1));
    GaussianBins(peakFrom, b, q.Centroid, sg, bins.data());
    for (int ch = peakFrom; ch <= b; ++ch) {
        double c = bins[static_cast<size_t>(ch - peakFrom)];
        if (q.Step > 0.0)
            c += StepAt(ch, q.Centroid, sg, q.Step);
        v[static_cast<size_t>(ch - lo)] += sign * q.Net * c;
    }
}

std::vector<double> PeakCounts(const std::vector<Peak>& peaks, int lo, int hi, int shelfTo = -1)
{
    std::vector<double> v(static_cast<size_t>(std::max(0, hi - lo + 1)), 0.0);
    for (const Peak& q : peaks)
        AddPeakCounts(q, lo, hi, v, 1.0, shelfTo);
    return v;
}

// Fits one cluster of candidates (sorted) and turns the result into peaks. Two maxima the fit
// pulls onto each other become one, and a member whose area vanishes into its error is dropped
// and the rest refitted; when no fit works, the filter positions and a simple ROI area stand in.
// Peaks already fitted in the neighbouring clusters (foreign) enter the model as fixed counts,
// their steps as shelves down to firstData, the first channel above the cut-off.
std::vector<Peak> FitCluster(const int32_t* counts, const FinderSettings& s, const WidthModel& wm, int firstData,
                             std::vector<Candidate> group, int lowLimit, int highLimit, WidthMode mode,
                             const std::vector<Peak>& foreign = {})
{
    std::vector<Peak> out;
    bool retried = false;
    for (int attempt = 0; attempt < MaxGroup + 2 && !group.empty(); ++attempt) {
        // The region reaches RegionFwhm beyond the outermost members (at widen times the model's
        // width), within the limits; the neighbours' peaks enter it as fixed counts.
        auto reach = [&](double first, double last, double widen) {
            const double w = RegionFwhm * widen;
            return std::pair{std::max({0, lowLimit, static_cast<int>(std::floor(first - w * wm.At(first)))}),
                             std::min({s.Channels - 1, highLimit, static_cast<int>(std::ceil(last + w * wm.At(last)))})};
        };
        // Plain variables, not a structured binding: the lambdas below capture them.
        int lo, hi;
        std::tie(lo, hi) = reach(group.front().Position, group.back().Position, 1.0);
        std::vector<double> fixed;
        if (!foreign.empty() && hi >= lo)
            fixed = PeakCounts(foreign, lo, hi, firstData);
        FitOptions o;
        o.FixedCounts = fixed;
        double strongest = 0.0, narrowest = 1e300;
        std::vector<double> pos, shape;
        for (const Candidate& c : group) {
            pos.push_back(c.Position);
            shape.push_back(wm.At(c.Position) / FwhmPerSigma);
            strongest = std::max(strongest, c.Significance);
            narrowest = std::min(narrowest, wm.At(c.Position));
        }
        o.Shape = shape;
        o.BinWidth = std::max(1, static_cast<int>(narrowest / 6.0));
        o.Step = strongest >= StepPeak;
        o.Curved = true;
        o.Leash = 2.0;
        // A line broader than the model reaches beyond a region sized for the model's width, and
        // there the narrower fit's continuum takes its tails: a fit at the model's width (narrow)
        // and one of a broader width (broad) are compared on the region the broad one needs, when
        // the region does not hold it already. Both are fitted again there and that region is
        // kept; false when it is no wider or a fit fails.
        auto widen = [&](GroupFit& narrow, const FitOptions& no, GroupFit& broad, const FitOptions& bo) {
            const auto [wideLo, wideHi] =
                reach(std::min(narrow.Peaks.front().Centroid, broad.Peaks.front().Centroid),
                      std::max(narrow.Peaks.back().Centroid, broad.Peaks.back().Centroid), broad.Scale);
            if (!(broad.Scale > RegionFwhm / HoldsFwhm && broad.Scale < MaxOwnWidth) || (wideLo >= lo && wideHi <= hi))
                return false;
            const int wlo = std::min(lo, wideLo), whi = std::max(hi, wideHi);
            std::vector<double> wfixed, npos, bpos;
            if (!foreign.empty())
                wfixed = PeakCounts(foreign, wlo, whi, firstData);
            for (const FittedPeak& q : narrow.Peaks)
                npos.push_back(q.Centroid);
            for (const FittedPeak& q : broad.Peaks)
                bpos.push_back(q.Centroid);
            FitOptions nw = no, bw = bo;
            nw.FixedCounts = bw.FixedCounts = wfixed;
            GroupFit n = FitGroup(counts, wlo, whi, npos, narrow.Scale, nw);
            GroupFit b = FitGroup(counts, wlo, whi, bpos, broad.Scale, bw);
            if (!n.Ok || !b.Ok)
                return false;
            lo = wlo;
            hi = whi;
            fixed = std::move(wfixed);
            o.FixedCounts = fixed;
            narrow = std::move(n);
            broad = std::move(b);
            return true;
        };
        const bool tryOwn = mode == WidthMode::Learn    ? strongest >= WidthPeak
                            : mode == WidthMode::Search ? strongest >= OwnWidthPeak
                                                        : false;
        GroupFit f;
        if (mode == WidthMode::Learn && tryOwn) {
            o.ScaleMin = 0.25;
            o.ScaleMax = 4.0;
            f = FitGroup(counts, lo, hi, pos, 1.0, o);
        } else {
            f = FitGroup(counts, lo, hi, pos, 1.0, o);
            // The filter, sized to the model's width, sees a line broader than that weaker than
            // it is, and the fit at the model's width gives its tails to the continuum, which then
            // bulges under it: a lone peak that the fit would accept on such a bulge may try its
            // own width as well. (Under a multiplet the bulge is as likely the continuum's.)
            const bool bulging = mode == WidthMode::Search && f.Ok && f.Bg2 < 0.0 && f.Peaks.size() == 1 &&
                                 f.Peaks[0].Area >= MinAreaSigma * f.Peaks[0].AreaErr;
            if (f.Ok && (tryOwn || bulging)) {
                std::vector<double> start;
                for (const FittedPeak& q : f.Peaks)
                    start.push_back(q.Centroid);
                const FitOptions held = o;
                o.ScaleMin = 0.5;
                o.ScaleMax = 3.0;
                GroupFit own = FitGroup(counts, lo, hi, start, 1.0, o);
                if (own.Ok)
                    widen(f, held, own, o);
                if (own.Ok && f.Deviance - own.Deviance > OwnWidthGain)
                    f = own;
            }
        }
        // A fit that fails (a region too short for the members' parameters, where the lines are
        // a channel or two wide) is tried again without its weakest member: each member's own
        // sum below would count the same counts again.
        if (!f.Ok && group.size() > 1) {
            const auto least = std::min_element(group.begin(), group.end(), [](const Candidate& a, const Candidate& b) {
                return a.Significance < b.Significance;
            });
            group.erase(least);
            continue;
        }
        if (!f.Ok)
            break;
        // Two maxima that the fit pulled onto each other are one peak: drop the weaker, refit.
        int drop = -1;
        for (size_t k = 1; k < f.Peaks.size(); ++k)
            if (f.Peaks[k].Centroid - f.Peaks[k - 1].Centroid <
                0.4 * FwhmPerSigma * std::min(f.Peaks[k].Sigma, f.Peaks[k - 1].Sigma))
                drop = group[k].Significance < group[k - 1].Significance ? int(k) : int(k - 1);
        // A member whose area is lost in its error is no peak: drop the weakest, refit the rest.
        // The member whose area stands lowest over its error.
        auto areaZ = [](const FittedPeak& q) { return q.Area / std::max(q.AreaErr, 1e-9); };
        auto weakest = [&](const GroupFit& g) {
            return static_cast<int>(std::min_element(g.Peaks.begin(), g.Peaks.end(),
                                                     [&](const FittedPeak& a, const FittedPeak& b) {
                                                         return areaZ(a) < areaZ(b);
                                                     }) -
                                    g.Peaks.begin());
        };
        auto vanished = [&](const GroupFit& g) {
            if (g.Peaks.size() < 2)
                return -1;
            const int k = weakest(g);
            return areaZ(g.Peaks[k]) < 1.0 ? k : -1;
        };
        if (drop < 0)
            drop = vanished(f);
        // Counts cannot come from a continuum below zero: peaks fitted on one (a row of them
        // over a broad plateau, say, on a continuum bent far below the counts) take counts that
        // are not there. The weakest goes, and the rest are fitted again. Not where the region
        // reaches down to the first counts: no polynomial follows the discriminator's roll-off,
        // and the lines above it are there however the continuum bends under them.
        if (drop < 0 && mode == WidthMode::Search && f.Lo > firstData && ContinuumBelowZero(counts, f))
            drop = weakest(f);
        // Unless a member found clearly slid off where it was found: the damped steps can take its
        // area to zero on their way and leave it drifting, a local optimum. Fit once more with every
        // member held near its start, at the width found, and keep what the likelihood prefers.
        if (drop >= 0 && !retried && mode != WidthMode::Learn && drop < static_cast<int>(f.Peaks.size()) &&
            group[drop].Significance >= HeldPeak && std::fabs(f.Peaks[drop].Centroid - group[drop].Position) > shape[drop]) {
            retried = true;
            FitOptions near = o;
            near.Leash = 0.5;
            near.ScaleMin = near.ScaleMax = 1.0;
            const GroupFit held = FitGroup(counts, lo, hi, pos, f.Scale, near);
            if (held.Ok && held.Deviance < f.Deviance && vanished(held) != drop) {
                f = held;
                drop = vanished(f);
            }
        }
        if (drop >= 0) {
            group.erase(group.begin() + drop);
            continue;
        }
        // Two members closer than MergeFwhm may be one broad line (a Doppler-broadened
        // annihilation peak, an unresolved multiplet) that the model's width cannot hold: keep the
        // pair only when it fits clearly better than one peak of its own width.
        for (int merges = 0; mode == WidthMode::Search && f.Peaks.size() > 1 && merges < MaxGroup; ++merges) {
            int pair = -1;
            double closest = MergeFwhm;
            for (size_t k = 1; k < f.Peaks.size(); ++k) {
                const double d = (f.Peaks[k].Centroid - f.Peaks[k - 1].Centroid) /
                                 (FwhmPerSigma * std::min(f.Peaks[k].Sigma, f.Peaks[k - 1].Sigma));
                if (d < closest) {
                    closest = d;
                    pair = int(k - 1);
                }
            }
            if (pair >= 0) {
                const FittedPeak &a = f.Peaks[pair], &b = f.Peaks[pair + 1];
                std::vector<Candidate> merged;
                std::vector<double> mpos, mshape;
                for (size_t k = 0; k < f.Peaks.size(); ++k) {
                    if (int(k) == pair + 1)
                        continue;
                    Candidate c = group[k];
                    c.Position = f.Peaks[k].Centroid;
                    if (int(k) == pair) {
                        c.Position = (a.Centroid * a.Area + b.Centroid * b.Area) / (a.Area + b.Area);
                        c.Significance = std::max(group[k].Significance, group[k + 1].Significance);
                    }
                    merged.push_back(c);
                    mpos.push_back(c.Position);
                    mshape.push_back(wm.At(c.Position) / FwhmPerSigma);
                    // The one line starts at the pair's own width, the second moment of the two:
                    // in a multiplet the members share one width scale, and a broad line beside
                    // lines at the resolution could not take its width from it.
                    if (int(k) == pair && a.Area > 0.0 && b.Area > 0.0) {
                        const double wa = a.Area / (a.Area + b.Area), wb = 1.0 - wa, d = b.Centroid - a.Centroid;
                        mshape.back() = std::sqrt(wa * a.Sigma * a.Sigma + wb * b.Sigma * b.Sigma + wa * wb * d * d) / f.Scale;
                    }
                }
                FitOptions mo = o;
                mo.Shape = mshape;
                mo.ScaleMin = 0.5;
                mo.ScaleMax = 3.0;
                GroupFit one = FitGroup(counts, lo, hi, mpos, 1.0, mo);
                if (!one.Ok)
                    break;
                // On a wider region the pair is refitted with a width of its own as well: two
                // lines of one free width against one line, which a pair pulled together becomes.
                FitOptions po = mo;
                po.Shape = shape;
                widen(f, po, one, mo);
                // Two members closer than 0.4 of their own FWHM are one peak, as above.
                const double apart = f.Peaks[pair + 1].Centroid - f.Peaks[pair].Centroid;
                const double dispersion = f.Dof > 0 ? std::max(1.0, f.Deviance / f.Dof) : 1.0;
                if (one.Deviance - f.Deviance >= GainNeeded(one.Dof - f.Dof) * dispersion &&
                    apart >= 0.4 * FwhmPerSigma * std::min(f.Peaks[pair].Sigma, f.Peaks[pair + 1].Sigma))
                    break;
                group = std::move(merged);
                shape = std::move(mshape);
                o.Shape = shape;
                f = one;
            } else {
                break;
            }
        }
        for (size_t k = 0; k < f.Peaks.size(); ++k) {
            Peak p;
            p.Centroid = f.Peaks[k].Centroid;
            p.CentroidErr = f.Peaks[k].CentroidErr;
            p.Fwhm = f.Peaks[k].Sigma * FwhmPerSigma;
            // Only small clusters teach the width model.
            p.FwhmErr = f.Peaks.size() <= 4 ? MeasuredFwhmErr(f, shape[k]) : 0.0;
            p.WidthShared = static_cast<int>(f.Peaks.size());
            p.Net = f.Peaks[k].Area;
            p.NetErr = f.Peaks[k].AreaErr;
            p.Significance = group[k].Significance;
            // Background is the fitted continuum; it is summed over the ROI once ROIs are set.
            p.Background = f.BackgroundAt(p.Centroid);
            p.Step = f.Step;
            out.push_back(p);
        }
        // A multiplet's members share one width scale, and the width model's shape across the
        // multiplet (still a guess while it is being learnt) decides each member's: the scale
        // follows the strongest. So each strong member is fitted again with a width of its own,
        // its neighbours as fixed counts, for the width model to learn from.
        if (mode == WidthMode::Learn && out.size() > 1) {
            for (size_t k = 0; k < out.size(); ++k) {
                if (group[k].Significance < WidthPeak)
                    continue;
                auto [klo, khi] = reach(out[k].Centroid, out[k].Centroid, 1.0);
                std::vector<Peak> others = foreign;
                for (size_t j = 0; j < out.size(); ++j)
                    if (j != k)
                        others.push_back(out[j]);
                const std::vector<double> kfixed = PeakCounts(others, klo, khi, firstData);
                FitOptions ko = o;
                ko.FixedCounts = kfixed;
                const double kshape = wm.At(out[k].Centroid) / FwhmPerSigma;
                ko.Shape = std::span<const double>(&kshape, 1);
                ko.ScaleMin = 0.25;
                ko.ScaleMax = 4.0;
                ko.BinWidth = std::max(1, static_cast<int>(wm.At(out[k].Centroid) / 6.0));
                const double start = out[k].Centroid;
                const GroupFit one = FitGroup(counts, klo, khi, std::span<const double>(&start, 1), f.Scale, ko);
                if (!one.Ok || one.Dof <= 0 || one.Peaks.size() != 1)
                    continue;
                out[k].Fwhm = one.Peaks[0].Sigma * FwhmPerSigma;
                out[k].FwhmErr = MeasuredFwhmErr(one, kshape);
                out[k].WidthShared = 1;
            }
        }
        return out;
    }
    for (const Candidate& c : group) {
        Peak p;
        p.Centroid = c.Position;
        p.Fwhm = wm.At(c.Position);
        const int l = std::clamp(static_cast<int>(std::lround(c.Position - 1.5 * p.Fwhm)), 3, s.Channels - 4);
        const int r = std::clamp(static_cast<int>(std::lround(c.Position + 1.5 * p.Fwhm)), l, s.Channels - 4);
        double gross = 0.0, bl = 0.0, br = 0.0;
        for (int ch = l; ch <= r; ++ch)
            gross += counts[ch];
        for (int j = 1; j <= 3; ++j) {
            bl += counts[l - j] / 3.0;
            br += counts[r + j] / 3.0;
        }
        const double bgLevel = 0.5 * (bl + br);
        p.Net = gross - bgLevel * (r - l + 1);
        p.NetErr = std::sqrt(std::max(1.0, gross + bgLevel * (r - l + 1)));
        p.Background = bgLevel;
        p.Significance = c.Significance;
        out.push_back(p);
    }
    return out;
}

// Cluster fits already done with one width model, by everything that determines them (mode,
// region limits, members, the neighbours' fixed peaks): the residual rounds refit the same
// clusters wherever they found nothing new.
class FitMemo {
public:
    static std::vector<double> Key(WidthMode mode, int lowLimit, int highLimit, const std::vector<Candidate>& group,
                                   const std::vector<Peak>& foreign)
    {
        std::vector<double> k{double(static_cast<int>(mode)), double(lowLimit), double(highLimit)};
        for (const Candidate& c : group)
            k.insert(k.end(), {double(c.Channel), c.Position, c.Significance});
        k.push_back(-1.0);
        for (const Peak& q : foreign)
            k.insert(k.end(), {q.Centroid, q.CentroidErr, q.Fwhm, q.Net, q.Step});
        return k;
    }
    // The clusters are fitted on several threads at once.
    bool Find(const std::vector<double>& key, std::vector<Peak>& peaks) const
    {
        const std::lock_guard<std::mutex> hold(Lock);
        const auto it = Fits.find(key);
        if (it == Fits.end())
            return false;
        peaks = it->second;
        return true;
    }
    void Store(std::vector<double> key, const std::vector<Peak>& peaks)
    {
        const std::lock_guard<std::mutex> hold(Lock);
        Fits.emplace(std::move(key), peaks);
    }

private:
    mutable std::mutex Lock;
    std::map<std::vector<double>, std::vector<Peak>> Fits;
};

// Fits every cluster of the candidates (sorted). With keep (one peak per candidate, from an
// earlier fit) only the clusters with a member marked in refit are fitted again; the others keep
// their peaks. Held peaks near a cluster enter its fit as fixed counts, as neighbours do.
std::vector<Peak> FitAll(const int32_t* counts, const FinderSettings& s, const WidthModel& wm, int firstData,
                         const std::vector<Candidate>& cands, WidthMode mode, FitMemo* memo = nullptr,
                         const std::vector<Peak>* keep = nullptr, const std::vector<char>* refit = nullptr,
                         const std::vector<Peak>* held = nullptr)
{
    struct Cluster {
        size_t Begin, End;
        int LowLimit, HighLimit;
        std::vector<Peak> Peaks;
    };
    // Chains of candidates closer than ChainFwhm; a chain of more than MaxGroup members or wider
    // than MaxSpanFwhm is cut at its widest gap in local FWHM, and its pieces again, so that a cut
    // falls where neighbours overlap least (cut beside a line, a region ends on its flank).
    std::vector<std::pair<size_t, size_t>> pieces;
    auto split = [&](auto& self, size_t a, size_t b) -> void {
        const double mid = 0.5 * (cands[a].Position + cands[b - 1].Position);
        if (b - a <= 1 || (b - a <= static_cast<size_t>(MaxGroup) &&
                           cands[b - 1].Position - cands[a].Position < MaxSpanFwhm * wm.At(mid))) {
            pieces.emplace_back(a, b);
            return;
        }
        size_t cut = a + 1;
        double widest = -1.0;
        for (size_t k = a + 1; k < b; ++k) {
            const double gap = (cands[k].Position - cands[k - 1].Position) /
                               wm.At(0.5 * (cands[k].Position + cands[k - 1].Position));
            if (gap > widest) {
                widest = gap;
                cut = k;
            }
        }
        self(self, a, cut);
        self(self, cut, b);
    };
    for (size_t i = 0; i < cands.size();) {
        size_t j = i + 1;
        while (j < cands.size() && cands[j].Position - cands[j - 1].Position < ChainFwhm * wm.At(cands[j].Position))
            ++j;
        split(split, i, j);
        i = j;
    }
    std::vector<Cluster> clusters;
    for (auto [i, j] : pieces) {
        // The region stops short of the neighbouring clusters' peaks, but not within a FWHM of
        // its own outermost members: a region that ends on a line's flank lets the fit slide it.
        const double first = cands[i].Position, last = cands[j - 1].Position;
        const int lowLimit = i > 0 ? static_cast<int>(std::ceil(std::min(cands[i - 1].Position + 1.5 * wm.At(cands[i - 1].Position), first - wm.At(first)))) : 0;
        const int highLimit = j < cands.size() ? static_cast<int>(std::floor(std::max(cands[j].Position - 1.5 * wm.At(cands[j].Position), last + wm.At(last)))) : s.Channels - 1;
        clusters.push_back({i, j, lowLimit, highLimit, {}});
    }
    auto fit = [&](const Cluster& c, std::vector<Peak> foreign) {
        std::vector<Candidate> group(cands.begin() + static_cast<long>(c.Begin), cands.begin() + static_cast<long>(c.End));
        for (size_t h = 0; held && h < held->size(); ++h) {
            const Peak& q = (*held)[h];
            if (std::any_of(group.begin(), group.end(), [&](const Candidate& g) {
                    return std::fabs(g.Position - q.Centroid) < (ChainFwhm + 2.0) * std::max(q.Fwhm, wm.At(g.Position));
                }))
                foreign.push_back(q);
        }
        // Learning needs only the clusters strong enough to teach the width.
        if (mode == WidthMode::Learn && std::none_of(group.begin(), group.end(), [](const Candidate& g) {
                return g.Significance >= WidthPeak;
            }))
            return std::vector<Peak>{};
        if (keep && refit &&
            std::none_of(refit->begin() + static_cast<long>(c.Begin), refit->begin() + static_cast<long>(c.End),
                         [](char r) { return r != 0; }))
            return std::vector<Peak>(keep->begin() + static_cast<long>(c.Begin), keep->begin() + static_cast<long>(c.End));
        if (!memo)
            return FitCluster(counts, s, wm, firstData, std::move(group), c.LowLimit, c.HighLimit, mode, foreign);
        std::vector<double> key = FitMemo::Key(mode, c.LowLimit, c.HighLimit, group, foreign);
        if (std::vector<Peak> known; memo->Find(key, known))
            return known;
        std::vector<Peak> got = FitCluster(counts, s, wm, firstData, std::move(group), c.LowLimit, c.HighLimit, mode, foreign);
        memo->Store(std::move(key), got);
        return got;
    };
    // Each cluster's fit depends only on the counts and its own members: they run in parallel.
    ParallelFor(clusters.size(), [&](size_t k) { clusters[k].Peaks = fit(clusters[k], {}); });
    // A strong neighbour's tail still reaches into a region that starts 1.5 FWHM from its centre:
    // refit such clusters with the neighbours' fitted peaks held fixed. Only fitted peaks count
    // (a failed fit leaves no centroid error), and only tails above a tenth of a count.
    std::vector<std::vector<Peak>> refitted(clusters.size());
    ParallelFor(clusters.size(), [&](size_t k) {
        const Cluster& c = clusters[k];
        std::vector<Peak> foreign;
        auto reaching = [&](const Cluster& other, double edge) {
            for (const Peak& q : other.Peaks) {
                const double sg = q.Fwhm / FwhmPerSigma;
                if (q.CentroidErr > 0.0 && q.Net > 0.0 && sg > 0.0 &&
                    q.Net * GaussianBin(static_cast<int>(std::lround(edge)), q.Centroid, sg) > 0.1)
                    foreign.push_back(q);
            }
        };
        if (k > 0)
            reaching(clusters[k - 1], std::max(0, c.LowLimit));
        if (k + 1 < clusters.size())
            reaching(clusters[k + 1], std::min(s.Channels - 1, c.HighLimit));
        refitted[k] = foreign.empty() ? c.Peaks : fit(c, foreign);
    });
    std::vector<Peak> peaks;
    for (const std::vector<Peak>& got : refitted)
        peaks.insert(peaks.end(), got.begin(), got.end());
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Centroid < b.Centroid; });
    return peaks;
}

// The width model from the peaks that fitted their own width.
WidthModel LearnWidths(const std::vector<Peak>& peaks, const FinderSettings& s, int firstData)
{
    std::vector<double> xs, ws, wt;
    for (const Peak& p : peaks) {
        if (!(p.FwhmErr > 0.0) || p.CentroidErr <= 0.0 || p.Centroid - 1.5 * p.Fwhm < firstData ||
            p.Centroid > s.Channels - 1)
            continue;
        const double err2 = 2.0 * p.Fwhm * p.FwhmErr; // of FWHM^2
        // A floor of 3 % on the width: the model is not meant to follow every peak to 0.1 %.
        const double floor2 = 0.06 * p.Fwhm * p.Fwhm;
        xs.push_back(p.Centroid);
        ws.push_back(p.Fwhm);
        // The members of one fit share one measured width: together they weigh as one point, or
        // a multiplet whose width came out wrong would outvote the lone peaks.
        wt.push_back(1.0 / ((err2 * err2 + floor2 * floor2) * std::max(1, p.WidthShared)));
    }
    return FitWidthModel(xs, ws, wt, s.Fwhm, s.Start, s.Stop);
}

// The middle of the discriminator's cut-off: where the counts, averaged over a quarter of the
// width w there, are half way up to the first maximum they rise to, when they start from well
// below it, reach it within 4 w and stay above half of it w further on (the cut-off is rounded,
// and its counts need not reach zero); otherwise firstData.
int CutOff(const int32_t* counts, int channels, int firstData, double w)
{
    const int half = std::max(1, static_cast<int>(w / 4.0));
    auto mean = [&](int ch) {
        double sum = 0.0;
        const int a = std::max(0, ch - half), b = std::min(channels - 1, ch + half);
        for (int k = a; k <= b; ++k)
            sum += counts[k];
        return sum / (b - a + 1);
    };
    int top = firstData;
    while (top + half < channels && top - firstData < 4.0 * w && mean(top + half) > mean(top))
        top += half;
    const double peak = mean(top);
    int cut = firstData;
    // A cut-off rises onto the continuum and stays there; a line near the start falls back.
    const int after = std::min(channels - 1, top + static_cast<int>(std::ceil(w)));
    if (top - firstData < 4.0 * w && mean(firstData) < 0.25 * peak && mean(after) >= 0.5 * peak)
        while (cut < top && mean(cut) < 0.5 * peak)
            ++cut;
    return cut;
}

void AssignRois(std::vector<Peak>& peaks, int channels)
{
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Centroid < b.Centroid; });
    for (size_t k = 0; k < peaks.size(); ++k) {
        Peak& p = peaks[k];
        p.Left = std::clamp(static_cast<int>(std::lround(p.Centroid - 1.5 * p.Fwhm)), 1, channels - 1);
        p.Right = std::clamp(static_cast<int>(std::lround(p.Centroid + 1.5 * p.Fwhm)), 1, channels - 1);
        if (k > 0 && p.Left <= peaks[k - 1].Right) {
            const int split = static_cast<int>(std::floor(0.5 * (peaks[k - 1].Centroid + p.Centroid)));
            peaks[k - 1].Right = std::max(peaks[k - 1].Left, split);
            p.Left = std::min(p.Right, peaks[k - 1].Right + 1);
        }
    }
    for (Peak& p : peaks)
        p.Background *= (p.Right - p.Left + 1);
}

Candidate AsCandidate(const Peak& p)
{
    return {static_cast<int>(std::lround(p.Centroid)), p.Centroid, p.Significance};
}

} // namespace

double WidthModel::At(double ch) const
{
    const double x = std::clamp(ch, XLo, XHi);
    double v = P + (Q + R * x) * x;
    if (ch > x)
        v += (Q + 2.0 * R * x) * (ch - x);
    else if (ch < x)
        v *= std::max(0.0, ch + Lead) / std::max(1.0, x + Lead);
    return std::sqrt(std::max(0.25, v));
}

WidthModel FitWidthModel(const std::vector<double>& ch, const std::vector<double>& fwhm,
                         const std::vector<double>& weight, double fallback, int first, int last)
{
    // The default shape through one point (x, f).
    const double c0 = 0.1 * std::max(1, last - first) + first;
    auto through = [&](double x, double f) {
        const double k = f * f / std::max(1.0, x - first + c0);
        return WidthModel{k * (c0 - first), k, 0.0, double(first), double(last), c0 - first};
    };
    std::vector<double> w = weight;
    auto plausible = [&](const WidthModel& m) {
        // Positive and not falling across the learnt range: resolution never improves with
        // energy. (Outside it the model is the tangent above and the default shape below; an
        // energy offset may well put zero energy, and zero width, some channels above the first.)
        const double a = m.P + (m.Q + m.R * m.XLo) * m.XLo, b = m.P + (m.Q + m.R * m.XHi) * m.XHi;
        const double slopeA = m.Q + 2.0 * m.R * m.XLo, slopeB = m.Q + 2.0 * m.R * m.XHi;
        return std::min(a, b) >= 0.25 && std::max(a, b) < 1e7 && slopeA > -1e-9 * (1.0 + std::fabs(m.Q)) &&
               slopeB > -1e-9 * (1.0 + std::fabs(m.Q)) && std::isfinite(a + b);
    };
    WidthModel m = through(0.5 * (first + last), fallback);
    for (int round = 0; round < 4; ++round) {
        std::vector<double> xs, ys, ww;
        double lo = 1e300, hi = -1e300, wsum = 0.0, fsum = 0.0, xsum = 0.0;
        for (size_t i = 0; i < ch.size(); ++i)
            if (w[i] > 0.0) {
                xs.push_back(ch[i]);
                ys.push_back(fwhm[i] * fwhm[i]);
                ww.push_back(w[i]);
                lo = std::min(lo, ch[i]);
                hi = std::max(hi, ch[i]);
                wsum += w[i];
                fsum += w[i] * fwhm[i];
                xsum += w[i] * ch[i];
            }
        if (xs.empty())
            return m;
        m = through(xsum / wsum, fsum / wsum);
        const bool spread = hi - lo > 0.25 * (last - first);
        double c[3] = {0, 0, 0};
        for (int degree = (xs.size() >= 4 && spread) ? 2 : 1; degree >= 1; --degree) {
            if (xs.size() < 2 || FitPolynomial(xs, ys, ww, degree, c) < 1)
                break;
            const WidthModel trial{c[0], c[1], degree == 2 ? c[2] : 0.0, std::max<double>(first, lo),
                                   std::min<double>(last, hi), c0 - first};
            if (plausible(trial)) {
                m = trial;
                break;
            }
        }
        // Drop points far off the model (unresolved doublets, edges) and fit again.
        bool dropped = false;
        for (size_t i = 0; i < ch.size(); ++i)
            if (w[i] > 0.0 && std::fabs(fwhm[i] - m.At(ch[i])) > 0.2 * m.At(ch[i])) {
                w[i] = 0.0;
                dropped = true;
            }
        if (!dropped)
            break;
    }
    return m;
}

std::vector<Peak> FindPeaks(const int32_t* counts, const FinderSettings& s)
{
    const std::vector<double> data(counts, counts + s.Channels);
    const std::vector<double> variance = CountVariance(counts, s.Channels);

    // The first channel of the counts above the discriminator's cut-off.
    int firstData = 0;
    while (firstData + 5 < s.Channels && !std::all_of(counts + firstData, counts + firstData + 5, [](int32_t c) { return c > 0; }))
        ++firstData;

    // Learn the width twice: from the estimate, then from the first model.
    WidthModel model = FitWidthModel({}, {}, {}, s.Fwhm, s.Start, s.Stop);
    for (int round = 0; round < 2; ++round) {
        const std::vector<Candidate> cands = Detect(data, variance, s, model);
        model = LearnWidths(FitAll(counts, s, model, firstData, cands, WidthMode::Learn), s, firstData);
    }

    // Search with the local width, fit every candidate at the model's width, then search what
    // the fitted peaks leave, twice at most. Only then may clusters take widths of their own: a
    // width fitted before the residual search would swallow the hidden neighbours it is for.
    std::vector<Candidate> cands = Detect(data, variance, s, model);
    FitMemo memo;
    std::vector<Peak> peaks = FitAll(counts, s, model, firstData, cands, WidthMode::Fixed, &memo);
    for (int round = 0; round < ResidualRounds; ++round) {
        // Steps fade out over 8 sigma here: a candidate that this bend leaves in the residual is
        // fitted again with the shelves of its neighbours in place, and its area goes.
        std::vector<double> residual = data;
        const std::vector<double> fitted = PeakCounts(peaks, 0, s.Channels - 1);
        for (int ch = 0; ch < s.Channels; ++ch)
            residual[ch] -= fitted[ch];
        bool added = false;
        for (const Candidate& c : Detect(residual, variance, s, model)) {
            const double w = model.At(c.Position);
            const bool fresh = std::none_of(cands.begin(), cands.end(), [&](const Candidate& k) {
                return std::fabs(k.Position - c.Position) < 0.5 * w;
            });
            if (fresh) {
                cands.push_back(c);
                added = true;
            }
        }
        if (!added)
            break;
        std::sort(cands.begin(), cands.end(),
                  [](const Candidate& x, const Candidate& y) { return x.Position < y.Position; });
        peaks = FitAll(counts, s, model, firstData, cands, WidthMode::Fixed, &memo);
    }
    cands.clear();
    for (const Peak& p : peaks)
        cands.push_back(AsCandidate(p));
    peaks = FitAll(counts, s, model, firstData, cands, WidthMode::Search);

    const double minArea = std::max(MinAreaSigma, 0.8 * s.Sensitivity);
    auto weak = [&](const Peak& p) {
        return !(p.Net > 0.0) || p.Centroid < s.Start || p.Centroid > s.Stop || p.Net < minArea * p.NetErr;
    };
    std::vector<Peak> gone;
    for (const Peak& p : peaks)
        if (weak(p))
            gone.push_back(p);
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(), weak), peaks.end());
    // Strongest first, each peak is tested for a step with its neighbours subtracted (see below):
    // a strong peak on a Compton edge stays, the pieces of the edge that the fit took for peaks
    // beside it go. A peak closer to the discriminator's cut-off than CutFwhm cannot be
    // told from the cut-off's rounded top and the shelves of the low lines' Compton edges above
    // it, and goes too.
    std::vector<size_t> order(peaks.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return peaks[a].Net / peaks[a].NetErr > peaks[b].Net / peaks[b].NetErr;
    });
    const int cutoff = CutOff(counts, s.Channels, firstData, model.At(firstData));
    // The edge tests read no counts below the cut-off's middle: neither a line nor an edge on a
    // quadratic continuum follows the roll-off, and a window reaching into it misfits so badly
    // that a strong line a few FWHM above it reads as an edge.
    const int edgeFloor = std::max(firstData, cutoff);
    std::vector<double> kept(static_cast<size_t>(s.Channels), 0.0);
    std::vector<double> around(static_cast<size_t>(s.Channels), 0.0), part;
    std::vector<char> refuse(peaks.size(), 0), tested(peaks.size(), 0);
    for (size_t k : order) {
        const Peak& p = peaks[k];
        // The step test sees the neighbours subtracted: the stronger peaks kept, and the weaker
        // ones not yet decided outside the run of edge pieces beside this one (lines within the
        // test's windows, the 583 and 609 keV lines beside 662 keV in a scintillator, would
        // otherwise read as a continuum that falls across it). The test reads no further than
        // 4.5 FWHM from the peak: only that window of around is filled.
        const int wlo = std::max(0, static_cast<int>(p.Centroid - 5.0 * p.Fwhm));
        const int whi = std::min(s.Channels - 1, static_cast<int>(p.Centroid + 5.0 * p.Fwhm));
        part.assign(static_cast<size_t>(std::max(0, whi - wlo + 1)), 0.0);
        for (size_t j = 0; j < peaks.size(); ++j)
            if (j != k && !tested[j] && std::fabs(peaks[j].Centroid - p.Centroid) >= RunFwhm * p.Fwhm)
                AddPeakCounts(peaks[j], wlo, whi, part);
        for (int ch = wlo; ch <= whi; ++ch)
            around[static_cast<size_t>(ch)] = kept[static_cast<size_t>(ch)] + part[static_cast<size_t>(ch - wlo)];
        refuse[k] = p.Centroid - CutFwhm * p.Fwhm < cutoff || p.Fwhm > MaxOwnWidth * model.At(p.Centroid) ||
                    LooksLikeStep(counts, around, s.Channels, p) ||
                    OnComptonEdge(counts, variance, edgeFloor, s.Channels, peaks, refuse, tested, k, minArea);
        tested[k] = 1;
        if (!refuse[k])
            AddPeakCounts(p, 0, s.Channels - 1, kept);
    }
    for (size_t k = 0; k < peaks.size(); ++k)
        if (refuse[k])
            gone.push_back(peaks[k]);
    // What was removed took part in its neighbours' fits: fit the clusters it touched again
    // without it. A refused peak is no line but its counts are there (the top of an edge, the
    // rounded cut-off): it stays in the refit as fixed counts, or the neighbours would take them.
    if (!gone.empty()) {
        std::vector<Peak> refused;
        for (size_t k = 0; k < peaks.size(); ++k)
            if (refuse[k])
                refused.push_back(peaks[k]);
        std::vector<Candidate> rest;
        std::vector<Peak> before;
        std::vector<char> refit;
        for (size_t k = 0; k < peaks.size(); ++k) {
            if (refuse[k])
                continue;
            const Peak& p = peaks[k];
            rest.push_back(AsCandidate(p));
            before.push_back(p);
            refit.push_back(std::any_of(gone.begin(), gone.end(), [&](const Peak& g) {
                return std::fabs(g.Centroid - p.Centroid) < ChainFwhm * std::max(model.At(g.Centroid), model.At(p.Centroid));
            }));
        }
        peaks = FitAll(counts, s, model, firstData, rest, WidthMode::Search, nullptr, &before, &refit, &refused);
        peaks.erase(std::remove_if(peaks.begin(), peaks.end(), weak), peaks.end());
    }
    // A line beside a Compton edge (on its rise, below its rounded top) takes part of the edge
    // into its area when its region's continuum cannot follow the edge. Where an edge within
    // three FWHM of it improves the fit clearly and moves its area by more than EdgeAreaShift of
    // its errors, the area beside the edge is the line's; if it is too weak then, it goes.
    std::vector<Peak> edged = peaks;
    ParallelFor(peaks.size(), [&](size_t k) {
        double net = 0.0, err = 0.0;
        if (AreaBesideEdge(counts, variance, edgeFloor, s.Channels, peaks, k, model.At(peaks[k].Centroid), net, err) &&
            std::fabs(net - peaks[k].Net) > EdgeAreaShift * err) {
            edged[k].Net = net;
            edged[k].NetErr = err;
        }
    });
    peaks = std::move(edged);
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(), weak), peaks.end());
    if (static_cast<int>(peaks.size()) > s.MaxPeaks) {
        std::sort(peaks.begin(), peaks.end(),
                  [](const Peak& a, const Peak& b) { return a.Significance > b.Significance; });
        peaks.resize(s.MaxPeaks);
    }
    AssignRois(peaks, s.Channels);
    return peaks;
}

} // namespace mensura
