#!/usr/bin/env bash
# arm64, armhf and s390x cross-built, tested under qemu-user, run against x86-64, arm64 and armhf packaged.
# Each is cross-built as its package is (Debian's cross compilers, GoogleTest from its sources)
# and its whole test suite runs under qemu-user. Then the example board and a 4 MiB log of each
# benchmark shape are run by each target's programs and by the x86-64 release build: SYSOP.RPT,
# the bulletin, the screen's log and the exit status must be the same bytes. arm64 and armhf are
# packaged as amd64 is: the file list (against the release build's package), the architecture,
# the Depends, lintian.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin lintian googletest g++-aarch64-linux-gnu \
  g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user

ci_build release
version=$(ci_version)
boards=$ci_scratch/boards
ci_make_board_logs "$boards"
run_board() {  # the programs' folder, the log, the output folder
  local out=$3
  rm -rf "$out" && mkdir -p "$out"
  cp examples/CALLPLOT.CFG "$out/"
  cp "$2" "$out/CALLERS.LOG"
  local status=0
  (cd "$out" && COMSPEC="$1/callstats-shell" "$1/callstats" </dev/null >"$out/screen.log" 2>&1) ||
    status=$?
  echo "$status" >"$out/status"
}
compare_with_x86() {  # target
  local log
  for log in examples/CALLERS.LOG "$boards/plain.log" "$boards/quoted.log"; do
    local name
    name=$(basename "$log" .log)
    run_board "$PWD/build-release/bin" "$log" "$boards/x86-64/$name"
    run_board "$PWD/build-$1/emulated" "$log" "$boards/$1/$name"
    for file in SYSOP.RPT BULLETIN.TXT screen.log status; do
      if ! cmp "$boards/x86-64/$name/$file" "$boards/$1/$name/$file"; then
        echo "$1, $log: $file differs from the x86-64 build's" >&2
        exit 1
      fi
    done
    echo "$1, $log: SYSOP.RPT, BULLETIN.TXT, screen and status $(cat "$boards/$1/$name/status") as on x86-64"
  done
}
for target in arm64 armhf s390x; do
  cmake --preset "$target"
  cmake --build --preset "$target" -j"$jobs"
  ctest --preset "$target" -j"$jobs"
  compare_with_x86 "$target"
done

# The release build's package, whose file list the others must have (built if it is not there).
amd64_deb=build-release/callstats_${version}_$(dpkg --print-architecture).deb
[ -f "$amd64_deb" ] || cpack --preset release >/dev/null
for target in arm64 armhf; do
  rm -f build-"$target"/callstats_*.deb
  cpack --preset "$target"
  deb=build-$target/callstats_${version}_$target.deb
  dpkg-deb -I "$deb"
  test "$(dpkg-deb -f "$deb" Architecture)" = "$target"
  depends=$(dpkg-deb -f "$deb" Depends)
  names=", $(sed 's/ ([^)]*)//g' <<<"$depends"), "
  for pkg in libc6 libgcc-s1 libstdc++6; do
    if [[ $names != *", $pkg, "* ]]; then
      echo "$deb: no $pkg in Depends: $depends" >&2
      exit 1
    fi
  done
  if grep -qE ':|-cross' <<<"$depends"; then
    echo "$deb: Depends names a cross or qualified package: $depends" >&2
    exit 1
  fi
  # The C++ runtime with the same floor as the native package's (the programs need the same
  # version nodes of it on every architecture).
  native_floor=$(dpkg-deb -f "$amd64_deb" Depends | grep -oE 'libstdc\+\+6 \([^)]*\)')
  if [ -z "$native_floor" ] || [[ ", $depends, " != *", $native_floor, "* ]]; then
    echo "$deb: Depends has not the native package's $native_floor: $depends" >&2
    exit 1
  fi
  test "$(dpkg-deb -c "$deb" | awk '{print $6}' | sort)" = "$(dpkg-deb -c "$amd64_deb" | awk '{print $6}' | sort)"
  ci_lintian "$deb"
done
