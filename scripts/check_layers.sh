#!/usr/bin/env bash
# Checks the layer rules of docs/ARCHITECTURE.md against the real includes: which folders of
# the kit each folder's files may include, that the public headers and the game (core/, ui/)
# include none of the kit's inside, and, given a build folder, that the game's sources were
# compiled with its own folders and platform/include alone on their include path.
#   scripts/check_layers.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
status=0

# The folders of platform/src each layer may include, beside its own.
declare -A allowed=(
  [support]=""
  [render]="support"
  [storage]="support"
  [display]="render support"
  [headless]="display render support"
  [sdl]="display render support"
  [web]="display render support"
  [wayland]="display render support"
  [app]="display sdl wayland web storage render support"
  [interface]="app display storage render support"
  [testing]="app display headless interface render sdl storage support wayland"
)
layers="${!allowed[*]}"

fail() {
  echo "check_layers: $*" >&2
  status=1
}

# The folder of platform/src that implements each public header: the one holding the source
# of its name (Window.h: interface/Window.cpp). A header with no source of its own (Rect.h,
# SupportDefs.h) belongs to no layer.
declare -A implements=()
while IFS= read -r header; do
  name="$(basename "$header" .h)"
  source="$(find "$root/platform/src" -name "$name.cpp" | head -n 1)"
  [ -n "$source" ] && implements[$name.h]="$(basename "$(dirname "$source")")"
done < <(find "$root/platform/include" -name '*.h')

# The kit's folders a file includes, as "folder" per quoted include naming one.
inside_includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/.*/\1/p' "$1" | sort -u
}

# Those, and per public header (<Window.h>) the folder that implements it.
kit_includes() {
  {
    inside_includes "$1"
    local header
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([A-Za-z]*\.h\)>.*/\1/p' "$1"); do
      [ -n "${implements[$header]+set}" ] && echo "${implements[$header]}"
    done
  } | sort -u
}

for layer in $layers; do
  if [ "$layer" = testing ]; then
    dir="$root/platform/testing"
  else
    dir="$root/platform/src/$layer"
  fi
  [ -d "$dir" ] || { fail "no folder for the layer $layer"; continue; }
  while IFS= read -r file; do
    for used in $(kit_includes "$file"); do
      [ "$used" = "$layer" ] && continue
      case " ${allowed[$layer]} " in
        *" $used "*) ;;
        *) fail "${file#"$root"/} ($layer) includes $used/" ;;
      esac
    done
  done < <(find "$dir" -name '*.h' -o -name '*.cpp')
done

# Every folder of platform/src is a layer with rules.
for dir in "$root"/platform/src/*/; do
  name="$(basename "$dir")"
  [ -n "${allowed[$name]+set}" ] || fail "platform/src/$name has no layer rules"
done

# The public headers and the game see public headers only.
while IFS= read -r file; do
  for used in $(inside_includes "$file"); do
    case " $layers " in
      *" $used "*) fail "${file#"$root"/} includes the kit's inside ($used/)" ;;
    esac
  done
done < <(find "$root/platform/include" "$root/core" "$root/ui" -name '*.h' -o -name '*.cpp')

# The compile lines of the game's own sources: its own folders (and what the build generates
# for them), platform/include, and nothing else.
if [ -n "$build" ]; then
  build="$(cd "$build" && pwd)"
  commands="$build/compile_commands.json"
  [ -f "$commands" ] || { fail "no $commands"; exit 1; }
  bad="$(jq -r --arg root "$root" --arg build "$build" '
    .[] | select(.file | startswith($root + "/core/") or startswith($root + "/ui/"))
    | (.command // (.arguments | join(" "))) as $line
    | [$line | scan("(?:-I|-isystem) *([^ ]+)") | .[0]
       | select((startswith($root + "/core") or startswith($root + "/ui")
         or startswith($build + "/") or . == $root + "/platform/include") | not)]
    | select(length > 0) | join(" ")' "$commands" | sort -u)"
  [ -z "$bad" ] || fail "the game's sources are compiled with: $bad"
  count="$(jq --arg root "$root" '[.[] | select(.file | startswith($root + "/core/")
    or startswith($root + "/ui/"))] | length' "$commands")"
  [ "$count" -gt 0 ] || fail "no compile line for the game's sources in $commands"
fi

[ "$status" -eq 0 ] && echo "check_layers: every include follows the layer rules"
exit "$status"
