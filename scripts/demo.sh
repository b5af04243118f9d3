#!/usr/bin/env bash
# The README's run command: installs what is missing, builds (Release, build/demo), starts the
# simulator with one PHA instrument (model 2) on 127.0.0.2 (or HAL_DEMO_ADDRESS), prepares a fresh temporary folder with
# a settings file that connects to it on start-up and the shipped isotope and energy tables, and
# runs the monitor for instrument 1 there.
# The simulator stops when the monitor exits. At start-up the monitor asks which model is
# attached: press OK.
#   scripts/demo.sh
#   HAL_DEMO_LANGUAGE=HALMNJPN.LNG scripts/demo.sh    the same in Japanese (any shipped language file)
#   HAL_DEMO_ADDRESS=127.0.0.5 scripts/demo.sh        the simulated instrument on another loopback
#                                                     address (default 127.0.0.2), so two demos can
#                                                     run at once
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/demo-lib.sh"
build_demo "$root"

work=$(mktemp -d "${TMPDIR:-/tmp}/halmon-demo.XXXXXX")
address=${HAL_DEMO_ADDRESS:-127.0.0.2}
case $address in
  127.*) ;;
  *) echo "HAL_DEMO_ADDRESS must be a loopback address (127.x.y.z): the simulator serves only those" >&2; exit 2 ;;
esac
"$build/bin/mkinf" "$work/HALMON01.INF" IpAddress="$address" McaModel=2 LinkActive=1
# The peak search reads the shipped isotope and energy tables from the start folder.
cp "$build/data/mca.iso" "$build/data/std_mix.eng" "$work/"
# The monitor takes the language file it finds first in its folder.
if [ -n "${HAL_DEMO_LANGUAGE:-}" ]; then
  cp "$root/data/$HAL_DEMO_LANGUAGE" "$work/HALMNLNG.LNG"
fi

start_simulator "$build/bin/mcasim" "$work/mcasim.log" --instrument "$address:2"
echo "Monitor folder: $work"
cd "$work"
"$build/bin/halmon" 1
