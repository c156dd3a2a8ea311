#!/usr/bin/env bash
# Counts the #include lines that cross from one folder of the tree to another, as "from -> to: n".
# A folder is a top-level one, except that platform/ and module/ count one level down, where
# their layers and parts are. With --files, each edge's files are listed too. With --check, only
# the edges that run upward against LAYERS below are printed, and any makes the exit status 1.
set -euo pipefail
FILES= CHECK=
case ${1:-} in
    --files) FILES=1 ;;
    --check) CHECK=1 ;;
    "") ;;
    *) echo "usage: scripts/include_edges.sh [--files|--check]" >&2; exit 2 ;;
esac

# The folders from the ground up: each may include those before it, never one after it.
LAYERS=(platform/base platform/kernel platform/seam platform/gdi platform/keys platform/png platform/user
        platform/backend platform/port platform/api
        module/resources module/common module/spinarrow module/password module/host module/saver module
        auth lock app packaging tools tests bench fuzz)
cd "$(dirname "${BASH_SOURCE[0]}")/.."

unit_of() {  # path -> unit
  local p=$1
  case $p in
    # The seam itself sits below the layers that call it; the back ends above them.
    platform/backend/backend.h) echo platform/seam ;;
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

sources() {  # the tree's C++ files, also in a copy without git (the Debian 13 root's)
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files '*.cpp' '*.h' '*.cc'
    else find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print | sed 's@^\./@@'
    fi
}

sources | while read -r file; do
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
done | if [[ -n $FILES ]]; then sort | uniq; else sort | uniq -c | awk '{ printf "%s %s %s: %d\n", $2, $3, $4, $1 }'; fi |
if [[ -z $CHECK ]]; then cat; else
    awk -v layers="${LAYERS[*]}" '
        BEGIN { n = split(layers, l, " "); for (i = 1; i <= n; i++) rank[l[i]] = i }
        { from = $1; to = $3; sub(/:$/, "", to)
          if (!(from in rank) || !(to in rank)) { print "not in LAYERS: " $0; bad = 1 }
          else if (rank[to] > rank[from]) { print "upward: " $0; bad = 1 } }
        END { exit bad }'
fi
