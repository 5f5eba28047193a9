#!/usr/bin/env bash
# xvfb_test.sh PROGRAM [ARGS]: runs a display test on a private X server.
# Skipped (exit 77) with a note where Xvfb is not installed; CI installs it.
# The server picks its own free display (-displayfd), so display tests run
# side by side never share or race for one.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/deps.sh installs xvfb and xauth)"
  exit 77
fi
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
# The layer's one screen is 1280 x 1024: a window fits on X where it fits there.
# XVFB_DEPTH picks another depth of the server's screen (24 bits by default).
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x${XVFB_DEPTH:-24} 3>"$fifo_dir/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$fifo_dir"' EXIT
read -r number <"$fifo_dir/display"
export DISPLAY=":$number"
"$@"
