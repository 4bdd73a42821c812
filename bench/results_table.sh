#!/usr/bin/env bash
# Turns the benchmarks' output (Google Benchmark JSON, the window figures' name=value files)
# into one markdown table on stdout. Every number comes from those files.
#
# Usage: bench/results_table.sh <directory holding render.json, game.json, pulse.json and
# process/>
set -euo pipefail

DIR="$1"
PROCESS="$DIR/process"

# bm FILE NAME FIELD: a field of the benchmark's median (or only) run; times in microseconds.
bm() {
  jq -r --arg n "$2" --arg f "$3" '
    [.benchmarks[] | select(.run_name == $n
      and ((.aggregate_name // "") == "median" or .run_type == "iteration"))][0]
    | if . == null then "nan"
      elif ($f == "real_time" or $f == "cpu_time") then
        .[$f] * ({"ns": 0.001, "us": 1, "ms": 1000, "s": 1000000}[.time_unit])
      else .[$f] end' "$DIR/$1"
}

# pf PROGRAM NAME: a window figure.
pf() {
  awk -F= -v n="$2" '$1 == n { print $2; found = 1 } END { if (!found) print "nan" }' \
    "$PROCESS/$1.txt"
}

# f VALUE [DECIMALS]: a number for the table.
f() {
  awk -v v="$1" -v d="${2:-1}" 'BEGIN { if (v == "nan" || v == "") print "n/a"; else printf "%.*f", d, v }'
}

# ns MICROSECONDS [DECIMALS]: the figure in nanoseconds, formatted as by f.
ns() {
  f "$(awk -v v="$1" 'BEGIN { print v * 1000 }')" "${2:-1}"
}

# mib KIBIBYTES [DECIMALS]: the figure in mebibytes, formatted as by f.
mib() {
  f "$(awk -v v="$1" 'BEGIN { print v / 1024 }')" "${2:-1}"
}

# ratio A B: A / B.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a == "nan" || b == "nan" || b + 0 == 0) print "n/a"; else printf "%.2fx", a / b }'
}

# meets VALUE OP LIMIT: "yes" or "no".
meets() {
  awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
    if (v == "nan" || v == "n/a") { print "n/a"; exit }
    sub(/x$/, "", v)
    ok = (op == "<" ? v + 0 < l + 0 : v + 0 >= l + 0)
    print ok ? "yes" : "no" }'
}

row() {
  local IFS='|'
  echo "| $* |"
}

cpu="$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Measured on: $(nproc) CPUs, $cpu, Linux $(uname -r); load average at the end:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)."
echo

redraw="$(bm game.json Redraw/view real_time)"
sync_only="$(bm game.json Redraw/sync_only real_time)"
raster="$(bm game.json Redraw/kit_rasterizer real_time)"
cairo="$(bm game.json Redraw/cairo real_time)"
floor_draw="$(bm game.json Redraw/memset_floor/with_present:0 real_time)"
floor_one="$(bm game.json Redraw/memset_floor/with_present:1 real_time)"
floor_all="$(bm game.json Redraw/memset_floor/with_present:2 real_time)"
unchanged="$(bm game.json Redraw/view_unchanged real_time)"
copied="$(bm game.json Redraw/view cells_copied)"
cairo_differ="$(bm game.json Redraw/cairo board_pixels_differing)"
primitives="$(bm game.json Redraw/cairo primitives)"
bytes_draw="$(jq -r '[.benchmarks[] | select(.run_name == "Redraw/memset_floor/with_present:2"
  and .aggregate_name == "median")][0] | (.primitive_bytes + .text_bytes)' "$DIR/game.json")"
bytes_present="$(bm game.json Redraw/memset_floor/with_present:2 present_bytes)"

cairo_vs_redraw="$(ratio "$cairo" "$redraw")"
cairo_vs_raster="$(ratio "$cairo" "$raster")"
redraw_vs_floor="$(ratio "$redraw" "$floor_all")"

row " Figure " " Morvax " " Reference " " Ratio " " Target " " Met "
row "---" "---:" "---:" "---:" "---" "---"
row " Full Redraw of a dealt board, every cell changed, µs (MorvaxView::Redraw on the headless window, the dealt board and its turned twin, which scores one more, in turn: $(f "$primitives" 0) primitives, the score text, Sync; $(f "$copied" 0) cells copied from earlier patches a Redraw) " \
  " $(f "$redraw") " " cairo, same primitives: $(f "$cairo") " " $cairo_vs_redraw " " cairo ≥ 3x Redraw " \
  " $(meets "$cairo_vs_redraw" ">=" 3) "
row " Redraw against the bandwidth floor, µs (memset of the $(f "$bytes_draw" 0) bytes drawn into the frame + $(f "$bytes_present" 0) bytes of the frame Sync hands on, into the screen's own buffer) " \
  " $(f "$redraw") " " memset: $(f "$floor_all" 2) (all into the frame alone: $(f "$floor_one" 2), $(ratio "$redraw" "$floor_one")) " " $redraw_vs_floor " " ≤ 4x floor " \
  " $(meets "$redraw_vs_floor" "<" 4.0001) "
row " The same board redrawn, µs (every cell and the score line already in place: nothing copied, nothing handed on) " \
  " $(f "$unchanged") " " full Redraw: $(f "$redraw") " " $(ratio "$unchanged" "$redraw") " " " " "
row " Same primitives straight through the kit's rasterizer and font engine, µs " \
  " $(f "$raster") " " cairo: $(f "$cairo"); $(f "$cairo_differ" 0) board pixels differ " \
  " $cairo_vs_raster " " cairo ≥ 3x " " $(meets "$cairo_vs_raster" ">=" 3) "
row " The rasterizer against the floor of its own bytes, µs (what a cell drawn for the first time costs; repeated cells are copied) " " $(f "$raster") " \
  " memset: $(f "$floor_draw" 2) " " $(ratio "$raster" "$floor_draw") " " " " "
row " Sync alone (the frame handed to the headless screen), µs " " $(f "$sync_only") " " " " " " " " "
redraw2="$(bm game_scale2.json Redraw/view real_time)"
redraw2_vs_1="$(ratio "$redraw2" "$redraw")"
row " Full Redraw at scale 2 (the same board drawn at the screen's pixels: 4x the pixels, text from the face at twice the size), µs " \
  " $(f "$redraw2") " " scale 1: $(f "$redraw") " " $redraw2_vs_1 " " ≤ 4x scale 1 " \
  " $(meets "$redraw2_vs_1" "<" 4.0001) "

tp="$(bm game.json Trigger/no_drawing/mode:1 real_time)"
ta="$(bm game.json Trigger/no_drawing/mode:2 real_time)"
tr="$(bm game.json Trigger/with_redraw real_time)"
ts="$(bm game.json Trigger/setup_only real_time)"
blocks="$(bm game.json Trigger/no_drawing/mode:1 blocks_per_move)"
row " Trigger on random boards, no drawing (view not attached), puzzle / action, µs per move ($(f "$blocks" 2) blocks removed on average) " \
  " $(f "$tp" 2) / $(f "$ta" 2) " " placing the board alone: $(f "$ts" 3) " " " " " " "
row " Trigger with its full Redraw on the game's view, µs per move " " $(f "$tr") " \
  " Redraw alone: $(f "$redraw") " " $(ratio "$tr" "$redraw") " " " " "
a0="$(bm game.json AddBlock/no_drawing/cells_scanned:0 real_time)"
a112="$(bm game.json AddBlock/no_drawing/cells_scanned:112 real_time)"
a223="$(bm game.json AddBlock/no_drawing/cells_scanned:223 real_time)"
aw="$(bm game.json AddBlock/with_drawing/cells_scanned:223 real_time)"
am="$(bm game.json AddBlock/memchr_reference/cells_scanned:223 real_time)"
row " AddBlock, no drawing, free cell after 0 / 112 / 223 taken cells, ns " \
  " $(ns "$a0" 0) / $(ns "$a112" 0) / $(ns "$a223" 0) " \
  " memchr over 223 cells: $(ns "$am" 1) " " $(ratio "$a223" "$am") " " " " "
row " AddBlock with its one cell painted (223 cells scanned), ns " \
  " $(ns "$aw" 0) " " " " " " " " "
ds="$(bm game.json DrawScore/view real_time)"
du="$(bm game.json DrawScore/view_unchanged real_time)"
de="$(bm game.json DrawScore/font_engine real_time)"
dc="$(bm game.json DrawScore/cairo real_time)"
row " DrawScore, the score changed each time (band wiped, text measured and drawn through FreeType with the glyph cache) / unchanged (band and line found in place), µs " \
  " $(f "$ds" 2) / $(f "$du" 2) " " font engine alone: $(f "$de" 2); cairo: $(f "$dc" 2) " " cairo $(ratio "$dc" "$ds") " " " " "
br="$(bm render.json BoardRepaint real_time)"
sl="$(bm render.json ScoreLine real_time)"
row " Rasterizer: 224 cells of the four shapes cycling, µs (render_bench) " " $(f "$br") " " " " " " " " "
row " Font engine: a 30-character score line measured and drawn, µs (render_bench) " " $(f "$sl" 2) " " " " " " " " "

pm="$(bm pulse.json Pulse/kit_window/iterations:1/real_time mean_period_us)"
pl="$(bm pulse.json Pulse/kit_window/iterations:1/real_time late_p99_us)"
px="$(bm pulse.json Pulse/kit_window/iterations:1/real_time late_max_us)"
pk="$(bm pulse.json Pulse/kit_window/iterations:1/real_time ticks_skipped)"
rm_="$(bm pulse.json Pulse/absolute_sleep/iterations:1/real_time mean_period_us)"
rl="$(bm pulse.json Pulse/absolute_sleep/iterations:1/real_time late_p99_us)"
pm_off="$(awk -v v="$pm" 'BEGIN { printf "%.3f", (v > 10000 ? v - 10000 : 10000 - v) / 100 }')"
row " Pulse at 10,000 µs, 2,000 pulses on the real clock: mean period, µs " " $(f "$pm" 1) " \
  " clock_nanosleep: $(f "$rm_" 1) " " off by $pm_off % " " within 1 % " " $(meets "$pm_off" "<" 1) "
row " Pulse: 99th-percentile lateness (max; ticks skipped), µs " " $(f "$pl" 0) ($(f "$px" 0); $(f "$pk" 0)) " \
  " clock_nanosleep: $(f "$rl" 0) " " " " < 2,000 µs " " $(meets "$pl" "<" 2000) "
rt="$(bm pulse.json Window/round_trip real_time)"
row " A message posted to a window and its answer posted back to the application, µs " \
  " $(f "$rt" 1) " " " " " " " " "

# The window figures: the game beside the window-surface floor (bench/surface_sdl) in the same
# run, ratios to it; bare SDL's GL renderer as a second reference.
gs="$(pf morvax first_frame_median_ms)"
ss="$(pf surface_sdl first_frame_median_ms)"
bs="$(pf bare_sdl first_frame_median_ms)"
gm="$(pf morvax window_mapped_ms)"
sm="$(pf surface_sdl window_mapped_ms)"
gr="$(pf morvax resident_peak_after_idle_kib)"
sr="$(pf surface_sdl resident_peak_after_idle_kib)"
brr="$(pf bare_sdl resident_peak_after_idle_kib)"
gpk="$(pf morvax resident_peak_kib)"
gt="$(pf morvax threads_after_idle)"
st="$(pf surface_sdl threads_after_idle)"
bt="$(pf bare_sdl threads_after_idle)"
gi="$(pf morvax idle_cpu_percent)"
si="$(pf surface_sdl idle_cpu_percent)"
gl="$(pf morvax input_latency_median_ms)"
sl_="$(pf surface_sdl input_latency_median_ms)"
bl="$(pf bare_sdl input_latency_median_ms)"
gla="$(pf morvax input_latency_answered)"
glt="$(pf morvax input_latency_tries)"
gmc="$(pf morvax moves_cpu_ms)"
smc="$(pf surface_sdl moves_cpu_ms)"
bmc="$(pf bare_sdl moves_cpu_ms)"
gma="$(pf morvax moves_answered)"
gms="$(pf morvax moves_sent)"
sma="$(pf surface_sdl moves_answered)"
ac="$(pf morvax action_cpu_percent)"
amv="$(pf morvax action_moves)"
ap="$(pf morvax action_pulses_nominal)"
ape="$(pf morvax action_period_end_us)"
alast="$(pf morvax action_round_lasted)"
starts="$(wc -l <"$PROCESS/morvax.starts")"
startup_ratio="$(ratio "$gs" "$ss")"
rss_ratio="$(ratio "$gr" "$sr")"
moves_ratio="$(ratio "$gmc" "$smc")"
latency_ratio="$(ratio "$gl" "$sl_")"
row " Start to the first frame on the screen (title screen / white frame), median of $starts starts, ms (window mapped: $(f "$gm" 0) / $(f "$sm" 0)) " \
  " $(f "$gs" 0) " " window surface: $(f "$ss" 0); GL renderer: $(f "$bs" 0) " " $startup_ratio " " ≤ 1.3x window surface " " $(meets "$startup_ratio" "<" 1.3001) "
row " Peak resident memory after start-up and idling, MiB (after the whole session: $(mib "$gpk" 1)) " \
  " $(mib "$gr" 1) " " window surface: $(mib "$sr" 1); GL renderer: $(mib "$brr" 1) " \
  " $rss_ratio " " ≤ 1.5x window surface " " $(meets "$rss_ratio" "<" 1.5001) "
# Peak memory by scale, beside the window-surface program at the same scale, in one run.
sc() {
  awk -F= -v n="$1_scale$2_peak_kib" '$1 == n { print $2; found = 1 } END { if (!found) print "nan" }' \
    "$PROCESS/scales.txt" 2>/dev/null || echo nan
}
for scale in 1 2 3 4; do
  g="$(sc morvax "$scale")"
  w="$(sc surface_sdl "$scale")"
  case "$scale" in
    1) target=" ≤ 1.5x window surface "; limit=1.5001 ;;
    4) target=" ≤ 1.4x window surface "; limit=1.4001 ;;
    *) target=" "; limit="" ;;
  esac
  met=" "
  [ -n "$limit" ] && met=" $(meets "$(ratio "$g" "$w")" "<" "$limit") "
  row " Peak resident memory at scale $scale, after start-up and idling, MiB " " $(mib "$g" 1) " \
    " window surface at scale $scale: $(mib "$w" 1) " " $(ratio "$g" "$w") " "$target" "$met"
done
g1="$(sc morvax 1)"; g4="$(sc morvax 4)"; w1="$(sc surface_sdl 1)"; w4="$(sc surface_sdl 4)"
growth_game="$(awk -v a="$g4" -v b="$g1" 'BEGIN { if (a == "nan" || b == "nan") print "nan"; else print a - b }')"
growth_surface="$(awk -v a="$w4" -v b="$w1" 'BEGIN { if (a == "nan" || b == "nan") print "nan"; else print a - b }')"
growth_ratio="$(ratio "$growth_game" "$growth_surface")"
row " Peak memory's growth from scale 1 to scale 4, MiB " " $(mib "$growth_game" 1) " \
  " window surface: $(mib "$growth_surface" 1) " " $growth_ratio " " ≤ 1.2x window surface " \
  " $(meets "$growth_ratio" "<" 1.2001) "
row " Threads after start-up and idling " " $(f "$gt" 0) " \
  " window surface: $(f "$st" 0); GL renderer: $(f "$bt" 0) " " " " " " "
row " CPU idle on the title screen, % of one core " " $(f "$gi" 3) " " window surface: $(f "$si" 3) " " " " < 0.1 % " " $(meets "$gi" "<" 0.1) "
row " CPU for $(f "$gms" 0) cursor moves, each key sent once the last one's frame is on the screen, ms ($(f "$gma" 0) answered; window surface: two cells a key, $(f "$sma" 0) answered) " \
  " $(f "$gmc" 0) " " window surface: $(f "$smc" 0); GL renderer: $(f "$bmc" 0) " " $moves_ratio " " ≤ 2x window surface " " $(meets "$moves_ratio" "<" 2.0001) "
row " Key to its frame on the screen, median, ms ($(f "$gla" 0) of $(f "$glt" 0) keys answered) " \
  " $(f "$gl" 2) " " window surface: $(f "$sl_" 2); GL renderer: $(f "$bl" 2) " " $latency_ratio " " ≤ 1.3x window surface " " $(meets "$latency_ratio" "<" 1.3001) "
row " CPU during an action round, % of one core ($(f "$amv" 0) moves clicked, $(f "$ap" 0) pulses, period 1,000,000 → $(f "$ape" 0) µs; round still running: $( [ "$alast" = "1.000" ] && echo yes || echo no)) " \
  " $(f "$ac" 2) " " " " " " " " "

wm="$(pf floor_window mean_period_us)"
wl="$(pf floor_window late_p99_us)"
wx="$(pf floor_window late_max_us)"
wk="$(pf floor_window late_by_period)"
wg="$(pf floor_window gap_max_us)"
wc="$(pf floor_window cpu_percent)"
wn="$(pf floor_window pulses)"
fm="$(pf surface_floor mean_period_us)"
fl="$(pf surface_floor late_p99_us)"
fc="$(pf surface_floor cpu_percent)"
wm_off="$(awk -v v="$wm" 'BEGIN { if (v == "nan") print "nan"; else printf "%.3f", (v > 10000 ? v - 10000 : 10000 - v) / 100 }')"
wmet="$(meets "$wm_off" "<" 1)"
[ "$wmet" = yes ] && wmet="$(meets "$wl" "<" 2000)"
[ "$wmet" = yes ] && wmet="$(meets "$wc" "<" 3)"
row " Pulse at 10,000 µs in the real window under Xvfb, $(f "$wn" 0) pulses with three cell paints each: mean period / p99 lateness / CPU, µs / µs / % of one core (max lateness $(f "$wx" 0) µs; late by more than a period: $(f "$wk" 0); longest gap $(f "$wg" 0) µs) " \
  " $(f "$wm" 1) / $(f "$wl" 0) / $(f "$wc" 1) " " window surface, three cells a pulse: $(f "$fm" 1) / $(f "$fl" 0) / $(f "$fc" 1); headless window: $(f "$pm" 1) / $(f "$pl" 0) " \
  " off by $(f "$wm_off" 3) %; CPU $(ratio "$wc" "$fc") " " period within 1 %, p99 < 2,000 µs, CPU ≤ 3 % " " $wmet "
