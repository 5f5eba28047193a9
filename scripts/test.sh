#!/usr/bin/env bash
# test.sh [--sanitize]: installs what is needed, builds, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  # Line tables are all the sanitizers' reports need; full debug info would
  # add a fifth to the build. -O1 keeps the reports' stacks close to the
  # source and builds faster than -O2.
  # Under the sanitizers a process costs more to start than most tests take
  # to run: each test program runs as four shards instead of a process a test.
  bash scripts/build.sh "$dir" -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF -DSUITE_TEST_SHARDS=4 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  bash scripts/build.sh "$dir"
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
