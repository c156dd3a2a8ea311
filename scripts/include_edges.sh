#!/usr/bin/env bash
# Counts the #include lines that cross from one folder of the tree to another, as "from -> to: n".
# A folder is a top-level one, except that platform/ and module/ count one level down, where
# their layers and parts are. With --files, each edge's files are listed too.
set -euo pipefail
FILES=
if [[ ${1:-} == --files ]]; then FILES=1; fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."

unit_of() {  # path -> unit
  local p=$1
  case $p in
    platform/backend/*) echo platform/backend ;;
    platform/*/*) echo "${p%%/*}/$(cut -d/ -f2 <<<"$p")" ;;
    # A layer's header beside its folder belongs to the layer.
    platform/user.h|platform/gdi.h|platform/kernel.h) echo "${p%.h}" ;;
    platform/profile_snapshot.h) echo platform/kernel ;;
    platform/port.*) echo platform/port ;;
    platform/api.h) echo platform/api ;;
    platform/*) echo platform/base ;;
    module/*/*) echo "module/$(cut -d/ -f2 <<<"$p")" ;;
    module/*) echo module ;;
    */*) echo "${p%%/*}" ;;
    *) echo . ;;
  esac
}

git ls-files '*.cpp' '*.h' '*.cc' | while read -r file; do
  from=$(unit_of "$file")
  dir=$(dirname "$file")
  { grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" || true; } |
    sed -E 's/.*"([^"]+)"/\1/' |
    while read -r inc; do
      # Quoted includes are relative to the file's folder first, then to the tree's top.
      if [[ -e "$dir/$inc" ]]; then target=$(realpath -m --relative-to=. "$dir/$inc")
      elif [[ -e "$inc" ]]; then target=$inc
      else continue
      fi
      to=$(unit_of "$target")
      if [[ $from != "$to" ]]; then echo "$from -> $to${FILES:+ $file}"; fi
    done
done | if [[ -n $FILES ]]; then sort | uniq; else sort | uniq -c | awk '{ printf "%s %s %s: %d\n", $2, $3, $4, $1 }'; fi
