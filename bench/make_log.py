#!/usr/bin/env python3
"""Generate a large caller log for benchmarking callstats.

The log has an exact size in bytes and an exact number of call entries; all
other lines are caller activity (logons, messages, transfers, logoffs, message
text), with a few near misses of the marker ("Called at", "called  at") that
neither callstats nor grep counts. Lines end with CR LF, the last one too, and
the last line is not an entry. The output depends only on the arguments.

Two shapes: `plain` (the default) and `quoted`, of the same size and entry
count, whose filler has more and shorter fields (a comma every few words) and
five times the double quotes, some of them opening quoted fields that hold
commas (always closed on their own line, so every entry stays a line of its own).

    python3 bench/make_log.py OUT.LOG                      # 100 MiB, 30,000 entries
    python3 bench/make_log.py OUT.LOG --size 1G --entries 30000
    python3 bench/make_log.py OUT.LOG --shape quoted

Entry lines put the time at places 10-14, the node at place 42 and the speed
at places 47-50 behind the first character of "called at".
"""

import argparse
import bisect
import random
import sys

MARKER = b"called at"
CRLF = b"\r\n"
DEFAULT_SIZE = "100M"
DEFAULT_ENTRIES = 30000
DEFAULT_SEED = 4242
SHAPES = ("plain", "quoted")
FILLER_BYTES = 4 << 20      # size of the pool that filler stretches are cut from

NAMES = ["Ann Smith", "Bob Kowalski (Toledo, OH)", "Carla Diaz", "Dave Thornton",
         "Ed Fenwick (Sandusky, OH)", "Fran Liu", "Gus Pappas", "Helen Brandt",
         "THE WIZARD", "Modem Mike", "Rita Okafor (Elyria, OH)", "Zack Emery"]
# (text at place 47, weight): the six classes, local calls and rates outside them.
SPEEDS = [("2400 baud", 40), ("1200 baud", 18), ("9600 baud", 12), ("300 baud", 4),
          ("4800 baud", 3), ("Local console", 3), ("14400 baud", 5), ("19200 baud", 2),
          ("2600 baud", 1)]
WORDS = ("the and modem board file message sysop upload download node line baud "
         "zmodem conference echo door game net mail reply thanks anyone know "
         "about new old driver disk format sale trade help question answer").split()


def parse_size(text):
    """Bytes from '12345', '64K', '100M' or '1G' (binary units)."""
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    text = text.strip().upper().removesuffix("B").removesuffix("I")
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def entry_line(rnd):
    hour, minute = rnd.randrange(24), rnd.randrange(60)
    node = rnd.choice((1, 1, 2))
    speed = rnd.choices([s for s, _ in SPEEDS], weights=[w for _, w in SPEEDS])[0]
    behind = f"called at {hour:02d}:{minute:02d} on 03-{rnd.randint(1, 28):02d}-91 (Mon)    Node {node} at "
    assert len(behind) == 47
    return f"{rnd.choice(NAMES)} {behind}{speed}".encode("ascii") + CRLF


def filler_line(rnd):
    """One line of the plain shape: no marker and no field that starts with a double quote."""
    kind = rnd.random()
    t = f"{rnd.randrange(24):02d}:{rnd.randrange(60):02d}"
    if kind < 0.15:
        text = f"   Logon #{rnd.randint(1000, 99999)} on node {rnd.choice((1, 2))}, security level 20"
    elif kind < 0.30:
        text = f"   Read {rnd.randint(1, 90)} messages in conference MAIN"
    elif kind < 0.42:
        text = (f"   Downloaded FILE{rnd.randint(1, 999)}.ZIP, {rnd.randint(2000, 900000)} bytes, "
                f"{rnd.choice(('Xmodem', 'Ymodem', 'Zmodem'))}")
    elif kind < 0.50:
        text = f"   Left message #{rnd.randint(100, 9999)} to ALL: \"{rnd.choice(WORDS)} {rnd.choice(WORDS)}\""
    elif kind < 0.58:
        text = f"   Logged off {t}, {rnd.randint(1, 60)} min online"
    elif kind < 0.60:
        text = f"   Called at {t} by the sysop's script"           # capital C: no entry
    elif kind < 0.62:
        text = f"   Node {rnd.choice((1, 2))} called  at {t}, busy"  # two blanks: no entry
    else:
        # Message text, sometimes long, sometimes with commas.
        words = [rnd.choice(WORDS) for _ in range(rnd.randint(4, 30))]
        for i in range(len(words) - 1):
            if rnd.random() < 0.08:
                words[i] += ","
        text = "   > " + " ".join(words)
    return text.encode("ascii") + CRLF


def quoted_filler_line(rnd):
    """One line of the quoted shape: no marker; short fields; quotes inside fields and quoted
    fields with commas in them, each closed on the line."""
    kind = rnd.random()
    word = lambda: rnd.choice(WORDS)
    if kind < 0.12:
        text = f"   Left message #{rnd.randint(100, 9999)} to ALL, \"{word()}, {word()}\""
    elif kind < 0.20:
        text = (f"   Uploaded,FILE{rnd.randint(1, 999)}.ZIP,{rnd.randint(2000, 900000)},"
                f" \"{word()}, {word()} {word()}\"")
    elif kind < 0.40:
        text = f"   Logon,{rnd.randint(1000, 99999)},node {rnd.choice((1, 2))},level 20"
    elif kind < 0.45:
        text = f"   Called at {rnd.randrange(24):02d}:{rnd.randrange(60):02d},by script"  # no entry
    else:
        # Message text with a comma every few words and a quoted word now and then.
        words = [rnd.choice(WORDS) for _ in range(rnd.randint(4, 24))]
        for i in range(len(words)):
            if rnd.random() < 0.028:
                words[i] = f'"{words[i]}"'
            if i < len(words) - 1 and rnd.random() < 0.06:
                words[i] += ","
        text = "   > " + " ".join(words)
    return text.encode("ascii") + CRLF


FILLERS = {"plain": filler_line, "quoted": quoted_filler_line}


def make_filler_pool(rnd, size, shape="plain"):
    lines = []
    total = 0
    while total < size:
        line = FILLERS[shape](rnd)
        assert MARKER not in line
        assert shape != "plain" or b'"' not in line.split(b",", 1)[-1].lstrip()[:1]
        lines.append(line)
        total += len(line)
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line))
    return memoryview(b"".join(lines)), starts


def write_log(path, size=parse_size(DEFAULT_SIZE), entries=DEFAULT_ENTRIES, seed=DEFAULT_SEED,
              shape="plain"):
    """Write the log; returns the number of entries (always `entries`)."""
    rnd = random.Random(seed)
    header = b"--- Benchmark BBS caller log ---" + CRLF
    trailer = b"--- end of log ---" + CRLF
    entry_lines = [entry_line(rnd) for _ in range(entries)]
    fixed = len(header) + len(trailer) + sum(map(len, entry_lines))
    if fixed > size:
        raise ValueError(f"{entries} entries need at least {fixed} bytes, size is {size}")
    pool, starts = make_filler_pool(rnd, min(FILLER_BYTES, max(size - fixed, 0) + 4096), shape)
    pool_lines = len(starts) - 1
    gap_budget = size - fixed
    written = 0

    def filler(want):
        """Line-aligned filler of at most `want` bytes, cut from the pool."""
        out = []
        tries = 0
        while want > 0:
            first = rnd.randrange(pool_lines)
            begin = starts[first]
            last = bisect.bisect_right(starts, begin + want) - 1
            if last <= first:
                tries += 1
                if tries > 16:
                    break
                continue
            out.append(pool[begin:starts[last]])
            want -= starts[last] - begin
        return out

    with open(path, "wb", buffering=1 << 20) as f:
        f.write(header)
        for index, line in enumerate(entry_lines):
            # Spread the filler so that entry k sits about k/(entries+1) into the file.
            target = gap_budget * (index + 1) // (entries + 1)
            for piece in filler(target - written):
                f.write(piece)
                written += len(piece)
            f.write(line)
        for piece in filler(gap_budget - written):
            f.write(piece)
            written += len(piece)
        # The last line takes up the bytes left over (less than one filler line),
        # so the file has exactly the size asked for.
        remaining = gap_budget - written
        while remaining > 150:
            f.write(b"   " + b"-" * 95 + CRLF)
            remaining -= 100
        f.write(trailer[:-2] + b"-" * remaining + CRLF)
    return entries


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out", help="path of the log to write")
    ap.add_argument("--size", default=DEFAULT_SIZE,
                    help=f"file size in bytes, or with K, M, G (binary units); default {DEFAULT_SIZE}")
    ap.add_argument("--entries", type=int, default=DEFAULT_ENTRIES,
                    help=f"number of call entries; default {DEFAULT_ENTRIES}")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--shape", choices=SHAPES, default="plain",
                    help="plain (the default) or quoted: more, shorter fields and five times the quotes")
    args = ap.parse_args()
    size = parse_size(args.size)
    try:
        write_log(args.out, size, args.entries, args.seed, args.shape)
    except ValueError as error:
        print(f"make_log.py: {error}", file=sys.stderr)
        return 2
    print(f"wrote {args.out}: {size} bytes, {args.entries} entries, {args.shape} shape")
    return 0


if __name__ == "__main__":
    sys.exit(main())
