#!/usr/bin/env bash
# Takes a screenshot of the running monitor for the README: runs the demo (the simulator and the
# monitor in a fresh folder, see scripts/demo.sh) under a virtual X server, presses OK on the
# model question, waits until the monitor has connected, starts an acquisition with the Start
# button's key (Alt+A, again until the simulated instrument has received the start), waits while
# the spectrum builds up, captures the screen and ends the monitor. It fails, saying why, when the
# picture shows no spectrum growing between a capture after a third of the wait and the last.
#   scripts/screenshot.sh out.png [seconds]
# seconds: the acquisition before the capture (default HAL_SCREENSHOT_SECONDS, else 15).
# HAL_SCREENSHOT_LOG names the folder of the logs (default: a new folder in TMPDIR, kept and
# printed on failure); HAL_DEMO_ADDRESS, HAL_USE_BUILD and HAL_JOBS are the demo's (see
# scripts/demo.sh), so two runs can go at once and CI takes the test command's programs;
# HAL_SCREENSHOT_DISPLAY=N runs the virtual X server as display :N (by default the first free one
# from :99), so two runs at once never race for one display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshot.sh out.png [seconds]}")
seconds=${2:-${HAL_SCREENSHOT_SECONDS:-15}}
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
source "$root/scripts/demo-lib.sh"
address=$(loopback_address HAL_DEMO_ADDRESS "${HAL_DEMO_ADDRESS:-127.0.0.2}")
choose_xvfb_display
build_demo "$root"

logs=$(realpath -m "${HAL_SCREENSHOT_LOG:-$(mktemp -d "${TMPDIR:-/tmp}/halmon-screenshot.XXXXXX")}")
mkdir -p "$logs" "$(dirname "$out")"
work=$(mktemp -d "${TMPDIR:-/tmp}/halmon-screenshot.XXXXXX")
at_exit 'rm -rf "$work"'
prepare_monitor_folder "$work" "$address"
start_simulator "$build/bin/mcasim" "$logs/mcasim.log" --verbose --instrument "$address:2"

status=0
QT_QPA_PLATFORM=xcb xvfb-run "${xvfb_display[@]}" -s "-screen 0 1100x760x24" bash -s "$root" "$build/bin/halmon" "$work" "$out" "$seconds" "$logs" \
  <<'INNER' || status=$?
set -euo pipefail
root=$1 program=$2 work=$3 out=$4 seconds=$5 logs=$6
log=$logs/halmon.log simlog=$logs/mcasim.log
source "$root/scripts/shot-lib.sh"
cd "$work"
start_monitor "$program"
read -r early late < <(split_wait "$seconds")
sleep "$early"
import -window root "$logs/early-screen.png"
sleep "$late"
import -window root "$out"
# The main window's part of both pictures (the screen around it is black, as the plot is).
eval "$(xdotool getwindowgeometry --shell "$main")"
for f in "$logs/early-screen.png:$logs/early.png" "$out:$logs/late.png"; do
  convert "${f%%:*}" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "${f#*:}"
done
"$root/scripts/trace-grows.sh" "$logs/early.png" "$logs/late.png"
INNER
if [ "$status" -ne 0 ] || [ ! -s "$out" ]; then
  # A picture that failed its check is not left where the screenshot was asked for (its copy,
  # late.png, is among the logs).
  rm -f "$out"
  echo "No screenshot of a growing spectrum (logs in $logs)" >&2
  exit 1
fi
[ -n "${HAL_SCREENSHOT_LOG:-}" ] || rm -rf "$logs"
echo "Screenshot: $out"
