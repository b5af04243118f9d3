#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test. A full run then builds the tests of the
# link threads (the monitor's periodic read, the shared link worker, the controller's polling and
# commands) and of the calculation library's threads a second time, with ThreadSanitizer, in a
# build of their own.
#   scripts/test.sh            full run
#   scripts/test.sh -R Link    only the tests whose names match (arguments go to ctest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${HAL_BUILD_DIR:-$root/build/test}
jobs=${HAL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_SANITIZE=ON -DHAL_WERROR=ON -DHAL_TESTS=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300 "$@")
if [ $# -eq 0 ] || [ "${HAL_TSAN:-0}" = 1 ]; then
  tsan=${HAL_TSAN_BUILD_DIR:-$build-tsan}
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_TSAN=ON -DHAL_WERROR=ON -DHAL_TESTS=ON >/dev/null
  cmake --build "$tsan" -j "$jobs" --target comdata_reader_tests mensura_test link_worker_tests control_link_tests
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/comdata_reader_tests"
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/mensura_test" --gtest_filter='MensuraParallel.*'
  # The link worker, and the controller's polling, connects and group commands on it.
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/link_worker_tests"
  TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen "$tsan/bin/control_link_tests"
fi
