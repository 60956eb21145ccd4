#!/usr/bin/env python3
"""Time callstats on caller logs of hostile shapes against an ordinary log of the same size.

Each shape is a piece repeated (or bytes drawn at random) to the size asked for: runs of each
delimiter and of the line ends made of them, blanks, tabs, double quotes, fields cut at 255
bytes, fragments of the marker, and mixtures of them; the runs cross the 64 KiB read-ahead
blocks at every size. A few entries stand at the start, so that the run counts something. For
each size the ordinary log is bench/make_log.py's plain shape with as many entries per MiB as
its default. Every log is run without arguments (COMSPEC a stub that exits at once, stdout to a
drained pipe) and timed as the best of --runs runs; the table gives milliseconds per MiB and the
ratio to the ordinary log. A run that takes longer than --timeout seconds is stopped and shown
as such.

    python3 bench/adversarial_bench.py build-release/bin/callstats
    python3 bench/adversarial_bench.py OLD/callstats --sizes 1M --timeout 60
    python3 bench/adversarial_bench.py build-release/bin/callstats --keep DIR   # the logs stay

The exit status is 1 when a shape's time per MiB exceeds --max-ratio (5) times the ordinary
log's at the same size, or a run timed out.
"""

import argparse
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_log  # noqa: E402

CONFIG = b"Hostile BBS\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n"
ENTRY = b"Ann Smith called at 14:05 on 03-12-91 (Mon)    Node 1 at 2400 baud\r\n"
ENTRIES_PER_MIB = make_log.DEFAULT_ENTRIES / 100


def repeated(piece):
    return lambda size, rng: (piece * (size // len(piece) + 1))[:size]


def drawn(alphabet):
    table = bytes(alphabet[i % len(alphabet)] for i in range(256))
    return lambda size, rng: rng.randbytes(size).translate(table)


def pieces(choices):
    """Pieces drawn at random and joined to the size."""
    def make(size, rng):
        out = bytearray()
        while len(out) < size:
            out += rng.choice(choices)
        return bytes(out[:size])
    return make


SHAPES = [
    ("commas", repeated(b",")),
    ("carriage returns", repeated(b"\r")),
    ("line feeds", repeated(b"\n")),
    ("CR LF", repeated(b"\r\n")),
    ("LF CR", repeated(b"\n\r")),
    ("CR CR LF", repeated(b"\r\r\n")),
    ("LF LF CR", repeated(b"\n\n\r")),
    ("blanks", repeated(b" ")),
    ("tabs", repeated(b"\t")),
    ("double quotes", repeated(b'"')),
    ("blank, comma", repeated(b" ,")),
    ("quote, comma", repeated(b'",')),
    ("comma, blank, quote", repeated(b', "')),
    ("quoted fields", repeated(b'"a,b",')),
    ("quoted fields in a row", repeated(b'"a" ')),
    ("unclosed quote, commas", repeated(b'"' + b"," * 400)),
    ("fields cut at 255", repeated(b"x" * 300 + b",")),
    ("blanks, then a field", repeated(b" " * 1000 + b"x,")),
    ("marker fragments", repeated(b"called a,")),
    ("markers in comma runs", repeated(b"called at" + b"," * 500)),
    ("CR, then line feeds", repeated(b"x\r" + b"\n" * 70000)),
    ("quoted field, CR, line feeds", repeated(b'x, "c,d" e\r' + b"\n" * 70000)),
    ("byte 26 after commas", lambda size, rng: b"," * (size - 1002) + b"\r\n\x1a" + b"," * 999),
    ("delimiters at random", drawn(b",\r\n")),
    ("delimiters, blanks, tabs, quotes", drawn(b",\r\n \t\"")),
    ("runs of each, mixed", pieces([b"," * 3000, b"\r" * 3000, b"\r\n" * 1500, b"\n\r" * 1500,
                                    b" " * 3000, b"\t" * 3000, b'"' * 100, b"x" * 300,
                                    b'"a,b",' * 100, b"called at"])),
]


def log_bytes(make, size, rng):
    """A few entries, the shape, and a line end as the last bytes."""
    head = ENTRY * 3
    return head + make(size - len(head) - 2, rng) + b"\r\n"


def run_once(callstats, work, env, timeout):
    start = time.perf_counter()
    try:
        done = subprocess.run([str(callstats)], cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    return time.perf_counter() - start, done.returncode


def best_time(callstats, work, env, runs, timeout):
    best, status = None, None
    for _ in range(runs):
        seconds, status = run_once(callstats, work, env, timeout)
        if seconds is None:
            return None, status
        best = seconds if best is None else min(best, seconds)
    return best, status


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("callstats", type=pathlib.Path)
    ap.add_argument("--sizes", default="1M,4M,16M", help="comma-separated; default 1M,4M,16M")
    ap.add_argument("--runs", type=int, default=3, help="runs per log, the best counts")
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds per run")
    ap.add_argument("--max-ratio", type=float, default=5.0)
    ap.add_argument("--only", default="", help="shapes whose name holds this text")
    ap.add_argument("--keep", type=pathlib.Path, help="write the logs into this folder")
    args = ap.parse_args()
    args.callstats = args.callstats.resolve()
    sizes = [make_log.parse_size(s) for s in args.sizes.split(",")]
    shapes = [(n, m) for n, m in SHAPES if args.only in n]
    failed = False
    with tempfile.TemporaryDirectory(prefix="callstats-hostile-") as scratch:
        work = pathlib.Path(scratch)
        (work / "CALLPLOT.CFG").write_bytes(CONFIG)
        stub = work / "comspec-stub"
        stub.write_text("#!/bin/sh\nexit 0\n")
        stub.chmod(0o755)
        env = dict(os.environ, COMSPEC=str(stub))
        log = work / "CALLERS.LOG"
        header = "%-34s" % "shape" + "".join("%26s" % ("%d MiB: ms/MiB    ratio" % (s >> 20))
                                             for s in sizes)
        print(header)
        rows = [("ordinary log (make_log.py)", None)] + shapes
        ordinary = {}
        worst = {}
        for name, make in rows:
            cells = []
            for size in sizes:
                if make is None:
                    make_log.write_log(log, size, max(1, int(ENTRIES_PER_MIB * size / (1 << 20))))
                else:
                    log.write_bytes(log_bytes(make, size, random.Random(size)))
                if args.keep:
                    args.keep.mkdir(parents=True, exist_ok=True)
                    (args.keep / ("%s-%d.log" % (name.replace(" ", "_").replace(",", ""),
                                                 size >> 20))).write_bytes(log.read_bytes())
                seconds, status = best_time(args.callstats, work, env, args.runs, args.timeout)
                mib = size / (1 << 20)
                if seconds is None:
                    cells.append("%26s" % (">%.0f s (stopped)" % args.timeout))
                    failed = True
                    continue
                per_mib = seconds * 1000 / mib
                if make is None:
                    ordinary[size] = per_mib
                    cells.append("%15.2f%11s" % (per_mib, ""))
                    continue
                ratio = per_mib / ordinary[size]
                worst[size] = max(worst.get(size, (0, "")), (ratio, name))
                failed |= ratio > args.max_ratio
                cells.append("%15.2f%10.2fx" % (per_mib, ratio) + ("" if status == 0 else "*"))
            print("%-34s" % name + "".join(cells), flush=True)
        print("(* the run ended with a run-time error, the same on every build: the data ends in a"
              " quoted field, or more than 32,767 entries)")
        for size in sizes:
            if size in worst:
                print("slowest at %d MiB: %s, %.2f times the ordinary log (at most %.1f)"
                      % (size >> 20, worst[size][1], worst[size][0], args.max_ratio))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
