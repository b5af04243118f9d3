#!/usr/bin/env bash
# Checks an installed tree: every expected file, no run path or text pointing into the source or
# build tree, valid desktop entries, libraries resolved from inside the tree, the package's
# dependencies (what the programs load at run time beyond their linked libraries), and the
# installed programs running offscreen from an empty folder against the installed simulator on
# loopback addresses. Prints one line per failure, ends with "N passed, M failed" and exits 0
# only when nothing failed.
#   scripts/check-install.sh DIR
#     DIR  the installation prefix (DIR/bin/halmon, ...), or a folder holding usr/ (a .deb
#          unpacked with dpkg -x)
#   HAL_MKINF  the build's mkinf, which writes the settings files (default: the first of
#              build/package, build/test and build/demo that has one)
#   HAL_PACKAGE_FILE  the .deb the tree was unpacked from, whose dependencies are checked (a tree
#              laid out by `cmake --install` has none to check)
#   HAL_CHECK_ADDRESS  the first of the two loopback addresses the simulated instruments take
#              (default: one of 127.0.0.100 .. 127.0.0.219 chosen by the process number), so
#              checks can run beside each other and beside the demos
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
package=hal-mca
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR  (an installed tree)" >&2
  exit 2
fi
"$root/scripts/setup.sh"
tree=$(realpath "$1")
[ ! -e "$tree/bin" ] && [ -d "$tree/usr/bin" ] && tree=$tree/usr
mkinf=${HAL_MKINF:-}
if [ -z "$mkinf" ]; then
  for b in package test demo; do
    [ -x "$root/build/$b/bin/mkinf" ] && { mkinf=$root/build/$b/bin/mkinf; break; }
  done
fi
[ -n "$mkinf" ] && mkinf=$(realpath -m "$mkinf") # the checks run in other folders
# The build tree the settings tool comes from is one of the trees nothing may point into.
build_tree=""
[ -n "$mkinf" ] && build_tree=$(realpath -m "$(dirname "$mkinf")/..")

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
# check WHAT COMMAND...: passes when COMMAND succeeds.
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then pass; else fail "$what"; fi
}

work=""
home=""
logs=$(mktemp -d "${TMPDIR:-/tmp}/hal-check-logs.XXXXXX")
pids=()
summary() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work" "$home" "$logs"
  echo "$passed passed, $failed failed"
}
trap summary EXIT
finish() {
  trap - EXIT
  summary
  [ "$failed" -eq 0 ]
  exit
}

# ---- the files ------------------------------------------------------------------------------
libdir=lib/$package
datadir=share/$package
for f in bin/halmon bin/halmulti bin/mcasim "$libdir/launch"; do
  check "$f is missing or not executable" test -x "$tree/$f" -a -f "$tree/$f"
done
extra=$(find "$tree/bin" -mindepth 1 -maxdepth 1 ! -name halmon ! -name halmulti ! -name mcasim 2>/dev/null)
check "bin/ holds more than the three programs: $(echo $extra)" test -z "$extra"
for lib in halnet sondar mensura wexbrin; do
  soname=lib$lib.so.1
  check "$libdir/$soname is not a link to the library" test -L "$tree/$libdir/$soname" -a -f "$tree/$libdir/$soname"
  check "$libdir/$soname does not carry its so-name" \
    bash -c "readelf -d '$tree/$libdir/$soname' | grep -q 'Library soname: \[$soname\]'"
done
for f in include/$package/halnet.h share/doc/$package/README share/doc/$package/copyright \
         share/doc/$package/changelog.Debian.gz \
         $datadir/HALMNLNG.LNG $datadir/HALMNUSA.LNG $datadir/HALMNJPN.LNG $datadir/mca.iso $datadir/std_mix.eng \
         share/applications/halmon.desktop share/applications/halmulti.desktop \
         share/icons/hicolor/scalable/apps/halmon.svg share/icons/hicolor/scalable/apps/halmulti.svg; do
  check "$f is missing or empty" test -s "$tree/$f"
done

check "share/doc/$package/copyright is not in Debian's machine-readable form" \
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$tree/share/doc/$package/copyright"
check "share/doc/$package/changelog.Debian.gz does not read as a changelog of $package" \
  bash -c "gzip -dc '$tree/share/doc/$package/changelog.Debian.gz' | head -n 1 | grep -q '^$package ('"

# ---- nothing points into the source or build tree ---------------------------------------------
mapfile -t elves < <(find "$tree" -type f -exec sh -c 'head -c 4 "$1" | grep -q "^.ELF"' _ {} \; -print)
check "no program or library found to inspect" test "${#elves[@]}" -ge 7
outside() { # PATHS...: fails when one lies in the source or the build tree
  local p
  for p in "$@"; do
    case "$p" in "$root"|"$root"/*) return 1 ;; esac
    [ -n "$build_tree" ] && case "$p" in "$build_tree"|"$build_tree"/*) return 1 ;; esac
  done
  return 0
}
for f in "${elves[@]}"; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p' | tr ':' ' ')
  # shellcheck disable=SC2086
  check "${f#"$tree"/} has a run path into the source or build tree: $runpath" outside $runpath
done
for p in halmon halmulti; do
  check "bin/$p does not find its libraries through \$ORIGIN/../$libdir" \
    bash -c "readelf -d '$tree/bin/$p' | grep -Fq '[\$ORIGIN/../$libdir]'"
done
mapfile -t texts < <(printf '%s\n' "$tree/$libdir/launch" "$tree"/share/applications/*.desktop)
names_no_tree() { # FILE
  ! grep -Fq "$root" "$1" && { [ -z "$build_tree" ] || ! grep -Fq "$build_tree" "$1"; }
}
for f in "${texts[@]}"; do
  check "${f#"$tree"/} names the source or build tree" names_no_tree "$f"
done

# ---- desktop entries --------------------------------------------------------------------------
for p in halmon halmulti; do
  entry=$tree/share/applications/$p.desktop
  check "$p.desktop is refused by desktop-file-validate: $(desktop-file-validate "$entry" 2>&1 | head -3)" \
    desktop-file-validate "$entry"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  launcher=$(sed -E 's/^"([^"]*)".*/\1/; t; s/ .*//' <<<"$exec_line") # first word, maybe quoted
  prefix=${launcher%"/$libdir/launch"}
  # The launcher below the prefix the tree was installed for (/usr for the package).
  starts_launcher() { [ "$prefix" != "$launcher" ] && [[ $tree == *"$prefix" ]] && [[ $exec_line == *" $p" ]]; }
  check "$p.desktop does not start the tree's launcher: $exec_line" starts_launcher
  check "$p.desktop names no installed icon" test -s "$tree/share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$entry").svg"
done

# ---- libraries resolve from inside the tree ---------------------------------------------------
for f in "${elves[@]}"; do
  out=$(env -u LD_LIBRARY_PATH ldd "$f" 2>&1)
  missing=$(grep 'not found' <<<"$out" | tr -s ' \t' ' ')
  check "${f#"$tree"/}: ldd leaves libraries unresolved:$missing" test -z "$missing"
done
# Each of the project's libraries a program needs (the link library always) comes from the tree.
for p in halmon halmulti; do
  out=$(env -u LD_LIBRARY_PATH ldd "$tree/bin/$p" 2>&1)
  check "bin/$p does not need libhalnet" grep -q 'libhalnet\.so\.1 ' <<<"$out"
  for lib in halnet sondar mensura wexbrin; do
    grep -q "lib$lib\.so\.1 " <<<"$out" || continue
    where=$(sed -n "s/^[[:space:]]*lib$lib\.so\.1 => \([^ ]*\).*/\1/p" <<<"$out")
    check "bin/$p takes lib$lib from '$where', not from $libdir" \
      test "$(realpath -m "${where:-/none}")" = "$(realpath -m "$tree/$libdir/lib$lib.so.1")"
  done
done

# ---- the package's dependencies -------------------------------------------------------------------
# Qt loads the platform plugin that opens the windows at run time, where dpkg-shlibdeps cannot see
# it: the package must name the package that ships the X11 one here, or a system that installs no
# recommended packages may have none.
depends=""
if [ -n "${HAL_PACKAGE_FILE:-}" ]; then
  depends=$(dpkg-deb -f "$HAL_PACKAGE_FILE" Depends 2>/dev/null)
  check "$HAL_PACKAGE_FILE has no Depends field" test -n "$depends"
fi
if [ -n "$depends" ]; then
  plugin_owner=$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | sed -n '1s/[:,].*//p')
  check "no installed package ships Qt's X11 platform plugin (libqxcb.so)" test -n "$plugin_owner"
  names_dependency() { tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (:].*//' | grep -qx "$1"; }
  check "the package does not depend on $plugin_owner, which ships Qt's X11 platform plugin: Depends: $depends" \
    names_dependency "$plugin_owner"
  twice=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (:].*//' | sort | uniq -d | tr '\n' ' ')
  check "Depends names a package more than once ($twice): $depends" test -z "$twice"
fi

# ---- the programs run from an empty folder ----------------------------------------------------
if [ -z "$mkinf" ] || [ ! -x "$mkinf" ]; then
  fail "no mkinf to write the settings files (set HAL_MKINF)"
  finish
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/hal-check-work.XXXXXX")
home=$(mktemp -d "${TMPDIR:-/tmp}/hal-check-home.XXXXXX")
case "$work" in "$root"/*) fail "the empty folder $work lies in the source tree"; finish ;; esac
# Two instruments on loopback addresses of their own, so the check runs beside the demos: the
# controller's slots 2 and 3. Instrument 1 has no settings file: the monitor started for it
# writes one with its defaults before it asks which model is attached (a question nobody answers
# here, so it never connects).
first=${HAL_CHECK_ADDRESS:-127.0.0.$((100 + ($$ % 60) * 2))}
if ! [[ $first =~ ^127\.([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || ((BASH_REMATCH[3] > 253)); then
  fail "HAL_CHECK_ADDRESS=$first is not a loopback address followed by a second one (127.x.y.z, z at most 253)"
  finish
fi
a1=$first
a2=${first%.*}.$((${first##*.} + 1))
"$mkinf" "$logs/HALMON02.INF" IpAddress="$a1" McaModel=2 Mode=1 >/dev/null &&
  "$mkinf" "$logs/HALMON03.INF" IpAddress="$a2" McaModel=2 Mode=1 >/dev/null &&
  "$mkinf" --multi "$logs/HALMULTI.INF" Reconnect=2,3 >/dev/null ||
  { fail "mkinf could not write the settings files"; finish; }
cp "$logs"/*.INF "$work/"

export QT_QPA_PLATFORM=offscreen HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run ASAN_OPTIONS=detect_leaks=0
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset LD_LIBRARY_PATH
cd "$work" || exit 1

"$tree/bin/mcasim" --verbose --instrument "$a1:2" --instrument "$a2:2" >"$logs/mcasim.log" 2>&1 &
sim=$!
pids+=("$sim")
# The waits below end as soon as what they wait for has come; their limits are those a busy
# machine meets (the programs here may be sanitizer builds, each slowed further by strace).
for _ in $(seq 300); do
  [ "$(grep -c 'instrument' "$logs/mcasim.log")" -ge 2 ] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
serves_two() { kill -0 "$sim" && [ "$(grep -c instrument "$logs/mcasim.log")" -ge 2 ]; }
check "the installed mcasim does not serve two instruments: $(head -3 "$logs/mcasim.log")" serves_two

tracers=()
# What the tracer records of the programs: writes, renames, removals and opens of files and folders.
trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,link,linkat,symlink,symlinkat,truncate
# traced PROGRAM ARGS...: starts the installed program under strace and sets `pid` to the
# program's own process.
traced() {
  local name=$1
  strace -f -qq -o "$logs/$name.strace" -e trace="$trace" "$tree/bin/$name" "${@:2}" >"$logs/$name.out" 2>&1 &
  local tracer=$!
  pids+=("$tracer")
  tracers+=("$tracer")
  pid=""
  for _ in $(seq 600); do
    pid=$(pgrep -P "$tracer" | head -1)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] && pids+=("$pid")
  check "the process of $name under strace was not found within 60 s" test -n "$pid"
}
traced halmulti
multi=$pid
block_request() { grep -qF "mcasim: $1 <- \$R" "$logs/mcasim.log"; } # N: instrument N was asked for a block
for _ in $(seq 600); do
  block_request 1 && block_request 2 && break
  sleep 0.1
done
for n in 1 2; do
  check "halmulti sent no block request to instrument $n within 60 s" block_request "$n"
done

traced halmon 1
monitor=$pid
language=""
for _ in $(seq 600); do
  language=$(grep -o "openat([^\"]*\"[^\"]*/HALMN[A-Z]*\.LNG\", O_RDONLY[^=]*= [0-9][0-9]*" "$logs/halmon.strace" 2>/dev/null |
             sed -n 's/^[^"]*"\([^"]*\)".*/\1/p' | head -1)
  [ -n "$language" ] && break
  sleep 0.1
done
check "halmon opened no language file from $datadir/ (opened: '$language')" \
  test "$(realpath -m "${language:-/none}")" = "$(realpath "$tree/$datadir")/HALMNLNG.LNG"
sleep 2
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A signal ends either program within 2 s. A busy machine is allowed the time it takes here and
# now to start and end the same programs doing nothing (--version): the larger of the two, in ms.
# Not under the tracer, which slows the loading of their libraries, not their end.
idle_run_ms() {
  local p start took most=0
  for p in halmon halmulti; do
    start=$(now_ms)
    "$tree/bin/$p" --version >/dev/null 2>&1
    took=$(($(now_ms) - start))
    ((took > most)) && most=$took
  done
  echo "$most"
}
signalled=$(now_ms)
for p in "halmulti $multi" "halmon $monitor"; do
  read -r name id <<<"$p"
  check "$name is not running when the check ends it: $(tail -3 "$logs/$name.out" | tr '\n' ' ')" kill -0 "$id"
  kill -TERM "$id" 2>/dev/null
done
running() { kill -0 "$multi" 2>/dev/null || kill -0 "$monitor" 2>/dev/null; }
# Waited for until they end; 60 s is only the bound of a wait for a program that hangs.
for _ in $(seq 1200); do
  running || break
  sleep 0.05
done
ended_after=$(($(now_ms) - signalled))
check "the programs did not end within 60 s of SIGTERM" eval '! running'
if ! running && ((ended_after > 2000)); then
  idle=$(idle_run_ms)
  check "the programs ended $ended_after ms after SIGTERM: more than 2 s and the $idle ms they take here to start and end doing nothing" \
    test "$ended_after" -le $((2000 + idle))
fi
# What is still running under a tracer (a program whose process was not found) is ended here,
# by its tracer's process number, so the check never waits for it.
for t in "${tracers[@]}"; do
  pkill -KILL -P "$t" 2>/dev/null || true
done
wait "${tracers[@]}" 2>/dev/null

check "halmon did not write HALMON01.INF of 1,024 bytes in its folder" test "$(stat -c %s "$work/HALMON01.INF" 2>&1)" = 1024

# Every file or folder the programs made, changed or removed lies in the empty folder.
written=$(cat "$logs"/halmon.strace "$logs"/halmulti.strace 2>/dev/null |
  grep -v ' = -1 ' |
  grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(|mkdir|rename|unlink|link\(|linkat|symlink|truncate' |
  grep -o '"[^"]*"' | tr -d '"' | sort -u |
  while read -r p; do
    case "$p" in /dev/*|/proc/*) continue ;; /*) ;; *) p=$work/$p ;; esac
    case "$(realpath -m "$p")/" in "$(realpath "$work")"/*) ;; *) echo "$p" ;; esac
  done)
check "the programs wrote outside their folder: $(echo $written)" test -z "$written"

# The desktop entries' launcher starts a program in the per-user folder (here one the check
# prepared, with a controller settings file that reconnects nothing).
shared=$home/xdg/$package
mkdir -p "$shared" && "$mkinf" --multi "$shared/HALMULTI.INF" >/dev/null
XDG_DATA_HOME=$home/xdg "$tree/$libdir/launch" halmulti >"$logs/launch.out" 2>&1 &
launched=$!
pids+=("$launched")
for _ in $(seq 300); do
  [ "$(readlink "/proc/$launched/exe")" = "$(realpath "$tree/bin/halmulti")" ] && break
  sleep 0.1
done
in_shared_folder() {
  [ "$(readlink "/proc/$launched/exe")" = "$(realpath "$tree/bin/halmulti")" ] &&
    [ "$(readlink "/proc/$launched/cwd")" = "$(realpath "$shared")" ]
}
check "the launcher did not start halmulti in $shared: $(head -3 "$logs/launch.out")" in_shared_folder
kill -TERM "$launched" 2>/dev/null
wait "$launched" 2>/dev/null
finish
