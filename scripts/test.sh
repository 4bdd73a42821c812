#!/usr/bin/env bash
# Builds everything into build/ (installing what is missing) and runs every test with CTest.
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_TEST_PACKAGES[@]}"
morvax_build -DMORVAX_TESTS=ON -DMORVAX_BENCH=ON
cd "$MORVAX_BUILD"
exec ctest --output-on-failure -j "$MORVAX_JOBS" "$@"
