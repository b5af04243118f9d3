#!/usr/bin/env bash
# Screenshots of the monitor in Japanese for the README: runs the demo with the Japanese language
# file under a virtual X server, presses OK on the model question, waits until the monitor has
# connected, starts an acquisition (Alt+A, again until the simulated instrument has received the
# start), then captures the main window (main.png), the natural channel window opened with Space
# (natural-channel.png) and the comment dialog of File > Write (comment.png), and ends the
# monitor. Windows whose titles are in Japanese are found as the window that appears. It fails,
# saying why, when a picture is missing or the main window shows no spectrum growing between a
# capture after a third of the wait and main.png.
#   scripts/screenshots-ja.sh out-folder [seconds]
# seconds: the acquisition before the captures (default HAL_SCREENSHOT_SECONDS, else 10).
# HAL_SCREENSHOT_LOG names the folder of the logs (default: a new folder in TMPDIR, kept and
# printed on failure); HAL_DEMO_ADDRESS, HAL_USE_BUILD and HAL_JOBS are the demo's (see
# scripts/demo.sh), so two runs can go at once and CI takes the test command's programs;
# HAL_SCREENSHOT_DISPLAY=N runs the virtual X server as display :N (by default the first free one
# from :99), so two runs at once never race for one display. A main.png that shows no growing
# spectrum is not left in out-folder (it goes to the logs), and a window that does not come is
# said while the other pictures are still taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshots-ja.sh out-folder [seconds]}")
seconds=${2:-${HAL_SCREENSHOT_SECONDS:-10}}
mkdir -p "$out"
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
source "$root/scripts/demo-lib.sh"
address=$(loopback_address HAL_DEMO_ADDRESS "${HAL_DEMO_ADDRESS:-127.0.0.2}")
choose_xvfb_display
build_demo "$root"

logs=$(realpath -m "${HAL_SCREENSHOT_LOG:-$(mktemp -d "${TMPDIR:-/tmp}/halmon-screenshots-ja.XXXXXX")}")
mkdir -p "$logs"
work=$(mktemp -d "${TMPDIR:-/tmp}/halmon-screenshots-ja.XXXXXX")
at_exit 'rm -rf "$work"'
prepare_monitor_folder "$work" "$address" HALMNJPN.LNG
start_simulator "$build/bin/mcasim" "$logs/mcasim.log" --verbose --instrument "$address:2"
rm -f "$out/main.png" "$out/natural-channel.png" "$out/comment.png"

status=0
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run "${xvfb_display[@]}" -s "-screen 0 1100x760x24" bash -s "$root" "$build/bin/halmon" "$work" "$out" "$seconds" "$logs" <<'INNER' || status=$?
# No -e: a window that does not come, or goes before its capture, is said and the next picture is
# still taken.
set -uo pipefail
root=$1 program=$2 work=$3 out=$4 seconds=$5 logs=$6
log=$logs/halmon.log simlog=$logs/mcasim.log
source "$root/scripts/shot-lib.sh"
cd "$work" || exit 1
missing=0
start_monitor "$program" || exit 1
read -r early late < <(split_wait "$seconds")
sleep "$early"
import -window "$main" "$logs/early.png"
sleep "$late"
import -window "$main" "$out/main.png"
# A main window that shows no growing spectrum is no picture for the README: it is kept among the
# logs only.
if ! "$root/scripts/trace-grows.sh" "$logs/early.png" "$out/main.png"; then
  [ -e "$out/main.png" ] && mv "$out/main.png" "$logs/main.png"
  echo "main.png shows no growing spectrum: moved to $logs" >&2
  missing=1
fi
# Space opens the natural channel window, Space again closes it.
before=$(visible_windows)
xdotool windowfocus --sync "$main" key space
if nat=$(new_window "$before"); then
  sleep 0.5
  import -window "$nat" "$out/natural-channel.png" || missing=1
else
  echo "no natural channel window" >&2
  missing=1
fi
xdotool windowfocus --sync "$main" key space
sleep 0.3
# File > Write > View spectrum: the comment dialog is the window that appears. A key that comes
# before its menu has opened is lost on a busy machine: the menus are closed and the keys given
# again, one step at a time, until the dialog shows.
before=$(visible_windows)
comment=
for pause in 0.3 0.6 1 2 3; do
  xdotool windowfocus --sync "$main" key alt+f
  sleep "$pause"
  xdotool key w
  sleep "$pause"
  xdotool key Return
  comment=$(new_window "$before" 100) && break
  xdotool key Escape Escape Escape
  sleep "$pause"
done
if [ -n "$comment" ]; then
  sleep 0.5
  import -window "$comment" "$out/comment.png" || missing=1
  xdotool windowfocus --sync "$comment" key Escape
else
  echo "no comment dialog" >&2
  missing=1
fi
exit "$missing"
INNER
for f in main.png natural-channel.png comment.png; do
  [ -s "$out/$f" ] || { echo "missing: $out/$f" >&2; status=1; }
done
if [ "$status" -ne 0 ]; then
  echo "Some screenshots are missing or show no growing spectrum (logs in $logs)" >&2
  exit 1
fi
[ -n "${HAL_SCREENSHOT_LOG:-}" ] || rm -rf "$logs"
echo "Screenshots in $out"
