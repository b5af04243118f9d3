#!/usr/bin/env python3
"""Baseline peak finder for the Mensura quality benchmark: scipy.signal.find_peaks on the raw
counts of each spectrum file, over a grid of prominence thresholds (the benchmark picks the one
with the best F1). Usage: scipy_baseline.py <folder> <count> <est_fwhm_file>
Writes one line per (spectrum, variant, prominence index): "s v p ch ch ch ..."; variant 0 uses
the prominence only, variant 1 also asks for a width of at least half the estimated FWHM."""
import sys

import numpy as np
from scipy.signal import find_peaks

GRID = np.geomspace(3.0, 30000.0, 36)


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    est = [float(v) for v in open(sys.argv[3]).read().split()]
    print("grid " + " ".join(f"{g:.6g}" for g in GRID))
    for s in range(count):
        x = np.fromfile(f"{folder}/spec{s:04d}.bin", dtype="<i4").astype(float)
        for v in (0, 1):
            for p, prom in enumerate(GRID):
                kw = {"prominence": prom}
                if v == 1:
                    kw["width"] = 0.5 * est[s]
                peaks, _ = find_peaks(x, **kw)
                print(f"{s} {v} {p} " + " ".join(str(int(c)) for c in peaks))


if __name__ == "__main__":
    main()
