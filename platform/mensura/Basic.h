/*
 * Basic.h - the simple spectrum measures: ROI gross and net areas, the FWHM of a range, and
 * binomial smoothing. Callers have checked the arguments; channel indices are inside 0..8191.
 */
#pragma once

#include <cstdint>

namespace mensura {

inline constexpr int Channels = 8192;

struct RoiArea {
    double Gross = 0.0;
    double Net = 0.0;
    double Background = 0.0; // counts subtracted from the gross sum
};

// Gross and net of left..right. The background level on each side is the count two channels
// outside the range, replaced by the mean of the three outside channels when they agree within
// three Poisson sigma; outside channels are clamped to first..8191, `first` being the lowest
// word that holds a count (words below it, a PHA spectrum's times, are never read).
RoiArea AreaNet(const int32_t* counts, int left, int right, int first);

// FWHM in channels of the highest point of first..last above the straight line through the end
// channels; the half-height crossings are interpolated linearly, the top by a parabola.
// Negative when the range holds no peak with both crossings inside it.
double FwhmOfRange(const int32_t* counts, int first, int last);

// Binomial smoothing of counts[0..count-1] in place (points 3, 5, 7, 9); the ends stay unchanged.
void SmoothBinomial(int32_t* counts, int points, int count);

} // namespace mensura
