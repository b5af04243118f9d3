#!/usr/bin/env bash
# Runs the controller on the simulator: installs what is missing, builds (Release, build/demo),
# starts 16 simulated instruments on 127.0.0.2 .. 127.0.0.17 (or sixteen addresses from
# HAL_DEMO_MULTI_ADDRESS; models 1, 2 and 3, four of them MCS), prepares a fresh temporary folder
# (or HAL_DEMO_FOLDER) with their settings files HALMON01..16.INF and a HALMULTI.INF that
# reconnects all 16, and runs the controller there. It reconnects them on its first second;
# Start, Stop and Clear act on all of them; Option > Disp Monitor shows eight of them live in the
# work window, and a double click on one of its panels shows that one in the spectrum window.
# The simulator stops when the controller exits; the temporary folder is removed then, unless
# something was saved in it (the batch save's spectra, ...): then it stays and its path is
# printed. Without a desktop session to show the controller on it says so and ends with 1 before
# the set-up and the build, as scripts/demo.sh does.
#   scripts/demo-multi.sh
#   HAL_DEMO_MULTI_ADDRESS=127.0.0.100 scripts/demo-multi.sh   the instruments on 127.0.0.100 ..
#                                                              127.0.0.115, so two can run at once
#   HAL_USE_BUILD=build/test scripts/demo-multi.sh             the programs of a build folder as
#                                                              they stand (nothing is built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/demo-lib.sh"
# Before the set-up and the build: a demo without a desktop to show it on would end only after them.
check_display halmulti
"$root/scripts/setup.sh"
check_multi_addresses
build_demo "$root"

if [ -n "${HAL_DEMO_FOLDER:-}" ]; then
  work=$HAL_DEMO_FOLDER
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/halmulti-demo.XXXXXX")
  # What the demo puts there, and the settings, marker and job auto-save files the controller
  # writes by itself.
  remove_folder_at_exit "$work" 'HALMON[0-9][0-9].INF' HALMULTI.INF STOPREAD.TMP halmulti.TMP mcasim.log
fi
write_multi_settings "$build/bin/mkinf" "$work" "$(seq -s, 1 16)"
mapfile -t sim_args < <(multi_instruments)
start_simulator "$build/bin/mcasim" "$work/mcasim.log" "${sim_args[@]}"
echo "Controller folder: $work"
cd "$work"
"$build/bin/halmulti" "$@"
