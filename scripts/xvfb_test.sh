#!/usr/bin/env bash
# xvfb_test.sh PROGRAM [ARGS]: runs a display test on a private X server.
# Skipped (exit 77) with a note where Xvfb is not installed; CI installs it.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/deps.sh installs xvfb and xauth)"
  exit 77
fi
# The layer's one screen is 1280 x 1024: a window fits on X where it fits there.
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
