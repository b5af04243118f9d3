/*
 * PeakFinder.h - the peak search: detection on the filter's significance trace, a model of the
 * FWHM across the spectrum learnt from the strong peaks, and a group fit per cluster of peaks
 * that gives centroids, widths, net areas and their errors. A peak is one record.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace mensura {

inline constexpr double FwhmPerSigma = 2.3548200450309493; // a Gaussian's FWHM over its sigma

struct Peak {
    double Centroid = 0.0;     // channels
    double CentroidErr = 0.0;
    double Fwhm = 0.0;         // channels
    double Net = 0.0;          // counts in the Gaussian
    double NetErr = 0.0;       // one sigma, counts
    double Background = 0.0;   // continuum counts under the ROI
    double Step = 0.0;         // step under the peak, fraction of its height
    double FwhmErr = 0.0;      // one sigma, channels; 0 when the width came from the model
    int WidthShared = 1;       // peaks whose fit measured that width together (one shared scale)
    double Significance = 0.0; // filter significance at the detection channel
    int Left = 0, Right = 0;   // ROI channels
};

struct FinderSettings {
    int Channels = 8192;   // 1..8192
    int Start = 0, Stop = 8191; // inside 0..Channels-1, Start < Stop
    double Sensitivity = 3.0;   // significance threshold, sigma
    double Fwhm = 5.0;          // estimated FWHM, channels
    int FilterWidth = 0;        // kernel half-width, channels (0 = 1.5 FWHM)
    int Recognize = 1;          // consecutive channels above the threshold
    int MaxPeaks = 100;

    bool operator==(const FinderSettings&) const = default;
};

// FWHM in channels as a function of the channel: FWHM^2 = P + Q ch + R ch^2 between XLo and XHi,
// continued beyond XHi along its tangent and below XLo in proportion to (ch + Lead), the default
// shape (a quadratic learnt from a few peaks must not run away beyond them); never below half a
// channel.
struct WidthModel {
    double P = 25.0, Q = 0.0, R = 0.0;
    double XLo = 0.0, XHi = 8191.0;
    double Lead = 819.0;
    double At(double ch) const;
};

// Peaks of counts[0..Channels-1] found between Start and Stop, sorted by centroid, with ROIs that
// do not overlap (every left channel is at least 1: channel 0 marks an empty ROI).
std::vector<Peak> FindPeaks(const int32_t* counts, const FinderSettings& settings);

// The width model learnt from (channel, FWHM, weight) of well-measured peaks, weight being the
// inverse variance of FWHM^2. Quadratic from four or more points spread over the range, a line from
// two or more, and otherwise the default shape FWHM^2 proportional to (channel + 10 % of the
// range), the variance of charge or light statistics plus noise, scaled through the one point or,
// with none, through fallback at the middle of first..last.
WidthModel FitWidthModel(const std::vector<double>& ch, const std::vector<double>& fwhm,
                         const std::vector<double>& weight, double fallback, int first, int last);

} // namespace mensura
