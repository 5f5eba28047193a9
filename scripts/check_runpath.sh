#!/usr/bin/env bash
# check_runpath.sh BIN_DIR DECK: the program folder searches only itself.
# Every library in BIN_DIR and halvard carry the run path "$ORIGIN" and
# nothing else; a copy of the folder runs DECK from its own libraries, also
# from a working folder whose "$" subfolder holds a broken library, and the
# loader says nothing of a module it could not load.
set -euo pipefail
bin=$1
deck=$2
fail=0
for f in "$bin"/*.so "$bin"/halvard; do
  paths=$(readelf -d "$f" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\1 \2/p')
  if [ "$paths" != 'RUNPATH $ORIGIN' ]; then
    echo "$(basename "$f"): run path is '${paths:-none}', expected 'RUNPATH \$ORIGIN'"
    fail=1
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config  # the user's own settings stay out of it
cp -r "$bin" "$tmp/bin"
mkdir -p "$tmp/work/\$" "$tmp/deck"
echo "not a library" >"$tmp/work/\$/libplatform_win.so"
cp "$deck" "$tmp/deck/"
# Read whole first: grep -q would stop reading early, and under pipefail the
# cut-off ldd would count as a failure.
libs=$(ldd "$tmp/bin/halvard")
if ! grep -q "libplatform_win.so => $tmp/bin/libplatform_win.so" <<<"$libs"; then
  echo "the copied halvard does not take libplatform_win.so from its own folder:"
  echo "$libs"
  fail=1
fi
name=$(basename "$deck")
if ! (cd "$tmp/work" && "$tmp/bin/halvard" run "../deck/$name" >"$tmp/out" 2>&1); then
  echo "the copied program folder did not run $name:"
  cat "$tmp/out"
  fail=1
fi
# The loader found every module halvard names (its audit module among them).
if grep -q "ld\.so" "$tmp/out"; then
  echo "the loader complained running the copied program folder:"
  cat "$tmp/out"
  fail=1
fi
if ! ls "$tmp/deck/${name%.*}"_*.csv >/dev/null 2>&1; then
  echo "the copied program folder wrote no charts for $name"
  fail=1
fi
exit $fail
