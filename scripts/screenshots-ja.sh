#!/usr/bin/env bash
# Screenshots of the monitor in Japanese for the README: runs the demo with the Japanese language
# file under a virtual X server, presses OK on the model question, starts an acquisition, then
# captures the main window (main.png), the natural channel window opened with Space
# (natural-channel.png) and the comment dialog of File > Write (comment.png), and ends the monitor.
#   scripts/screenshots-ja.sh out-folder [seconds]
# HAL_SCREENSHOT_LOG names the demo's log (default: a new file in TMPDIR, printed on failure);
# HAL_DEMO_ADDRESS and HAL_JOBS are passed on to the demo (see scripts/demo.sh), so two runs can
# go at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshots-ja.sh out-folder [seconds]}")
seconds=${2:-10}
mkdir -p "$out"
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
HAL_DEMO_BUILD_DIR=${HAL_DEMO_BUILD_DIR:-$root/build/demo}
export HAL_DEMO_BUILD_DIR HAL_DEMO_LANGUAGE=HALMNJPN.LNG
cmake -S "$root" -B "$HAL_DEMO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TESTS=OFF >/dev/null
cmake --build "$HAL_DEMO_BUILD_DIR" -j "${HAL_JOBS:-$(nproc)}"
log=$(realpath -m "${HAL_SCREENSHOT_LOG:-$(mktemp "${TMPDIR:-/tmp}/halmon-screenshots-ja.XXXXXX")}")

xvfb-run -a -s "-screen 0 1100x760x24" bash -s "$root" "$out" "$seconds" "$log" <<'INNER'
set -euo pipefail
root=$1 out=$2 seconds=$3 log=$4
"$root/scripts/demo.sh" >"$log" 2>&1 &
demo=$!
find_window() { # name: waits up to 60 s for a visible window whose title contains it
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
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
import -window "$main" "$out/main.png"
xdotool windowfocus --sync "$main" key space
nat=$(find_window "Natural Channel")
sleep 0.5
import -window "$nat" "$out/natural-channel.png"
xdotool windowfocus --sync "$main" key space
# File > Write > View spectrum: the comment dialog is the newest visible window.
before=$(xdotool search --onlyvisible --name '.' 2>/dev/null | sort)
xdotool windowfocus --sync "$main" key alt+f w
sleep 0.5
xdotool key Return
for _ in $(seq 100); do
  comment=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '.' 2>/dev/null | sort) | tail -n 1)
  [ -n "$comment" ] && break
  sleep 0.1
done
[ -n "$comment" ] || { echo "no comment dialog" >&2; exit 1; }
sleep 0.5
import -window "$comment" "$out/comment.png"
xdotool key Escape
pid=$(xdotool getwindowpid "$main")
kill -TERM "$pid"
wait "$demo" || true
INNER
echo "Screenshots in $out"
