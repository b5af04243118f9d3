#!/usr/bin/env bash
# Runs the controller on the simulator: installs what is missing, builds (Release, build/demo),
# starts 16 simulated instruments on 127.0.0.2 .. 127.0.0.17 (models 1, 2 and 3, four of them
# MCS), prepares a fresh temporary folder with their settings files HALMON01..16.INF and a
# HALMULTI.INF that reconnects all 16, and runs the controller there. It reconnects them on its
# first second; Start, Stop and Clear act on all of them. The simulator stops when the controller
# exits.
#   scripts/demo-multi.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=$(realpath -m "${HAL_DEMO_BUILD_DIR:-$root/build/demo}")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

work=${HAL_DEMO_FOLDER:-$(mktemp -d "${TMPDIR:-/tmp}/halmulti-demo.XXXXXX")}
mkdir -p "$work"
sim_args=()
for k in $(seq 1 16); do
  address=127.0.0.$((k + 1))
  # Instruments 4, 8, 12 and 16 are MCS instruments (model 3); the others PHA of models 1 and 2.
  if ((k % 4 == 0)); then model=3; mode=2; elif ((k % 2)); then model=1; mode=1; else model=2; mode=1; fi
  sim_args+=(--instrument "$address:$model")
  "$build/bin/mkinf" "$work/$(printf 'HALMON%02d.INF' "$k")" IpAddress="$address" McaModel=$model Mode=$mode
done
"$build/bin/mkinf" --multi "$work/HALMULTI.INF" Reconnect=$(seq -s, 1 16)

source "$root/scripts/simulator.sh"
start_simulator "$build/bin/mcasim" "$work/mcasim.log" "${sim_args[@]}"
echo "Controller folder: $work"
cd "$work"
"$build/bin/halmulti" "$@"
