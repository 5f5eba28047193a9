#!/usr/bin/env bash
# slowest.sh [BUILD_DIR...]: the ten slowest translation units of each build
# (from Ninja's log of its last build) and the ten slowest tests (from CTest's
# record of the last run), to aim the next cut of CI time.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build
for dir in "$@"; do
  echo "== $dir: slowest translation units (s)"
  if [ -f "$dir/.ninja_log" ]; then
    # One line per output: start and end in ms; a rebuilt output keeps its last time.
    awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 }
      END { for (o in t) printf "%8.1f  %s\n", t[o], o }' "$dir/.ninja_log" | sort -rn | head -n 10
  else
    echo "  (no .ninja_log)"
  fi
  echo "== $dir: slowest tests (s)"
  cost=$dir/Testing/Temporary/CTestCostData.txt
  if [ -f "$cost" ]; then
    awk '$0 == "---" { exit } NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$cost" | sort -rn | head -n 10
  else
    echo "  (no test run recorded)"
  fi
done
