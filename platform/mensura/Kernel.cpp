/*
 * Kernel.cpp - line-blind Gaussian kernel and its significance trace.
 */
#include "Kernel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace mensura {

namespace {

// LineBlindKernel written to k[0..left + right].
void FillLineBlindKernel(double sigma, int left, int right, double* k)
{
    const int n = left + right + 1;
    // Least-squares line a + b j through g over the support; the kernel is the residual.
    // g(j) = exp(-j^2 / 2 sigma^2) by its ratio recurrence outwards from j = 0, on the even and
    // the odd taps as two independent chains (each multiply waits for the one before it):
    // g(j + 2) / g(j) = q^(2j + 2) with q = exp(-1 / sigma^2). A few exponentials instead of one
    // per tap: the kernels of broad peaks span hundreds of channels and are built anew as the
    // width changes. The sums of g and j g for the line are taken on the way.
    const double a1 = std::exp(-0.5 / (sigma * sigma)), q = a1 * a1, q2 = q * q, q4 = q2 * q2;
    double g0 = -1.0, g1 = 0.0; // g(0) = 1 is reached from both sides
    for (int side = -1; side <= 1; side += 2) {
        const int reach = side < 0 ? left : right;
        double ge = 1.0, re = q2, go = a1, ro = q4;
        double se = 0.0, so = 0.0, me = 0.0, mo = 0.0;
        int j = 0;
        for (; j + 1 <= reach; j += 2) {
            k[side * j + left] = ge;
            k[side * (j + 1) + left] = go;
            se += ge;
            so += go;
            me += j * ge;
            mo += (j + 1) * go;
            ge *= re;
            re *= q4;
            go *= ro;
            ro *= q4;
        }
        if (j <= reach) {
            k[side * j + left] = ge;
            se += ge;
            me += j * ge;
        }
        g0 += se + so;
        g1 += side * (me + mo);
    }
    // Sums of 1, j and j^2 over -left..right.
    const double l = left, r = right;
    const double s0 = n, s1 = 0.5 * (r * (r + 1.0) - l * (l + 1.0));
    const double s2 = (r * (r + 1.0) * (2.0 * r + 1.0) + l * (l + 1.0) * (2.0 * l + 1.0)) / 6.0;
    const double det = s0 * s2 - s1 * s1;
    const double c0 = det != 0.0 ? (g0 * s2 - g1 * s1) / det : g0 / s0;
    const double c1 = det != 0.0 ? (s0 * g1 - s1 * g0) / det : 0.0;
    for (int j = -left; j <= right; ++j)
        k[j + left] -= c0 + c1 * j;
}

} // namespace

std::vector<double> LineBlindKernel(double sigma, int left, int right)
{
    std::vector<double> k(left + right + 1);
    FillLineBlindKernel(sigma, left, right, k.data());
    return k;
}

std::vector<double> ZeroAreaKernel(double sigma, int halfWidth)
{
    return LineBlindKernel(sigma, halfWidth, halfWidth);
}

std::vector<double> CountVariance(const int32_t* counts, int channels)
{
    std::vector<double> var(channels);
    for (int i = 0; i < channels; ++i) {
        double s = 0.0;
        int m = 0;
        for (int j = std::max(0, i - 2); j <= std::min(channels - 1, i + 2); ++j, ++m)
            s += std::max(0, counts[j]);
        var[i] = std::max(1.0, s / m);
    }
    return var;
}

FilterTrace ApplyFilter(std::span<const double> data, std::span<const double> variance, int first, int last,
                        const std::function<double(int)>& fwhmAt, const std::function<int(int)>& halfWidthAt)
{
    FilterTrace t;
    t.First = first;
    const int channels = static_cast<int>(data.size());
    const int n = std::max(0, last - first + 1);
    t.Response.assign(n, 0.0);
    t.Significance.assign(n, 0.0);

    // Kernels are cached per (sigma in 1/50 channel, support): the width changes slowly, and a
    // search filters the same spectrum five times with nearly the same widths. Per thread, kept
    // between calls up to about 4 MB, in one pool whose memory is kept when the cache is emptied
    // (freeing thousands of kernels and taking them again made the heap shrink and grow).
    thread_local std::map<std::tuple<long, int, int>, size_t> cache; // offset in pool
    thread_local std::vector<double> pool;
    auto evaluate = [&](int i) {
        const int ch = first + i;
        const double sigma = std::max(0.3, fwhmAt(ch) / 2.3548);
        const int m = halfWidthAt(ch);
        const int left = std::min(m, ch), right = std::min(m, channels - 1 - ch);
        if (left + right < 4)
            return;
        const size_t size = static_cast<size_t>(left + right + 1);
        const auto key = std::make_tuple(std::lround(sigma * 50.0), left, right);
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (pool.size() + 8 * cache.size() > (size_t(1) << 19)) {
                cache.clear();
                pool.clear();
            }
            it = cache.emplace(key, pool.size()).first;
            pool.resize(pool.size() + size);
            FillLineBlindKernel(std::get<0>(key) / 50.0, left, right, &pool[it->second]);
        }
        const double* k = &pool[it->second];
        double y = 0.0, v = 0.0;
        const double* d = data.data() + ch - left;
        const double* var = variance.data() + ch - left;
        for (size_t j = 0; j < size; ++j) {
            y += k[j] * d[j];
            v += k[j] * k[j] * var[j];
        }
        t.Response[i] = y;
        t.Significance[i] = v > 0.0 ? y / std::sqrt(v) : 0.0;
    };
    int prev = -1;
    for (int i = 0; i < n;) {
        evaluate(i);
        if (prev >= 0 && i - prev > 1)
            for (int j = prev + 1; j < i; ++j) {
                const double f = double(j - prev) / (i - prev);
                t.Response[j] = (1 - f) * t.Response[prev] + f * t.Response[i];
                t.Significance[j] = (1 - f) * t.Significance[prev] + f * t.Significance[i];
            }
        prev = i;
        if (i == n - 1)
            break;
        const int stride = std::max(1, static_cast<int>(fwhmAt(first + i) / 10.0));
        i = std::min(n - 1, i + stride);
    }
    return t;
}

FilterTrace ApplyFilter(const int32_t* counts, int channels, int first, int last,
                        const std::function<double(int)>& fwhmAt,
                        const std::function<int(int)>& halfWidthAt)
{
    std::vector<double> data(counts, counts + channels);
    return ApplyFilter(data, CountVariance(counts, channels), first, last, fwhmAt, halfWidthAt);
}

} // namespace mensura
