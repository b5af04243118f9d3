#!/usr/bin/env bash
# Screenshots of the monitor's windows to be looked at, in English (out/en-96/, out/en-144/) and
# in Japanese (out/ja-96/, out/ja-144/), at 96 and at 144 dpi (QT_FONT_DPI), under a virtual X
# server of 1920 x 1080 against the simulator. Each run starts the monitor in a fresh folder that
# holds a ROI file, an RMC file and a text file, and captures:
#   colorset.png         the main window after Misc > Color Set... > OK (its chrome keeps the
#                        desktop palette; only the plot and the readouts take the view colours)
#   roi-read.png,        the file dialogs of ROI > ROI Read... and ROI Write... (they list the
#   roi-write.png        *.roi file, not the text file)
#   rmc-read.png,        the file dialogs of the ROI-MCS window's File > File Read... and File
#   rmc-write.png        Write... (they list the RMC file)
#   adc.png, screen-adc.png  the main window with Setup > Setup ADC open, and the whole screen
#   datacounts.png, roiinfo.png, copytext.png, cursorjump.png, refresh.png
#                        the small range dialogs of File > Print > Data Counts and Roi Info.,
#                        Edit > Copy Text Data, Run > Curs Jump and Misc > Refresh Interval
#   geometry.txt         each captured window's size, and the main window's with the ADC panel
# Every dialog is closed with Escape, so nothing is written or changed.
#   scripts/screenshots.sh out-folder
# HAL_DEMO_ADDRESS names the simulated instrument's loopback address (default 127.0.0.2) and
# HAL_SCREENSHOT_LOG the folder of the runs' logs (default: a new folder in TMPDIR, removed unless
# a screenshot is missing), so two runs
# can go at once; HAL_SCREENSHOT_DISPLAY=N runs the virtual X server as display :N (by default the
# first free one from :99), so two runs at once never race for one display; HAL_SCREENSHOT_DPI the
# resolutions to take (default "96 144"); HAL_JOBS limits the build jobs, and HAL_USE_BUILD takes
# the programs of a build folder as they stand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshots.sh out-folder}")
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
source "$root/scripts/demo-lib.sh"
address=$(loopback_address HAL_DEMO_ADDRESS "${HAL_DEMO_ADDRESS:-127.0.0.2}")
choose_xvfb_display
build_demo "$root"
logs=$(realpath -m "${HAL_SCREENSHOT_LOG:-$(mktemp -d "${TMPDIR:-/tmp}/halmon-shots.XXXXXX")}")
mkdir -p "$logs"
start_simulator "$build/bin/mcasim" "$logs/mcasim.log" --instrument "$address:2"

shoot() { # language-file locale dpi folder
  local language=$1 locale=$2 dpi=$3 dest=$4
  local work status=0
  work=$(mktemp -d "${TMPDIR:-/tmp}/halmon-shots.XXXXXX")
  mkdir -p "$dest"
  "$build/bin/mkinf" "$work/HALMON01.INF" IpAddress="$address" McaModel=2 LinkActive=1 >/dev/null
  cp "$root/data/$language" "$work/HALMNLNG.LNG"
  # What the file dialogs list: their own files, not the text file.
  printf 'sample\n' >"$work/sample.roi"
  printf 'sample\n' >"$work/trend.RMC"
  printf 'not listed\n' >"$work/notes.txt"
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$locale" QT_FONT_DPI="$dpi" QT_QPA_PLATFORM=xcb \
    xvfb-run "${xvfb_display[@]}" -s "-screen 0 1920x1080x24" \
    bash -s "$build/bin/halmon" "$work" "$dest" "$logs/halmon-$(basename "$dest").log" <<'INNER' || status=$?
set -euo pipefail
program=$1 work=$2 out=$3 log=$4
cd "$work"
"$program" 1 >"$log" 2>&1 &
pid=$!
missing=0
: >"$out/geometry.txt"
find_window() { # name [tenths]: a visible window whose title contains the name
  for _ in $(seq "${2:-600}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2; cat "$log" >&2; return 1
}
visible() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort; }
geometry() { # id name: its size into geometry.txt
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$2 ${WIDTH}x${HEIGHT} at $X,$Y" >>"$out/geometry.txt"
}
# Presses keys on the window (the first key with the window focused, the others one by one, as a
# menu opens), captures the window that appears into the file and closes it with Escape.
capture_new() { # window file keys...
  local window=$1 file=$2 before id=
  shift 2
  before=$(visible)
  xdotool windowfocus --sync "$window" key "$1"
  shift
  for k in "$@"; do
    sleep 0.4
    xdotool key "$k"
  done
  for _ in $(seq 80); do
    id=$(comm -13 <(echo "$before") <(visible) | tail -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "no window for $file" >&2
    missing=1
    return 0
  fi
  sleep 0.8 # the file dialogs fill their list after they show
  import -window "$id" "$out/$file" || { echo "the window of $file went before its capture" >&2; missing=1; return 0; }
  geometry "$id" "$file"
  xdotool windowfocus --sync "$id" key Escape
  sleep 0.5
}
sel=$(find_window "Select MCA")
xdotool windowfocus --sync "$sel" key Return
main=$(find_window "Network MCA monitoring program")
sleep 3 # the start-up connect
# Misc > Color Set... > OK, unchanged.
before=$(visible)
xdotool windowfocus --sync "$main" key alt+m
sleep 0.4
xdotool key s
for _ in $(seq 50); do
  colours=$(comm -13 <(echo "$before") <(visible) | tail -n 1)
  [ -n "$colours" ] && break
  sleep 0.1
done
if [ -n "$colours" ]; then
  sleep 0.5
  import -window "$colours" "$out/colorset-dialog.png" || missing=1
  xdotool windowfocus --sync "$colours" key Return
  sleep 1
  import -window "$main" "$out/colorset.png" || missing=1
  geometry "$main" main
else
  echo "no colour dialog" >&2
  missing=1
fi
capture_new "$main" roi-read.png alt+o r
capture_new "$main" roi-write.png alt+o w
capture_new "$main" datacounts.png alt+f p d
capture_new "$main" roiinfo.png alt+f p r
capture_new "$main" copytext.png alt+e t
capture_new "$main" cursorjump.png alt+r u
capture_new "$main" refresh.png alt+m r
# The ADC panel in place of the ROI group, then closed again.
xdotool windowfocus --sync "$main" key alt+s
sleep 0.4
xdotool key a
sleep 1
import -window "$main" "$out/adc.png" || missing=1
import -window root "$out/screen-adc.png" || missing=1
geometry "$main" main-adc
# The ROI-MCS window's file dialogs. Its title is in the interface's language, which the window
# search cannot match in Japanese: the window is the one that appears.
before=$(visible)
xdotool windowfocus --sync "$main" key alt+m
sleep 0.4
xdotool key d
trend=
for _ in $(seq 50); do
  trend=$(comm -13 <(echo "$before") <(visible) | tail -n 1)
  [ -n "$trend" ] && break
  sleep 0.1
done
if [ -n "$trend" ]; then
  sleep 0.5
  capture_new "$trend" rmc-read.png alt+f r
  capture_new "$trend" rmc-write.png alt+f w
  xdotool windowfocus --sync "$trend" key alt+f
  sleep 0.4
  xdotool key c
else
  missing=1
fi
kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the monitor did not end" >&2
  kill -KILL "$pid"
  missing=1
fi
wait "$pid" || true
exit "$missing"
INNER
  rm -rf "$work"
  return "$status"
}

status=0
for dpi in ${HAL_SCREENSHOT_DPI:-96 144}; do
  shoot HALMNLNG.LNG en_US.UTF-8 "$dpi" "$out/en-$dpi" || status=1
  shoot HALMNJPN.LNG ja_JP.UTF-8 "$dpi" "$out/ja-$dpi" || status=1
done
[ "$status" = 0 ] || { echo "Some screenshots are missing (see above; logs in $logs)" >&2; exit 1; }
[ -n "${HAL_SCREENSHOT_LOG:-}" ] || rm -rf "$logs"
echo "Screenshots in $out/{en,ja}-{96,144}"
