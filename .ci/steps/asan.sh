#!/usr/bin/env bash
# The Debug build with the address and undefined-behaviour sanitizers and its tests.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin
ci_needs_latin1_locale

cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"
