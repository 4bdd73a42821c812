# Shared by the set-up commands: install what is missing, configure and build into build/.
set -euo pipefail

MORVAX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MORVAX_BUILD="${MORVAX_BUILD:-$MORVAX_ROOT/build}"
MORVAX_JOBS="${MORVAX_JOBS:-$(nproc)}"

# What it takes to build and play.
MORVAX_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libfreetype-dev
  libfontconfig-dev fonts-dejavu-core zlib1g-dev libx11-dev libxcb1-dev libxcb-shm0-dev
  libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev libxcursor-dev)
# What the tests and benchmarks need on top: GoogleTest, Google Benchmark, an X server with
# input injection and screenshots, clang for the sanitizer and fuzz builds, cairo for one
# reference benchmark, Xlib with XTest and jq for the benchmarks' window figures and table,
# strace for the fault tests' injected read errors and kills, a small window manager to
# minimise a window with, and a headless Wayland compositor with its screenshot, key and
# pointer tools, and libdecor's plugin that draws client-side decorations.
MORVAX_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils
  imagemagick clang libclang-rt-14-dev libcairo2-dev libx11-dev libxtst-dev jq strace openbox
  sway grim wtype wayvnc libdecor-0-plugin-1-cairo)
# What building and checking the Debian package needs on top of the build packages.
MORVAX_PACKAGE_PACKAGES=(debhelper dpkg-dev lintian appstream desktop-file-utils man-db)

morvax_install() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    [[ " ${missing[*]} " == *" $pkg "* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "$(basename "$0"): missing Debian packages and no sudo to install them: run this" \
        "as root, install sudo, or have root run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # Through env, since sudo would drop the variable.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# morvax_build [extra cmake arguments...]
morvax_build() {
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  cmake -S "$MORVAX_ROOT" -B "$MORVAX_BUILD" -G Ninja -DMORVAX_WERROR="$werror" "$@"
  cmake --build "$MORVAX_BUILD" -j "$MORVAX_JOBS"
}

# The version, from the one place it is kept.
morvax_version() {
  sed -n 's/^project(Morvax VERSION \([0-9.]*\).*/\1/p' "$MORVAX_ROOT/CMakeLists.txt"
}

# morvax_readable_copy FILE: sets MORVAX_COPY to a copy of FILE that every user can read,
# removed when the script ends. The fault tests run the game as nobody, whose sanitizer must
# read its suppressions even where the clone lies in a folder only its owner may enter.
MORVAX_READABLE_COPIES=()
morvax_readable_copy() {
  MORVAX_COPY="$(mktemp "${TMPDIR:-/tmp}/morvax-$(basename "$1").XXXXXX")"
  cp "$1" "$MORVAX_COPY"
  chmod 0644 "$MORVAX_COPY"
  MORVAX_READABLE_COPIES+=("$MORVAX_COPY")
  trap 'rm -f "${MORVAX_READABLE_COPIES[@]}"' EXIT
}
