#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks, the fuzz
# targets (clang with its libFuzzer runtime), the linker (lld), the display
# test (a private X server, Xvfb, driven through XTest) and the compiler
# cache (ccache) need.
set -euo pipefail
pkgs=(g++ python3 cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
      libfreetype-dev fonts-dejavu-core libsuitesparse-dev
      libx11-dev libxtst-dev xvfb xauth
      clang libclang-rt-14-dev lld ccache)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
