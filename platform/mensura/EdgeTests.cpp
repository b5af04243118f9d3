/*
 * EdgeTests.cpp - the acceptance tests that tell a fitted peak from a Compton edge.
 *
 * A smeared edge (a Compton edge, a threshold) under a search sized for lines shows up as one
 * or more peaks: its rounded top, or pieces of its fall. These tests look at the counts around
 * a fitted peak and decide whether an edge explains them better than a line does.
 */
#include "EdgeTests.h"

#include "Numerics.h"
#include "PeakFit.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

constexpr double SqrtTwoPi = 2.5066282746310002;
constexpr double EdgeRise = 0.5;       // most a Compton continuum rises over the last FWHM below its
                                       // edge, in the edge's height: the Klein-Nishina distribution
                                       // rises there by about 0.4 of it at a scintillator's resolution,
                                       // less at a semiconductor's (a steeper rise is a line's flank)

constexpr double EdgeGain = 16.0;      // chi-square gain, in the fit's misfit per degree of freedom,
                                       // by which an edge improves the fit clearly (it is searched
                                       // over two shape parameters)

// Where the edge is searched and how finely the counts are binned.
struct EdgeGrid {
    double Reach;       // the edge's centre lies within this many FWHM of the peak
    double Step;        // in steps of this many FWHM
    double BinsPerFwhm; // the counts are fitted in bins this many to the peak's FWHM
};
// Whether a peak is an edge's top: the edge near it, finely.
constexpr EdgeGrid TopGrid{1.0, 0.25, 10.0};
// A line's area beside an edge: the edge may lie anywhere in the line's region, on either side.
constexpr EdgeGrid AreaGrid{3.0, 0.5, 5.0};

// The edge fit below gives the peak's area beside the edge when it is asked for one.
struct EdgeArea {
    double Net = 0.0, Err = 0.0;
    bool Found = false;
};
} // namespace

// True when the counts around a fitted peak, with every other fitted peak subtracted, look like a
// smeared step (a Compton edge, a threshold) rather than a peak on a smooth continuum. Windows at
// 1.5..3 and 3..4.5 FWHM on each side: a straight line through the outer pair predicts the inner
// pair; a step leaves an antisymmetric residual (high on one side, low on the other) that a
// peak's tails cannot. An edge falls towards higher energy, so the peak is refused when the
// residual is high below and low above it, significant, and not small against the peak's height:
// the continuum around a real peak changes too over nine FWHM, but by less than its height.
bool LooksLikeStep(const int32_t* counts, const std::vector<double>& others, int channels, const Peak& p)
{
    const double w = p.Fwhm;
    auto mean = [&](double from, double to, double& var) {
        const int a = static_cast<int>(std::lround(from)), b = static_cast<int>(std::lround(to));
        double s = 0.0, raw = 0.0;
        for (int ch = a; ch <= b; ++ch) {
            s += counts[ch] - others[ch];
            raw += counts[ch];
        }
        const double n = b - a + 1;
        var = std::max(raw, 1.0) / (n * n);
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
    const double height = p.Net / (w / FwhmPerSigma * SqrtTwoPi);
    return asym > 3.0 * sigma && asym > 0.6 * height;
}

// The edge test: whether peak k is better read as the rounded top of a Compton edge than as a
// line, or (with area) its area beside an edge. The counts over its centroid +- 4 FWHM are fitted
// (weighted least squares on bins of a fraction of its width) by the peaks there that are still
// in, each at its centroid and width with its area free, on a quadratic continuum; then again
// with an edge added: a continuum rising linearly up to a cut (the Klein-Nishina distribution
// rises towards its edge, which rounds the smeared edge's top below E_C), or a plain step where
// the rise comes out falling or too steep, smeared. Its centre and its smearing at 1 to 2.5 sigma
// of the resolution (an edge is smeared by the resolution and further by the electrons' binding
// and multiple scattering) are searched on a grid.
// The peak is refused when such an edge within a FWHM of it improves the fit clearly (chi-square
// by EdgeGain times the misfit per degree of freedom) and takes the peak's area below the
// acceptance, in the same units: the edge explains what the peak stood for. A line on an edge
// keeps its area beside the step; a photopeak's own step, a few per cent of its height, takes
// nothing from it. It is refused too when the edge without it fits as well as the peak did. The
// fit may cut an edge's top into pieces a FWHM apart; tested is set for the peaks already decided
// (the stronger ones), and the weaker ones beside the peak are left out with it (see below).
namespace {

bool EdgeTest(const int32_t* counts, std::span<const double> variance, int firstData, int channels,
              const std::vector<Peak>& peaks, const std::vector<char>& out, const std::vector<char>& tested, size_t k,
              double minArea, const EdgeGrid& where, EdgeArea* area)
{
    const Peak& p = peaks[k];
    const double w = p.Fwhm, sg = w / FwhmPerSigma, c = p.Centroid;
    const int lo = std::max(firstData, static_cast<int>(std::lround(c - 4.0 * w)));
    const int hi = std::min(channels - 1, static_cast<int>(std::lround(c + 4.0 * w)));
    if (w < 1.0 || c - lo < 2.0 * w || hi - c < 2.0 * w)
        return false;
    // The peak itself first, then every other peak still in whose centre lies within the window
    // or a FWHM beyond it.
    std::vector<const Peak*> members{&p};
    std::vector<size_t> idx{k};
    for (size_t j = 0; j < peaks.size(); ++j)
        if (j != k && !out[j] && peaks[j].Fwhm > 0.0 && peaks[j].Centroid > lo - peaks[j].Fwhm &&
            peaks[j].Centroid < hi + peaks[j].Fwhm) {
            members.push_back(&peaks[j]);
            idx.push_back(j);
        }
    // Columns: the peaks' unit areas, continuum level, slope and curvature; the step comes last.
    const int m = static_cast<int>(members.size()), n = m + 3;
    const int bw = std::max(1, static_cast<int>(w / where.BinsPerFwhm));
    // Every member's unit-area counts over the window, row by row.
    const size_t span = static_cast<size_t>(hi - lo + 1);
    std::vector<double> unit(members.size() * span);
    for (size_t j = 0; j < members.size(); ++j)
        GaussianBins(lo, hi, members[j]->Centroid, members[j]->Fwhm / FwhmPerSigma, &unit[j * span]);
    std::vector<double> xs, ys, ws, cols;
    for (int a = lo; a + bw - 1 <= hi; a += bw) {
        double y = 0.0, var = 0.0;
        for (int ch = a; ch < a + bw; ++ch) {
            y += counts[ch];
            var += variance[ch];
        }
        const double u = (0.5 * (a + a + bw - 1) - c) / w;
        for (size_t j = 0; j < members.size(); ++j) {
            double g = 0.0;
            for (int ch = a; ch < a + bw; ++ch)
                g += unit[j * span + static_cast<size_t>(ch - lo)];
            cols.push_back(g);
        }
        cols.insert(cols.end(), {double(bw), bw * u, bw * u * u});
        xs.push_back(u);
        ys.push_back(y);
        ws.push_back(1.0 / std::max(var, 1.0));
    }
    const int nb = static_cast<int>(xs.size());
    if (nb <= n + 3)
        return false;
    // Normal equations of the columns without the step, summed once.
    std::vector<double> a0(static_cast<size_t>(n * n), 0.0), r0(static_cast<size_t>(n), 0.0);
    double yy = 0.0;
    for (int i = 0; i < nb; ++i) {
        const double* f = &cols[static_cast<size_t>(i * n)];
        yy += ws[i] * ys[i] * ys[i];
        for (int j = 0; j < n; ++j) {
            r0[j] += ws[i] * f[j] * ys[i];
            for (int l = 0; l < n; ++l)
                a0[j * n + l] += ws[i] * f[j] * f[l];
        }
    }
    // Chi-square at the least-squares solution is sum w y^2 - x . r.
    std::vector<double> a = a0, x = r0;
    if (!SolveScaled(a, x, n))
        return false;
    double plain = yy;
    for (int j = 0; j < n; ++j)
        plain -= x[j] * r0[j];
    // The edge: a continuum that rises linearly up to E_C and ends there, smeared. Its columns are
    // the smeared step (the height at the edge) and the smeared ramp (the rise's slope, per FWHM),
    // tried first with the rise and, where the rise comes out implausible, without it.
    // The edge's two columns at every point of the grid, as their products with the columns
    // above (pe), with each other (ee) and with the counts (ey), summed once.
    struct EdgeSums {
        double Sm;              // the smearing, in FWHM
        std::vector<double> Pe; // [t * n + j]
        double Ee[2][2], Ey[2];
    };
    std::vector<EdgeSums> grid;
    const int steps = static_cast<int>(std::lround(where.Reach / where.Step));
    for (int step = -steps; step <= steps; ++step)
        for (double smear : {1.0, 1.5, 2.0, 2.5}) {
            const double centre = step * where.Step;
            EdgeSums g{smear * sg / w, std::vector<double>(static_cast<size_t>(2 * n), 0.0), {{0, 0}, {0, 0}}, {0, 0}};
            for (int i = 0; i < nb; ++i) {
                const double z = (xs[i] - centre) / g.Sm; // the bins' positions are in FWHM, as Sm
                double above, density;
                NormalAt(z, above, density);
                const double below = 1.0 - above;
                const double e[2] = {bw * below, bw * g.Sm * (z * below - density)};
                const double* f = &cols[static_cast<size_t>(i * n)];
                for (int t = 0; t < 2; ++t) {
                    for (int j = 0; j < n; ++j)
                        g.Pe[t * n + j] += ws[i] * f[j] * e[t];
                    for (int u = 0; u < 2; ++u)
                        g.Ee[t][u] += ws[i] * e[t] * e[u];
                    g.Ey[t] += ws[i] * e[t] * ys[i];
                }
            }
            grid.push_back(std::move(g));
        }
    // Fits the counts by the columns act (indices into the n above) and an edge at every point of
    // the grid; visit(chi2, solution, inverse, order) may end the search by returning true.
    auto edgeFits = [&](const std::vector<int>& act, auto visit) {
        const int na = static_cast<int>(act.size());
        for (const EdgeSums& g : grid)
            for (int extra = 2; extra >= 1; --extra) {
                const bool ramp = extra == 2;
                const int nt = na + extra;
                std::vector<double> ae(static_cast<size_t>(nt * nt), 0.0), re(static_cast<size_t>(nt), 0.0);
                for (int j = 0; j < na; ++j) {
                    for (int l = 0; l < na; ++l)
                        ae[j * nt + l] = a0[act[j] * n + act[l]];
                    re[j] = r0[act[j]];
                }
                for (int t = 0; t < extra; ++t) {
                    for (int j = 0; j < na; ++j)
                        ae[j * nt + na + t] = g.Pe[t * n + act[j]];
                    for (int u = 0; u < extra; ++u)
                        ae[(na + u) * nt + na + t] = g.Ee[u][t];
                    re[na + t] = g.Ey[t];
                }
                for (int t = 0; t < extra; ++t)
                    for (int j = 0; j < na; ++j)
                        ae[(na + t) * nt + j] = ae[j * nt + na + t];
                const std::vector<double> normal = ae;
                std::vector<double> xe = re;
                if (!SolveScaled(ae, xe, nt) || xe[na] <= 0.0 ||
                    (ramp && (xe[na + 1] < 0.0 || xe[na + 1] > EdgeRise * xe[na])))
                    continue;
                double chi2 = yy;
                for (int j = 0; j < nt; ++j)
                    chi2 -= xe[j] * re[j];
                // The variance of the first column's coefficient, the first diagonal element of
                // the inverse, solved for only when asked: most fits are not.
                auto variance0 = [&] {
                    std::vector<double> copy = normal, e0(static_cast<size_t>(nt), 0.0);
                    e0[0] = 1.0;
                    return SolveScaled(copy, e0, nt) ? std::max(0.0, e0[0]) : -1.0;
                };
                if (visit(chi2, xe, nt, variance0))
                    return true;
            }
        return false;
    };
    std::vector<int> all(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        all[j] = j;
    if (area) {
        // The best edge that improves the fit clearly gives the area.
        double best = plain;
        edgeFits(all, [&](double chi2, const std::vector<double>& xe, int nt, auto variance0) {
            const double misfit = std::max(1.0, chi2 / (nb - nt));
            if (chi2 < best && plain - chi2 >= EdgeGain * misfit) {
                const double v = variance0();
                if (v >= 0.0) {
                    best = chi2;
                    *area = {xe[0], std::sqrt(v * misfit), true};
                }
            }
            return false;
        });
        return area->Found;
    }
    if (edgeFits(all, [&](double chi2, const std::vector<double>& xe, int nt, auto variance0) {
            const double misfit = std::max(1.0, chi2 / (nb - nt));
            if (!(plain - chi2 >= EdgeGain * misfit))
                return false;
            const double v = variance0();
            return v >= 0.0 && xe[0] < minArea * std::sqrt(v * misfit);
        }))
        return true;
    // The peak keeps its area beside an edge when the continuum's curvature takes the rest of the
    // edge's shape, and a run of pieces of one edge (the peak and the weaker ones beside it not yet
    // tested) model it together, each keeping its area beside a step fitted against all of them.
    // So the edge is also fitted without the peak and its run, and the peak refused when the edge
    // alone fits as well as they did; and, where two edges lie close together and one edge cannot
    // stand for the whole run, without the peak alone, the rest of its run kept as peaks.
    auto asWell = [&](double chi2, const std::vector<double>&, int, auto) {
        return chi2 <= plain;
    };
    std::vector<int> rest;
    for (int j = 1; j < n; ++j)
        if (!(j < m && !tested[idx[j]] && std::fabs(members[j]->Centroid - c) < RunFwhm * w))
            rest.push_back(j);
    if (edgeFits(rest, asWell))
        return true;
    return static_cast<int>(rest.size()) < n - 1 && edgeFits(std::vector<int>(all.begin() + 1, all.end()), asWell);
}

} // namespace

bool OnComptonEdge(const int32_t* counts, std::span<const double> variance, int firstData, int channels,
                   const std::vector<Peak>& peaks, const std::vector<char>& out, const std::vector<char>& tested, size_t k,
                   double minArea)
{
    return EdgeTest(counts, variance, firstData, channels, peaks, out, tested, k, minArea, TopGrid, nullptr);
}

bool AreaBesideEdge(const int32_t* counts, std::span<const double> variance, int firstData, int channels,
                    const std::vector<Peak>& peaks, size_t k, double& net, double& err)
{
    const std::vector<char> none(peaks.size(), 0), all(peaks.size(), 1);
    EdgeArea area;
    if (!EdgeTest(counts, variance, firstData, channels, peaks, none, all, k, 0.0, AreaGrid, &area))
        return false;
    net = area.Net;
    err = area.Err;
    return true;
}

} // namespace mensura
