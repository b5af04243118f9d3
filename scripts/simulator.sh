# Sourced by the demo scripts: starts the simulator in the background and stops it when the
# script exits.
#   start_simulator MCASIM LOG ARGS...   waits until it has bound one line's worth per instrument
start_simulator() {
  local mcasim=$1 log=$2
  shift 2
  local instruments
  instruments=$(printf '%s\n' "$@" | grep -c '^--instrument$' || true)
  ((instruments > 0)) || instruments=1
  "$mcasim" "$@" >"$log" 2>&1 &
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
  # The simulator prints one line per instrument once it is bound.
  for _ in $(seq 100); do
    kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; echo "mcasim did not start" >&2; exit 1; }
    [ "$(wc -l <"$log")" -ge "$instruments" ] && return 0
    sleep 0.1
  done
}
