# Sourced by the demo and screenshot scripts.
#   build_demo ROOT                      sets `build` to the programs' build folder and builds it:
#                                        the demo build (Release, HAL_DEMO_BUILD_DIR or
#                                        ROOT/build/demo); with HAL_USE_BUILD, that folder as it
#                                        stands (e.g. build/test, which the test command built),
#                                        building nothing
#   at_exit COMMAND                      runs COMMAND (a string for eval) when the script exits,
#                                        before the commands given before it
#   start_simulator MCASIM LOG ARGS...   starts the simulator in the background, waits until it
#                                        has bound one line's worth per instrument, and stops it
#                                        when the script exits; ends the script when it does not
#                                        bind (an address another program holds, ...)
#   simulator_bound PID LOG COUNT        waits until the simulator PID has written COUNT
#                                        instrument lines to LOG, its addresses bound (0); 1 when
#                                        it ended first (LOG says why) or has not within 60 s
#   check_display PROGRAM                ends the script (1) when there is no desktop session for
#                                        PROGRAM's windows: nothing of DISPLAY, WAYLAND_DISPLAY and
#                                        QT_QPA_PLATFORM set, or X11 to be used with no DISPLAY or
#                                        one that does not answer (looked at first, so no build is
#                                        waited for in vain)
#   choose_xvfb_display                  sets `xvfb_display` to xvfb-run's display options: the
#                                        display number HAL_SCREENSHOT_DISPLAY (ends the script
#                                        when another X server has it), else the first free one
#                                        from :99
#   loopback_address NAME VALUE          prints VALUE, or exits 2 when it is not a loopback address
#   prepare_monitor_folder DIR ADDRESS [LANGUAGE]
#                                        a start folder for instrument 1: its settings file
#                                        (a Quissa on ADDRESS, connected at start-up), the
#                                        shipped isotope and energy tables, and the language
#                                        file data/LANGUAGE as the one the monitor takes first
#   HAL_JOBS                             parallel build jobs (default: every core)
build_demo() {
  local root=$1 p
  if [ -n "${HAL_USE_BUILD:-}" ]; then
    build=$(realpath -m "$HAL_USE_BUILD")
    for p in bin/halmon bin/halmulti bin/mcasim bin/mkinf data/mca.iso data/std_mix.eng; do
      [ -e "$build/$p" ] || { echo "HAL_USE_BUILD=$HAL_USE_BUILD holds no $p: build it first" >&2; exit 1; }
    done
    return 0
  fi
  build=$(realpath -m "${HAL_DEMO_BUILD_DIR:-$root/build/demo}")
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${HAL_JOBS:-$(nproc)}"
}

exit_commands=()
at_exit() {
  exit_commands=("$1" "${exit_commands[@]}")
  trap 'for c in "${exit_commands[@]}"; do eval "$c"; done' EXIT
}

start_simulator() {
  local mcasim=$1 log=$2
  shift 2
  local instruments
  instruments=$(printf '%s\n' "$@" | grep -c '^--instrument$' || true)
  ((instruments > 0)) || instruments=1
  "$mcasim" "$@" >"$log" 2>&1 &
  sim=$!
  at_exit 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true'
  simulator_bound "$sim" "$log" "$instruments" || { cat "$log" >&2; echo "mcasim did not start" >&2; exit 1; }
}

# The simulator prints one line per instrument once it is bound, and ends at once when a bind fails.
simulator_bound() {
  local pid=$1 log=$2 count=$3
  for _ in $(seq 600); do
    [ "$(grep -c '^mcasim: instrument' "$log" 2>/dev/null)" -ge "$count" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A first look, before anything is built, as the programs look before their first window: the
# platforms Qt would try (those QT_QPA_PLATFORM lists, else X11, after Wayland in a Wayland
# session) and, for X11, whether the display answers (with xdpyinfo, when it is installed
# already). Other platforms are not judged here: the programs say precisely what is wrong.
check_display() {
  local program=$1 platforms name problems=()
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "$program needs a desktop session to open its windows, and none is set: start this on a" >&2
    echo "desktop (DISPLAY or WAYLAND_DISPLAY set), or name a Qt platform in QT_QPA_PLATFORM." >&2
    exit 1
  fi
  if [ -n "${QT_QPA_PLATFORM:-}" ]; then
    platforms=${QT_QPA_PLATFORM//;/ }
  else
    platforms=xcb
    [ "${XDG_SESSION_TYPE:-}" != wayland ] || platforms="wayland xcb"
  fi
  for name in $platforms; do
    name=${name%%:*}
    if [ "${name,,}" != xcb ]; then
      return 0
    elif [ -z "${DISPLAY:-}" ]; then
      problems+=("X11 (the Qt platform \"xcb\") needs DISPLAY, which is not set")
    elif command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
      problems+=("the X display DISPLAY=$DISPLAY does not answer (a display that was closed, or an ssh session's forwarding that has ended)")
    else
      return 0
    fi
  done
  ((${#problems[@]})) || return 0
  echo "$program cannot open its windows: ${problems[0]}." >&2
  echo "Start this on a desktop, or name an installed Qt platform in QT_QPA_PLATFORM." >&2
  exit 1
}

choose_xvfb_display() {
  local n=${HAL_SCREENSHOT_DISPLAY:-}
  xvfb_display=(-a)
  [ -n "$n" ] || return 0
  n=${n#:}
  if ! [[ $n =~ ^[0-9]+$ ]]; then
    echo "HAL_SCREENSHOT_DISPLAY=$HAL_SCREENSHOT_DISPLAY is not a display number (such as 120 or :120)" >&2
    exit 2
  fi
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
    echo "HAL_SCREENSHOT_DISPLAY=$HAL_SCREENSHOT_DISPLAY: display :$n is taken by another X server" >&2
    exit 1
  fi
  xvfb_display=(-n "$n")
}

loopback_address() {
  case $2 in
    127.*) echo "$2" ;;
    *) echo "$1 must be a loopback address (127.x.y.z): the simulator serves only those" >&2; exit 2 ;;
  esac
}

prepare_monitor_folder() {
  local dir=$1 address=$2 language=${3:-}
  "$build/bin/mkinf" "$dir/HALMON01.INF" IpAddress="$address" McaModel=2 LinkActive=1 >/dev/null
  # The peak search reads the shipped isotope and energy tables from the start folder.
  cp "$build/data/mca.iso" "$build/data/std_mix.eng" "$dir/"
  # The monitor takes the language file it finds first in its folder.
  if [ -n "$language" ]; then
    cp "$(dirname "${BASH_SOURCE[0]}")/../data/$language" "$dir/HALMNLNG.LNG"
  fi
}

# The controller's sixteen simulated instruments: slot k on the k-th loopback address from
# HAL_DEMO_MULTI_ADDRESS (default 127.0.0.2, so 127.0.0.2 .. 127.0.0.17); slots 4, 8, 12 and 16
# MCS instruments of model 3, the others PHA of models 1 and 2 by turns.
#   check_multi_addresses           exits 2 when HAL_DEMO_MULTI_ADDRESS leaves no room for sixteen
#   multi_address K                 prints slot K's address
#   multi_instruments               prints the simulator's arguments, one per line
#   write_multi_settings MKINF DIR RECONNECT
#                                   HALMON01..16.INF and a HALMULTI.INF that reconnects the
#                                   slots listed in RECONNECT (comma-separated, may be empty)
check_multi_addresses() { multi_address 1 >/dev/null; }
multi_address() {
  local first last
  first=$(loopback_address HAL_DEMO_MULTI_ADDRESS "${HAL_DEMO_MULTI_ADDRESS:-127.0.0.2}") || exit 2
  last=${first##*.}
  if ! [[ $last =~ ^[0-9]+$ ]] || ((last < 1 || last + 15 > 254)); then
    echo "HAL_DEMO_MULTI_ADDRESS=$first leaves no room for sixteen addresses (its last number must be 1..239)" >&2
    exit 2
  fi
  echo "${first%.*}.$((last + $1 - 1))"
}
multi_model() { # slot -> "model mode"
  local k=$1
  if ((k % 4 == 0)); then echo "3 2"; elif ((k % 2)); then echo "1 1"; else echo "2 1"; fi
}
multi_instruments() {
  local k model mode
  for k in $(seq 1 16); do
    read -r model mode < <(multi_model "$k")
    printf -- '--instrument\n%s:%d\n' "$(multi_address "$k")" "$model"
  done
}
write_multi_settings() {
  local mkinf=$1 dir=$2 reconnect=$3 k model mode
  for k in $(seq 1 16); do
    read -r model mode < <(multi_model "$k")
    # MCS instruments sweep at 10 ms a channel, so their spectra grow while one looks.
    "$mkinf" "$dir/$(printf 'HALMON%02d.INF' "$k")" IpAddress="$(multi_address "$k")" McaModel="$model" Mode="$mode" \
      McsDwell=1 McsDwellUnit=3
  done
  if [ -n "$reconnect" ]; then
    "$mkinf" --multi "$dir/HALMULTI.INF" Reconnect="$reconnect"
  else
    "$mkinf" --multi "$dir/HALMULTI.INF"
  fi
}

# remove_folder_at_exit DIR PATTERNS...: when the script exits, DIR goes if it holds nothing but
# files named by the glob PATTERNS (what the demo put there and what the programs write by
# themselves); anything else (a spectrum, a report, a folder a user saved there) keeps the whole
# folder, and the script says where it is.
remove_folder_at_exit() {
  demo_folder=$1
  shift
  demo_own=("$@")
  at_exit tidy_demo_folder
}
tidy_demo_folder() {
  local path name pattern own
  local kept=()
  [ -d "$demo_folder" ] || return 0
  while IFS= read -r -d '' path; do
    name=${path##*/}
    own=0
    for pattern in "${demo_own[@]}"; do
      # shellcheck disable=SC2053
      if [[ -f $path && $name == $pattern ]]; then own=1; break; fi
    done
    ((own)) || kept+=("$name")
  done < <(find "$demo_folder" -mindepth 1 -maxdepth 1 -print0)
  if ((${#kept[@]})); then
    echo "The demo's folder stays for what was saved in it (${kept[*]}): $demo_folder" >&2
  else
    rm -rf "$demo_folder"
  fi
}
