#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test. A full run then builds the tests of the
# link threads (the shared link worker; the monitor's periodic read, connects, jobs and ROI-MCS
# runs through its windows; the controller's polling and commands), of the file writer thread (the
# controller's batch save and job WRITE included) and of the calculation library's threads a
# second time, with ThreadSanitizer, in a
# build of their own, and starts that build's monitor offscreen against the simulator for a few
# seconds (it must load, start up and end on SIGTERM without a report). Every fuzz target runs over
# its corpus among the tests (fuzz_*); a full run with clang installed also builds them with
# libFuzzer and gives each a few seconds of new inputs (scripts/fuzz.sh).
#   HAL_TSAN_SMOKE_ADDRESS     loopback address of the smoke run's simulated instrument (127.0.0.57)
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
if [ $# -eq 0 ] && command -v clang++ >/dev/null; then
  HAL_FUZZ_BUILD_DIR=${HAL_FUZZ_BUILD_DIR:-$build-fuzz} HAL_JOBS=$jobs "$root/scripts/fuzz.sh"
fi
if [ $# -eq 0 ] || [ "${HAL_TSAN:-0}" = 1 ]; then
  tsan=${HAL_TSAN_BUILD_DIR:-$build-tsan}
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_TSAN=ON -DHAL_WERROR=ON -DHAL_TESTS=ON >/dev/null
  cmake --build "$tsan" -j "$jobs" --target comdata_reader_tests mensura_test link_worker_tests control_link_tests \
    main_hardening_tests jobcon_window_tests roimcs_window_tests roimcs_run_tests file_writer_tests \
    control_save_tests multi_jobcon_tests halmon mcasim mkinf
  TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen "$tsan/bin/comdata_reader_tests"
  # The monitor's windows against the simulator: connects, reads, a job and a ROI-MCS run, with
  # their link calls on the link threads. The job step that starts a program is left out: Qt
  # starts the child outside the sanitizer's sight, which then reports accesses it cannot order.
  qt_tsan="halt_on_error=1 suppressions=$root/scripts/tsan-qt.supp"
  for t in main_hardening_tests roimcs_window_tests; do
    TSAN_OPTIONS=$qt_tsan QT_QPA_PLATFORM=offscreen "$tsan/bin/$t"
  done
  TSAN_OPTIONS=$qt_tsan QT_QPA_PLATFORM=offscreen "$tsan/bin/jobcon_window_tests" --gtest_filter='-*AProgramStep*'
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/mensura_test" --gtest_filter='MensuraParallel.*'
  # The link worker, and the controller's polling, connects and group commands on it.
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/link_worker_tests"
  # The file writer thread, and the ROI-MCS step files handed to it.
  TSAN_OPTIONS=halt_on_error=1 "$tsan/bin/file_writer_tests"
  TSAN_OPTIONS=$qt_tsan QT_QPA_PLATFORM=offscreen "$tsan/bin/roimcs_run_tests"
  # The controller's batch saves and job WRITE rows through its windows, their files on the writer.
  TSAN_OPTIONS=$qt_tsan QT_QPA_PLATFORM=offscreen "$tsan/bin/control_save_tests" --gtest_filter='BatchSave.*'
  TSAN_OPTIONS=$qt_tsan QT_QPA_PLATFORM=offscreen "$tsan/bin/multi_jobcon_tests" --gtest_filter='*Write*'
  TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen "$tsan/bin/control_link_tests"
  # The monitor program itself, offscreen against the simulator for a few seconds.
  smoke=$(mktemp -d "${TMPDIR:-/tmp}/halmon-tsan.XXXXXX")
  address=${HAL_TSAN_SMOKE_ADDRESS:-127.0.0.57}
  "$tsan/bin/mkinf" "$smoke/HALMON01.INF" "IpAddress=$address" McaModel=2 LinkActive=1 >/dev/null
  cp "$root/data/HALMNLNG.LNG" "$smoke/"
  "$tsan/bin/mcasim" --instrument "$address:2" >"$smoke/mcasim.log" 2>&1 &
  sim=$!
  (cd "$smoke" && TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$root/scripts/tsan-qt.supp" \
    QT_QPA_PLATFORM=offscreen \
    exec "$tsan/bin/halmon" 1 2>"$smoke/halmon.err") &
  monitor=$!
  # A slow start on a busy machine is waited for: until the monitor catches SIGTERM (its
  # termination handler, installed as its window is made), then it runs a few seconds more.
  catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) && [ -n "$mask" ] &&
      (((16#$mask >> 14) & 1))
  }
  waited=0
  until catches_sigterm "$monitor" || ! kill -0 "$monitor" 2>/dev/null || [ "$waited" -ge 1800 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 3
  kill -TERM "$monitor" 2>/dev/null || true
  rc=0
  wait "$monitor" || rc=$?
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  if [ "$rc" -ne 0 ] || grep -q "ThreadSanitizer" "$smoke/halmon.err"; then
    cat "$smoke/halmon.err" >&2
    echo "The ThreadSanitizer build of halmon ended with $rc or reported (see above); its folder: $smoke" >&2
    exit 1
  fi
  rm -rf "$smoke"
fi
