/*
 * Kernel.h - the peak filter: a zero-area Gaussian correlation kernel sized by the local FWHM,
 * applied to a spectrum together with its propagated Poisson sigma. The kernel's area is zero,
 * so a constant or straight background gives no response; a Gaussian peak gives a positive one.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace mensura {

// Kernel of half-width m for a Gaussian of the given sigma (channels): weights g(j) - mean(g),
// j = -m..m. Its sum is zero to rounding.
std::vector<double> ZeroAreaKernel(double sigma, int halfWidth);

struct FilterTrace {
    int First = 0;                   // channel of Significance[0]
    std::vector<double> Response;    // kernel correlated with the counts
    std::vector<double> Significance; // Response over its propagated Poisson sigma; 0 where the
                                      // kernel would reach outside 0..channels-1
};

// Correlates counts[0..channels-1] with the kernel sized for channel k by fwhmAt(k) (channels) and
// the half-width rule halfWidthAt(k), for k = first..last. The variance of a channel is taken as
// the mean count of the five channels around it, at least 1, so empty channels do not make the
// sigma vanish.
FilterTrace ApplyFilter(const int32_t* counts, int channels, int first, int last,
                        const std::function<double(int)>& fwhmAt,
                        const std::function<int(int)>& halfWidthAt);

} // namespace mensura
