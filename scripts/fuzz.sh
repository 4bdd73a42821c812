#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time,
# starting from the seed corpus in tests/fuzz/corpus/; ends with the reliability report.
#   scripts/fuzz.sh            60 seconds a target
#   scripts/fuzz.sh SECONDS    that long a target
#   scripts/fuzz.sh --long     half an hour a target
source "$(dirname "$0")/common.sh"
seconds=60
case "${1:-}" in
  "") ;;
  --long) seconds=1800 ;;
  *[!0-9]*) echo "usage: $0 [SECONDS | --long]" >&2; exit 2 ;;
  *) seconds="$1" ;;
esac

morvax_install "${MORVAX_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
MORVAX_BUILD="${MORVAX_FUZZ_BUILD:-$MORVAX_ROOT/build-fuzz}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$MORVAX_ROOT" -B "$MORVAX_BUILD" -G Ninja -DMORVAX_WERROR="$werror" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVAX_FUZZ=ON -DMORVAX_TESTS=OFF \
  -DMORVAX_BENCH=OFF
# Only what the targets link: the game and the kit, not the packaged program.
cmake --build "$MORVAX_BUILD" -j "$MORVAX_JOBS" --target score_reader_fuzz event_stream_fuzz \
  resource_container_fuzz

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$MORVAX_ROOT/tests/reliability/lsan.supp"

# target, seed folder, longest input
targets=("score_reader_fuzz scores 64" "event_stream_fuzz events 1024"
  "resource_container_fuzz resources 8192")
report=()
status=0
mkdir -p "$MORVAX_BUILD/artifacts"
for entry in "${targets[@]}"; do
  read -r target seeds length <<< "$entry"
  # The targets change their working folder: every path given to them is absolute.
  work="$MORVAX_BUILD/corpus/$target"
  log="$MORVAX_BUILD/$target.log"
  mkdir -p "$work"
  echo "Fuzzing $target for $seconds s"
  set +e
  "$MORVAX_BUILD/tests/fuzz/$target" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -max_len="$length" -print_final_stats=1 \
    -artifact_prefix="$MORVAX_BUILD/artifacts/$target-" \
    "$work" "$MORVAX_ROOT/tests/fuzz/corpus/$seeds" > "$log" 2>&1
  result=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$result" -ne 0 ]; then
    status=1
    tail -n 40 "$log"
    echo "$target: FAULT after ${runs:-?} executions; the input is in $MORVAX_BUILD/artifacts/"
    report+=("$target: a fault after ${runs:-?} executions (see $log)")
  else
    report+=("$target: ${runs:-?} executions, no fault")
  fi
done

echo
echo "Reliability report"
echo "  Fuzzing, $seconds s a target, under AddressSanitizer, LeakSanitizer and"
echo "  UndefinedBehaviorSanitizer, every input checked against the game's rules:"
for line in "${report[@]}"; do
  echo "    $line"
done
summary="${MORVAX_ASAN_BUILD:-$MORVAX_ROOT/build-asan}/reliability-summary.txt"
if [ -f "$summary" ]; then
  passed=$(grep -c '^passed ' "$summary" || true)
  total=$(wc -l < "$summary")
  echo "  Faults injected (tests/reliability, last sanitizer run): $passed of $total cases"
  echo "  passed: no display, no usable font, a score file that is a folder, a named pipe,"
  echo "  a link to itself, dangling links, unreadable, a disk full at 0 to 5 bytes (a file"
  echo "  replaced and one rewritten in place), a window busy in a hook or the About alert at"
  echo "  its pulses, a whole session checked for leaks."
  if [ "$passed" -eq "$total" ]; then
    echo "  Nothing lost: old score files stayed whole, new best scores stayed in memory."
  else
    grep '^failed ' "$summary" | sed 's/^/    /'
  fi
else
  echo "  Faults injected: run scripts/sanitize.sh for the fault tests' figures."
fi
exit "$status"
