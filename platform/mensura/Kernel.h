/*
 * Kernel.h - the peak filter: a Gaussian correlation kernel sized by the local FWHM, made blind to
 * any straight background over its support, applied to a spectrum together with its propagated
 * Poisson sigma. A Gaussian peak gives a positive response. Near the ends of the spectrum the
 * kernel is cut to the channels that exist and made blind to straight lines again, so the search
 * reaches the first and last channels.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace mensura {

// Kernel for a Gaussian of the given sigma (channels) over j = -left..right: g(j) with its best
// straight line over that support removed, so its sum and first moment are zero to rounding.
// ZeroAreaKernel(sigma, m) is the symmetric case left = right = m.
std::vector<double> LineBlindKernel(double sigma, int left, int right);
std::vector<double> ZeroAreaKernel(double sigma, int halfWidth);

struct FilterTrace {
    int First = 0;                   // channel of Significance[0]
    std::vector<double> Response;    // kernel correlated with the data
    std::vector<double> Significance; // Response over its propagated Poisson sigma
};

// Correlates data[0..channels-1] with the kernel sized for channel k by fwhmAt(k) (channels) and
// the half-width rule halfWidthAt(k), for k = first..last; variance[k] is the Poisson variance of
// channel k. Where peaks are broad the trace is computed every FWHM/10 channels and interpolated
// between them: it changes little within that step, and a broad kernel is costly.
FilterTrace ApplyFilter(std::span<const double> data, std::span<const double> variance, int first, int last,
                        const std::function<double(int)>& fwhmAt, const std::function<int(int)>& halfWidthAt);

// The same on counts, with the variance of a channel taken as the mean count of the five channels
// around it, at least 1, so empty channels do not make the sigma vanish.
FilterTrace ApplyFilter(const int32_t* counts, int channels, int first, int last,
                        const std::function<double(int)>& fwhmAt,
                        const std::function<int(int)>& halfWidthAt);
std::vector<double> CountVariance(const int32_t* counts, int channels);

} // namespace mensura
