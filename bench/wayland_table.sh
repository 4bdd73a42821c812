#!/usr/bin/env bash
# The game on Wayland (headless sway, output scale 2, bench/wlprobe) beside the same game on
# X11 (Xvfb, MORVAX_SCALE=2, bench/xprobe) from the same run, as a markdown table.
# Usage: bench/wayland_table.sh <process figures folder>
set -euo pipefail
DIR="${1:?usage: wayland_table.sh <process figures folder>}"

value() { awk -F= -v key="$2" '$1 == key { print $2 }' "$DIR/$1.txt"; }

x11_memory=$(value morvax resident_peak_kib)
wl_memory=$(value wayland resident_peak_kib)
x11_threads=$(value morvax threads_after_idle)
wl_threads=$(value wayland threads_after_moves)
x11_moves=$(value morvax moves_cpu_ms)
wl_moves=$(value wayland moves_cpu_ms)
x11_key=$(value morvax input_latency_median_ms)
wl_key=$(value wayland key_to_frame_median_ms)
x11_start=$(value morvax first_frame_median_ms)
wl_start=$(value wayland first_frame_median_ms)
wl_gl=$(value wayland gl_libraries_mapped)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
echo "| Wayland (headless sway, scale 2) beside X11 (Xvfb, MORVAX_SCALE=2) | Wayland | X11 | ratio |"
echo "|---|---|---|---|"
echo "| Peak resident memory, MiB | $(mib "$wl_memory") | $(mib "$x11_memory") | $(ratio "$wl_memory" "$x11_memory") |"
echo "| Threads | ${wl_threads%.*} | ${x11_threads%.*} | |"
echo "| GL or EGL library mapped | $([ "${wl_gl%.*}" = 0 ] && echo no || echo yes) | no | |"
echo "| CPU for $(value wayland moves_sent | cut -d. -f1) cursor moves, ms | $wl_moves | $x11_moves | $(ratio "$wl_moves" "$x11_moves") |"
echo "| Key to its frame, median, ms (from the key injected into the display server, XTest's or a virtual keyboard's: on X11 to its frame in the server, on Wayland to its frame sent to the compositor) | $wl_key | $x11_key | $(ratio "$wl_key" "$x11_key") |"
echo "| Start-up to the title screen on the screen, median, ms | $wl_start | $x11_start | $(ratio "$wl_start" "$x11_start") |"
