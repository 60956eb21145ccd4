#!/usr/bin/env bash
# No function of the product code above cognitive complexity 25 (clang-tidy's readability-function-cognitive-complexity).
# Every C++ file of the product folders (textio, analysis, reports, run, shell; not the tests,
# the fuzz targets or the benchmarks) is read by clang-tidy-14 with the compile database of a
# configured build, the headers of those folders with it: the Linux build's for the portable and
# the POSIX files, the Windows build's (MinGW-w64) for the Windows files and for what the
# portable files compile there, the arm64 build's for the NEON path. Only configured: nothing is
# built. Every function above the threshold is listed, and any fails the step.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake dpkg-dev python3 clang-tidy-14 \
  g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu

threshold=25
folders='textio|analysis|reports|run|shell'
top=$(pwd -P)
config="{Checks: '-*,readability-function-cognitive-complexity',
  CheckOptions: [{key: readability-function-cognitive-complexity.Threshold, value: $threshold},
                 {key: readability-function-cognitive-complexity.DescribeBasicIncrements, value: false}]}"

found=$ci_scratch/found
: >"$found"
for preset in release windows arm64; do
  database=build-complexity/$preset
  cmake --preset "$preset" -B "$database" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DCALLSTATS_TESTS=OFF >/dev/null
  # The database's compiler tells clang its target and its C++ library's headers, which clang
  # does not find by itself for every cross compiler.
  compiler=$(python3 -c 'import json, sys, shlex
print(shlex.split(json.load(open(sys.argv[1]))[0]["command"])[0])' "$database/compile_commands.json")
  extra=(--extra-arg=--target="$("$compiler" -dumpmachine)" --extra-arg=-nostdinc++)
  while read -r dir; do
    extra+=(--extra-arg=-isystem"$dir")
  done < <(echo | "$compiler" -xc++ -E -v - 2>&1 |
    sed -n '/^#include <...> search starts here/,/^End of search list/s/^ \(.*\/c++.*\)$/\1/p')
  mapfile -t files < <(python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])): print(entry["file"])' "$database/compile_commands.json" |
    grep -E "^$top/($folders)/" | sort -u)
  echo "$preset: ${#files[@]} files"
  # A file that clang cannot compile fails the step too: its functions would go unchecked.
  printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy-14 -p "$database" --quiet --config="$config" \
      --header-filter="^$top/($folders)/" "${extra[@]}" 2>"$ci_scratch/stderr-$preset" |
    grep -E '(warning|error): ' >>"$found" || true
  if grep -q 'error' "$ci_scratch/stderr-$preset"; then
    cat "$ci_scratch/stderr-$preset" >&2
    exit 1
  fi
done

violations=$(sed "s|^$top/||" "$found" | sort -u)
if [ -n "$violations" ]; then
  echo "Functions above cognitive complexity $threshold (or files clang-tidy could not read):" >&2
  echo "$violations" >&2
  exit 1
fi
echo "No function above cognitive complexity $threshold"
