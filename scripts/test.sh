#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test. A full run then builds the tests of the
# link threads (the shared link worker; the monitor's periodic read, connects, jobs and ROI-MCS
# runs through its windows; the controller's polling and commands), of the file writer thread (the
# controller's batch save and job WRITE included) and of the calculation library's threads a
# second time, with ThreadSanitizer, in a
# build of their own, and starts that build's monitor offscreen against the simulator for a few
# seconds (it must load, start up and end on SIGTERM without a report). Every fuzz target runs over its corpus among the tests (fuzz_*); a full run with clang
# installed also builds them with libFuzzer and gives each a few seconds of new inputs
# (scripts/fuzz.sh).
# Every stage runs, whatever the stages before it gave (a failed test hides nothing of the fuzz
# and ThreadSanitizer stages); the command ends with a summary, one line per stage and its result,
# and fails when any stage failed. ctest's own closing line ("100% tests passed", "N tests failed
# out of M") stays in the output.
#   HAL_TSAN_SMOKE_ADDRESS     loopback address of the smoke run's simulated instrument (default:
#                              the first of 127.0.0.220 .. 127.0.0.254 the simulator can bind,
#                              from one chosen by the process number, so two test commands on one
#                              machine take two)
#   HAL_JOBS                   parallel build jobs, and the tests and fuzz targets run at once
#                              (default: every core)
#   scripts/test.sh            full run
#   scripts/test.sh -R Link    only the tests whose names match (arguments go to ctest)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
source "$root/scripts/demo-lib.sh"
build=${HAL_BUILD_DIR:-$root/build/test}
jobs=${HAL_JOBS:-$(nproc)}
tsan=${HAL_TSAN_BUILD_DIR:-$build-tsan}

names=()
results=()
notes=$(mktemp "${TMPDIR:-/tmp}/hal-test-stage.XXXXXX")
trap 'rm -f "$notes"' EXIT
# stage NAME FUNCTION [ARGS...]: runs the function in a subshell of its own that ends at its first
# failing command, and keeps its result for the summary (a stage may say more with `note`).
# Sets `passed` to 1 or 0.
stage() {
  local name=$1 rc
  shift
  echo "==== test.sh: $name"
  : >"$notes"
  (
    set -e
    "$@"
  )
  rc=$?
  names+=("$name")
  if [ "$rc" -eq 0 ]; then
    results+=("passed")
    passed=1
  else
    results+=("FAILED (exit $rc)$([ -s "$notes" ] && printf ': %s' "$(paste -sd ' ' "$notes")")")
    passed=0
  fi
}
note() { echo "$*" >>"$notes"; }
not_run() { # NAME REASON
  names+=("$1")
  results+=("not run: $2")
}

build_tests() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_SANITIZE=ON -DHAL_WERROR=ON -DHAL_TESTS=ON
  cmake --build "$build" -j "$jobs"
}

run_tests() {
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
}

build_tsan() {
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHAL_TSAN=ON -DHAL_WERROR=ON -DHAL_TESTS=ON >/dev/null
  cmake --build "$tsan" -j "$jobs" --target comdata_reader_tests mensura_test link_worker_tests control_link_tests \
    main_hardening_tests jobcon_window_tests roimcs_window_tests roimcs_run_tests file_writer_tests \
    control_save_tests multi_jobcon_tests halmon mcasim mkinf
}

# Each test binary runs, a failed one is named and the next one still runs.
run_tsan_tests() {
  local plain=halt_on_error=1 qt="halt_on_error=1 suppressions=$root/scripts/tsan-qt.supp"
  failed=()
  tsan_test "$plain" comdata_reader_tests
  # The monitor's windows against the simulator: connects, reads, a job and a ROI-MCS run, with
  # their link calls on the link threads. The tests that start a program are left out (the job
  # step that runs one, and the hard copy test that reads its PDF file back with pdfinfo): Qt
  # starts the child outside the sanitizer's sight, which then reports accesses it cannot order
  # or ends the process for a thread started after the fork.
  tsan_test "$qt" main_hardening_tests
  tsan_test "$qt" roimcs_window_tests
  tsan_test "$qt" jobcon_window_tests --gtest_filter='-*AProgramStep*:*AHardCopyAfterARoiReport*'
  tsan_test "$plain" mensura_test --gtest_filter='MensuraParallel.*'
  # The link worker, and the controller's polling, connects and group commands on it.
  tsan_test "$plain" link_worker_tests
  # The file writer thread, and the ROI-MCS step files handed to it.
  tsan_test "$plain" file_writer_tests
  tsan_test "$qt" roimcs_run_tests
  # The controller's batch saves and job WRITE rows through its windows, their files on the writer.
  tsan_test "$qt" control_save_tests --gtest_filter='BatchSave.*'
  tsan_test "$qt" multi_jobcon_tests --gtest_filter='*Write*'
  tsan_test "$plain" control_link_tests
  if ((${#failed[@]})); then
    note "${failed[*]}"
    return 1
  fi
}
tsan_test() { # TSAN_OPTIONS BINARY [ARGS...]
  local options=$1 binary=$2
  shift 2
  TSAN_OPTIONS=$options QT_QPA_PLATFORM=offscreen "$tsan/bin/$binary" "$@" || failed+=("$binary")
}

# The monitor program itself, offscreen against the simulator for a few seconds.
tsan_smoke() {
  local address rc=0 waited candidates
  smoke=$(mktemp -d "${TMPDIR:-/tmp}/halmon-tsan.XXXXXX")
  sim="" monitor=""
  # (the stage's own shell: what is left running is stopped as it ends)
  trap 'for p in $monitor $sim; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done' EXIT
  # The simulated instrument on an address no other program holds: a test command running beside
  # this one would otherwise serve the monitor, and a simulator that did not bind here would go
  # unnoticed.
  if [ -n "${HAL_TSAN_SMOKE_ADDRESS:-}" ]; then
    candidates=$(loopback_address HAL_TSAN_SMOKE_ADDRESS "$HAL_TSAN_SMOKE_ADDRESS")
  else
    candidates=$(for k in $(seq 0 34); do echo "127.0.0.$((220 + ($$ + k) % 35))"; done)
  fi
  address=""
  for a in $candidates; do
    "$tsan/bin/mcasim" --instrument "$a:2" >"$smoke/mcasim.log" 2>&1 &
    sim=$!
    if simulator_bound "$sim" "$smoke/mcasim.log" 1; then
      address=$a
      break
    fi
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    sim=""
    head -n 3 "$smoke/mcasim.log" >&2
  done
  if [ -z "$address" ]; then
    note "no simulated instrument could bind ($(echo $candidates | cut -d' ' -f1)...); folder $smoke"
    return 1
  fi
  echo "The ThreadSanitizer monitor run's instrument: $address"
  "$tsan/bin/mkinf" "$smoke/HALMON01.INF" "IpAddress=$address" McaModel=2 LinkActive=1 >/dev/null
  cp "$root/data/HALMNLNG.LNG" "$smoke/"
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
  wait "$monitor" || rc=$?
  monitor=""
  if [ "$rc" -ne 0 ] || grep -q "ThreadSanitizer" "$smoke/halmon.err"; then
    cat "$smoke/halmon.err" >&2
    note "the monitor ended with $rc or reported; folder $smoke"
    return 1
  fi
  if ! kill -0 "$sim" 2>/dev/null; then
    cat "$smoke/mcasim.log" >&2
    note "the simulator on $address ended before the monitor; folder $smoke"
    return 1
  fi
  rm -rf "$smoke"
}

stage "build" build_tests
if ((passed)); then
  stage "tests (ctest)" run_tests "$@"
else
  not_run "tests (ctest)" "the build failed"
fi
if [ $# -eq 0 ]; then
  if command -v clang++ >/dev/null; then
    stage "fuzz targets (libFuzzer)" env HAL_FUZZ_BUILD_DIR="${HAL_FUZZ_BUILD_DIR:-$build-fuzz}" HAL_JOBS="$jobs" \
      "$root/scripts/fuzz.sh"
  else
    not_run "fuzz targets (libFuzzer)" "no clang++"
  fi
fi
if [ $# -eq 0 ] || [ "${HAL_TSAN:-0}" = 1 ]; then
  stage "ThreadSanitizer build" build_tsan
  if ((passed)); then
    stage "ThreadSanitizer tests" run_tsan_tests
    stage "ThreadSanitizer monitor run" tsan_smoke
  else
    not_run "ThreadSanitizer tests" "their build failed"
    not_run "ThreadSanitizer monitor run" "its build failed"
  fi
fi

status=0
echo
echo "==== test.sh: summary"
for i in "${!names[@]}"; do
  printf '  %-30s %s\n' "${names[$i]}" "${results[$i]}"
  case ${results[$i]} in FAILED*) status=1 ;; esac
done
exit "$status"
