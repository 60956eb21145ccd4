#!/usr/bin/env python3
"""Run two builds of callstats without arguments on the same boards and compare everything.

For the example board, the benchmark logs (bench/make_log.py: the plain and the quoted shape),
the hostile shapes of bench/adversarial_bench.py (runs of delimiters, blanks, tabs, quotes and
their mixtures, over several read-ahead blocks) and COUNT random logs (entries at random places among random lines, random speeds, nodes and
times, some fields too long, a last line without its end now and then), each build runs in a
fresh copy of the board with a COMSPEC that records its commands. Standard output (the screen
as plain lines), standard error, the exit status, SYSOP.RPT, the bulletin and the recorded
commands must be byte for byte the same.

    python3 bench/compare_runs.py OLD_CALLSTATS NEW_CALLSTATS [--count 300] [--seed 1]
"""

import argparse
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import adversarial_bench  # noqa: E402
import make_log  # noqa: E402

CONFIG = b"Compare BBS\r\nCALLERS.LOG\r\n3\r\nBULLETIN.TXT\r\n"


def random_log(rng):
    lines = []
    for _ in range(rng.randrange(0, 400)):
        kind = rng.random()
        if kind < 0.4:
            who = "".join(rng.choice("abc XYZ,\"") for _ in range(rng.randrange(0, 20)))
            time = "%02d:%02d" % (rng.randrange(0, 26), rng.randrange(0, 100))
            line = who + "called at " + time + " on 03-11-91"
            line = line.ljust(len(who) + 42) + str(rng.randrange(0, 10)) + " at "
            line += rng.choice(["2400", "300 ", "1200", "9600", "4800", "Loca", "14400", "", "x"])
            lines.append(line.encode())
        elif kind < 0.45:
            lines.append(b"called at" * rng.randrange(1, 40))
        else:
            lines.append(bytes(rng.randrange(32, 256) for _ in range(rng.randrange(0, 300))))
    data = b"\r\n".join(lines)
    if rng.random() < 0.9:
        data += b"\r\n"
    return data


def run(program, board_files, work):
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    for name, data in board_files.items():
        (work / name).write_bytes(data)
    recorder = work.parent / (work.name + "-record.sh")
    recorder.write_text("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s/commands'\n" % work.parent)
    recorder.chmod(0o755)
    commands = work.parent / "commands"
    if commands.exists():
        commands.unlink()
    env = dict(os.environ, COMSPEC=str(recorder))
    done = subprocess.run([program], cwd=work, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    result = {"status": done.returncode, "stdout": done.stdout, "stderr": done.stderr,
              "commands": commands.read_bytes() if commands.exists() else b""}
    for name in ("SYSOP.RPT", "BULLETIN.TXT"):
        path = work / name
        result[name] = path.read_bytes() if path.exists() else None
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("old", type=pathlib.Path)
    ap.add_argument("new", type=pathlib.Path)
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hostile-size", default="300K",
                    help="size of each hostile log; default 300K (0 leaves them out)")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    examples = HERE.parent / "examples"
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        boards = [("example board", {"CALLPLOT.CFG": (examples / "CALLPLOT.CFG").read_bytes(),
                                     "CALLERS.LOG": (examples / "CALLERS.LOG").read_bytes()})]
        for shape in make_log.SHAPES:
            log = scratch / ("bench-" + shape + ".log")
            make_log.write_log(log, 3 << 20, 32000, shape=shape)
            boards.append(("benchmark log " + shape, {"CALLPLOT.CFG": CONFIG,
                                                      "CALLERS.LOG": log.read_bytes()}))
        hostile_size = make_log.parse_size(args.hostile_size)
        for name, make in adversarial_bench.SHAPES if hostile_size else []:
            log = adversarial_bench.log_bytes(make, hostile_size, random.Random(args.seed))
            boards.append(("hostile log " + name, {"CALLPLOT.CFG": CONFIG, "CALLERS.LOG": log}))
        for i in range(args.count):
            boards.append(("random log %d" % i, {"CALLPLOT.CFG": CONFIG,
                                                 "CALLERS.LOG": random_log(rng)}))
        differ = 0
        statuses = {}
        for name, files in boards:
            old = run(args.old, files, scratch / "board")
            new = run(args.new, files, scratch / "board")
            statuses[old["status"]] = statuses.get(old["status"], 0) + 1
            if old != new:
                differ += 1
                print("DIFFERENT:", name, [k for k in old if old[k] != new[k]])
        print("%d boards, %d different; statuses %s" % (len(boards), differ, statuses))
        return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
