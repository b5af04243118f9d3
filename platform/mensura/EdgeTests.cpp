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
#include <limits>

namespace mensura {

namespace {

constexpr double SqrtTwoPi = 2.5066282746310002;
constexpr double EdgeRise = 0.5;       // most a Compton continuum rises over the last FWHM below its
                                       // edge, in the edge's height: the Klein-Nishina distribution
                                       // rises there by about 0.4 of it at a scintillator's resolution,
                                       // less at a semiconductor's (a steeper rise is a line's flank)

constexpr double OwnWidthDiffers = 0.01; // a fitted width this far from the model's is the line's own
constexpr double ModelWidthGain = 2.0;   // chi-square gain, in the edge fit's misfit per degree of
                                         // freedom, by which a line at the model's width beside an
                                         // edge must improve on one at its own width: one for each
                                         // of the edge's two columns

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
    double Chi2 = 0.0, Plain = 0.0; // the edge fit's chi-square, and the fit's without an edge
    double Misfit = 1.0;            // the edge fit's chi-square per degree of freedom, at least 1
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
// With alt, the peak is also fitted at the width modelFwhm in its place (into alt), and that width
// sizes the window, its bins and the edge's grid instead of the peak's own.
namespace {

bool EdgeTest(const int32_t* counts, std::span<const double> variance, int lowest, int channels,
              const std::vector<Peak>& peaks, const std::vector<char>& out, const std::vector<char>& tested, size_t k,
              double minArea, const EdgeGrid& where, EdgeArea* area, double modelFwhm = 0.0, EdgeArea* alt = nullptr)
{
    const Peak& p = peaks[k];
    const bool withAlt = area && alt && modelFwhm > 0.0;
    const double w = withAlt ? modelFwhm : p.Fwhm, sg = w / FwhmPerSigma, c = p.Centroid;
    const int lo = std::max(lowest, static_cast<int>(std::lround(c - 4.0 * w)));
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
    // The peak at the other width, when asked for, is one more column after these (nc in all).
    const int m = static_cast<int>(members.size()), n = m + 3, nc = n + (withAlt ? 1 : 0);
    const int bw = std::max(1, static_cast<int>(w / where.BinsPerFwhm));
    // Every member's unit-area counts over the window, row by row.
    const size_t span = static_cast<size_t>(hi - lo + 1);
    std::vector<double> unit((members.size() + (withAlt ? 1 : 0)) * span);
    for (size_t j = 0; j < members.size(); ++j)
        GaussianBins(lo, hi, members[j]->Centroid, members[j]->Fwhm / FwhmPerSigma, &unit[j * span]);
    if (withAlt)
        GaussianBins(lo, hi, c, modelFwhm / FwhmPerSigma, &unit[members.size() * span]);
    std::vector<double> xs, ys, ws, cols;
    for (int a = lo; a + bw - 1 <= hi; a += bw) {
        double y = 0.0, var = 0.0;
        for (int ch = a; ch < a + bw; ++ch) {
            y += counts[ch];
            var += variance[ch];
        }
        const double u = (0.5 * (a + a + bw - 1) - c) / w;
        auto binned = [&](size_t row) { // one row of unit summed over this bin
            double g = 0.0;
            for (int ch = a; ch < a + bw; ++ch)
                g += unit[row * span + static_cast<size_t>(ch - lo)];
            return g;
        };
        for (size_t j = 0; j < members.size(); ++j)
            cols.push_back(binned(j));
        cols.insert(cols.end(), {double(bw), bw * u, bw * u * u});
        if (withAlt)
            cols.push_back(binned(members.size()));
        xs.push_back(u);
        ys.push_back(y);
        ws.push_back(1.0 / std::max(var, 1.0));
    }
    const int nb = static_cast<int>(xs.size());
    if (nb <= n + 3)
        return false;
    // Normal equations of the columns without the step, summed once.
    std::vector<double> a0(static_cast<size_t>(nc * nc), 0.0), r0(static_cast<size_t>(nc), 0.0);
    double yy = 0.0;
    for (int i = 0; i < nb; ++i) {
        const double* f = &cols[static_cast<size_t>(i * nc)];
        yy += ws[i] * ys[i] * ys[i];
        for (int j = 0; j < nc; ++j) {
            r0[j] += ws[i] * f[j] * ys[i];
            for (int l = 0; l < nc; ++l)
                a0[j * nc + l] += ws[i] * f[j] * f[l];
        }
    }
    // Chi-square at the least-squares solution by the columns act (indices into the nc above) is
    // sum w y^2 - x . r; NaN when they are singular.
    auto plainOf = [&](const std::vector<int>& act) {
        const int na = static_cast<int>(act.size());
        std::vector<double> a(static_cast<size_t>(na * na)), x(static_cast<size_t>(na));
        for (int j = 0; j < na; ++j) {
            for (int l = 0; l < na; ++l)
                a[j * na + l] = a0[act[j] * nc + act[l]];
            x[j] = r0[act[j]];
        }
        if (!SolveScaled(a, x, na))
            return std::numeric_limits<double>::quiet_NaN();
        double chi2 = yy;
        for (int j = 0; j < na; ++j)
            chi2 -= x[j] * r0[act[j]];
        return chi2;
    };
    std::vector<int> all(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        all[j] = j;
    const double plain = plainOf(all);
    if (std::isnan(plain))
        return false;
    // The edge: a continuum that rises linearly up to E_C and ends there, smeared. Its columns are
    // the smeared step (the height at the edge) and the smeared ramp (the rise's slope, per FWHM),
    // tried first with the rise and, where the rise comes out implausible, without it.
    // The edge's two columns at every point of the grid, as their products with the columns
    // above (pe), with each other (ee) and with the counts (ey), summed once.
    struct EdgeSums {
        double Sm;              // the smearing, in FWHM
        std::vector<double> Pe; // [t * nc + j]
        double Ee[2][2], Ey[2];
    };
    std::vector<EdgeSums> grid;
    const int steps = static_cast<int>(std::lround(where.Reach / where.Step));
    for (int step = -steps; step <= steps; ++step)
        for (double smear : {1.0, 1.5, 2.0, 2.5}) {
            const double centre = step * where.Step;
            EdgeSums g{smear * sg / w, std::vector<double>(static_cast<size_t>(2 * nc), 0.0), {{0, 0}, {0, 0}}, {0, 0}};
            for (int i = 0; i < nb; ++i) {
                const double z = (xs[i] - centre) / g.Sm; // the bins' positions are in FWHM, as Sm
                double above, density;
                NormalAt(z, above, density);
                const double below = 1.0 - above;
                const double e[2] = {bw * below, bw * g.Sm * (z * below - density)};
                const double* f = &cols[static_cast<size_t>(i * nc)];
                for (int t = 0; t < 2; ++t) {
                    for (int j = 0; j < nc; ++j)
                        g.Pe[t * nc + j] += ws[i] * f[j] * e[t];
                    for (int u = 0; u < 2; ++u)
                        g.Ee[t][u] += ws[i] * e[t] * e[u];
                    g.Ey[t] += ws[i] * e[t] * ys[i];
                }
            }
            grid.push_back(std::move(g));
        }
    // Fits the counts by the columns act (indices into the nc above) and an edge at every point of
    // the grid; visit(chi2, solution, inverse, order) may end the search by returning true.
    std::vector<double> ae, re, normal, sol; // reused by every fit of the grid
    auto edgeFits = [&](const std::vector<int>& act, auto visit) {
        const int na = static_cast<int>(act.size());
        for (const EdgeSums& g : grid)
            for (int extra = 2; extra >= 1; --extra) {
                const bool ramp = extra == 2;
                const int nt = na + extra;
                ae.assign(static_cast<size_t>(nt * nt), 0.0);
                re.assign(static_cast<size_t>(nt), 0.0);
                for (int j = 0; j < na; ++j) {
                    for (int l = 0; l < na; ++l)
                        ae[j * nt + l] = a0[act[j] * nc + act[l]];
                    re[j] = r0[act[j]];
                }
                for (int t = 0; t < extra; ++t) {
                    for (int j = 0; j < na; ++j)
                        ae[j * nt + na + t] = g.Pe[t * nc + act[j]];
                    for (int u = 0; u < extra; ++u)
                        ae[(na + u) * nt + na + t] = g.Ee[u][t];
                    re[na + t] = g.Ey[t];
                }
                for (int t = 0; t < extra; ++t)
                    for (int j = 0; j < na; ++j)
                        ae[(na + t) * nt + j] = ae[j * nt + na + t];
                normal = ae;
                sol = re;
                if (!SolveScaled(ae, sol, nt) || sol[na] <= 0.0 ||
                    (ramp && (sol[na + 1] < 0.0 || sol[na + 1] > EdgeRise * sol[na])))
                    continue;
                double chi2 = yy;
                for (int j = 0; j < nt; ++j)
                    chi2 -= sol[j] * re[j];
                // The variance of the first column's coefficient, the first diagonal element of
                // the inverse, solved for only when asked: most fits are not.
                auto variance0 = [&] {
                    std::vector<double> copy = normal, e0(static_cast<size_t>(nt), 0.0);
                    e0[0] = 1.0;
                    return SolveScaled(copy, e0, nt) ? std::max(0.0, e0[0]) : -1.0;
                };
                if (visit(chi2, sol, nt, variance0))
                    return true;
            }
        return false;
    };
    if (area) {
        // The best edge that improves the fit clearly gives the area.
        auto bestEdge = [&](const std::vector<int>& act, double without, EdgeArea& into) {
            into.Plain = without;
            double best = without;
            edgeFits(act, [&](double chi2, const std::vector<double>& xe, int nt, auto variance0) {
                const double misfit = std::max(1.0, chi2 / (nb - nt));
                if (chi2 < best && without - chi2 >= EdgeGain * misfit) {
                    const double v = variance0();
                    if (v >= 0.0) {
                        best = chi2;
                        into = {xe[0], std::sqrt(v * misfit), chi2, without, misfit, true};
                    }
                }
                return false;
            });
        };
        bestEdge(all, plain, *area);
        if (withAlt) {
            std::vector<int> other = all;
            other[0] = n; // the peak's column at the other width in place of its own
            const double without = plainOf(other);
            if (!std::isnan(without))
                bestEdge(other, without, *alt);
        }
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

bool OnComptonEdge(const int32_t* counts, std::span<const double> variance, int lowest, int channels,
                   const std::vector<Peak>& peaks, const std::vector<char>& out, const std::vector<char>& tested, size_t k,
                   double minArea)
{
    return EdgeTest(counts, variance, lowest, channels, peaks, out, tested, k, minArea, TopGrid, nullptr);
}

bool AreaBesideEdge(const int32_t* counts, std::span<const double> variance, int lowest, int channels,
                    const std::vector<Peak>& peaks, size_t k, double modelFwhm, double& net, double& err)
{
    const std::vector<char> none(peaks.size(), 0), all(peaks.size(), 1);
    EdgeArea area;
    // A line that took a width of its own may have taken with it the part of an edge beside it
    // that its region's continuum could not follow. It is fitted beside the edge at its own width
    // and at the model's, over the window of the model's width; the line at the model's width
    // gives the area when that fits better by ModelWidthGain than the line at its own width,
    // beside its edge or, where no edge helped it, alone.
    if (modelFwhm > 0.0 && std::fabs(peaks[k].Fwhm - modelFwhm) > OwnWidthDiffers * modelFwhm) {
        EdgeArea atModel;
        const bool own = EdgeTest(counts, variance, lowest, channels, peaks, none, all, k, 0.0, AreaGrid, &area,
                                  modelFwhm, &atModel);
        if (atModel.Found && (own ? area.Chi2 : area.Plain) - atModel.Chi2 > ModelWidthGain * atModel.Misfit)
            area = atModel;
        else if (!own)
            return false;
    } else if (!EdgeTest(counts, variance, lowest, channels, peaks, none, all, k, 0.0, AreaGrid, &area))
        return false;
    net = area.Net;
    err = area.Err;
    return true;
}

} // namespace mensura
