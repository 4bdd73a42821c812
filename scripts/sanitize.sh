#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# every test there (arguments go to ctest, e.g. -LE e2e); any leak or undefined step fails.
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_TEST_PACKAGES[@]}"
MORVAX_BUILD="${MORVAX_ASAN_BUILD:-$MORVAX_ROOT/build-asan}"
morvax_build -DMORVAX_SANITIZE=ON -DMORVAX_TESTS=ON -DMORVAX_BENCH=OFF

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
morvax_readable_copy "$MORVAX_ROOT/tests/reliability/lsan.supp"
export LSAN_OPTIONS="suppressions=$MORVAX_COPY"

cd "$MORVAX_BUILD"
touch started-tests
set +e
# Frames go through the window surface, which loads no GL. Only the test of the renderer path
# does: SDL loads Mesa's software GL driver for it and unloads it at the end, and what the
# driver keeps for the whole run then looks leaked, from code that is gone. That test runs on
# its own with the driver loaded from the start, so that it stays and its memory stays
# reachable.
renderer='SdlPresentPaths\..*/renderer'
ctest --output-on-failure -j "$MORVAX_JOBS" -E "$renderer" "$@"
status=$?
mesa=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
preload=()
[ -e "$mesa" ] && preload=(env "LD_PRELOAD=$mesa${LD_PRELOAD:+ $LD_PRELOAD}")
if [ -n "$(ctest -N "$@" -R "$renderer" | sed -n 's/^ *Test *#[0-9]*: *//p')" ]; then
  "${preload[@]}" ctest --output-on-failure "$@" -R "$renderer" || status=1
fi
set -e

# What the fault tests injected and how they came out, for the fuzz run's closing report.
failed="Testing/Temporary/LastTestsFailed.log"
ctest -N -L reliability | sed -n 's/^ *Test *#[0-9]*: *//p' | while read -r name _; do
  if [ "$failed" -nt started-tests ] && grep -q ":${name}\$" "$failed"; then
    echo "failed $name"
  else
    echo "passed $name"
  fi
done > reliability-summary.txt
if [ "$status" -eq 0 ]; then
  echo "Sanitizer run: every test passed under AddressSanitizer, LeakSanitizer and" \
    "UndefinedBehaviorSanitizer."
fi
exit "$status"
