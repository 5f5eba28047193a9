#!/usr/bin/env bash
# check_layers.sh: every quoted include of the system's code must reach its
# own folder or a folder listed before it in the build order (SUITE_FOLDERS
# in CMakeLists.txt). Tests and benchmarks may reach further and are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t folders < <(sed -n '/^set(SUITE_FOLDERS/,/^)/p' CMakeLists.txt | sed '1d;$d' | tr -d ' ')
declare -A rank
for i in "${!folders[@]}"; do rank[${folders[$i]}]=$i; done
owner() {  # the build-order folder a path belongs to (longest prefix)
  local best="" f
  for f in "${folders[@]}"; do
    case "$1/" in "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  echo "$best"
}
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files '*.h' '*.cpp'
  else find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | grep -vE '^build'; fi
}
mapfile -t sources < <(list_sources | grep -vE '(^|/)tests/|^bench/')
declare -A home  # header basename -> owning folders
for s in "${sources[@]}"; do
  case "$s" in *.h) b=$(basename "$s"); home[$b]="${home[$b]:-} $(owner "$(dirname "$s")")" ;; esac
done
bad=0
for s in "${sources[@]}"; do
  from=$(owner "$(dirname "$s")")
  [ -n "$from" ] || continue
  while IFS= read -r inc; do
    case "$inc" in
      runtime/*) targets=engine/runtime ;;
      math/*) targets=engine/math ;;
      */*) continue ;;
      *) [ -e "$(dirname "$s")/$inc" ] && continue; targets=${home[$inc]:-} ;;
    esac
    [ -n "$targets" ] || continue   # a system or package header
    ok=0
    for t in $targets; do [ "${rank[$t]}" -le "${rank[$from]}" ] && ok=1; done
    if [ $ok = 0 ]; then echo "$s includes \"$inc\" from$targets, above $from"; bad=1; fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$s")
done
exit $bad
