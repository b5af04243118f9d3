/*
 * PeakFit.h - Poisson maximum-likelihood fit of a group of Gaussian peaks (one shared width) on
 * a straight background, over a channel region. Channel contents are bin integrals of the
 * Gaussian, so narrow peaks keep their true width. The fit is Fisher scoring with
 * Levenberg-Marquardt damping; the covariance is the inverse Fisher matrix at the solution.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mensura {

struct FittedPeak {
    double Centroid = 0.0;    // channels
    double CentroidErr = 0.0;
    double Area = 0.0;        // counts of the whole Gaussian
    double AreaErr = 0.0;
};

struct GroupFit {
    bool Ok = false;
    int Lo = 0, Hi = 0;       // region fitted, inclusive
    double Sigma = 0.0;       // shared Gaussian sigma, channels
    double Bg0 = 0.0, Bg1 = 0.0, Mid = 0.0; // background = Bg0 + Bg1 * (ch - Mid), counts/channel
    double Deviance = 0.0;    // Poisson deviance at the solution
    int Dof = 0;
    std::vector<FittedPeak> Peaks;

    double BackgroundAt(double ch) const { return Bg0 + Bg1 * (ch - Mid); }
};

// Fits peaks starting at the given centroids over counts[lo..hi]. The width starts at sigma0 and
// is kept within sigmaMin..sigmaMax (held fixed when sigmaMin >= sigmaMax); centroids stay inside the region. Not Ok when the region has
// too few channels for the parameters or the normal matrix is singular. fixedCounts, when not
// empty, holds hi - lo + 1 expected counts per channel from lo that are added to the model and
// not fitted: the tails of peaks fitted outside the region, which would otherwise tilt its
// background and pull the centroids.
GroupFit FitGroup(const int32_t* counts, int lo, int hi, std::span<const double> centroids,
                  double sigma0, double sigmaMin, double sigmaMax, std::span<const double> fixedCounts = {});

// Bin integral of a unit-area Gaussian over channel ch (ch - 0.5 .. ch + 0.5).
double GaussianBin(double ch, double centroid, double sigma);

} // namespace mensura
