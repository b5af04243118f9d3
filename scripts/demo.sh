#!/usr/bin/env bash
# The README's run command: installs what is missing, builds (Release, build/demo), starts the
# simulator with one PHA instrument (model 2) on 127.0.0.2 (or HAL_DEMO_ADDRESS), prepares a
# fresh temporary folder with a settings file that connects to it on start-up and the shipped
# isotope and energy tables, and runs the monitor for instrument 1 there.
# The simulator stops when the monitor exits; the folder is removed then, unless something was
# saved in it (a spectrum, a report, ...): then it stays and its path is printed. At start-up the
# monitor asks which model is attached: press OK. Without a desktop session to show the monitor
# on (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, or an X display that does not answer) it
# says so and ends with 1 before the set-up and the build.
#   scripts/demo.sh
#   HAL_DEMO_LANGUAGE=HALMNJPN.LNG scripts/demo.sh    the same in Japanese (any shipped language file)
#   HAL_DEMO_ADDRESS=127.0.0.5 scripts/demo.sh        the simulated instrument on another loopback
#                                                     address (default 127.0.0.2), so two demos can
#                                                     run at once
#   HAL_USE_BUILD=build/test scripts/demo.sh          the programs of a build folder as they stand
#                                                     (nothing is built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/demo-lib.sh"
# Before the set-up and the build: a demo without a desktop to show it on would end only after them.
check_display halmon
"$root/scripts/setup.sh"
address=$(loopback_address HAL_DEMO_ADDRESS "${HAL_DEMO_ADDRESS:-127.0.0.2}")
build_demo "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/halmon-demo.XXXXXX")
# What the demo puts there, the settings file, the job auto-save and the temporary files the
# monitor writes by itself.
remove_folder_at_exit "$work" HALMON01.INF HALMNLNG.LNG mca.iso std_mix.eng mcasim.log halmon01.TMP \
  ROIMCS.INF roimcs.tmp cliptemp.dat '*Temp.dat' prttemp.dat
prepare_monitor_folder "$work" "$address" "${HAL_DEMO_LANGUAGE:-}"
start_simulator "$build/bin/mcasim" "$work/mcasim.log" --instrument "$address:2"
echo "Monitor folder: $work"
cd "$work"
"$build/bin/halmon" 1
