/*
 * PeakFit.cpp - the group fit: parameters {b0, b1, scale, (centroid, area) per peak}.
 */
#include "PeakFit.h"

#include "Numerics.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

constexpr double InvSqrt2 = 0.70710678118654752440;
constexpr double InvSqrt2Pi = 0.39894228040143267794;
constexpr double MinMean = 0.05; // counts; a floor for the Poisson mean in weights and logarithms
constexpr double Reach = 9.0;     // sigmas beyond which a peak adds nothing to a bin (1e-19)
constexpr double CurvatureSigma = 2.0; // a background curvature is kept from this many sigma
constexpr int MaxIterations = 20;

// The normal cumulative and density, which the fits evaluate at every bin edge of every peak in
// every iteration (erfc and exp were most of a search's time): cubic Hermite interpolation in a
// table over -Reach..Reach every 1/32 sigma, the density being the cumulative's derivative and -z
// times the density the density's. Both are within 4e-9 of the exact values, far below the
// Poisson noise of any count; beyond the table the cumulative is 0 or 1 and the density 0.
class NormalTable {
public:
    static constexpr int PerSigma = 32;
    static constexpr double Step = 1.0 / PerSigma;
    static constexpr int Nodes = 2 * static_cast<int>(Reach) * PerSigma + 1;

    NormalTable()
    {
        for (int i = 0; i < Nodes; ++i) {
            const double z = -Reach + i * Step;
            Cum[i] = 0.5 * std::erfc(-z * InvSqrt2);
            Dens[i] = InvSqrt2Pi * std::exp(-0.5 * z * z);
        }
    }
    void At(double z, double& phi, double& pdf) const
    {
        if (!(z > -Reach)) {
            phi = 0.0;
            pdf = 0.0;
            return;
        }
        if (z >= Reach) {
            phi = 1.0;
            pdf = 0.0;
            return;
        }
        const Hermite w = Weights(z);
        const double z0 = -Reach + w.I * Step;
        const double p0 = Dens[w.I], p1 = Dens[w.I + 1];
        phi = w.H00 * Cum[w.I] + w.H01 * Cum[w.I + 1] + w.H10 * p0 + w.H11 * p1;
        pdf = w.H00 * p0 + w.H01 * p1 - w.H10 * z0 * p0 - w.H11 * (z0 + Step) * p1;
    }
    // The cumulative alone, the same value At gives.
    double Cumulative(double z) const
    {
        if (!(z > -Reach))
            return 0.0;
        if (z >= Reach)
            return 1.0;
        const Hermite w = Weights(z);
        return w.H00 * Cum[w.I] + w.H01 * Cum[w.I + 1] + w.H10 * Dens[w.I] + w.H11 * Dens[w.I + 1];
    }

private:
    // The node below z and the cubic Hermite weights of the values and slopes at it and above.
    struct Hermite {
        int I;
        double H00, H01, H10, H11;
    };
    static Hermite Weights(double z)
    {
        const double u = (z + Reach) * PerSigma;
        const int i = std::min(static_cast<int>(u), Nodes - 2);
        const double t = u - i, s = 1.0 - t;
        return {i, (1.0 + 2.0 * t) * s * s, t * t * (3.0 - 2.0 * t), t * s * s * Step, -t * t * s * Step};
    }

private:
    double Cum[Nodes];
    double Dens[Nodes];
};

// Built when the library loads: a function-local table would be checked for construction at
// every one of the millions of lookups.
const NormalTable Table;

double Phi(double z)
{
    return Table.Cumulative(z);
}

// The first i in from..to - 1 where pred (true up to some i, false from there on) is false; to when none.
template <typename Pred>
size_t FirstNot(size_t from, size_t to, Pred pred)
{
    while (from < to) {
        const size_t m = from + (to - from) / 2;
        if (pred(m))
            from = m + 1;
        else
            to = m;
    }
    return from;
}

struct Bin {
    int From, To;        // channels, inclusive
    double Width, Centre; // channels; centre relative to the region's middle
    double Counts, Fixed;
};

struct Model {
    int K;
    bool Step, Curved;
    double Mid, HalfSpan;
    std::span<const double> Shape;
    const std::vector<Bin>* Bins;
    // Parameters held fixed have no Jacobian column: it stays zero.
    bool ScaleHeld = false, CurvatureHeld = false;
    double ShapeOf(int k) const { return Shape.empty() ? 1.0 : Shape[k]; }
    int Params() const { return 3 + 2 * K + (Step ? 1 : 0) + (Curved ? 1 : 0); }
    // Mean counts of every bin and (optionally) the Jacobian, column per parameter (bins
    // contiguous, so the normal matrix is summed as dot products of columns). The step is taken at
    // the bin centre: a bin is narrower than a third of a sigma. Bins are contiguous, so each
    // peak's cumulative is evaluated once per bin edge.
    void Evaluate(const std::vector<double>& p, std::vector<double>& mu, std::vector<double>* jac) const
    {
        const int np = Params();
        const int hs = 3 + 2 * K; // index of the step
        const size_t nb = Bins->size();
        auto col = [&](int a) { return &(*jac)[static_cast<size_t>(a) * nb]; };
        if (jac)
            std::fill(jac->begin(), jac->end(), 0.0);
        for (size_t i = 0; i < nb; ++i) {
            const Bin& b = (*Bins)[i];
            double m = (p[0] + p[1] * b.Centre) * b.Width + b.Fixed;
            if (Curved) {
                const double u = b.Centre / HalfSpan;
                m += p[np - 1] * u * u * b.Width;
            }
            mu[i] = m;
            if (jac) {
                col(0)[i] = b.Width;
                col(1)[i] = b.Centre * b.Width;
                if (Curved && !CurvatureHeld) {
                    const double u = b.Centre / HalfSpan;
                    col(np - 1)[i] = u * u * b.Width;
                }
            }
        }
        const std::vector<Bin>& bins = *Bins;
        // The cumulative, and the density only when derivatives are wanted.
        auto lookup = [&](double z, double& phi, double& pdf) {
            if (jac)
                Table.At(z, phi, pdf);
            else
                phi = Table.Cumulative(z);
        };
        const bool stepOn = Step && (p[hs] > 0.0 || jac); // the step adds counts or derivatives
        for (int k = 0; k < K; ++k) {
            const double s = p[2] * ShapeOf(k);
            const double c = p[3 + 2 * k], a = p[4 + 2 * k];
            // Bins from..to - 1 are those the peak reaches: the bins above lie more than Reach
            // sigmas above it, its step included, and those below (without a step) as far below.
            auto lowerZ = [&](size_t i) { return (bins[i].From - 0.5 - c) / s; };
            const size_t to = FirstNot(0, nb, [&](size_t i) { return !(lowerZ(i) > Reach); });
            const size_t from = stepOn ? 0 : FirstNot(0, to, [&](size_t i) { return (bins[i].To + 0.5 - c) / s < -Reach; });
            if (from >= to)
                continue;
            // Edges: below bin i lies edge i, above it edge i + 1.
            double zl = lowerZ(from);
            double phiL, pdfL = 0.0;
            lookup(zl, phiL, pdfL);
            double unitWidth = -1.0, unitOf = 0.0; // counts per channel of a unit step over a bin of that width
            for (size_t i = from; i < to; ++i) {
                const Bin& b = bins[i];
                const double zu = (b.To + 0.5 - c) / s;
                const bool far = zu < -Reach || zl > Reach;
                double phiU, pdfU = 0.0;
                lookup(zu, phiU, pdfU);
                if (!far) {
                    const double g = phiU - phiL;
                    mu[i] += a * g;
                    if (jac) {
                        if (!ScaleHeld)
                            col(2)[i] += a * (zl * pdfL - zu * pdfU) / p[2];
                        col(3 + 2 * k)[i] = a * (pdfL - pdfU) / s;
                        col(4 + 2 * k)[i] = g;
                    }
                }
                if (stepOn) {
                    const double zc = (c - (b.Centre + Mid)) / s;
                    if (b.Width != unitWidth) {
                        unitWidth = b.Width;
                        unitOf = b.Width * InvSqrt2Pi / s;
                    }
                    const double unit = unitOf;
                    if (zc > -Reach) {
                        double phiC, pdfC = 0.0;
                        lookup(zc, phiC, pdfC);
                        const double level = phiC * unit, h = p[hs];
                        mu[i] += h * a * level;
                        if (jac) {
                            col(hs)[i] += a * level;
                            col(4 + 2 * k)[i] += h * level;
                            col(3 + 2 * k)[i] += h * a * pdfC * unit / s;
                            if (!ScaleHeld)
                                col(2)[i] -= h * a * (zc * pdfC + phiC) * unit / p[2];
                        }
                    }
                }
                zl = zu;
                phiL = phiU;
                pdfL = pdfU;
            }
        }
    }
};

// Sum of a[i] b[i] over i = from..to - 1, in four running sums (independent chains the processor
// overlaps).
double Dot(const double* a, const double* b, size_t from, size_t to)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    size_t i = from;
    for (; i + 4 <= to; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < to; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// Poisson deviance; infinite when a bin with counts has a non-positive mean.
double Deviance(const std::vector<Bin>& bins, const std::vector<double>& mu)
{
    double d = 0.0;
    for (size_t i = 0; i < mu.size(); ++i) {
        const double y = bins[i].Counts;
        if (mu[i] <= 0.0 && y > 0.0)
            return INFINITY;
        const double m = std::max(mu[i], 1e-9);
        d += 2.0 * (m - y + (y > 0.0 ? y * std::log(y / m) : 0.0));
    }
    return d;
}

} // namespace

void NormalAt(double z, double& phi, double& pdf)
{
    Table.At(z, phi, pdf);
}

double GaussianBin(double ch, double centroid, double sigma)
{
    return Phi((ch + 0.5 - centroid) / sigma) - Phi((ch - 0.5 - centroid) / sigma);
}

void GaussianBins(int from, int to, double centroid, double sigma, double* out)
{
    double below = Phi((from - 0.5 - centroid) / sigma);
    for (int ch = from; ch <= to; ++ch) {
        const double above = Phi((ch + 0.5 - centroid) / sigma);
        out[ch - from] = above - below;
        below = above;
    }
}

double StepAt(double ch, double centroid, double sigma, double step)
{
    return step * Phi((centroid - ch) / sigma) * InvSqrt2Pi / sigma;
}

GroupFit FitGroup(const int32_t* counts, int lo, int hi, std::span<const double> centroids, double scale0,
                  const FitOptions& o)
{
    GroupFit out;
    out.Lo = lo;
    out.Hi = hi;
    const int K = static_cast<int>(centroids.size());
    const int np = 3 + 2 * K + (o.Step ? 1 : 0) + (o.Curved ? 1 : 0);
    if (K == 0 || hi < lo || !(scale0 > 0.0) || (!o.Shape.empty() && static_cast<int>(o.Shape.size()) != K))
        return out;
    if (!o.FixedCounts.empty() && static_cast<int>(o.FixedCounts.size()) != hi - lo + 1)
        return out;
    const double mid = 0.5 * (lo + hi);
    out.Mid = mid;
    std::vector<Bin> bins;
    const int bw = std::max(1, o.BinWidth);
    for (int from = lo; from <= hi; from += bw) {
        Bin b{from, std::min(hi, from + bw - 1), 0.0, 0.0, 0.0, 0.0};
        b.Width = b.To - b.From + 1;
        b.Centre = 0.5 * (b.From + b.To) - mid;
        for (int ch = b.From; ch <= b.To; ++ch) {
            b.Counts += std::max(0, counts[ch]);
            b.Fixed += o.FixedCounts.empty() ? 0.0 : o.FixedCounts[ch - lo];
        }
        bins.push_back(b);
    }
    const int nb = static_cast<int>(bins.size());
    if (nb < np + 2)
        return out;

    const double halfSpan = std::max(1.0, 0.5 * (hi - lo));
    const bool fixedScale = o.ScaleMin >= o.ScaleMax;
    Model model{K, o.Step, o.Curved, mid, halfSpan, o.Shape, &bins};
    model.ScaleHeld = fixedScale;
    out.HalfSpan = halfSpan;

    // Start: background through the mean of the end bins; areas from the heights. Both net of
    // the fixed counts.
    auto level = [&](const Bin& b) { return std::max(0.0, b.Counts - b.Fixed) / b.Width; };
    const int ends = std::max(1, std::min(3, nb / 6));
    double yl = 0.0, yr = 0.0;
    for (int j = 0; j < ends; ++j) {
        yl += level(bins[j]) / ends;
        yr += level(bins[nb - 1 - j]) / ends;
    }
    std::vector<double> p(np);
    const double span = bins[nb - 1].Centre - bins[0].Centre;
    p[1] = span > 0.0 ? (yr - yl) / span : 0.0;
    p[0] = 0.5 * (yl + yr);
    p[2] = std::clamp(scale0, std::min(o.ScaleMin, o.ScaleMax), std::max(o.ScaleMin, o.ScaleMax));
    if (fixedScale)
        p[2] = scale0;
    for (int k = 0; k < K; ++k) {
        const double c = std::clamp(centroids[k], double(lo), double(hi));
        const Bin& b = bins[std::clamp(static_cast<int>((c - lo) / bw), 0, nb - 1)];
        const double h = level(b) - (p[0] + p[1] * b.Centre);
        p[3 + 2 * k] = c;
        p[4 + 2 * k] = std::max(1.0, h * p[2] * model.ShapeOf(k) * 2.5066);
    }

    std::vector<double> mu(nb), jac(static_cast<size_t>(nb) * np);
    std::vector<double> cMin(K, double(lo)), cMax(K, double(hi));
    if (o.Leash > 0.0)
        for (int k = 0; k < K; ++k) {
            const double reach = o.Leash * p[2] * model.ShapeOf(k);
            cMin[k] = std::max(double(lo), p[3 + 2 * k] - reach);
            cMax[k] = std::min(double(hi), p[3 + 2 * k] + reach);
        }
    // Bounds of every parameter (infinite where it has none).
    std::vector<double> lower(np, -INFINITY), upper(np, INFINITY);
    if (!fixedScale) {
        lower[2] = o.ScaleMin;
        upper[2] = o.ScaleMax;
    }
    for (int k = 0; k < K; ++k) {
        lower[3 + 2 * k] = cMin[k];
        upper[3 + 2 * k] = cMax[k];
        lower[4 + 2 * k] = 1e-6;
    }
    if (o.Step) {
        lower[3 + 2 * K] = 0.0;
        upper[3 + 2 * K] = MaxStep;
    }
    bool& flat = model.CurvatureHeld; // curvature held at zero
    auto constrain = [&](std::vector<double>& q) {
        for (int d = 0; d < np; ++d)
            q[d] = std::clamp(q[d], lower[d], upper[d]);
        if (flat)
            q[np - 1] = 0.0;
    };
    std::vector<double> w(nb), r(nb), wj(static_cast<size_t>(nb) * np);
    std::vector<size_t> first(np), last(np); // the run of bins [first, last) where a column is non-zero
    // mu and jac hold the model at p: a trial step is evaluated with its Jacobian, which the
    // normal equations at the new point need when the step is taken, as most are.
    bool atP = false;
    // The normal equations at p.
    auto normal = [&](std::vector<double>& h, std::vector<double>& g) {
        if (!atP)
            model.Evaluate(p, mu, &jac);
        atP = true;
        h.assign(static_cast<size_t>(np) * np, 0.0);
        g.assign(np, 0.0);
        const size_t n = static_cast<size_t>(nb);
        auto col = [&](int a) { return &jac[static_cast<size_t>(a) * n]; };
        // A peak reaches only some bins: each column is non-zero over one run of bins, and each
        // element of the normal matrix is the dot product of two columns over their common run.
        for (size_t i = 0; i < n; ++i) {
            w[i] = 1.0 / std::max(mu[i], MinMean);
            r[i] = bins[i].Counts - mu[i];
        }
        for (int a = 0; a < np; ++a) {
            const double* ja = col(a);
            size_t f = 0, l = n;
            while (f < l && ja[f] == 0.0)
                ++f;
            while (l > f && ja[l - 1] == 0.0)
                --l;
            first[a] = f;
            last[a] = l;
            double* wa = &wj[static_cast<size_t>(a) * n];
            for (size_t i = f; i < l; ++i)
                wa[i] = w[i] * ja[i];
            g[a] = Dot(wa, r.data(), f, l);
        }
        for (int a = 0; a < np; ++a) {
            const double* wa = &wj[static_cast<size_t>(a) * n];
            for (int b = a; b < np; ++b)
                h[static_cast<size_t>(a) * np + b] =
                    Dot(wa, col(b), std::max(first[a], first[b]), std::min(last[a], last[b]));
        }
        for (int a = 0; a < np; ++a)
            for (int b = 0; b < a; ++b)
                h[a * np + b] = h[b * np + a];
        if (fixedScale)
            h[2 * np + 2] = 1.0;
        if (flat)
            h[(np - 1) * np + np - 1] = 1.0;
    };

    model.Evaluate(p, mu, nullptr);
    double dev = Deviance(bins, mu);
    if (!std::isfinite(dev)) {
        p[1] = 0.0;
        p[0] = std::max(1.0, std::min(yl, yr));
        model.Evaluate(p, mu, nullptr);
        dev = Deviance(bins, mu);
    }
    std::vector<double> h, g, trial(np), a, muTrial(nb), jacTrial(jac.size());
    std::vector<char> held(np);
    // The Fisher step damped by lambda, with the parameters in held fixed; false when singular.
    auto solve = [&](double lambda, std::vector<double>& step) {
        a.assign(h.begin(), h.end());
        step.assign(g.begin(), g.end());
        for (int d = 0; d < np; ++d)
            a[d * np + d] += lambda * h[d * np + d] + 1e-12 * (1.0 + h[d * np + d]);
        for (int d = 0; d < np; ++d)
            if (held[d]) {
                for (int e = 0; e < np; ++e)
                    a[d * np + e] = a[e * np + d] = 0.0;
                a[d * np + d] = 1.0;
                step[d] = 0.0;
            }
        return SolveScaled(a, step, np);
    };
    std::vector<double> step;
    auto iterate = [&] {
        double lambda = 1e-3;
        bool converged = false;
        bool current = false; // h and g are those at p
        // Twenty iterations: a fit that has not converged by then zigzags down a narrow valley
        // (a broad scintillator peak whose shape the model does not quite follow), and going on
        // to forty made neither germanium nor sodium iodide figures better, only slower.
        for (int iter = 0; iter < MaxIterations && !converged; ++iter) {
            normal(h, g);
            current = true;
            // A parameter on a bound whose gradient still points outward is held there for this
            // step, and the others are solved for with it fixed: otherwise the step is computed
            // as if it could move, is cut back by the bound, and the rest of the step no longer
            // fits (damped steps then zigzag, and the fit runs out of iterations). It is released
            // as soon as its gradient points inward.
            for (int d = 0; d < np; ++d)
                held[d] = (p[d] <= lower[d] && g[d] <= 0.0) || (p[d] >= upper[d] && g[d] >= 0.0);
            // A hundredth of a deviance unit moves no parameter by a noticeable part of its error:
            // the fit has converged when a full Fisher step would gain less (it gains g . step).
            if (solve(0.0, step)) {
                double predicted = 0.0;
                for (int d = 0; d < np; ++d)
                    predicted += g[d] * step[d];
                if (predicted < 1e-2)
                    break;
            }
            bool improved = false;
            for (int tries = 0; tries < 12 && !improved; ++tries) {
                if (!solve(lambda, step)) {
                    lambda *= 10.0;
                    continue;
                }
                for (int d = 0; d < np; ++d)
                    trial[d] = p[d] + step[d];
                constrain(trial);
                model.Evaluate(trial, muTrial, &jacTrial);
                const double td = Deviance(bins, muTrial);
                if (td <= dev) {
                    const double gain = dev - td;
                    p = trial;
                    mu.swap(muTrial);
                    jac.swap(jacTrial);
                    atP = true;
                    dev = td;
                    current = false;
                    lambda = std::max(1e-7, lambda * 0.3);
                    improved = true;
                    converged = gain < 1e-2;
                } else {
                    lambda *= 10.0;
                }
            }
            if (!improved)
                break;
        }
        if (!current)
            normal(h, g);
        // Parameters sitting on a bound carry no information in that direction; the inverse Fisher
        // matrix is still the right scale for the rest.
        return InvertMatrix(h, np);
    };
    if (!iterate())
        return out;
    // A curvature the data do not ask for only trades against the peak areas (over five FWHM a
    // symmetric bowl looks much like a broad peak): hold it at zero and fit again.
    // The areas keep the curved fit's errors: the background's shape is uncertain, and a peak
    // must stand out under either shape.
    std::vector<double> curvedErr2;
    if (o.Curved && std::fabs(p[np - 1]) < CurvatureSigma * std::sqrt(std::max(0.0, h[(np - 1) * np + np - 1]))) {
        for (int k = 0; k < K; ++k)
            curvedErr2.push_back(h[(4 + 2 * k) * np + 4 + 2 * k]);
        const std::vector<double> curved = p;
        const double curvedDev = dev;
        flat = true;
        p[np - 1] = 0.0;
        atP = false;
        model.Evaluate(p, mu, nullptr);
        dev = Deviance(bins, mu);
        if (!iterate()) {
            flat = false;
            p = curved;
            atP = false;
            dev = curvedDev;
            normal(h, g);
            if (!InvertMatrix(h, np))
                return out;
        }
    }
    out.Ok = std::isfinite(dev);
    out.Bg0 = p[0];
    out.Bg1 = p[1];
    out.Scale = p[2];
    out.ScaleErr = fixedScale ? 0.0 : std::sqrt(std::max(0.0, h[2 * np + 2]));
    out.Step = o.Step ? p[3 + 2 * K] : 0.0;
    out.Bg2 = o.Curved ? p[np - 1] : 0.0;
    out.Deviance = dev;
    out.Dof = nb - np + (fixedScale ? 1 : 0) + (flat ? 1 : 0);
    for (int k = 0; k < K; ++k) {
        FittedPeak fp;
        fp.Centroid = p[3 + 2 * k];
        fp.Sigma = p[2] * model.ShapeOf(k);
        fp.Area = p[4 + 2 * k];
        fp.CentroidErr = std::sqrt(std::max(0.0, h[(3 + 2 * k) * np + 3 + 2 * k]));
        fp.AreaErr = std::sqrt(std::max({0.0, h[(4 + 2 * k) * np + 4 + 2 * k], curvedErr2.empty() ? 0.0 : curvedErr2[k]}));
        out.Peaks.push_back(fp);
    }
    return out;
}

} // namespace mensura
