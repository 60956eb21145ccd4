#!/usr/bin/env bash
# The screen of a run on the example board in Wine's console against the Linux build's on a
# terminal, row for row, and the two files byte for byte. Each program runs in a tmux pane of
# 80x25 on a cleared terminal (Wine's terminal-backed console, which shows the console's cells);
# the panes are compared once each run has ended. Needs tmux and wine64.
#
#   tests/tools/wine_console_check.sh [LINUX_BUILD [WINDOWS_BUILD]]   (build-release, build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
linux=$top/${1:-build-release}
windows=$top/${2:-build-windows}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)

scratch=$(mktemp -d)
socket=$scratch/tmux
own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$scratch/wineprefix
  own_prefix=1
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
clean_up() {
  local status=$?
  set +e
  tmux -S "$socket" kill-server 2>/dev/null
  [ "$own_prefix" = 1 ] && "$(dirname "$wine")/wineserver" -k 2>/dev/null
  rm -rf "$scratch"
  exit "$status"
}
trap clean_up EXIT
[ "$own_prefix" = 1 ] && "$wine" wineboot -i >/dev/null 2>&1

# run SIDE COMMAND: COMMAND in the board's copy for SIDE, in a pane of its own; waits for its end
# and keeps the pane's rows in SIDE.screen.
run() {
  local side=$1 command=$2
  mkdir "$scratch/$side"
  cp examples/CALLERS.LOG examples/CALLPLOT.CFG "$scratch/$side/"
  tmux -S "$socket" new-session -d -s "$side" -x 80 -y 25 \
    "clear; cd '$scratch/$side' && $command; echo \$? > '$scratch/$side.status'; sleep 600"
  for _ in $(seq 1 600); do
    [ -s "$scratch/$side.status" ] && break
    sleep 0.2
  done
  [ -s "$scratch/$side.status" ] || { echo "$side: no end within two minutes" >&2; return 1; }
  sleep 0.5  # the terminal shows the last bytes
  tmux -S "$socket" capture-pane -p -t "$side" > "$scratch/$side.screen"
}

run linux "COMSPEC='$linux/bin/callstats-shell' '$linux/bin/callstats'"
run windows "'$wine' '$windows/bin/callstats.exe'"

status=0
diff -u "$scratch/linux.screen" "$scratch/windows.screen" || status=1
for file in SYSOP.RPT BULLETIN.TXT; do
  cmp "$scratch/linux/$file" "$scratch/windows/$file" || status=1
done
cmp "$scratch/linux.status" "$scratch/windows.status" || status=1
[ "$status" = 0 ] && echo "The same 25 rows, files and exit status on Linux and in Wine's console"
exit "$status"
