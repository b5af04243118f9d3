#!/usr/bin/env bash
# The fuzz targets with clang's libFuzzer (tests/fuzz): builds them against the project's own
# libraries, compiled for fuzzing in a build folder of their own, then runs each over its corpus
# and for a few seconds of new inputs. A target that no longer builds,
# or one whose checks fail on an input, fails the command; the input that failed is kept in the
# folder printed. The corpus in the repository is only read: what libFuzzer finds goes to a
# temporary folder, removed at the end.
#   scripts/fuzz.sh [seconds]     seconds of new inputs per target (default HAL_FUZZ_SECONDS, else 4)
#   HAL_FUZZ_BUILD_DIR            build folder (default build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${HAL_FUZZ_SECONDS:-4}}
build=${HAL_FUZZ_BUILD_DIR:-$root/build/fuzz}
jobs=${HAL_JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A folder configured from tests/fuzz alone, as this script once did, is configured afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHAL_TESTS=OFF -DHAL_FUZZ_LIBFUZZER=ON "${launcher[@]}" >/dev/null
# One target per corpus folder; only they and the libraries they need are built.
targets=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
work=$(mktemp -d "${TMPDIR:-/tmp}/hal-fuzz.XXXXXX")
# One target: its log and what it found stay in the temporary folder; its status in a file.
fuzz_target() {
  local target=$1 corpus=$2
  mkdir -p "$work/$target/new" "$work/$target/crash"
  # -max_len: the largest file a reader takes whole (a 8192-channel spectrum file), and more.
  if (cd "$work/$target/crash" && ASAN_OPTIONS=detect_leaks=0 "$build/bin/$target" -max_total_time="$seconds" \
      -max_len=40000 -timeout=25 -rss_limit_mb=2048 -print_final_stats=0 "$work/$target/new" "$corpus" \
      >"$work/$target.log" 2>&1); then
    echo ok >"$work/$target.status"
  else
    echo failed >"$work/$target.status"
  fi
}
# The targets side by side, as many at once as there are jobs.
running=0
for corpus in "$root"/tests/fuzz/corpus/*/; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$(basename "$corpus")" "$corpus" &
  running=$((running + 1))
done
wait
failed=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  if [ "$(cat "$work/$target.status" 2>/dev/null)" != ok ]; then
    tail -n 40 "$work/$target.log" >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (logs and the inputs that failed in $work)" >&2
  exit 1
fi
rm -rf "$work"
echo "Fuzz targets: each ran over its corpus and $seconds s of new inputs"
