# Sourced by the monitor's screenshot scripts inside their virtual X server. Uses `log` (the
# monitor's output, shown when a window does not come) and `simlog` (the simulator's log, written
# with --verbose so that it lists every datagram the instrument received).
#   find_window NAME [TENTHS]     prints the first visible window whose title contains NAME,
#                                 waiting up to TENTHS tenths of a second (default 600)
#   visible_windows               prints the visible windows' ids, sorted
#   new_window BEFORE [TENTHS]    prints the newest visible window not in the list BEFORE (a
#                                 window whose title is in the interface's language is found so)
#   start_acquisition WINDOW      presses Start (Alt+A) until the monitor, once connected, has sent
#                                 the start to the simulated instrument
#   start_monitor PROGRAM         starts the monitor for instrument 1 in the current folder (ended
#                                 with SIGTERM when the shell exits), answers the model question
#                                 with OK, sets `main` to its main window and starts an acquisition
#   split_wait SECONDS            prints a third of SECONDS and the rest: the waits before the
#                                 early and the late capture
#   HAL_SCREENSHOT_CONNECT        seconds to wait for the connect and for the start (default 60)

find_window() {
  local id
  for _ in $(seq "${2:-600}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$1'" >&2
  cat "$log" >&2
  return 1
}

visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort; }

new_window() {
  local id
  for _ in $(seq "${2:-100}"); do
    id=$(comm -13 <(echo "$1") <(visible_windows) | tail -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# While the monitor connects, Start is disabled and a key pressed is lost; the state part of the
# status bar cannot be read from here, so Start is pressed until the instrument hears the start's
# first command (the clear mode, "$m"), and then the start itself ("$G;") is waited for.
start_acquisition() {
  local window=$1 limit=${HAL_SCREENSHOT_CONNECT:-60} begun=$SECONDS before
  heard() { grep -cF -- "<- $1" "$simlog" || true; }
  until [ "$(heard '$G;')" -gt 0 ]; do
    if ((SECONDS - begun > limit)); then
      echo "the simulated instrument was not started within $limit s" >&2
      cat "$log" >&2
      return 1
    fi
    before=$(heard '$m')
    xdotool windowfocus --sync "$window" key alt+a
    for _ in $(seq 10); do
      [ "$(heard '$m')" -gt "$before" ] && break
      sleep 0.1
    done
    if [ "$(heard '$m')" -gt "$before" ]; then
      while [ "$(heard '$G;')" -eq 0 ] && ((SECONDS - begun <= limit)); do
        sleep 0.1
      done
    fi
  done
}

start_monitor() {
  local sel
  "$1" 1 >"$log" 2>&1 &
  pid=$!
  trap 'kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
  sel=$(find_window "Select MCA") || return 1
  xdotool windowfocus --sync "$sel" key Return
  main=$(find_window "Network MCA monitoring program") || return 1
  start_acquisition "$main"
}

split_wait() { awk -v s="$1" 'BEGIN { print s / 3, s - s / 3 }'; }
