#!/bin/sh
# Remakes the pictures of the sysop's manual (doc/manual.md) from the example board: doc/bulletin-ansi.png (the ANSI
# bulletin, drawn by ansilove) and doc/usage-chart.png (the SVG chart, drawn by rsvg-convert).
#
#   doc/make_pictures.sh [path of the built callstats]    (default build-release/bin/callstats)
#
# Needs ansilove and librsvg2-bin (apt-get install ansilove librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build-release/bin/callstats}
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
cp "$here/../examples/CALLPLOT.CFG" "$here/../examples/CALLERS.LOG" "$board"
(cd "$board" && COMSPEC=/bin/true "$program" --ansi BULLETIN.ANS --svg CHART.SVG > /dev/null)
ansilove -q -o "$here/bulletin-ansi.png" "$board/BULLETIN.ANS" > /dev/null
rsvg-convert -o "$here/usage-chart.png" "$board/CHART.SVG"
echo "wrote $here/bulletin-ansi.png and $here/usage-chart.png"
