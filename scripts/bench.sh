#!/usr/bin/env bash
# Builds everything into build/ (installing what is missing), runs every benchmark and prints
# one markdown table of the figures, also written to build/bench/results.md. The published
# table, how each figure is taken and what the figures show are in docs/BENCHMARKS.md.
# Takes about eight minutes: the pulse runs 2 x 20 s, the window figures 3 x ~75 s plus two
# pulse floors of 20 s, eight short starts for the peak memory at scales 1 to 4, and the
# Wayland figures ~20 s.
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_TEST_PACKAGES[@]}"
morvax_build -DMORVAX_BENCH=ON >&2

OUT="$MORVAX_BUILD/bench"
mkdir -p "$OUT"
# Repeated runs, and the median of each figure, so that a busy moment of the machine does
# not decide a figure.
REPEAT=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
echo "Running the in-process benchmarks..." >&2
(cd "$OUT" && ./render_bench "${REPEAT[@]}" --benchmark_out=render.json \
  --benchmark_out_format=json >/dev/null)
(cd "$OUT" && ./game_bench "${REPEAT[@]}" --benchmark_out=game.json \
  --benchmark_out_format=json >/dev/null)
# The full repaint again with the game drawing at scale 2, as on a screen twice as fine.
(cd "$OUT" && MORVAX_BENCH_SCALE=2 ./game_bench "${REPEAT[@]}" --benchmark_filter='^Redraw/view$' \
  --benchmark_out=game_scale2.json --benchmark_out_format=json >/dev/null)
(cd "$OUT" && ./pulse_bench --benchmark_out=pulse.json --benchmark_out_format=json >/dev/null)
echo "Running the window figures under Xvfb..." >&2
"$MORVAX_ROOT/bench/process_figures.sh" "$MORVAX_BUILD" "$OUT/process" >/dev/null

echo "Running the Wayland figures under headless sway..." >&2
"$MORVAX_BUILD/bench/wlprobe" -- "$MORVAX_BUILD/morvax" >"$OUT/process/wayland.txt"

"$MORVAX_ROOT/bench/results_table.sh" "$OUT" | tee "$OUT/results.md"
"$MORVAX_ROOT/bench/wayland_table.sh" "$OUT/process" | tee -a "$OUT/results.md"
echo "Written to $OUT/results.md; docs/BENCHMARKS.md holds the published table (replace it" \
  "with this one to publish a run), how each figure is taken and what the figures show." >&2
