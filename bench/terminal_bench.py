#!/usr/bin/env python3
"""Measure what the progress output costs on a real terminal.

Two figures, both on the dense log (32,000 entries in 3 MB, most lines entries):

  bytes  the bytes callstats sends to an 80x25 terminal during a whole run: the program runs
         on a pty of that size whose other side this script reads and counts (a build that
         asks where the cursor stands gets "ESC [ 1 ; 1 R", so such builds compare too);
  time   the time of a whole run into an 80x25 tmux pane against the same run with standard
         output on /dev/null: alternating pairs, each run timed inside its own environment by
         a small wrapper, medians of both and of the per-pair differences.

    python3 bench/terminal_bench.py --build-dir build
    python3 bench/terminal_bench.py --callstats /path/to/callstats --pairs 21

Other scripts import `measure_terminal(callstats, pairs)`, which returns the figures as a dict.
COMSPEC is /bin/true in every run, so the commands cost nothing and show nothing.
"""

import argparse
import os
import pathlib
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

HERE = pathlib.Path(__file__).resolve().parent
CONFIG = b"Bench Board\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n"
CURSOR_QUESTION = b"\x1b[6n"
CURSOR_ANSWER = b"\x1b[1;1R"

# Runs the program given as argv[2:] in folder argv[1], then writes the wall time in seconds
# (monotonic clock, around the child alone) into the file named by the environment's TIME_FILE.
TIMER = r"""
import os, subprocess, sys, time
t0 = time.monotonic()
subprocess.run(sys.argv[2:], cwd=sys.argv[1])
t1 = time.monotonic()
with open(os.environ["TIME_FILE"] + ".part", "w") as f:
    f.write("%.6f\n" % (t1 - t0))
os.rename(os.environ["TIME_FILE"] + ".part", os.environ["TIME_FILE"])
"""


def make_board(base, size="3M", entries=32000):
    """A board folder with CALLPLOT.CFG and the dense log."""
    board = pathlib.Path(base) / "board"
    board.mkdir(parents=True, exist_ok=True)
    (board / "CALLPLOT.CFG").write_bytes(CONFIG)
    subprocess.run([sys.executable, str(HERE / "make_log.py"), str(board / "CALLERS.LOG"),
                    "--size", size, "--entries", str(entries)], check=True)
    return board


def run_env():
    env = {"PATH": "/usr/bin:/bin", "COMSPEC": "/bin/true", "LANG": "C.UTF-8", "TERM": "xterm"}
    return env


def bytes_to_terminal(callstats, board, columns=80, rows=25):
    """Runs callstats on a pty of `columns` x `rows` and counts the bytes it writes there."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(board)
        os.execve(callstats, [callstats], run_env())
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    total = 0
    tail = b""
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:  # EIO: the program has ended and the pty is closed
            break
        if not data:
            break
        total += len(data)
        if CURSOR_QUESTION in tail + data:
            os.write(master, CURSOR_ANSWER)
            tail = b""
        else:
            tail = (tail + data)[-len(CURSOR_QUESTION):]
    os.waitpid(pid, 0)
    os.close(master)
    return total


class TmuxPane:
    """A tmux server of its own with one 80x25 pane; each run respawns the pane."""

    def __init__(self, work):
        self.work = pathlib.Path(work)
        self.socket = "callstats-bench-%d" % os.getpid()
        conf = self.work / "tmux.conf"
        conf.write_text("set -g status off\nset -g remain-on-exit on\n")
        self.tmux = ["tmux", "-L", self.socket, "-f", str(conf)]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", "80", "-y", "25", "sleep 600"],
                       check=True, env=dict(os.environ, TMUX=""))

    def run(self, command, time_file):
        if os.path.exists(time_file):
            os.remove(time_file)
        subprocess.run(self.tmux + ["respawn-pane", "-k", "-t", "0", command], check=True)
        for _ in range(6000):
            if os.path.exists(time_file):
                return float(pathlib.Path(time_file).read_text())
            time.sleep(0.005)
        raise RuntimeError("the run in tmux did not end")

    def close(self):
        path = subprocess.run(self.tmux + ["display-message", "-p", "#{socket_path}"],
                              capture_output=True, text=True).stdout.strip()
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)
        if path and os.path.exists(path):
            os.remove(path)


def shell_quote(text):
    return "'" + str(text).replace("'", "'\\''") + "'"


def time_pairs(callstats, board, work, pairs):
    """Alternating pairs of a run into tmux and a run to /dev/null; seconds per run."""
    timer = pathlib.Path(work) / "timer.py"
    timer.write_text(TIMER)
    time_file = str(pathlib.Path(work) / "time")
    env = " ".join("%s=%s" % (k, shell_quote(v)) for k, v in run_env().items())
    pane = TmuxPane(work)
    into_tmux, into_null = [], []
    try:
        def tmux_run():
            command = "env -i %s TIME_FILE=%s %s %s %s %s" % (
                env, shell_quote(time_file), shell_quote(sys.executable), shell_quote(timer),
                shell_quote(board), shell_quote(callstats))
            return pane.run(command, time_file)

        def null_run():
            with open(os.devnull, "wb") as null:
                subprocess.run([sys.executable, str(timer), str(board), callstats],
                               stdout=null, env=dict(run_env(), TIME_FILE=time_file), check=True)
            return float(pathlib.Path(time_file).read_text())

        tmux_run()  # warm-up: the log in the cache, tmux's first frame drawn
        null_run()
        for i in range(pairs):
            if i % 2 == 0:
                into_tmux.append(tmux_run())
                into_null.append(null_run())
            else:
                into_null.append(null_run())
                into_tmux.append(tmux_run())
    finally:
        pane.close()
    return into_tmux, into_null


def measure_terminal(callstats, pairs=11, work=None):
    """The main figures: bytes sent to an 80x25 terminal and the tmux run against /dev/null."""
    callstats = str(pathlib.Path(callstats).resolve())
    own = work is None
    work = pathlib.Path(tempfile.mkdtemp(prefix="terminal-bench-") if own else work)
    try:
        board = make_board(work)
        sent = bytes_to_terminal(callstats, board)
        into_tmux, into_null = time_pairs(callstats, board, work, pairs)
    finally:
        if own:
            shutil.rmtree(work, ignore_errors=True)
    differences = [t - n for t, n in zip(into_tmux, into_null)]
    return {
        "bytes_to_terminal": sent,
        "pairs": pairs,
        "tmux_median_s": statistics.median(into_tmux),
        "null_median_s": statistics.median(into_null),
        "extra_median_s": statistics.median(differences),
        "extra_min_s": min(differences),
        "extra_max_s": max(differences),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n\n", 1)[1])
    ap.add_argument("--build-dir", type=pathlib.Path, default=pathlib.Path("build"))
    ap.add_argument("--callstats", type=pathlib.Path, help="the callstats executable")
    ap.add_argument("--pairs", type=int, default=11, help="alternating pairs (default 11)")
    args = ap.parse_args()
    callstats = args.callstats or args.build_dir / "bin" / "callstats"
    if not callstats.exists():
        sys.exit("no callstats at %s" % callstats)
    if shutil.which("tmux") is None:
        sys.exit("tmux is not installed")
    r = measure_terminal(callstats, args.pairs)
    print("dense log (32,000 entries in 3 MB), %d alternating pairs" % r["pairs"])
    print("bytes sent to an 80x25 terminal: %d" % r["bytes_to_terminal"])
    print("run into tmux 80x25: median %.4f s" % r["tmux_median_s"])
    print("run to /dev/null:    median %.4f s" % r["null_median_s"])
    print("tmux - /dev/null per pair: median %+.4f s (min %+.4f, max %+.4f)" % (
        r["extra_median_s"], r["extra_min_s"], r["extra_max_s"]))


if __name__ == "__main__":
    main()
