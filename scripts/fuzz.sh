#!/usr/bin/env bash
# fuzz.sh [seconds]: builds the fuzz targets (fuzz/) and runs each for that
# long (default 60) from the corpus kept in fuzz/corpus/<target>/. A crash,
# a leak, undefined behaviour, a hang or running out of memory fails; the
# input is left in build-fuzz/artifacts/.
# New inputs go to build-fuzz/corpus/<target>/; to keep them, merge:
#   build-fuzz/bin/fuzz_<target> -merge=1 fuzz/corpus/<target> build-fuzz/corpus/<target>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
# Line tables are all the sanitizers' reports need.
cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
cmake --build "$dir" -j "$(nproc)"
mkdir -p "$dir/artifacts"
status=0
for target in deck expression; do
  mkdir -p "$dir/corpus/$target"
  echo "--- fuzz_$target for ${seconds}s"
  "$dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$dir/artifacts/$target-" \
    "$dir/corpus/$target" "fuzz/corpus/$target" || status=1
done
ls "$dir/artifacts"
exit $status
