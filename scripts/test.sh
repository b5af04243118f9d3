#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test.
#   scripts/test.sh            full run
#   scripts/test.sh -R Link    only the tests whose names match (arguments go to ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${HAL_BUILD_DIR:-$root/build/test}
jobs=${HAL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_SANITIZE=ON -DHAL_WERROR=ON -DHAL_TESTS=ON
cmake --build "$build" -j "$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
