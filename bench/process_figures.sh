#!/usr/bin/env bash
# Process-level figures under Xvfb: idle CPU over 10 seconds and peak resident memory of a real
# window (build/morvax, else the SDL test pattern program) beside bare SDL's. Asserts nothing.
#
# Usage: bench/process_figures.sh [build directory]   (default: build/, or $MORVAX_BUILD)
# MORVAX_IDLE_SECONDS changes the measured idle time.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-${MORVAX_BUILD:-$ROOT/build}}"
BUILD="$(cd "$BUILD" && pwd)"
IDLE_SECONDS="${MORVAX_IDLE_SECONDS:-10}"

if [ -x "$BUILD/morvax" ]; then
  WINDOW_PROGRAM="$BUILD/morvax"
else
  WINDOW_PROGRAM="$BUILD/tests/platform/sdl_pattern"
fi
BARE_PROGRAM="$BUILD/bench/bare_sdl"
for program in "$WINDOW_PROGRAM" "$BARE_PROGRAM"; do
  if [ ! -x "$program" ]; then
    echo "process_figures: $program is not built" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "process_figures: Xvfb is not installed" >&2; exit 1; }

WORK="$(mktemp -d)"
XVFB_PID=""
PROGRAM_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null && wait "$PROGRAM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The server picks a free display number and writes it to the fifo.
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/displayfd" 2>/dev/null &
XVFB_PID=$!
read -r DISPLAY_NUMBER <"$WORK/displayfd"
export DISPLAY=":$DISPLAY_NUMBER"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

TICKS="$(getconf CLK_TCK)"

# CPU ticks (user + system) of a process; the command name may hold spaces, so cut after ')'.
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$1/stat")"
  stat="${stat##*) }"
  # Fields after the name start at 3 (state); utime and stime are fields 14 and 15.
  set -- $stat
  echo $(( ${12} + ${13} ))
}

# measure NAME PROGRAM: prints one line of figures.
measure() {
  local name="$1" program="$2"
  (cd "$WORK" && exec "$program" >/dev/null 2>&1) &
  PROGRAM_PID=$!
  if ! timeout 30 xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" >/dev/null 2>&1; then
    echo "process_figures: $name showed no window" >&2
    kill "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=""
    return
  fi
  # Let start-up work (first frames, font loading) finish before idling is measured.
  sleep 1
  local before after hwm
  before="$(cpu_ticks "$PROGRAM_PID")"
  sleep "$IDLE_SECONDS"
  after="$(cpu_ticks "$PROGRAM_PID")"
  hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$PROGRAM_PID/status")"
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=""
  awk -v name="$name" -v ticks="$(( after - before ))" -v hz="$TICKS" -v secs="$IDLE_SECONDS" \
    -v hwm="$hwm" 'BEGIN {
      printf "%-14s %10.2f %% %14.1f MiB %12.2f s\n", name, 100 * ticks / hz / secs, hwm / 1024,
        ticks / hz
    }'
}

echo "Process figures under Xvfb ($DISPLAY), idle for $IDLE_SECONDS s"
printf "%-14s %12s %18s %14s\n" "program" "idle CPU" "peak resident" "CPU time"
measure "$(basename "$WINDOW_PROGRAM")" "$WINDOW_PROGRAM"
measure "bare_sdl" "$BARE_PROGRAM"
