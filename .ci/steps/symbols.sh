#!/usr/bin/env bash
# The AVX2 and AVX-512BW objects of the release and the asan builds define no weak symbol
# (x86-64 only). vector_avx2.cpp compiles its code for AVX2, vector_avx512.cpp for AVX-512BW. A
# weak definition in their objects (an inline function of a library, instantiated there) could be
# the one the linker keeps for every caller, also on processors without them. Checked at -O3
# (release) and at -O0 (asan), where nothing is inlined.
# A build that is not there yet is made (the object's library only).
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin

if [ "$(uname -m)" != x86_64 ]; then
  echo "(Not an x86-64 machine: no AVX2 or AVX-512BW object)"
  exit 0
fi
for preset in release asan; do
  ci_build "$preset" callstats_textio_bytes
  for path in avx2 avx512; do
    object=build-$preset/textio/bytes/CMakeFiles/callstats_textio_bytes.dir/vector_$path.cpp.o
    test -f "$object" || { echo "$object: missing" >&2; exit 1; }
    weak=$(nm -P --defined-only "$object" | awk '$2 ~ /^[VvWwu]$/ {print $1}')
    if [ -n "$weak" ]; then
      echo "$object defines weak symbols:" >&2
      c++filt <<<"$weak" >&2
      exit 1
    fi
    echo "$object: no weak symbol"
  done
done
