#!/usr/bin/env bash
# The Debian package of the release build: its version, lintian, its files, and the package tried out.
# The package is never installed: it is unpacked into a scratch root and tried out from there
# (the programs, the manual pages, the units as systemd reads them, the service's command, the
# crontab line as cron runs it, the logrotate snippet), so an installed callstats stays as it is.
source "$(dirname "$0")/../lib.sh"
ci_needs build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales \
  dpkg-dev pkg-config systemd librsvg2-bin man-db lintian logrotate

ci_build release
version=$(ci_version)
test "$(dpkg-parsechangelog -l doc/changelog -S Version)" = "$version"
rm -f build-release/callstats_*.deb
cpack --preset release
deb=build-release/callstats_${version}_$(dpkg --print-architecture).deb
dpkg-deb -f "$deb" Package Version Maintainer Depends
ci_lintian "$deb"

unit_dir=$(pkg-config --variable=systemdsystemunitdir systemd 2>/dev/null || echo /usr/lib/systemd/system)
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/callstats usr/bin/callstats-shell \
  usr/share/man/man1/callstats.1.gz usr/share/man/man1/callstats-shell.1.gz \
  usr/share/doc/callstats/README.md usr/share/doc/callstats/LICENSE \
  usr/share/doc/callstats/doc/manual.md usr/share/doc/callstats/doc/development.md \
  usr/share/doc/callstats/copyright usr/share/doc/callstats/changelog.gz \
  usr/share/doc/callstats/examples/CALLPLOT.CFG usr/share/doc/callstats/examples/CALLERS.LOG \
  usr/share/doc/callstats/examples/callstats.crontab \
  usr/share/doc/callstats/examples/callstats.logrotate \
  "${unit_dir#/}/callstats@.service" "${unit_dir#/}/callstats@.timer"; do
  if ! grep -q " \./$file\$" <<<"$contents"; then
    echo "$deb: $file missing" >&2
    exit 1
  fi
done

# The package tried out in a scratch root, not installed.
root=$ci_scratch/root
dpkg-deb -x "$deb" "$root"
chmod 755 "$root"
test "$("$root/usr/bin/callstats" --version)" = "callstats $version"
test "$("$root/usr/bin/callstats-shell" --version)" = "callstats-shell $version"
MANPATH=$root/usr/share/man man -w callstats callstats-shell
# The page names the folders of the install (the package's /usr).
page=$(MANPATH=$root/usr/share/man MANWIDTH=200 man -P cat callstats 2>/dev/null)
grep -q '/usr/share/doc/callstats/README.md' <<<"$page"
grep -q '/usr/share/doc/callstats/doc/manual.md' <<<"$page"
if grep -q 'examples/make_board.py' <<<"$contents"; then
  echo "$deb: holds the source tree's make_board.py" >&2
  exit 1
fi

examples=$root/usr/share/doc/callstats/examples
mkdir "$ci_scratch/board"
board=$(cd "$ci_scratch/board" && pwd -P)
cp "$examples/CALLPLOT.CFG" "$examples/CALLERS.LOG" "$board"

# The units as systemd reads them, for the board's folder as instance.
ci_verify_units "$root" "$board"
# The service's command as systemd runs it (%f is the instance's folder), its screen to the
# journal (standard output).
unit=$root$unit_dir/callstats@.service
if grep -q '^Standard\(Output\|Error\)=' "$unit"; then
  echo "$unit: its output does not go to the journal" >&2
  exit 1
fi
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
comspec=$(sed -n 's/^Environment=COMSPEC=//p' "$unit")
exec_start=${exec_start//%f/$board}
(cd / && env -i PATH=/usr/bin:/bin COMSPEC="$root$comspec" ${exec_start//\/usr\/bin\//$root\/usr\/bin\/} \
  </dev/null >"$ci_scratch/journal")
grep -q "Call Statistics Graph for Harbor Light BBS" "$ci_scratch/journal"
test -s "$board/SYSOP.RPT"
rm "$board/SYSOP.RPT" "$board/BULLETIN.TXT"

# The crontab line as cron runs it: \% is a %, then the command through /bin/sh in cron's bare
# environment, with the scratch root's programs.
read -r _ _ _ _ _ command < <(grep -E '^[0-9*]' "$examples/callstats.crontab")
if [[ ${command//\\%/} == *%* ]]; then
  echo "callstats.crontab: a % that cron would take for a line end" >&2
  exit 1
fi
command=${command//\\%/%}
command=${command//\/usr\/bin\//$root\/usr\/bin\/}
cron() { env -i PATH=/usr/bin:/bin SHELL=/bin/sh HOME="$board" BOARD="$board" /bin/sh -c "$command"; }
said=$(cron)
test -z "$said"
test -s "$board/SYSOP.RPT"
grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} callstats starts$' "$board/callstats.log"
grep -q "Call Statistics Graph for Harbor Light BBS" "$board/callstats.log"
grep -q '^callstats ended with status 0$' "$board/callstats.log"
# A night that fails: the status in the log and in cron's mail, the hint in the log.
mv "$board/CALLERS.LOG" "$board/CALLERS.OLD"
said=$(cron)
test "$said" = "callstats in $board: status 53"
grep -q "^callstats: the caller log CALLERS.LOG not found in $board; check setting 2 (line 2) of CALLPLOT.CFG .*(error 53 at 40" "$board/callstats.log"
test "$(tail -n 1 "$board/callstats.log")" = "callstats ended with status 53"

# The logrotate snippet on the crontab's log.
sed "s|/srv/bbs/callstats.log|$board/callstats.log|" "$examples/callstats.logrotate" \
  >"$ci_scratch/logrotate.conf"
logrotate -s "$ci_scratch/logrotate.state" -f "$ci_scratch/logrotate.conf"
test -s "$board/callstats.log.1"
echo "$deb: lintian, its files, the programs, the units, the service, cron and logrotate checked"
