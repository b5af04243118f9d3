#!/usr/bin/env bash
# Runs the controller on the simulator: installs what is missing, builds (Release, build/demo),
# starts 16 simulated instruments on 127.0.0.2 .. 127.0.0.17 (models 1, 2 and 3, four of them
# MCS), prepares a fresh temporary folder with their settings files HALMON01..16.INF and a
# HALMULTI.INF that reconnects all 16, and runs the controller there. It reconnects them on its
# first second; Start, Stop and Clear act on all of them; Option > Disp Monitor shows eight of them
# live in the work window, and a double click on one of its panels shows that one in the spectrum
# window. The simulator stops when the controller exits.
#   scripts/demo-multi.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/demo-lib.sh"
build_demo "$root"

work=${HAL_DEMO_FOLDER:-$(mktemp -d "${TMPDIR:-/tmp}/halmulti-demo.XXXXXX")}
mkdir -p "$work"
write_multi_settings "$build/bin/mkinf" "$work" "$(seq -s, 1 16)"
mapfile -t sim_args < <(multi_instruments)
start_simulator "$build/bin/mcasim" "$work/mcasim.log" "${sim_args[@]}"
echo "Controller folder: $work"
cd "$work"
"$build/bin/halmulti" "$@"
