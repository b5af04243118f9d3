#!/usr/bin/env bash
# Takes a screenshot of the running monitor for the README: runs scripts/demo.sh under a virtual
# X server, presses OK on the model question, starts an acquisition with the Start button's key
# (Alt+A), waits while the spectrum builds up, captures the screen and ends the monitor.
#   scripts/screenshot.sh out.png [seconds]
# HAL_SCREENSHOT_LOG names the demo's log (default: a new file in TMPDIR, printed on failure);
# HAL_DEMO_ADDRESS and HAL_JOBS are passed on to the demo (see scripts/demo.sh), so two runs can
# go at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshot.sh out.png [seconds]}")
seconds=${2:-15}
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
# Build first, so the window waits below do not include the build.
HAL_DEMO_BUILD_DIR=${HAL_DEMO_BUILD_DIR:-$root/build/demo}
export HAL_DEMO_BUILD_DIR
cmake -S "$root" -B "$HAL_DEMO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TESTS=OFF >/dev/null
cmake --build "$HAL_DEMO_BUILD_DIR" -j "${HAL_JOBS:-$(nproc)}"
log=$(realpath -m "${HAL_SCREENSHOT_LOG:-$(mktemp "${TMPDIR:-/tmp}/halmon-screenshot.XXXXXX")}")

xvfb-run -a -s "-screen 0 1100x760x24" bash -s "$root" "$out" "$seconds" "$log" <<'INNER'
set -euo pipefail
root=$1 out=$2 seconds=$3 log=$4
"$root/scripts/demo.sh" >"$log" 2>&1 &
demo=$!
find_window() { # name: waits up to 60 s for a window whose title contains it
  for _ in $(seq 600); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2; cat "$log" >&2; return 1
}
sel=$(find_window "Select MCA")
xdotool windowfocus --sync "$sel" key Return
main=$(find_window "Network MCA monitoring program")
sleep 1
xdotool windowfocus --sync "$main" key alt+a
sleep "$seconds"
import -window root "$out"
pid=$(xdotool getwindowpid "$main")
kill -TERM "$pid"
wait "$demo" || true
INNER
echo "Screenshot: $out"
