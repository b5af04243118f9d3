#!/usr/bin/env bash
# Screenshots of the controller for the README, in English (out/en/) and in Japanese (out/ja/):
# runs the controller under a virtual X server against sixteen simulated instruments, in a fresh
# folder whose settings reconnect instruments 2..16 at start-up; once they are connected it
# double-clicks lamp 1 and captures the "Check Connect" window while that connect runs
# (netcheck.png), opens the about box from its menu (about.png), the job window from Option >
# Jobcon... (jobcon.png, closed again from its File menu), the comment and save-path grids of
# File > Set File Comment and Set File Path (setcomment.png, setpath.png) and the name question
# of File > Quick Save Files (savename.png), each closed with Escape, starts the instruments and
# captures the control window with its sixteen lamps lit (control.png), opens the work window on
# instruments 1..8 and 9..16 (work1-8.png, work9-16.png), the spectrum
# window from a double click on a work-window panel for a PHA and an MCS instrument, linear and
# logarithmic (spectrum-pha-log.png, spectrum-pha-lin.png, spectrum-mcs-log.png,
# spectrum-mcs-lin.png, closed again from its File menu), captures the status panel of Option > Disp
# Status Panel (statuspanel.png), its Ref. Interval dialog (refreshinterval.png), the Net Trafic
# dialog of Shift+F12 (nettrafic.png) and the exit question of File > Exit (exit.png), and
# answers it with OK. English runs under an English locale with the default font,
# Japanese under LANG=ja_JP.UTF-8, where the desktop's font choice gives the Japanese font the
# set-up installs.
#   scripts/screenshots-multi.sh out-folder
# A window that does not come, or goes before its capture, is said and the other pictures are
# still taken; the command fails at the end when a picture is missing.
# HAL_DEMO_MULTI_ADDRESS (the first of the sixteen instruments' loopback addresses, default
# 127.0.0.2), HAL_USE_BUILD and HAL_JOBS are the controller demo's (see scripts/demo-multi.sh);
# HAL_SCREENSHOT_DISPLAY=N runs the virtual X server as display :N (by default the first free one
# from :99), so two runs at once never race for one display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/screenshots-multi.sh out-folder}")
"$root/scripts/setup.sh" xvfb xauth xdotool imagemagick
source "$root/scripts/demo-lib.sh"
check_multi_addresses
choose_xvfb_display
build_demo "$root"

simlog=$(mktemp "${TMPDIR:-/tmp}/halmulti-shots-sim.XXXXXX")
at_exit 'rm -f "$simlog"'
mapfile -t sim_args < <(multi_instruments)
start_simulator "$build/bin/mcasim" "$simlog" "${sim_args[@]}"

pictures=(netcheck about setcomment setpath savename jobcon control work1-8 work9-16 spectrum-pha-log
  spectrum-pha-lin spectrum-mcs-log spectrum-mcs-lin statuspanel refreshinterval nettrafic exit)
shoot() { # language locale
  local lang=$1 locale=$2
  local work p
  work=$(mktemp -d "${TMPDIR:-/tmp}/halmulti-shots.XXXXXX")
  mkdir -p "$out/$lang"
  for p in "${pictures[@]}"; do rm -f "$out/$lang/$p.png"; done
  write_multi_settings "$build/bin/mkinf" "$work" "$(seq -s, 2 16)" >/dev/null
  local status=0
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$locale" QT_QPA_PLATFORM=xcb \
    xvfb-run "${xvfb_display[@]}" -s "-screen 0 1280x1024x24" \
    bash -s "$build/bin/halmulti" "$work" "$out/$lang" <<'INNER' || status=$?
# No -e: a window that does not come, or goes before its capture, is said and the next picture is
# still taken; the pictures are counted at the end.
set -uo pipefail
program=$1 work=$2 out=$3
log=$work/halmulti.log
cd "$work" || exit 1
"$program" >"$log" 2>&1 &
pid=$!
find_window() { # name [tenths]: a visible window whose title is exactly the name (a pattern)
  for _ in $(seq "${2:-600}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2; cat "$log" >&2; return 1
}
grab() { # id file: the window into the file
  import -window "$1" "$out/$2" 2>>"$log" || { echo "the window of $2 went before its capture" >&2; missing=1; return 1; }
}
capture() { # name file key: captures the window that appears, then closes it with the key
  local id
  if id=$(find_window "$1" 50); then
    sleep 0.3
    grab "$id" "$2"
    xdotool windowfocus --sync "$id" key "$3"
  else
    missing=1
  fi
}
# The Option menu, opened by its Alt letter as a user would.
option_menu() {
  xdotool windowfocus --sync "$main" key alt+o
  sleep 0.3
}
missing=0
main=$(find_window HALMULTI) || exit 1
# Instruments 2..16 reconnect in the first seconds (at least one ping and 500 ms each) while
# the Check Connect window shows.
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Check Connect$' >/dev/null 2>&1 && break
  sleep 0.1
done
for _ in $(seq 400); do
  xdotool search --onlyvisible --name '^Check Connect$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 1
# Lamp 1: the first of the four rows above the status bar (sizes at 96 dpi).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 22 $((HEIGHT - 120)) click --repeat 2 --delay 60 1
if check=$(find_window "Check Connect" 50); then
  sleep 0.2
  grab "$check" "netcheck.png"
else
  missing=1
fi
# A connect that fails says so in a message box; a connected lamp turns teal.
for _ in $(seq 80); do
  xdotool search --onlyvisible --name '^Check Connect$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
if box=$(xdotool search --onlyvisible --name '^Network connect$' 2>/dev/null | head -n 1) && [ -n "$box" ]; then
  xdotool windowfocus --sync "$box" key Return
fi
xdotool windowfocus --sync "$main" key alt+a
sleep 0.3
xdotool key a
about=$(find_window "About Program Information") || missing=1
if [ -n "${about:-}" ]; then
  sleep 0.3
  grab "$about" "about.png"
  xdotool windowfocus --sync "$about" key Return
fi
# File > Set File Comment (c) and Set File Path (p): the grids, closed with Escape.
for item in c:setcomment:"Setup File Comment" p:setpath:"Setup Save File Path"; do
  key=${item%%:*} rest=${item#*:}
  shot=${rest%%:*} title=${rest#*:}
  xdotool windowfocus --sync "$main" key alt+f
  sleep 0.3
  xdotool key "$key"
  if grid=$(find_window "$title" 50); then
    sleep 0.3
    grab "$grid" "$shot.png"
    xdotool windowfocus --sync "$grid" key Escape
  else
    missing=1
  fi
done
# File > Quick Save Files (q): the name question comes about 3 s later (one step each 500 ms);
# Escape cancels the save.
xdotool windowfocus --sync "$main" key alt+f
sleep 0.3
xdotool key q
if ask=$(find_window "Input Box" 100); then
  sleep 0.3
  grab "$ask" "savename.png"
  xdotool windowfocus --sync "$ask" key Escape
else
  missing=1
fi
sleep 0.3
option_menu
xdotool key j
if jobcon=$(find_window Jobcon 50); then
  sleep 0.3
  grab "$jobcon" "jobcon.png"
  xdotool windowfocus --sync "$jobcon" key alt+f
  sleep 0.3
  xdotool key c
else
  missing=1
fi
sleep 0.3
# Start all instruments, then the work window on instruments 1..8 (work1-8.png) and, relabelled,
# on 9..16 (work9-16.png), after a few seconds of acquisition and polling.
xdotool windowfocus --sync "$main" key alt+s
# The polling reads the sixteen 4096-channel memories one block a tick: the first full pass
# of all sixteen, each at the reading interval of 48 ms, takes up to a minute.
sleep 70
# The control window with its sixteen lamps lit, before the work window covers part of it.
grab "$main" "control.png"
option_menu
xdotool key 1
if work=$(find_window "Multi Diplay" 50); then
  sleep 3
  grab "$work" "work1-8.png"
  option_menu
  xdotool key 9
  sleep 3
  grab "$work" "work9-16.png"
  # The spectrum window: a double click on panel 1 (instrument 9, PHA) opens it, a double click
  # on panel 4 (instrument 12, MCS) shows that instrument in it; F8 switches the vertical scale
  # between logarithmic (the settings' default) and linear, and back (the scale is shared by
  # every instrument). The panels lie in
  # two rows of four below the information box and above the status bar.
  eval "$(xdotool getwindowgeometry --shell "$work")"
  row1=$((40 + (HEIGHT - 64) / 4))
  for item in 1:pha 4:mcs; do
    panel=${item%%:*} kind=${item#*:}
    xdotool mousemove --window "$work" $((WIDTH * (2 * panel - 1) / 8)) "$row1" click --repeat 2 --delay 60 1
    if spectrum=$(find_window "Network MCA monitoring program.*" 50); then
      sleep 2
      grab "$spectrum" "spectrum-$kind-log.png"
      xdotool windowfocus --sync "$spectrum" key F8
      sleep 2
      grab "$spectrum" "spectrum-$kind-lin.png"
      xdotool windowfocus --sync "$spectrum" key F8
      sleep 0.3
    else
      missing=1
    fi
  done
  if [ -n "${spectrum:-}" ]; then
    xdotool windowfocus --sync "$spectrum" key alt+f
    sleep 0.3
    xdotool key c
    sleep 0.3
  fi
else
  missing=1
fi
option_menu
xdotool key d
if panel=$(find_window "Connect Network MCA Status" 50); then
  sleep 1.5 # a tick of the one-second refresh
  grab "$panel" "statuspanel.png"
  xdotool windowfocus --sync "$panel" key alt+o
  sleep 0.3
  xdotool key i
  capture "Set refresh interval" refreshinterval.png Escape
  sleep 0.3
  xdotool windowfocus --sync "$panel" key alt+o
  sleep 0.3
  xdotool key c
else
  missing=1
fi
sleep 0.3
# The window acts when F12 is let go with Shift still held.
xdotool windowfocus --sync "$main" keydown shift key F12 keyup shift
# The title ends in Japanese: its ASCII beginning is searched for.
capture "Net Trafic.*" nettrafic.png Escape
sleep 0.3
# File > Exit asks before the controller ends; OK ends it. The question is the window that
# appears (its Japanese title is not searched for by name).
before=$(xdotool search --onlyvisible --name '.' 2>/dev/null | sort)
xdotool windowfocus --sync "$main" key alt+f
sleep 0.3
xdotool key x
ask=
for _ in $(seq 50); do
  ask=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '.' 2>/dev/null | sort) | tail -n 1)
  [ -n "$ask" ] && break
  sleep 0.1
done
if [ -n "$ask" ]; then
  sleep 0.3
  grab "$ask" "exit.png"
  xdotool windowfocus --sync "$ask" key Return
else
  missing=1
  kill -TERM "$pid"
fi
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the controller did not end" >&2
  kill -KILL "$pid"
  missing=1
fi
wait "$pid" || missing=1
exit "$missing"
INNER
  rm -rf "$work"
  for p in "${pictures[@]}"; do
    [ -s "$out/$lang/$p.png" ] || { echo "missing: $out/$lang/$p.png" >&2; status=1; }
  done
  return "$status"
}

status=0
shoot en en_US.UTF-8 || status=1
shoot ja ja_JP.UTF-8 || status=1
[ "$status" = 0 ] || { echo "Some screenshots are missing (see above)" >&2; exit 1; }
echo "Screenshots in $out/en and $out/ja"
