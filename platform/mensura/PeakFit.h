/*
 * PeakFit.h - Poisson maximum-likelihood fit of a group of Gaussian peaks on a straight
 * background, over a channel region. Each peak's sigma is a shared scale times its own shape
 * factor (the width model's ratio at its position), so a multiplet spread over a region where the
 * resolution changes keeps the right width for every member with one width parameter. Channel
 * contents are bin integrals of the Gaussian, so narrow peaks keep their true width; broad peaks
 * are fitted on bins of several channels, which loses nothing while a bin stays well under a
 * sigma. The fit is Fisher scoring with Levenberg-Marquardt damping on scaled normal equations,
 * a parameter on its bound being held there while the data push it outward; the covariance is
 * the inverse Fisher matrix at the solution.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mensura {

// Upper bound of a fitted step, as a fraction of its peak's height.
constexpr double MaxStep = 0.1;

struct FittedPeak {
    double Centroid = 0.0;    // channels
    double CentroidErr = 0.0;
    double Sigma = 0.0;       // channels
    double Area = 0.0;        // counts of the whole Gaussian
    double AreaErr = 0.0;
};

struct GroupFit {
    bool Ok = false;
    int Lo = 0, Hi = 0;       // region fitted, inclusive
    double Scale = 0.0;       // the shared sigma scale; peak k has sigma Scale * shape[k]
    double ScaleErr = 0.0;    // 0 when the scale was held fixed
    double Bg0 = 0.0, Bg1 = 0.0, Mid = 0.0; // background = Bg0 + Bg1 * (ch - Mid), counts/channel
    double Step = 0.0;        // step under every peak, as a fraction of its height (0 when not fitted)
    double Bg2 = 0.0, HalfSpan = 1.0; // curvature: + Bg2 * ((ch - Mid) / HalfSpan)^2 (0 when not fitted)
    double Deviance = 0.0;    // Poisson deviance at the solution
    int Dof = 0;
    std::vector<FittedPeak> Peaks;

    double BackgroundAt(double ch) const
    {
        const double u = (ch - Mid) / HalfSpan;
        return Bg0 + Bg1 * (ch - Mid) + Bg2 * u * u;
    }
};

struct FitOptions {
    double ScaleMin = 1.0, ScaleMax = 1.0; // the scale is held fixed when ScaleMin >= ScaleMax
    std::span<const double> Shape;         // per peak, empty = 1 for all
    // Empty or hi - lo + 1 expected counts per channel from lo that are added to the model and not
    // fitted: the tails of peaks fitted outside the region, which would otherwise tilt its
    // background and pull the centroids.
    std::span<const double> FixedCounts;
    int BinWidth = 1;                      // channels summed into one fitted bin
    // Each centroid stays within this many of its starting sigmas of its start (0 = anywhere in
    // the region): in a crowded region a free centroid wanders off to a stronger neighbour.
    double Leash = 0.0;
    // Also fit a step under the peaks: small-angle scattering leaves, below every photopeak, a
    // continuum a little higher than above it, smeared like the peak. Its height is one shared
    // fraction (0..MaxStep) of each peak's height, which a straight background cannot follow.
    bool Step = false;
    // Also fit a curvature of the background, kept only when it is significant: over the five
    // or more FWHM a peak's region spans, the continuum is not always straight.
    bool Curved = false;
};

// Fits peaks starting at the given centroids over counts[lo..hi], the scale starting at scale0
// (clamped into its range); centroids stay inside the region. Not Ok when the region has too few
// bins for the parameters or the normal matrix is singular.
GroupFit FitGroup(const int32_t* counts, int lo, int hi, std::span<const double> centroids, double scale0,
                  const FitOptions& options);

// The standard normal cumulative and density at z, from a table (within 4e-9 of the exact values).
void NormalAt(double z, double& phi, double& pdf);
// Bin integral of a unit-area Gaussian over channel ch (ch - 0.5 .. ch + 0.5).
double GaussianBin(double ch, double centroid, double sigma);
// GaussianBin for the channels from..to into out[0..to - from], the same values: each edge
// between two channels is evaluated once.
void GaussianBins(int from, int to, double centroid, double sigma, double* out);

// Counts per channel at ch of the step under a unit-area peak, step being the fraction of its height.
double StepAt(double ch, double centroid, double sigma, double step);

} // namespace mensura
