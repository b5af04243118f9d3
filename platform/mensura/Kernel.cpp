/*
 * Kernel.cpp - zero-area Gaussian kernel and its significance trace.
 */
#include "Kernel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace mensura {

std::vector<double> ZeroAreaKernel(double sigma, int halfWidth)
{
    std::vector<double> k(2 * halfWidth + 1);
    double mean = 0.0;
    for (int j = -halfWidth; j <= halfWidth; ++j) {
        k[j + halfWidth] = std::exp(-0.5 * j * j / (sigma * sigma));
        mean += k[j + halfWidth];
    }
    mean /= static_cast<double>(k.size());
    for (double& v : k)
        v -= mean;
    return k;
}

FilterTrace ApplyFilter(const int32_t* counts, int channels, int first, int last,
                        const std::function<double(int)>& fwhmAt,
                        const std::function<int(int)>& halfWidthAt)
{
    FilterTrace t;
    t.First = first;
    const int n = std::max(0, last - first + 1);
    t.Response.assign(n, 0.0);
    t.Significance.assign(n, 0.0);

    std::vector<double> var(channels);
    for (int i = 0; i < channels; ++i) {
        double s = 0.0;
        int m = 0;
        for (int j = std::max(0, i - 2); j <= std::min(channels - 1, i + 2); ++j, ++m)
            s += std::max(0, counts[j]);
        var[i] = std::max(1.0, s / m);
    }

    // Kernels are cached per (sigma in 1/50 channel, half-width): the width changes slowly.
    std::map<std::pair<long, int>, std::vector<double>> cache;
    for (int i = 0; i < n; ++i) {
        const int ch = first + i;
        const double sigma = std::max(0.3, fwhmAt(ch) / 2.3548);
        const int m = halfWidthAt(ch);
        if (ch - m < 0 || ch + m >= channels)
            continue;
        const auto key = std::make_pair(std::lround(sigma * 50.0), m);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, ZeroAreaKernel(key.first / 50.0, m)).first;
        const std::vector<double>& k = it->second;
        double y = 0.0, v = 0.0;
        for (int j = -m; j <= m; ++j) {
            const double w = k[j + m];
            y += w * counts[ch + j];
            v += w * w * var[ch + j];
        }
        t.Response[i] = y;
        t.Significance[i] = v > 0.0 ? y / std::sqrt(v) : 0.0;
    }
    return t;
}

} // namespace mensura
