#!/usr/bin/env bash
# Builds the Debian package (dpkg-buildpackage -us -uc -b on a clean copy of the sources) into
# build/package/ and checks it: no lintian error, the metainfo, the desktop entry, the manual
# page and the packaged program's --version. With --install it then installs the package
# with dpkg -i and runs the installed game's --version and --help.
source "$(dirname "$0")/common.sh"
install=false
case "${1:-}" in
  --install) install=true ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--install]" >&2; exit 2 ;;
esac
morvax_install "${MORVAX_BUILD_PACKAGES[@]}" "${MORVAX_PACKAGE_PACKAGES[@]}"

version="$(morvax_version)"
arch="$(dpkg --print-architecture)"
out="$MORVAX_BUILD/package"
source_copy="$out/morvax-$version"
rm -rf "$out"
mkdir -p "$source_copy"
# What a clean clone holds: no build folders, no repository.
tar -C "$MORVAX_ROOT" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$source_copy" -xf -
(cd "$source_copy" && DEB_BUILD_OPTIONS="parallel=$MORVAX_JOBS" dpkg-buildpackage -us -uc -b)
deb="$out/morvax_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not built" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error --info "$deb"
contents="$out/contents"
dpkg-deb -x "$deb" "$contents"
echo "== appstreamcli validate"
appstreamcli validate --pedantic --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
echo "== desktop-file-validate"
desktop-file-validate "$contents/usr/share/applications/morvax.desktop"
echo "== man --warnings"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$contents/usr/share/man/man6/morvax.6.gz" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
echo "== built for a system-wide install"
# Then no player, root included, writes a score file into /usr/games.
grep -q '^MORVAX_SYSTEM_INSTALL:BOOL=ON$' "$source_copy"/obj-*/CMakeCache.txt \
  || { echo "package.sh: the package was not built with MORVAX_SYSTEM_INSTALL=ON" >&2; exit 1; }
echo "== the packaged, stripped program"
[ "$("$contents/usr/games/morvax" --version)" = "Morvax $version" ]

if $install; then
  echo "== dpkg -i"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" dpkg -i "$deb"
  printed="$(/usr/games/morvax --version)"
  echo "$printed"
  [ "$printed" = "Morvax $version" ]
  /usr/games/morvax --help >/dev/null
fi
echo "Package: $deb"
