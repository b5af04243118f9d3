#!/usr/bin/env bash
# Tells whether two captures of the monitor's main window, taken a few seconds apart while it
# acquires, show a spectrum that grew between them. The plot is the window's largest area of the
# plot's background colour (black: thin lines and text of that colour are no area); the trace is
# what is drawn there in the trace colour (lime, the default). The spectrum grew when the later
# capture's plot holds more trace pixels than the earlier one's, or its trace stands higher on
# average (a dot trace can hold fewer pixels as the dots of neighbouring channels rise together).
# Prints what it measured; exits 0 when the later plot holds a trace that grew, else 1.
#   scripts/trace-grows.sh EARLIER.png LATER.png [TRACE-COLOUR]
set -euo pipefail
earlier=${1:?usage: scripts/trace-grows.sh EARLIER.png LATER.png [TRACE-COLOUR]}
later=${2:?usage: scripts/trace-grows.sh EARLIER.png LATER.png [TRACE-COLOUR]}
trace=${3:-#00FF00}
minimum=20 # trace pixels: fewer is no spectrum

# measure PICTURE: prints "PIXELS HEIGHT" of the trace in the plot (HEIGHT: the trace pixels'
# mean height above the plot's bottom edge, in pixels), or fails when there is no plot.
measure() {
  local picture=$1 plot width height
  [ -s "$picture" ] || { echo "$picture: missing or empty" >&2; return 1; }
  # Black pixels in white (the brightest of their channels is 0), everything else black; an
  # opening keeps only areas.
  plot=$(convert "$picture" -alpha off -channel RGB -separate -evaluate-sequence max -threshold 0 -negate \
    -morphology Open Square:6 -format '%@' info: 2>/dev/null)
  width=${plot%%x*}
  height=${plot#*x}
  height=${height%%+*}
  if ! [[ $width =~ ^[0-9]+$ && $height =~ ^[0-9]+$ ]] || ((width < 100 || height < 100)); then
    echo "$picture: no plot found (no black area of 100 x 100 pixels)" >&2
    return 1
  fi
  # Trace pixels in white; the rows averaged into one column, read as text: row, share of trace.
  convert "$picture" -alpha off -crop "$plot" +repage -fill black +opaque "$trace" -fill white -opaque "$trace" \
    -colorspace Gray -scale "1x$height!" -depth 16 txt:- |
    sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p' |
    awk -v w="$width" -v h="$height" '
      { n = $2 / 65535 * w; count += n; sum += n * (h - 1 - $1) }
      END { printf "%d %.1f\n", count + 0.5, (count > 0 ? sum / count : 0) }'
}

read -r p1 h1 < <(measure "$earlier") || exit 1
read -r p2 h2 < <(measure "$later") || exit 1
[ -n "${p1:-}" ] && [ -n "${p2:-}" ] || exit 1
echo "trace in the plot: $p1 pixels at a mean height of $h1 px, then $p2 pixels at $h2 px"
if ((p2 < minimum)); then
  echo "$later: no spectrum in the plot (fewer than $minimum pixels of the trace colour $trace)" >&2
  exit 1
fi
if ((p2 <= p1)) && awk -v a="$h1" -v b="$h2" 'BEGIN { exit !(b <= a + 0.5) }'; then
  echo "$later: the spectrum did not grow since $earlier" >&2
  exit 1
fi
