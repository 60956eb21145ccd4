#!/usr/bin/env bash
# The Release build (Debian's build flags, as the package is built) and its tests.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin
ci_needs_latin1_locale

cmake --preset release
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs"
