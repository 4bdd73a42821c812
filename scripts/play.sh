#!/usr/bin/env bash
# Builds the game into build/ (installing what is missing) and starts it.
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_BUILD_PACKAGES[@]}"
morvax_build -DMORVAX_TESTS=OFF -DMORVAX_BENCH=OFF
exec "$MORVAX_BUILD/morvax"
