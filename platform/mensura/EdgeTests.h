/*
 * EdgeTests.h - acceptance tests of the peak search that tell a fitted peak from a smeared edge.
 */
#pragma once

#include "PeakFinder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mensura {

// Weaker peaks not yet decided this many of a peak's FWHM beside it may be pieces of one edge
// with it: they are tested together.
inline constexpr double RunFwhm = 1.5;

// True when the counts around p, with others (the counts of its neighbouring peaks) subtracted,
// fall like a smeared step across it rather than rising and falling like a line.
bool LooksLikeStep(const int32_t* counts, const std::vector<double>& others, int channels, const Peak& p);

// True when peak k is better read as the rounded top of a Compton edge, or as one piece of an
// edge cut into several, than as a line. out marks the peaks refused so far, tested those
// already decided; minArea is the acceptance in area sigmas. Neither test reads counts below
// channel lowest.
bool OnComptonEdge(const int32_t* counts, std::span<const double> variance, int lowest, int channels,
                   const std::vector<Peak>& peaks, const std::vector<char>& out, const std::vector<char>& tested, size_t k,
                   double minArea);

// The area of peak k (and its error) fitted with the others beside it and a smeared edge
// anywhere in its region, when such an edge improves the fit clearly; false when none does. A
// peak whose width is its own is fitted at modelFwhm as well, and the better fit gives the area.
bool AreaBesideEdge(const int32_t* counts, std::span<const double> variance, int lowest, int channels,
                    const std::vector<Peak>& peaks, size_t k, double modelFwhm, double& net, double& err);

} // namespace mensura
