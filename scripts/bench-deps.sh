#!/usr/bin/env bash
# Installs what the hand-run benchmarks need beyond the build: Debian's SciPy and NumPy, the
# baseline of the calculation library's quality benchmark (bench/mensura), and QCustomPlot, the
# baseline of the spectrum view benchmark (bench/monitor).
set -euo pipefail
exec "$(dirname "$0")/setup.sh" python3 python3-numpy python3-scipy libqcustomplot-dev
