/*
 * PeakFit.cpp - the group fit: parameters {b0, b1, sigma, (centroid, area) per peak}.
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

double Phi(double z) { return 0.5 * std::erfc(-z * InvSqrt2); }
double Pdf(double z) { return InvSqrt2Pi * std::exp(-0.5 * z * z); }

struct Model {
    int Lo, Hi, K;
    double Mid;
    std::span<const double> Fixed; // empty or one expected count per channel from Lo
    // Mean counts of every channel and (optionally) the Jacobian, row per channel.
    void Evaluate(const std::vector<double>& p, std::vector<double>& mu, std::vector<double>* jac) const
    {
        const int np = 3 + 2 * K;
        const double s = p[2];
        for (int ch = Lo; ch <= Hi; ++ch) {
            const int i = ch - Lo;
            double m = p[0] + p[1] * (ch - Mid) + (Fixed.empty() ? 0.0 : Fixed[i]);
            double* row = jac ? &(*jac)[static_cast<size_t>(i) * np] : nullptr;
            if (row) {
                std::fill(row, row + np, 0.0);
                row[0] = 1.0;
                row[1] = ch - Mid;
            }
            for (int k = 0; k < K; ++k) {
                const double c = p[3 + 2 * k], a = p[4 + 2 * k];
                const double zu = (ch + 0.5 - c) / s, zl = (ch - 0.5 - c) / s;
                if (zl > 12.0 || zu < -12.0)
                    continue;
                const double g = Phi(zu) - Phi(zl);
                m += a * g;
                if (row) {
                    const double pu = Pdf(zu), pl = Pdf(zl);
                    row[2] += a * (zl * pl - zu * pu) / s;
                    row[3 + 2 * k] = a * (pl - pu) / s;
                    row[4 + 2 * k] = g;
                }
            }
            mu[i] = m;
        }
    }
};

// Poisson deviance; infinite when a channel with counts has a non-positive mean.
double Deviance(const int32_t* counts, int lo, const std::vector<double>& mu)
{
    double d = 0.0;
    for (size_t i = 0; i < mu.size(); ++i) {
        const double y = std::max(0, counts[lo + static_cast<int>(i)]);
        if (mu[i] <= 0.0 && y > 0.0)
            return INFINITY;
        const double m = std::max(mu[i], 1e-9);
        d += 2.0 * (m - y + (y > 0.0 ? y * std::log(y / m) : 0.0));
    }
    return d;
}

} // namespace

double GaussianBin(double ch, double centroid, double sigma)
{
    return Phi((ch + 0.5 - centroid) / sigma) - Phi((ch - 0.5 - centroid) / sigma);
}

GroupFit FitGroup(const int32_t* counts, int lo, int hi, std::span<const double> centroids,
                  double sigma0, double sigmaMin, double sigmaMax, std::span<const double> fixedCounts)
{
    GroupFit out;
    out.Lo = lo;
    out.Hi = hi;
    const int K = static_cast<int>(centroids.size());
    const int np = 3 + 2 * K;
    const int nch = hi - lo + 1;
    if (K == 0 || nch < np + 2 || !(sigma0 > 0.0))
        return out;
    if (!fixedCounts.empty() && static_cast<int>(fixedCounts.size()) != nch)
        return out;

    Model model{lo, hi, K, 0.5 * (lo + hi), fixedCounts};
    const bool fixedWidth = sigmaMin >= sigmaMax;
    out.Mid = model.Mid;

    // Start: background through the mean of three channels at each end; areas from the heights.
    // Both net of the fixed counts.
    auto fixedAt = [&](int ch) { return fixedCounts.empty() ? 0.0 : fixedCounts[ch - lo]; };
    auto endMean = [&](int from) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j) {
            const int ch = std::clamp(from + j, lo, hi);
            s += std::max(0.0, std::max(0, counts[ch]) - fixedAt(ch));
        }
        return s / 3.0;
    };
    const double yl = endMean(lo), yr = endMean(hi - 2);
    std::vector<double> p(np);
    p[1] = (yr - yl) / std::max(1.0, (hi - lo - 2.0));
    p[0] = 0.5 * (yl + yr);
    p[2] = std::clamp(sigma0, sigmaMin, sigmaMax);
    for (int k = 0; k < K; ++k) {
        const double c = std::clamp(centroids[k], double(lo), double(hi));
        const int ch = static_cast<int>(std::lround(c));
        const double h = counts[ch] - fixedAt(ch) - (p[0] + p[1] * (ch - model.Mid));
        p[3 + 2 * k] = c;
        p[4 + 2 * k] = std::max(1.0, h * p[2] * 2.5066);
    }

    std::vector<double> mu(nch), jac(static_cast<size_t>(nch) * np);
    auto constrain = [&](std::vector<double>& q) {
        q[2] = std::clamp(q[2], sigmaMin, sigmaMax);
        for (int k = 0; k < K; ++k) {
            q[3 + 2 * k] = std::clamp(q[3 + 2 * k], double(lo), double(hi));
            q[4 + 2 * k] = std::max(q[4 + 2 * k], 1e-6);
        }
    };
    auto normal = [&](const std::vector<double>& q, std::vector<double>& h, std::vector<double>& g) {
        model.Evaluate(q, mu, &jac);
        h.assign(static_cast<size_t>(np) * np, 0.0);
        g.assign(np, 0.0);
        if (fixedWidth)
            for (int i = 0; i < nch; ++i)
                jac[static_cast<size_t>(i) * np + 2] = 0.0;
        for (int i = 0; i < nch; ++i) {
            const double w = 1.0 / std::max(mu[i], MinMean);
            const double r = std::max(0, counts[lo + i]) - mu[i];
            const double* row = &jac[static_cast<size_t>(i) * np];
            for (int a = 0; a < np; ++a) {
                if (row[a] == 0.0)
                    continue;
                g[a] += w * r * row[a];
                for (int b = 0; b < np; ++b)
                    h[a * np + b] += w * row[a] * row[b];
            }
        }
        if (fixedWidth)
            h[2 * np + 2] = 1.0;
    };

    model.Evaluate(p, mu, nullptr);
    double dev = Deviance(counts, lo, mu);
    if (!std::isfinite(dev)) {
        p[1] = 0.0;
        p[0] = std::max(1.0, std::min(yl, yr));
        model.Evaluate(p, mu, nullptr);
        dev = Deviance(counts, lo, mu);
    }
    double lambda = 1e-3;
    std::vector<double> h, g, trial(np);
    bool converged = false;
    for (int iter = 0; iter < 60 && !converged; ++iter) {
        normal(p, h, g);
        bool improved = false;
        for (int tries = 0; tries < 12 && !improved; ++tries) {
            std::vector<double> a = h, step = g;
            for (int d = 0; d < np; ++d)
                a[d * np + d] += lambda * h[d * np + d] + 1e-12 * (1.0 + h[d * np + d]);
            if (!SolveLinear(a, step, np)) {
                lambda *= 10.0;
                continue;
            }
            for (int d = 0; d < np; ++d)
                trial[d] = p[d] + step[d];
            constrain(trial);
            model.Evaluate(trial, mu, nullptr);
            const double td = Deviance(counts, lo, mu);
            if (td <= dev) {
                const double gain = dev - td;
                p = trial;
                dev = td;
                lambda = std::max(1e-7, lambda * 0.3);
                improved = true;
                converged = gain < 1e-6 * (1.0 + dev);
            } else {
                lambda *= 10.0;
            }
        }
        if (!improved)
            break;
    }

    normal(p, h, g);
    // Parameters sitting on a bound carry no information in that direction; the inverse Fisher
    // matrix is still the right scale for the rest.
    if (!InvertMatrix(h, np))
        return out;
    out.Ok = std::isfinite(dev);
    out.Bg0 = p[0];
    out.Bg1 = p[1];
    out.Sigma = p[2];
    out.Deviance = dev;
    out.Dof = nch - np;
    for (int k = 0; k < K; ++k) {
        FittedPeak fp;
        fp.Centroid = p[3 + 2 * k];
        fp.Area = p[4 + 2 * k];
        fp.CentroidErr = std::sqrt(std::max(0.0, h[(3 + 2 * k) * np + 3 + 2 * k]));
        fp.AreaErr = std::sqrt(std::max(0.0, h[(4 + 2 * k) * np + 4 + 2 * k]));
        out.Peaks.push_back(fp);
    }
    return out;
}

} // namespace mensura
