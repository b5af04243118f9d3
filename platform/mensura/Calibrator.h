/*
 * Calibrator.h - energy calibration from found peaks and known lines, and the FWHM calibration.
 * Works on the finder's peaks only; knows nothing of filters or files.
 */
#pragma once

#include "PeakFinder.h"
#include "Tables.h"

#include <vector>

namespace mensura {

// energy = A*ch^2 + B*ch + C, keV
struct EnergyCalibration {
    double A = 0.0, B = 0.0, C = 0.0;
    double At(double ch) const { return (A * ch + B) * ch + C; }
    double Slope(double ch) const { return 2.0 * A * ch + B; }
};

struct CalibSettings {
    int Type = 1;             // 1 gain and offset search; 2 anchored at a known peak
    double Tolerance = 2.0;   // keV between a peak and its line
    double KnownCh = 0.0;     // type 2 anchor channel (> 0)
    double KnownEnergy = 0.0; // its energy, keV
    double First = 0.0, Last = 8191.0; // channels searched: lines predicted inside should be found
};

struct CalibOutcome {
    int Points = 0;           // calibration points used (>= 2); negative: -3 too few peaks, -4 no match
    int TypeRan = 1;
    EnergyCalibration Cal;
};

CalibOutcome CalibrateEnergy(const std::vector<Peak>& peaks, const std::vector<EngLine>& lines,
                             const CalibSettings& settings);

// Least-squares FWHM[keV] = a*sqrt(E) + b over the peaks with a usable energy; {0, 0} when none,
// {FWHM/sqrt(E), 0} from a single peak.
void FitFwhmCalibration(const std::vector<Peak>& peaks, const EnergyCalibration& cal, double& a,
                        double& b);

} // namespace mensura
