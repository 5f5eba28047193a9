#!/usr/bin/env bash
# main.sh [DECK]: installs what is needed, builds, and simulates a deck end to
# end through the host stand-in. Results land in run/ beside this folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
deck=${1:-examples/rc_lowpass.nsx}
mkdir -p run
cp "$deck" run/
build/bin/halvard --run-dir run run "run/$(basename "$deck")"
echo "Results in $(pwd)/run:"
ls -l run
