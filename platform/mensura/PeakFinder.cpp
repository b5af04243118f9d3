/*
 * PeakFinder.cpp - detection, width model, group fits and ROIs.
 *
 * Two passes: the first filters with the user's FWHM estimate and fits the strong isolated peaks
 * with a free width to learn how the FWHM grows across the spectrum; the second filters with that
 * local width, so weak peaks at both ends of the spectrum are searched with a matched kernel, and
 * fits every cluster. Weak peaks are fitted with the width fixed to the model, which keeps their
 * areas stable; strong ones fit their own width.
 */
#include "PeakFinder.h"

#include "Kernel.h"
#include "Numerics.h"
#include "PeakFit.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

constexpr double FwhmPerSigma = 2.3548200450309493;
constexpr double StrongPeak = 15.0;   // significance above which a peak fits its own width
constexpr double WidthPeak = 20.0;    // significance of the peaks that teach the width model
constexpr double DipNeeded = 1.5;     // significance drop between two maxima of one cluster
constexpr int MaxGroup = 8;

struct Candidate {
    int Channel = 0;
    double Position = 0.0;  // sub-channel position of the significance maximum
    double Significance = 0.0;
};

std::vector<Candidate> Detect(const int32_t* counts, const FinderSettings& s, const WidthModel& wm)
{
    auto fwhmAt = [&](int ch) { return wm.At(ch); };
    const double scale = s.FilterWidth > 0 ? s.FilterWidth / std::max(1.0, s.Fwhm) : 0.0;
    auto halfAt = [&](int ch) {
        const double w = wm.At(ch);
        return std::clamp(static_cast<int>(std::lround(std::max(1.5 * w, scale * w))), 2, 400);
    };
    const FilterTrace t = ApplyFilter(counts, s.Channels, s.Start, s.Stop, fwhmAt, halfAt);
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
            if (d < 0.7 * w) {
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

// Fits one cluster of candidates (sorted) and turns the result into peaks; falls back to the
// filter position and a simple ROI area when the fit fails. Peaks already fitted in the
// neighbouring clusters (foreign) enter the model as fixed counts where their tails reach.
std::vector<Peak> FitCluster(const int32_t* counts, const FinderSettings& s, const WidthModel& wm,
                             std::vector<Candidate> group, int lowLimit, int highLimit, bool freeWidth,
                             const std::vector<Peak>& foreign = {})
{
    std::vector<Peak> out;
    for (int attempt = 0; attempt < 3 && !group.empty(); ++attempt) {
        const double wl = wm.At(group.front().Position), wr = wm.At(group.back().Position);
        const int lo = std::max({0, lowLimit, static_cast<int>(std::floor(group.front().Position - 2.5 * wl))});
        const int hi = std::min({s.Channels - 1, highLimit, static_cast<int>(std::ceil(group.back().Position + 2.5 * wr))});
        double strongest = 0.0, mid = 0.0;
        std::vector<double> pos;
        for (const Candidate& c : group) {
            pos.push_back(c.Position);
            strongest = std::max(strongest, c.Significance);
            mid += c.Position / group.size();
        }
        const double sigma0 = wm.At(mid) / FwhmPerSigma;
        double smin = sigma0, smax = sigma0;
        if (freeWidth) {
            smin = 0.25 * sigma0;
            smax = 3.0 * sigma0;
        } else if (strongest >= StrongPeak) {
            smin = 0.7 * sigma0;
            smax = 1.4 * sigma0;
        }
        std::vector<double> fixed;
        if (!foreign.empty() && hi >= lo) {
            fixed.assign(static_cast<size_t>(hi - lo + 1), 0.0);
            for (const Peak& q : foreign)
                for (int ch = lo; ch <= hi; ++ch)
                    fixed[static_cast<size_t>(ch - lo)] += q.Net * GaussianBin(ch, q.Centroid, q.Fwhm / FwhmPerSigma);
        }
        const GroupFit f = FitGroup(counts, lo, hi, pos, sigma0, smin, smax, fixed);
        if (!f.Ok)
            break;
        // Two maxima that the fit pulled onto each other are one peak: drop the weaker, refit.
        int merge = -1;
        for (size_t k = 1; k < f.Peaks.size(); ++k)
            if (f.Peaks[k].Centroid - f.Peaks[k - 1].Centroid < 0.4 * f.Sigma * FwhmPerSigma)
                merge = group[k].Significance < group[k - 1].Significance ? int(k) : int(k - 1);
        if (merge >= 0) {
            group.erase(group.begin() + merge);
            continue;
        }
        for (size_t k = 0; k < f.Peaks.size(); ++k) {
            Peak p;
            p.Centroid = f.Peaks[k].Centroid;
            p.CentroidErr = f.Peaks[k].CentroidErr;
            p.Fwhm = f.Sigma * FwhmPerSigma;
            p.Net = f.Peaks[k].Area;
            p.NetErr = f.Peaks[k].AreaErr;
            p.Significance = group[k].Significance;
            // Background is the fitted continuum; it is summed over the ROI once ROIs are set.
            p.Background = f.BackgroundAt(p.Centroid);
            out.push_back(p);
        }
        return out;
    }
    for (const Candidate& c : group) {
        Peak p;
        p.Centroid = c.Position;
        p.Fwhm = wm.At(c.Position);
        const int l = std::max(3, static_cast<int>(std::lround(c.Position - 1.5 * p.Fwhm)));
        const int r = std::min(s.Channels - 4, static_cast<int>(std::lround(c.Position + 1.5 * p.Fwhm)));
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

std::vector<Peak> FitAll(const int32_t* counts, const FinderSettings& s, const WidthModel& wm,
                         const std::vector<Candidate>& cands, bool freeWidth)
{
    struct Cluster {
        size_t Begin, End;
        int LowLimit, HighLimit;
        std::vector<Peak> Peaks;
    };
    std::vector<Cluster> clusters;
    size_t i = 0;
    while (i < cands.size()) {
        size_t j = i + 1;
        while (j < cands.size() && j - i < MaxGroup &&
               cands[j].Position - cands[j - 1].Position < 4.0 * wm.At(cands[j].Position))
            ++j;
        // The region stops short of the neighbouring clusters' peaks.
        const int lowLimit = i > 0 ? static_cast<int>(std::ceil(cands[i - 1].Position + 1.5 * wm.At(cands[i - 1].Position))) : 0;
        const int highLimit = j < cands.size() ? static_cast<int>(std::floor(cands[j].Position - 1.5 * wm.At(cands[j].Position))) : s.Channels - 1;
        clusters.push_back({i, j, lowLimit, highLimit, {}});
        i = j;
    }
    auto fit = [&](const Cluster& c, const std::vector<Peak>& foreign) {
        std::vector<Candidate> group(cands.begin() + static_cast<long>(c.Begin), cands.begin() + static_cast<long>(c.End));
        return FitCluster(counts, s, wm, std::move(group), c.LowLimit, c.HighLimit, freeWidth, foreign);
    };
    for (Cluster& c : clusters)
        c.Peaks = fit(c, {});
    // A strong neighbour's tail still reaches into a region that starts 1.5 FWHM from its centre:
    // refit such clusters with the neighbours' fitted peaks held fixed. Only fitted peaks count
    // (a failed fit leaves no centroid error), and only tails above a tenth of a count.
    std::vector<Peak> peaks;
    for (size_t k = 0; k < clusters.size(); ++k) {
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
        const std::vector<Peak> got = foreign.empty() ? c.Peaks : fit(c, foreign);
        peaks.insert(peaks.end(), got.begin(), got.end());
    }
    return peaks;
}

// True when the counts around a fitted peak look like a smeared step (a Compton edge, a
// threshold) rather than a peak on a smooth continuum. Windows at 1.5..3 and 3..4.5 FWHM on each
// side: a straight line through the outer pair predicts the inner pair; a step leaves an
// antisymmetric residual (high on one side, low on the other) that a peak's tails cannot. The
// peak is refused when that residual is significant and not small against the peak's height.
bool LooksLikeStep(const int32_t* counts, int channels, const Peak& p)
{
    const double w = p.Fwhm;
    auto mean = [&](double from, double to, double& var) {
        const int a = static_cast<int>(std::lround(from)), b = static_cast<int>(std::lround(to));
        double s = 0.0;
        for (int ch = a; ch <= b; ++ch)
            s += counts[ch];
        const double n = b - a + 1;
        var = std::max(s, 1.0) / (n * n);
        return s / n;
    };
    const double c = p.Centroid;
    if (c - 4.5 * w < 0.0 || c + 4.5 * w > channels - 1 || w < 1.0)
        return false;
    double v1, v2, v3, v4;
    const double outerL = mean(c - 4.5 * w, c - 3.0 * w, v1), innerL = mean(c - 3.0 * w, c - 1.5 * w, v2);
    const double innerR = mean(c + 1.5 * w, c + 3.0 * w, v3), outerR = mean(c + 3.0 * w, c + 4.5 * w, v4);
    // Line through the outer window centres (-3.75 w, +3.75 w) at the inner centres (-/+2.25 w).
    const double f = 2.25 / 3.75;
    const double mid = 0.5 * (outerL + outerR), half = 0.5 * (outerR - outerL);
    const double rl = innerL - (mid - f * half), rr = innerR - (mid + f * half);
    const double asym = 0.5 * (rl - rr);
    const double sigma = 0.5 * std::sqrt(v2 + v3 + f * f * 0.5 * (v1 + v4) * 2.0);
    const double height = p.Net / (w / FwhmPerSigma * 2.5066282746);
    return std::fabs(asym) > 3.0 * sigma && std::fabs(asym) > 0.25 * height;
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

} // namespace

double WidthModel::At(double ch) const
{
    return std::sqrt(std::max(0.25, P + Q * ch));
}

WidthModel FitWidthModel(const std::vector<double>& ch, const std::vector<double>& fwhm,
                         const std::vector<double>& weight, double fallback, int first, int last)
{
    WidthModel constant{fallback * fallback, 0.0};
    std::vector<double> x = ch, y(fwhm.size()), w = weight;
    for (size_t i = 0; i < fwhm.size(); ++i)
        y[i] = fwhm[i] * fwhm[i];
    if (x.empty())
        return constant;
    WidthModel m = constant;
    for (int round = 0; round < 3; ++round) {
        double c[3] = {0, 0, 0};
        double wsum = 0.0, ysum = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            wsum += w[i];
            ysum += w[i] * y[i];
        }
        if (!(wsum > 0.0))
            return constant;
        if (FitPolynomial(x, y, w, 1, c) == 1)
            m = {c[0], c[1]};
        else
            m = {ysum / wsum, 0.0};
        // A model that goes below half a channel or grows absurdly inside the range is not trusted.
        const double a = m.P + m.Q * first, b = m.P + m.Q * last;
        if (std::min(a, b) < 0.25 || std::max(a, b) > 1e4)
            m = {ysum / wsum, 0.0};
        // Drop points far off the model (doublets, edges) and fit again.
        bool dropped = false;
        for (size_t i = 0; i < x.size(); ++i)
            if (w[i] > 0.0 && std::fabs(fwhm[i] - m.At(x[i])) > 0.2 * m.At(x[i])) {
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
    const WidthModel first{s.Fwhm * s.Fwhm, 0.0};
    std::vector<Candidate> cands = Detect(counts, s, first);

    // Pass 1: the width model from strong, isolated peaks.
    std::vector<Candidate> strong;
    for (size_t k = 0; k < cands.size(); ++k) {
        const double w = first.At(cands[k].Position);
        const bool apart = (k == 0 || cands[k].Position - cands[k - 1].Position > 4.0 * w) &&
                           (k + 1 == cands.size() || cands[k + 1].Position - cands[k].Position > 4.0 * w);
        if (cands[k].Significance >= WidthPeak && apart)
            strong.push_back(cands[k]);
    }
    std::vector<double> xs, ws, wt;
    for (const Peak& p : FitAll(counts, s, first, strong, true)) {
        if (p.CentroidErr <= 0.0 || p.NetErr <= 0.0)
            continue;
        const double rel = p.NetErr / std::max(p.Net, 1.0);
        xs.push_back(p.Centroid);
        ws.push_back(p.Fwhm);
        wt.push_back(1.0 / std::max(rel * rel, 1e-4));
    }
    const WidthModel model = FitWidthModel(xs, ws, wt, s.Fwhm, s.Start, s.Stop);

    // Pass 2: search with the local width and fit every cluster.
    cands = Detect(counts, s, model);
    std::vector<Peak> peaks = FitAll(counts, s, model, cands, false);
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(),
                               [&](const Peak& p) {
                                   return !(p.Net > 0.0) || p.Centroid < s.Start || p.Centroid > s.Stop ||
                                          p.Net < 0.5 * s.Sensitivity * p.NetErr;
                               }),
                peaks.end());
    // The step test needs clean side windows: only peaks with no neighbour within 5 FWHM.
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Centroid < b.Centroid; });
    std::vector<char> refuse(peaks.size(), 0);
    for (size_t k = 0; k < peaks.size(); ++k) {
        const double reach = 5.0 * peaks[k].Fwhm;
        const bool alone = (k == 0 || peaks[k].Centroid - peaks[k - 1].Centroid > reach) &&
                           (k + 1 == peaks.size() || peaks[k + 1].Centroid - peaks[k].Centroid > reach);
        refuse[k] = alone && LooksLikeStep(counts, s.Channels, peaks[k]);
    }
    for (size_t k = peaks.size(); k-- > 0;)
        if (refuse[k])
            peaks.erase(peaks.begin() + static_cast<long>(k));
    if (static_cast<int>(peaks.size()) > s.MaxPeaks) {
        std::sort(peaks.begin(), peaks.end(),
                  [](const Peak& a, const Peak& b) { return a.Significance > b.Significance; });
        peaks.resize(s.MaxPeaks);
    }
    AssignRois(peaks, s.Channels);
    return peaks;
}

} // namespace mensura
