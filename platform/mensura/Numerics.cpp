/*
 * Numerics.cpp - Gaussian elimination, inversion and the centred polynomial fit.
 */
#include "Numerics.h"

#include <algorithm>
#include <cmath>

namespace mensura {

namespace {

// Gaussian elimination with partial pivoting of a (order n) against m right-hand sides, b being
// n rows of m; each column gets exactly the operations a single solve would give it. Columns is
// m when known at compile time (the single solve of every fit iteration), 0 otherwise.
template <int Columns>
bool SolveMany(std::vector<double>& a, double* b, int n, int columns)
{
    const int m = Columns > 0 ? Columns : columns;
    double scale = 0.0;
    for (double v : a)
        scale = std::max(scale, std::fabs(v));
    if (scale == 0.0 || !std::isfinite(scale))
        return false;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        if (std::fabs(a[pivot * n + col]) <= 1e-13 * scale)
            return false;
        if (pivot != col) {
            for (int c = 0; c < n; ++c)
                std::swap(a[col * n + c], a[pivot * n + c]);
            for (int j = 0; j < m; ++j)
                std::swap(b[col * m + j], b[pivot * m + j]);
        }
        for (int r = col + 1; r < n; ++r) {
            const double f = a[r * n + col] / a[col * n + col];
            if (f == 0.0)
                continue;
            for (int c = col; c < n; ++c)
                a[r * n + c] -= f * a[col * n + c];
            for (int j = 0; j < m; ++j)
                b[r * m + j] -= f * b[col * m + j];
        }
    }
    for (int j = 0; j < m; ++j)
        for (int r = n - 1; r >= 0; --r) {
            double s = b[r * m + j];
            for (int c = r + 1; c < n; ++c)
                s -= a[r * n + c] * b[c * m + j];
            b[r * m + j] = s / a[r * n + r];
        }
    return std::all_of(b, b + static_cast<ptrdiff_t>(n) * m, [](double v) { return std::isfinite(v); });
}

} // namespace

bool SolveLinear(std::vector<double>& a, std::vector<double>& b, int n)
{
    return SolveMany<1>(a, b.data(), n, 1);
}

namespace {

// Diagonal scale d with d_i^2 a_ii = 1 (1 where the diagonal is not positive), on the stack for
// the small orders of the fits (every fit iteration solves twice or more).
class UnitDiagonal {
public:
    UnitDiagonal(const std::vector<double>& a, int n)
    {
        if (n > Small) {
            Heap.resize(n);
            D = Heap.data();
        }
        for (int i = 0; i < n; ++i)
            D[i] = a[i * n + i] > 0.0 && std::isfinite(a[i * n + i]) ? 1.0 / std::sqrt(a[i * n + i]) : 1.0;
    }
    UnitDiagonal(const UnitDiagonal&) = delete;
    UnitDiagonal& operator=(const UnitDiagonal&) = delete;
    double operator[](int i) const { return D[i]; }

private:
    static constexpr int Small = 32;
    double Local[Small];
    std::vector<double> Heap;
    double* D = Local;
};

} // namespace

bool SolveScaled(std::vector<double>& a, std::vector<double>& b, int n)
{
    const UnitDiagonal d(a, n);
    for (int r = 0; r < n; ++r) {
        b[r] *= d[r];
        for (int c = 0; c < n; ++c)
            a[r * n + c] *= d[r] * d[c];
    }
    if (!SolveLinear(a, b, n))
        return false;
    for (int r = 0; r < n; ++r)
        b[r] *= d[r];
    return true;
}

bool InvertMatrix(std::vector<double>& a, int n)
{
    const UnitDiagonal d(a, n);
    std::vector<double> scaled = a;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            scaled[r * n + c] *= d[r] * d[c];
    // All columns of the inverse in one elimination.
    std::vector<double> inv(static_cast<size_t>(n) * n, 0.0);
    for (int r = 0; r < n; ++r)
        inv[r * n + r] = 1.0;
    if (!SolveMany<0>(scaled, inv.data(), n, n))
        return false;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            inv[r * n + c] = inv[r * n + c] * d[r] * d[c];
    a = std::move(inv);
    return true;
}

int FitPolynomial(std::span<const double> x, std::span<const double> y, std::span<const double> w,
                  int degree, double coef[3])
{
    const size_t n = std::min({x.size(), y.size(), w.size()});
    double wsum = 0.0, mean = 0.0;
    for (size_t i = 0; i < n; ++i) {
        wsum += w[i];
        mean += w[i] * x[i];
    }
    if (!(wsum > 0.0))
        return -1;
    mean /= wsum;
    double spread = 0.0;
    for (size_t i = 0; i < n; ++i)
        spread = std::max(spread, std::fabs(x[i] - mean));
    // Distinct abscissae among the points that carry weight.
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i)
        if (w[i] > 0.0)
            xs.push_back(x[i]);
    std::sort(xs.begin(), xs.end());
    const int distinct = static_cast<int>(std::unique(xs.begin(), xs.end()) - xs.begin());
    if (distinct < 2 || spread == 0.0)
        return -1;
    degree = std::clamp(degree, 1, std::min(2, distinct - 1));

    for (int d = degree; d >= 1; --d) {
        const int m = d + 1;
        std::vector<double> a(static_cast<size_t>(m) * m, 0.0), b(m, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const double t = (x[i] - mean) / spread;
            double pw[5] = {1.0, t, t * t, t * t * t, t * t * t * t};
            for (int r = 0; r < m; ++r) {
                b[r] += w[i] * pw[r] * y[i];
                for (int c = 0; c < m; ++c)
                    a[r * m + c] += w[i] * pw[r + c];
            }
        }
        if (!SolveLinear(a, b, m))
            continue;
        // Back from t = (x - mean) / spread to x.
        const double p0 = b[0], p1 = b[1], p2 = d == 2 ? b[2] : 0.0;
        const double s = spread;
        coef[2] = p2 / (s * s);
        coef[1] = p1 / s - 2.0 * p2 * mean / (s * s);
        coef[0] = p0 - p1 * mean / s + p2 * mean * mean / (s * s);
        return d;
    }
    return -1;
}

} // namespace mensura
