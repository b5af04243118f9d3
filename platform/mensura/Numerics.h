/*
 * Numerics.h - small dense linear algebra and the weighted polynomial fit shared by the energy
 * fit, the FWHM calibration and the peak fitter. Everything is double precision.
 */
#pragma once

#include <span>
#include <vector>

namespace mensura {

// Solves a * x = b for a square row-major matrix of order n in place (partial pivoting).
// Returns false when the matrix is singular to working precision; x is then unspecified.
bool SolveLinear(std::vector<double>& a, std::vector<double>& b, int n);

// Solves a * x = b for a symmetric matrix with a positive diagonal after scaling it to unit
// diagonal, so parameters of very different magnitude (areas of 1e6 counts beside centroids and
// slopes) do not make it look singular. Same contract as SolveLinear.
bool SolveScaled(std::vector<double>& a, std::vector<double>& b, int n);

// Inverts a symmetric positive matrix of order n (row-major) in place, scaled as SolveScaled;
// false when singular.
bool InvertMatrix(std::vector<double>& a, int n);

// Weighted least-squares polynomial y = c[0] + c[1] x + ... + c[degree] x^degree. The abscissae
// are centred and scaled internally so a fit over channels 0..8191 stays well conditioned. The
// degree is lowered to (distinct abscissae - 1) when there are too few distinct points. Returns the
// degree used, or -1 when fewer than two distinct abscissae (or a non-positive weight sum) exist.
int FitPolynomial(std::span<const double> x, std::span<const double> y, std::span<const double> w,
                  int degree, double coef[3]);

} // namespace mensura
