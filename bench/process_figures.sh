#!/usr/bin/env bash
# Process-level figures of the real game window (build/morvax) beside its floor, the smallest
# SDL program drawing through the window surface (bench/surface_sdl), and bare SDL's GL renderer
# (bench/bare_sdl), under one private Xvfb, the game at scale 2: start-up
# to the first frame on the screen (median of several starts), CPU while idle, peak resident
# memory, threads, the time from an injected key to its frame, the CPU of a fixed number of
# cursor moves, and the game's CPU over an action round while moves are clicked. Last, the
# game's view held at the pulse floor in a real window (bench/floor_window) beside the floor
# program painting three cells a pulse, and the peak memory of the game and of the window-surface
# program at scales 1 to 4 (<output>/scales.txt). Asserts nothing.
#
# Usage: bench/process_figures.sh [build directory] [output directory]
#   build directory: default $MORVAX_BUILD or build/; output: default <build>/bench/process
# Each program's figures land in <output>/<program>.txt as name=value lines, one start-up time
# a line in <output>/<program>.starts; a summary is printed.
# Environment: MORVAX_IDLE_SECONDS (30), MORVAX_ACTION_SECONDS (30), MORVAX_LATENCY_TRIES (41),
# MORVAX_MOVES (300), MORVAX_STARTS (5), MORVAX_PRESENT (passed on to the game).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-${MORVAX_BUILD:-$ROOT/build}}"
BUILD="$(cd "$BUILD" && pwd)"
OUT="${2:-$BUILD/bench/process}"
IDLE_SECONDS="${MORVAX_IDLE_SECONDS:-30}"
ACTION_SECONDS="${MORVAX_ACTION_SECONDS:-30}"
LATENCY_TRIES="${MORVAX_LATENCY_TRIES:-41}"
MOVES="${MORVAX_MOVES:-300}"
STARTS="${MORVAX_STARTS:-11}"

GAME="$BUILD/morvax"
BARE="$BUILD/bench/bare_sdl"
SURFACE="$BUILD/bench/surface_sdl"
PROBE="$BUILD/bench/xprobe"
FLOOR="$BUILD/bench/floor_window"
WITH_XVFB="$BUILD/tests/support/with_xvfb"
for program in "$GAME" "$BARE" "$SURFACE" "$PROBE" "$FLOOR" "$WITH_XVFB"; do
  if [ ! -x "$program" ]; then
    echo "process_figures: $program is not built" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "process_figures: Xvfb is not installed" >&2; exit 1; }

# The whole script runs again under a private Xvfb, the tests' own, which picks a free display
# number, as large as a 4K screen so that a window at scale 4 fits. The game draws at scale 2
# (said outright, whatever the desktop around says), at the screen's own pixels; the
# window-surface floor scales its frame by 2, nearest neighbour, to the same size; bare SDL's
# window stays 321 x 321.
if [ -z "${MORVAX_PROCESS_FIGURES_DISPLAY:-}" ]; then
  exec env MORVAX_PROCESS_FIGURES_DISPLAY=1 MORVAX_SCALE=2 "$WITH_XVFB" --screen 3840x2160x24 -- \
    bash "${BASH_SOURCE[0]}" "$BUILD" "$OUT"
fi

mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The game runs from a folder of its own, so that its score file lands there.
mkdir -p "$WORK/game"
cp "$GAME" "$WORK/game/morvax"

# probe NAME READY PROGRAM: start-ups first (short runs), then one long session.
probe() {
  local name="$1" ready="$2" program="$3"
  local extra=()
  [ "$ready" = title ] && extra=(--action "$ACTION_SECONDS")
  : >"$OUT/$name.starts"
  local i
  for i in $(seq "$STARTS"); do
    (cd "$WORK" && "$PROBE" --ready "$ready" --idle 0 -- "$program") >"$WORK/start.txt" \
      2>"$WORK/start.err" || { cat "$WORK/start.err" >&2; return 1; }
    awk -F= '$1 == "first_frame_ms" { print $2 }' "$WORK/start.txt" >>"$OUT/$name.starts"
  done
  (cd "$WORK" && "$PROBE" --ready "$ready" --idle "$IDLE_SECONDS" --latency "$LATENCY_TRIES" \
    --moves "$MOVES" "${extra[@]}" -- "$program") 2>"$WORK/session.err" | grep '=' >"$OUT/$name.txt" \
    || { cat "$WORK/session.err" >&2; return 1; }
  sort -n "$OUT/$name.starts" | awk '{ v[NR] = $1 } END {
    printf "first_frame_median_ms=%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  }' >>"$OUT/$name.txt"
}

probe surface_sdl white "$SURFACE"
probe bare_sdl white "$BARE"
probe morvax title "$WORK/game/morvax"

# After the probes, so that it shares the server with none of their figures. It runs from a
# folder of its own, as the game does, since the game's view settles in its program's folder.
mkdir -p "$WORK/floor"
cp "$FLOOR" "$WORK/floor/floor_window"
timeout 120 "$WORK/floor/floor_window" >"$OUT/floor_window.txt" 2>"$WORK/floor.err" \
  || { cat "$WORK/floor.err" >&2; exit 1; }
timeout 120 "$SURFACE" --pulse | grep '=' >"$OUT/surface_floor.txt" \
  || { echo "process_figures: surface_sdl --pulse failed" >&2; exit 1; }

# Peak memory by scale: the game's frame grows with the square of the scale, and so does the
# window surface's; what the game holds beyond that program should not.
: >"$OUT/scales.txt"
for scale in 1 2 3 4; do
  for name in morvax surface_sdl; do
    if [ "$name" = morvax ]; then
      ready=title program="$WORK/game/morvax"
    else
      ready=white program="$SURFACE"
    fi
    (cd "$WORK" && MORVAX_SCALE="$scale" "$PROBE" --ready "$ready" --idle 2 -- "$program") \
      2>"$WORK/scale.err" | awk -F= -v n="${name}_scale$scale" \
      '$1 == "resident_peak_after_idle_kib" { print n "_peak_kib=" $2 }' >>"$OUT/scales.txt" \
      || { cat "$WORK/scale.err" >&2; exit 1; }
  done
done

echo "Process figures under Xvfb ($DISPLAY): idle $IDLE_SECONDS s, action round" \
  "$ACTION_SECONDS s, $LATENCY_TRIES keys, $STARTS starts"
for name in morvax surface_sdl bare_sdl floor_window surface_floor scales; do
  echo "[$name]"
  sed 's/^/  /' "$OUT/$name.txt"
done
