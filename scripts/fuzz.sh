#!/usr/bin/env bash
# fuzz.sh [seconds]: builds the fuzz targets (fuzz/) and runs each for that
# long (default 60), side by side, from the corpus kept in
# fuzz/corpus/<target>/. A crash, a leak, undefined behaviour or a deck that
# fails without saying why fails.
# A hang or running out of memory is listed and the run goes on: a subcircuit
# fan-out still grows without bound while it expands. The inputs are left in
# build-asan/artifacts/.
# New inputs go to build-asan/corpus/<target>/; to keep them, merge:
#   build-asan/bin/fuzz_<target> -merge=1 fuzz/corpus/<target> build-asan/corpus/<target>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# The targets are built in the sanitizer tree (scripts/sanitize_config.sh);
# after test.sh --sanitize they are already there.
source scripts/sanitize_config.sh
dir=$sanitize_dir
# The engine's deck and expression readers, then the front end's readers.
targets=(deck expression model_library schematic settings wizard_data simcode)
cmake -S . -B "$dir" -G Ninja "${sanitize_args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
rm -rf "$dir/artifacts"
mkdir -p "$dir/artifacts"
# The jobs' own temporary folders (a deck target's include folder, the
# fork mode's files) go in a folder of the run, removed at its end: a job
# killed for a hang cannot remove its own.
work=$(mktemp -d "$(cd "$dir" && pwd)/tmp.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The targets run side by side, each with its own log, printed when all end.
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target"
  # Forked jobs, so that the run goes on after a hang; what they find is
  # judged by the inputs they leave.
  TMPDIR="$work" "$dir/bin/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$dir/artifacts/$target-" \
    "$dir/corpus/$target" "fuzz/corpus/$target" > "$dir/fuzz_$target.log" 2>&1 &
done
wait
for target in "${targets[@]}"; do
  echo "--- fuzz_$target for ${seconds}s"
  grep -vE '^(#|  NEW_FUNC|INFO:)' "$dir/fuzz_$target.log" || true
done
ls -l "$dir/artifacts"
failed=0
for input in "$dir"/artifacts/*-crash-* "$dir"/artifacts/*-leak-*; do
  [ -e "$input" ] || continue
  failed=1
  name=$(basename "$input")
  TMPDIR="$work" "$dir/bin/fuzz_${name%%-*}" "$input" 2>&1 | tail -40 || true  # the report, for the log
done
exit $failed
