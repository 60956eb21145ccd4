#!/usr/bin/env bash
# The Release build without the AVX2 path (-DCALLSTATS_NO_AVX2=ON) and its tests.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin
ci_needs_latin1_locale

cmake --preset noavx2
cmake --build --preset noavx2 -j"$jobs"
ctest --preset noavx2 -j"$jobs"
