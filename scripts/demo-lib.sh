# Sourced by the demo and screenshot scripts.
#   build_demo ROOT                      sets `build` to the demo build (Release, HAL_DEMO_BUILD_DIR
#                                        or ROOT/build/demo) and builds it
#   start_simulator MCASIM LOG ARGS...   starts the simulator in the background, waits until it
#                                        has bound one line's worth per instrument, and stops it
#                                        when the script exits
#   HAL_JOBS                             parallel build jobs (default: every core)
build_demo() {
  local root=$1
  build=$(realpath -m "${HAL_DEMO_BUILD_DIR:-$root/build/demo}")
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHAL_SANITIZE=OFF -DHAL_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${HAL_JOBS:-$(nproc)}"
}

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

# The controller's sixteen simulated instruments: slot k on 127.0.0.(k + 1); slots 4, 8, 12 and
# 16 MCS instruments of model 3, the others PHA of models 1 and 2 by turns.
#   multi_instruments               prints the simulator's arguments, one per line
#   write_multi_settings MKINF DIR RECONNECT
#                                   HALMON01..16.INF and a HALMULTI.INF that reconnects the
#                                   slots listed in RECONNECT (comma-separated, may be empty)
multi_model() { # slot -> "model mode"
  local k=$1
  if ((k % 4 == 0)); then echo "3 2"; elif ((k % 2)); then echo "1 1"; else echo "2 1"; fi
}
multi_instruments() {
  local k model mode
  for k in $(seq 1 16); do
    read -r model mode < <(multi_model "$k")
    printf -- '--instrument\n127.0.0.%d:%d\n' $((k + 1)) "$model"
  done
}
write_multi_settings() {
  local mkinf=$1 dir=$2 reconnect=$3 k model mode
  for k in $(seq 1 16); do
    read -r model mode < <(multi_model "$k")
    # MCS instruments sweep at 10 ms a channel, so their spectra grow while one looks.
    "$mkinf" "$dir/$(printf 'HALMON%02d.INF' "$k")" IpAddress=127.0.0.$((k + 1)) McaModel="$model" Mode="$mode" \
      McsDwell=1 McsDwellUnit=3
  done
  if [ -n "$reconnect" ]; then
    "$mkinf" --multi "$dir/HALMULTI.INF" Reconnect="$reconnect"
  else
    "$mkinf" --multi "$dir/HALMULTI.INF"
  fi
}
