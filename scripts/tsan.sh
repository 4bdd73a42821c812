#!/usr/bin/env bash
# Builds the tree with ThreadSanitizer into build-tsan/ and runs every test there except the X11
# end-to-end ones (arguments go to ctest); any data race fails its test. The kit's lock order
# is checked in this build too.
source "$(dirname "$0")/common.sh"
morvax_install "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_TEST_PACKAGES[@]}"
MORVAX_BUILD="${MORVAX_TSAN_BUILD:-$MORVAX_ROOT/build-tsan}"
morvax_build -DMORVAX_TSAN=ON -DMORVAX_TESTS=ON -DMORVAX_BENCH=OFF

# Races inside libraries built without ThreadSanitizer are theirs to report, not ours.
morvax_readable_copy "$MORVAX_ROOT/scripts/tsan.supp"
export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$MORVAX_COPY"
# Two single-launch tests fork a child of a process that already runs threads, and the child
# starts threads of its own: ThreadSanitizer cannot follow that ("dup thread with used id")
# and ends the child. The sanitizer run covers them.
forked='StorageSingleLaunch\.(LaterStartsOfTheSameFileGiveWay|OnlyAWindowBroughtForwardEndsALaterStart)$'
# A window that cannot be opened ends the game at once (_exit), with the font thread done but
# not joined, which ThreadSanitizer reports as a leak; the sanitizer run covers that test.
unjoined='WaylandGame\.NoSharedMemorySaysSoOnOneLine$'
cd "$MORVAX_BUILD"
# The Wayland tests run here too, the game's among them: the window's thread commits its own
# frames on the connection the display's loop reads.
ctest --output-on-failure -j "$MORVAX_JOBS" -LE 'e2e' -E "^($forked|$unjoined)" "$@"
echo "ThreadSanitizer run: every test but the X11 end-to-end ones (and three that end or fork" \
  "a threaded process) passed without a data race."
