#!/usr/bin/env bash
# Windows x64 cross-built with MinGW-w64, its tests and the boards' runs under Wine, its zip.
# The whole test suite runs under Wine; both .exe files must need no DLL beyond Windows' own;
# callstats.exe runs under Wine (Wine's cmd.exe as COMSPEC, and callstats-shell.exe) on the
# example board and on both benchmark log shapes against the Linux release build's runs
# (SYSOP.RPT, the bulletin and the exit status byte for byte); the Task Scheduler file is tried;
# the zip is built and its files checked. Wine gets a fresh prefix in the step's scratch folder,
# removed at the end with its wineserver.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin googletest g++-mingw-w64-x86-64-posix wine64

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)

export WINEPREFIX=$ci_scratch/wineprefix WINEDEBUG=-all
# No desktop, no Mono or Gecko installer dialogs: nothing of it is needed.
export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
ci_at_end '"$wineserver" -k 2>/dev/null'

echo "== Windows x64 (MinGW-w64), tests under Wine"
# One server for the whole step, started first: test programs started in parallel would
# otherwise race to start it, and one that loses ends at once without a word.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1
cmake --preset windows
cmake --build --preset windows -j"$jobs"
# On a machine where Wine was just installed, ctest's listing of the test programs failed: the
# first program it started ended at once with status 1 and no output (both times tried right
# after the install; never on a later run). With one program started here first, the listing
# worked both times. It is started until it answers, at most six times, two seconds apart.
probe=build-windows/bin/textio_core_text_test.exe
for try in 1 2 3 4 5 6; do
  if "$wine" "$probe" --gtest_list_tests >/dev/null 2>&1; then break; fi
  if [ "$try" = 6 ]; then
    echo "Wine starts no program ($probe)" >&2
    exit 1
  fi
  echo "Wine did not start $probe (try $try of 6); again in 2 s"
  sleep 2
done
# Now and then Wine fails to start one of many test programs started at once: it ends at once
# with no output, not even GoogleTest's first line. Only such a failure is run again, up to
# three runs in all, and the reruns are counted and named; a test that fails with output fails
# the step at once, as does one that ends with no output three times.
ctest_with_reruns() {  # ctest's arguments
  local junit=$ci_scratch/tests.xml run=1 reruns=0 again=() failed silent
  until ctest "$@" "${again[@]}" --output-junit "$junit"; do
    failed=$(python3 - "$junit" <<'PY'
import sys, xml.etree.ElementTree as ElementTree
for case in ElementTree.parse(sys.argv[1]).iter("testcase"):
    if case.get("status") not in ("run", "disabled", "notrun") or case.find("failure") is not None:
        output = "".join(part.text or "" for part in case.iter("system-out"))
        print(("silent " if not output.strip() else "output ") + case.get("name"))
PY
    )
    silent=$(sed -n 's/^silent //p' <<<"$failed")
    if grep -q '^output ' <<<"$failed"; then
      echo "Tests under Wine failed with output (not run again)" >&2
      return 1
    fi
    if [ -z "$silent" ] || [ "$run" = 3 ]; then
      echo "Tests under Wine failed in $run runs" >&2
      return 1
    fi
    echo "== $(wc -l <<<"$silent") test(s) ended at once with no output (run $run of 3), run again:"
    echo "$silent"
    reruns=$((reruns + $(wc -l <<<"$silent")))
    again=(--rerun-failed)
    run=$((run + 1))
  done
  echo "== Tests run again after ending at once with no output: $reruns"
}
ctest_with_reruns --preset windows -j"$jobs"

echo "== The .exe files need only Windows' own DLLs"
for exe in build-windows/bin/callstats.exe build-windows/bin/callstats-shell.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
  echo "$exe: $(tr '\n' ' ' <<<"$dlls")"
  for dll in $dlls; do
    case $dll in
      kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
      *)
        echo "$exe needs $dll, which Windows does not have" >&2
        exit 1
        ;;
    esac
  done
done

echo "== The AVX2 and AVX-512BW objects: no code shared with the others, no aligned moves"
# As on Linux (the symbols step), no inline function of a library may be compiled for AVX2 in
# vector_avx2.cpp (or for AVX-512BW in vector_avx512.cpp) and kept by the linker for every
# caller: in a COFF object that code would stand in a COMDAT section of its own (.text$<name>).
for path in avx2 avx512; do
  object=build-windows/textio/bytes/CMakeFiles/callstats_textio_bytes.dir/vector_$path.cpp.obj
  test -f "$object" || { echo "$object: missing" >&2; exit 1; }
  shared=$(x86_64-w64-mingw32-objdump -h "$object" | awk '$2 ~ /^\.text\$/ {print $2}')
  if [ -n "$shared" ]; then
    echo "$object has COMDAT code sections:" >&2
    echo "$shared" >&2
    exit 1
  fi

  # GCC for Windows keeps the stack aligned to 16 bytes only, so an aligned 32- or 64-byte move
  # of a vector register to or from the stack would fault at random; its spills must be
  # unaligned moves.
  aligned=$(x86_64-w64-mingw32-objdump -d "$object" | grep -E 'vmov(dqa|aps|apd)' |
    grep -E '%[yz]mm' | grep -E '\(%r(sp|bp)' || true)
  if [ -n "$aligned" ]; then
    echo "$object moves vector registers to or from the stack with aligned moves:" >&2
    echo "$aligned" >&2
    exit 1
  fi
done

echo "== callstats.exe under Wine against the Linux build"
# The Linux release build (the release step's, brought up to date or made).
ci_build release callstats callstats-shell
top=$(pwd -P)
boards=$ci_scratch/boards
ci_make_board_logs "$boards"
# A log whose last line has no line end yet: error 62, its status and the reports it leaves.
{ cat examples/CALLERS.LOG; printf 'Bob Jones called at 23:59'; } >"$boards/unended.log"
board_of() {  # the log, the output folder
  rm -rf "$2" && mkdir -p "$2"
  cp examples/CALLPLOT.CFG "$2/"
  cp "$1" "$2/CALLERS.LOG"
}
run_linux() {  # the log, the output folder
  board_of "$1" "$2"
  local status=0
  (cd "$2" && COMSPEC="$top/build-release/bin/callstats-shell" "$top/build-release/bin/callstats" \
    </dev/null >"$2/screen.log" 2>&1) || status=$?
  echo "$status" >"$2/status"
}
run_windows() {  # the log, the output folder, COMSPEC
  board_of "$1" "$2"
  local status=0
  (cd "$2" && COMSPEC=$3 "$wine" "$top/build-windows/bin/callstats.exe" </dev/null \
    >"$2/screen.log" 2>&1) || status=$?
  echo "$status" >"$2/status"
}
cmd='C:\windows\system32\cmd.exe'
shell="Z:$(tr / '\\' <<<"$top")\\build-windows\\bin\\callstats-shell.exe"
for log in examples/CALLERS.LOG "$boards/plain.log" "$boards/quoted.log" "$boards/unended.log"; do
  name=$(basename "$log")
  name=${name%.*}
  run_linux "$log" "$boards/linux/$name"
  for comspec in cmd shell; do
    out=$boards/windows-$comspec/$name
    run_windows "$log" "$out" "${!comspec}"
    for file in SYSOP.RPT BULLETIN.TXT status; do
      [ -e "$boards/linux/$name/$file" ] || [ -e "$out/$file" ] || continue  # neither has one
      if ! cmp "$boards/linux/$name/$file" "$out/$file"; then
        echo "Windows ($comspec as COMSPEC), $log: $file differs from the Linux build's" >&2
        exit 1
      fi
    done
    # The interpreter ran: TYPE wrote the bulletin's code page 437 bytes (its corner, 0xDA) as
    # they are, behind the progress rows.
    if [ -e "$out/BULLETIN.TXT" ] && ! LC_ALL=C grep -aq $'\xda\xc4\xc4' "$out/screen.log"; then
      echo "Windows ($comspec as COMSPEC), $log: no bulletin typed on the screen" >&2
      cat -v "$out/screen.log" >&2
      exit 1
    fi
    echo "Windows ($comspec as COMSPEC), $log: SYSOP.RPT, BULLETIN.TXT and status" \
      "$(cat "$out/status") as on Linux"
  done
done

echo "== The Task Scheduler file, as the task runs it"
# examples/callstats-task.cmd beside callstats.exe, for a board in C:\BBS, run by cmd.exe.
drive_c=$WINEPREFIX/drive_c
mkdir -p "$drive_c/callstats" "$drive_c/BBS"
cp build-windows/bin/callstats.exe examples/callstats-task.cmd "$drive_c/callstats/"
cp examples/CALLPLOT.CFG examples/CALLERS.LOG "$drive_c/BBS/"
task_status=0
"$wine" cmd /c 'C:\callstats\callstats-task.cmd' </dev/null >/dev/null 2>&1 || task_status=$?
test "$task_status" = 0
cmp "$drive_c/BBS/SYSOP.RPT" "$boards/linux/CALLERS/SYSOP.RPT"
cmp "$drive_c/BBS/BULLETIN.TXT" "$boards/linux/CALLERS/BULLETIN.TXT"
grep -aq 'callstats starts' "$drive_c/BBS/callstats.log"
grep -aq 'callstats ended with status 0' "$drive_c/BBS/callstats.log"
mv "$drive_c/BBS/CALLERS.LOG" "$drive_c/BBS/CALLERS.OLD"
"$wine" cmd /c 'C:\callstats\callstats-task.cmd' </dev/null >/dev/null 2>&1 || task_status=$?
test "$task_status" = 53
grep -aq '^callstats: the caller log CALLERS.LOG not found .*(error 53 at 40; ' \
  "$drive_c/BBS/callstats.log"
grep -aq 'callstats ended with status 53' "$drive_c/BBS/callstats.log"
# One encoding: UTF-8 lines, none of the bulletin's code page 437 bytes.
if ! python3 -c 'import sys; open(sys.argv[1], "rb").read().decode("utf-8")' \
  "$drive_c/BBS/callstats.log"; then
  echo "callstats.log is not UTF-8:" >&2
  cat -v "$drive_c/BBS/callstats.log" >&2
  exit 1
fi
echo "callstats-task.cmd: status 0, then 53 without the caller log, both in callstats.log (UTF-8)"

echo "== The zip"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
zip=build-windows/callstats-$version-windows-x64.zip
rm -f "$zip"
cpack --preset windows
listing=$(python3 -m zipfile -l "$zip" | awk 'NR > 1 {print $1}')
# The files stand at the zip's top: unzipped to C:\callstats, the program is
# C:\callstats\callstats.exe.
for file in callstats.exe callstats-shell.exe README.md LICENSE doc/manual.md doc/development.md \
  examples/CALLPLOT.CFG examples/CALLERS.LOG examples/callstats-task.cmd; do
  if ! grep -qxF "$file" <<<"$listing"; then
    echo "$zip: $file missing" >&2
    echo "$listing" >&2
    exit 1
  fi
done
if grep -qE 'crontab|logrotate|\.1$|make_board' <<<"$listing"; then
  echo "$zip: holds files of the Linux install or of the source tree" >&2
  exit 1
fi
if grep -qvE '^((examples|doc)/)?[^/]*$' <<<"$listing"; then
  echo "$zip: files in a folder of their own, not at the zip's top" >&2
  echo "$listing" >&2
  exit 1
fi
echo "$zip: $(wc -l <<<"$listing") entries"
