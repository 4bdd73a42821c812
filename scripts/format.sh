#!/usr/bin/env bash
# Lays out every C++ file of the tree by .clang-format; with --check only lists the files that
# differ from it and fails (as CI runs it).
source "$(dirname "$0")/common.sh"
morvax_install clang-format-14
# Other versions of clang-format lay some lines out differently; the layout is version 14's.
format=clang-format-14
cd "$MORVAX_ROOT"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" != "--check" ]; then
  exec "$format" -i "${files[@]}"
fi
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
if ! "$format" --dry-run --Werror "${files[@]}" 2> "$report"; then
  sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: error:.*/\1/p' "$report" | sort -u
  echo "Code layout: the files above differ from .clang-format; scripts/format.sh lays them out." >&2
  exit 1
fi
echo "Code layout: all ${#files[@]} C++ files follow .clang-format."
