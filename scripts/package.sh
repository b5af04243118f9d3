#!/usr/bin/env bash
# Builds the Debian package of both programs: installs what is missing, builds in Release
# (build/package), runs `cpack -G DEB`, prints the package's path, then unpacks it into a fresh
# temporary folder and checks that tree and the package's dependencies (scripts/check-install.sh).
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${HAL_PACKAGE_BUILD_DIR:-$root/build/package}
jobs=${HAL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TSAN=OFF -DHAL_TESTS=OFF \
  -DHAL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/*.deb)
echo "Package: $deb"
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/hal-package.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
HAL_MKINF=$build/bin/mkinf HAL_PACKAGE_FILE=$deb "$root/scripts/check-install.sh" "$unpacked"
