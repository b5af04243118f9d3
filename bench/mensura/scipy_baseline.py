#!/usr/bin/env python3
"""Baseline peak finder for the Mensura quality benchmark: scipy.signal.find_peaks on each
spectrum after the Anscombe transform (2 sqrt(x + 3/8), Poisson noise of unit variance) and a
Gaussian smoothing at the true local width (sigma of the peak, piecewise over 256-channel blocks),
over a grid of prominence thresholds in units of that noise. The benchmark picks the prominence
with the best F1 on a separate tuning set and reports it on the test set.
Usage: scipy_baseline.py <folder>, the folder holding list.txt (one line per spectrum: name and
the true FWHM in channels at 17 evenly spaced channels) and <name>.bin (8192 little-endian int32).
Writes one line per (spectrum, variant, prominence index): "name v p ch ch ch ..."; variant 0 uses
the prominence only, variant 1 also asks for a width of at least half the local FWHM."""
import sys

import numpy as np
from scipy.ndimage import gaussian_filter1d
from scipy.signal import find_peaks

GRID = np.geomspace(0.02, 20.0, 36)
BLOCK = 256


def smooth(x, knots):
    a = 2.0 * np.sqrt(np.maximum(x, 0.0) + 0.375)
    at = np.linspace(0, len(x) - 1, len(knots))
    out = np.empty_like(a)
    for lo in range(0, len(x), BLOCK):
        sigma = float(np.interp(lo + BLOCK / 2, at, knots)) / 2.3548
        out[lo:lo + BLOCK] = gaussian_filter1d(a, max(sigma, 0.5), mode="nearest")[lo:lo + BLOCK]
    return out


def main():
    folder = sys.argv[1]
    print("grid " + " ".join(f"{g:.6g}" for g in GRID))
    for line in open(f"{folder}/list.txt"):
        fields = line.split()
        if not fields:
            continue
        name, knots = fields[0], [float(v) for v in fields[1:]]
        x = np.fromfile(f"{folder}/{name}.bin", dtype="<i4").astype(float)
        y = smooth(x, knots)
        at = np.linspace(0, len(x) - 1, len(knots))
        for v in (0, 1):
            for p, prom in enumerate(GRID):
                peaks, props = find_peaks(y, prominence=prom, width=0 if v == 1 else None)
                if v == 1:
                    local = np.interp(peaks, at, knots)
                    peaks = peaks[props["widths"] >= 0.5 * local]
                print(f"{name} {v} {p} " + " ".join(str(int(c)) for c in peaks))


if __name__ == "__main__":
    main()
