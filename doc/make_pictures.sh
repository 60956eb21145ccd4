#!/bin/sh
# Remakes the pictures of the sysop's manual (doc/manual.md) from the example board:
# doc/bulletin-ansi.png (the ANSI bulletin, drawn by ansilove), doc/usage-chart.png (the SVG
# chart, drawn by rsvg-convert) and doc/day-chart.png (the ANSI day chart of four weeks of the
# example board's traffic, drawn by doc/ansi_picture.py and rsvg-convert).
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
# Four weeks: the example week, then the same calls 7, 14 and 21 days later.
python3 - "$board/CALLERS.LOG" <<'PYTHON'
import datetime, re, sys
log = open(sys.argv[1], "rb").read()
def shifted(weeks):
    def move(m):
        day = datetime.date(1991, int(m.group(1)), int(m.group(2))) + datetime.timedelta(7 * weeks)
        return day.strftime("%m-%d-%y").encode()
    return re.sub(rb"(\d\d)-(\d\d)-91", move, log)
open(sys.argv[1], "wb").write(b"".join(shifted(w) for w in range(4)))
PYTHON
(cd "$board" && COMSPEC=/bin/true "$program" --days 28 --day-ansi WEEK.ANS > /dev/null)
python3 "$here/ansi_picture.py" "$board/WEEK.ANS" "$board/WEEK.SVG"
rsvg-convert -o "$here/day-chart.png" "$board/WEEK.SVG"
echo "wrote $here/bulletin-ansi.png, $here/usage-chart.png and $here/day-chart.png"
