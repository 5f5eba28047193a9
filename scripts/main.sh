#!/usr/bin/env bash
# main.sh [DECK]: installs what is needed, builds every deliverable (the host
# stand-in, its peers, the front end, the engine and the eight model wizards;
# no tests or benchmarks) in build-main/bin/,
# and simulates a deck end to end through the host stand-in. The results land
# beside the deck; without a DECK the sample deck is copied into run/ and run
# there. The host's own files (trace, preferences, messages.log) go to run/.
set -euo pipefail
deck=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-main -G Ninja -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF >/dev/null
cmake --build build-main -j "$(nproc)" --target deliverables
mkdir -p run
if [ -z "$deck" ]; then
  cp examples/rc_lowpass.nsx run/
  deck=run/rc_lowpass.nsx
fi
exec build-main/bin/halvard --run-dir run run "$deck"
