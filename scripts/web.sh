#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (index.html, morvax.js, morvax.wasm, the
# page's icons and the licences of what it carries), with FreeType compiled for the page from
# Debian's own source package; then
#   --serve  serves it on 127.0.0.1 (MORVAX_WEB_PORT, default 8020) to play,
#   --test   plays it in a headless Chromium (tests/web; needs the native build's frame reader),
#   --bench  measures it (bench/web_bench.mjs) and prints the tables (docs/BENCHMARKS.md).
set -euo pipefail
source "$(dirname "$0")/common.sh"

WEB_OUT="${MORVAX_WEB_BUILD:-$MORVAX_ROOT/build-web}"
WEB_WORK="$WEB_OUT/work"
action=build
for arg in "$@"; do
  case "$arg" in
    --serve) action=serve ;;
    --test) action=test ;;
    --bench) action=bench ;;
    *) echo "usage: scripts/web.sh [--serve | --test | --bench]" >&2; exit 2 ;;
  esac
done

# Emscripten (with its clang, binaryen and Node), dpkg-source to unpack FreeType's source,
# the face the page embeds, and the native build's tools for the page's icon.
morvax_install emscripten dpkg-dev xz-utils fonts-dejavu-core fonttools "${MORVAX_BUILD_PACKAGES[@]}"
# Debian's emcc finds its JavaScript modules (acorn) through Debian's Node path.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Debian's emscripten brings its system libraries prebuilt (a frozen cache): use its own Python.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
mkdir -p "$WEB_WORK"

# FreeType's Debian source, fetched through an apt configuration of our own whose only source
# is a deb-src copy of the machine's: the system's own configuration is left as it is.
fetch_freetype_source() {
  local apt="$WEB_WORK/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  rm -f "$apt/sources.list.d/"*
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" > "$apt/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^deb[[:space:]]+/deb-src /p' "$file" > "$apt/sources.list.d/$(basename "$file")"
  done
  local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${options[@]}" -qq update
  (cd "$WEB_WORK" && apt-get "${options[@]}" -qq source --download-only freetype)
  rm -rf "$WEB_WORK/freetype-src"
  dpkg-source --no-check -x "$(ls "$WEB_WORK"/freetype_*.dsc | head -n 1)" "$WEB_WORK/freetype-src" >/dev/null
}

FT_PREFIX="$WEB_WORK/freetype"
# The source stays beside the library: the page ships its licence.
[ -f "$WEB_WORK/freetype-src/docs/FTL.TXT" ] || fetch_freetype_source
if [ ! -f "$FT_PREFIX/lib/libfreetype.a" ]; then
  # Only what the game's one TrueType face needs: no compressed fonts, PNG glyphs or shaping.
  emcmake cmake -S "$WEB_WORK/freetype-src" -B "$WEB_WORK/freetype-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$FT_PREFIX" \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE >/dev/null
  cmake --build "$WEB_WORK/freetype-build" -j "$MORVAX_JOBS" >/dev/null
  cmake --install "$WEB_WORK/freetype-build" >/dev/null
fi

# The face, cut to the characters the game can draw (Latin-1 and the usual punctuation), its
# outlines and hinting as they are: a tenth of the download of the whole face.
WEB_FONT="$WEB_WORK/DejaVuSans-web.ttf"
if [ ! -f "$WEB_FONT" ] || [ /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -nt "$WEB_FONT" ]; then
  pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    --unicodes="U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20AC,U+FFFD" \
    --output-file="$WEB_FONT" 2>/dev/null
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
emcmake cmake -S "$MORVAX_ROOT" -B "$WEB_WORK/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMORVAX_WERROR="$werror" -DMORVAX_WEB_DEBUG="${MORVAX_WEB_DEBUG:-OFF}" \
  -DMORVAX_WEB_FONT="$WEB_FONT" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$FT_PREFIX/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$FT_PREFIX/include/freetype2" \
  -DFREETYPE_LIBRARY="$FT_PREFIX/lib/libfreetype.a" >/dev/null
targets=(morvax)
[ "$action" = bench ] && targets+=(pulse_probe redraw_probe)
cmake --build "$WEB_WORK/game" -j "$MORVAX_JOBS" --target "${targets[@]}"
cp "$WEB_WORK/game/morvax.js" "$WEB_WORK/game/morvax.wasm" "$WEB_OUT/"

# The page's icon is the application's own, drawn by the resource compiler as for the
# desktop's icon theme: the mini icon at 16 pixels, the large one at 32.
ICON_BUILD="$WEB_WORK/native-icons"
[ -f "$ICON_BUILD/build.ninja" ] || cmake -S "$MORVAX_ROOT" -B "$ICON_BUILD" -G Ninja \
  -DMORVAX_TESTS=OFF -DMORVAX_BENCH=OFF -DMORVAX_WERROR="$werror" >/dev/null
cmake --build "$ICON_BUILD" -j "$MORVAX_JOBS" --target morvax_icons >/dev/null
for size in 16 32; do
  cp "$ICON_BUILD/resources/icons/${size}x$size/morvax.png" "$WEB_OUT/icon-$size.png"
done

# What the page carries under other licences, their notices beside it with the game's own:
# the FreeType License of the very source compiled above (which asks for the credit line the
# page shows, with the year of that version) and Debian's statement of the face's licence
# (its packaging's own licence left out: the page carries none of that).
cp "$MORVAX_ROOT/LICENSE" "$WEB_OUT/LICENSE.txt"
cp "$WEB_WORK/freetype-src/docs/FTL.TXT" "$WEB_OUT/FreeType-License.txt"
awk '/^Files: debian\//{ exit } { print }' /usr/share/doc/fonts-dejavu-core/copyright \
  > "$WEB_OUT/DejaVu-License.txt"
ft_year="$(sed -n 's/.*Copyright (C) [0-9]*-\([0-9]\{4\}\) by.*/\1/p' \
  "$WEB_WORK/freetype-src/include/freetype/freetype.h" | head -n 1)"
[ -n "$ft_year" ] || { echo "scripts/web.sh: FreeType's copyright year not found" >&2; exit 1; }
sed "s/@FREETYPE_YEAR@/$ft_year/" "$MORVAX_ROOT/web/index.html" > "$WEB_OUT/index.html"
echo "Built $WEB_OUT/index.html"

# The browser tests and the benchmark read the canvas with the end-to-end suite's own reader,
# built natively beside the rest of the tests.
native_frame_reader() {
  morvax_install chromium "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_TEST_PACKAGES[@]}"
  if [ -f "$MORVAX_BUILD/build.ninja" ]; then
    cmake --build "$MORVAX_BUILD" -j "$MORVAX_JOBS" --target morvax_web_frames
  else
    morvax_build
  fi
  export MORVAX_WEB_BUILD="$WEB_OUT" MORVAX_WEB_FRAMES="$MORVAX_BUILD/tests/web/morvax_web_frames"
}

case "$action" in
  serve) exec node "$MORVAX_ROOT/web/serve.mjs" "$WEB_OUT" "${MORVAX_WEB_PORT:-8020}" ;;
  test)
    native_frame_reader
    node "$MORVAX_ROOT/tests/web/game.test.mjs" ;;
  bench)
    native_frame_reader
    # The native Redraw the page's repaint is held against, from the same machine and run.
    cmake --build "$MORVAX_BUILD" -j "$MORVAX_JOBS" --target game_bench
    MORVAX_WEB_PULSE_SITE="$WEB_WORK/game/pulse-site" MORVAX_WEB_REDRAW_SITE="$WEB_WORK/game/redraw-site" \
      MORVAX_GAME_BENCH="$MORVAX_BUILD/bench/game_bench" \
      node "$MORVAX_ROOT/bench/web_bench.mjs"
    echo "docs/BENCHMARKS.md (In the browser) holds the published tables and how they are taken." >&2 ;;
esac
