#!/usr/bin/env bash
# Takes the README's screenshots from the built game in a private Xvfb: every one at scale 1,
# plus a puzzle round at scale 2. Usage: scripts/screenshots.sh [build dir] (default build/).
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_TEST_PACKAGES[@]}"

program="${1:-$MORVAX_BUILD}/morvax"
out="$MORVAX_ROOT/docs/screenshots"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
mkdir -p "$out"

work="$(mktemp -d)"
server=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody holds.
for number in $(seq 180 199); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
export DISPLAY=":$number"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The game's window, its alert included when one is open, as the screen shows it.
shoot() {
  local name="$1" id geometry
  sleep 0.6
  id="$(xdotool search --onlyvisible --name '^Morvax$' | head -1)"
  geometry="$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}')"
  import -window root -crop "$geometry" +repage "$out/$name.png"
  echo "$out/$name.png: $geometry"
}

start() {
  local scale="$1"
  [ -n "$game" ] && { kill "$game"; wait "$game" 2>/dev/null || true; }
  rm -rf "$work/home" && mkdir -p "$work/home"
  HOME="$work/home" MORVAX_SCALE="$scale" "$program" >/dev/null 2>&1 &
  game=$!
  xdotool search --sync --onlyvisible --name '^Morvax$' >/dev/null
  sleep 0.5
}

# Window pixels (the game's own) to screen pixels at the scale.
click_at() {
  local scale="$1" x="$2" y="$3" id origin
  id="$(xdotool search --onlyvisible --name '^Morvax$' | head -1)"
  origin="$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')"
  set -- $origin
  xdotool mousemove $(( $1 + x * scale + scale / 2 )) $(( $2 + y * scale + scale / 2 )) click 1
}

start 1
shoot title
xdotool key ctrl+p
xdotool mousemove 2000 2000
shoot round
click_at 1 25 10
shoot menu-open
xdotool key Escape
sleep 0.3
xdotool key F1
shoot about-alert
xdotool key Return
sleep 0.5
xdotool key ctrl+s
shoot reset-alert
xdotool key Escape
sleep 0.5
xdotool key ctrl+e
sleep 0.5
xdotool key ctrl+a
sleep 1.5
xdotool key p
shoot paused

start 2
xdotool key ctrl+p
xdotool mousemove 2000 2000
shoot round-2x
