#!/usr/bin/env python3
"""Benchmark a whole callstats run against `grep -c 'called at'` on the same log.

Builds nothing: give it a build folder (or the two executables). In a
temporary folder it writes a CALLPLOT.CFG, a COMSPEC stub that exits at once
and a generated caller log (bench/make_log.py), then

1. checks one run: exit status, and when the run wrote SYSOP.RPT, that its
   half-hour counts add up to the entries in the log (COMSPEC is callstats-shell
   for this run when it is known, so the bulletin is typed into the pipe);
2. times `callstats` (stdout to a pipe, COMSPEC the stub) and
   `grep -c 'called at' LOG` in alternating pairs on a warm cache and prints
   both medians and their ratio;
3. measures the peak RSS of a whole run (os.wait4) for a small and a large log
   with the same number of entries and prints the difference.

    python3 bench/run_bench.py --build-dir build            # full: 100 MiB, 1 GiB
    python3 bench/run_bench.py --build-dir build --skip-1g  # no 1 GiB log
    python3 bench/run_bench.py --build-dir build --smoke    # tiny sizes, seconds
"""

import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_log  # noqa: E402

CONFIG = b"Benchmark BBS\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n"
LOG_NAME = "CALLERS.LOG"
TIME_TARGET = 1.5          # whole run at most this many times grep's time
RSS_TARGET_KIB = 1024      # peak RSS growth from the small to the large log


def find_binary(build_dir, name, subdir):
    direct = build_dir / subdir / name
    if direct.is_file():
        return direct
    for path in sorted(build_dir.rglob(name)):
        if path.is_file() and os.access(path, os.X_OK):
            return path
    raise SystemExit(f"run_bench.py: no {name} under {build_dir}")


def make_workdir(base, comspec_stub=True):
    work = pathlib.Path(tempfile.mkdtemp(prefix="callstats-bench-", dir=base))
    (work / "CALLPLOT.CFG").write_bytes(CONFIG)
    stub = work / "comspec-stub"
    stub.write_text("#!/bin/sh\nexit 0\n")
    stub.chmod(0o755)
    return work, stub


def run_piped(cmd, cwd, env):
    """Run with stdout and stderr to pipes that are drained; returns
    (seconds, exit status, stdout bytes, stderr bytes)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    return time.perf_counter() - start, proc.returncode, out, err


def _become_subreaper():
    """Make this process the reaper of orphaned descendants (Linux prctl)."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        return libc.prctl(36, 1, 0, 0, 0) == 0          # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        return False


SUBREAPER = None


def peak_rss_kib(cmd, cwd, env):
    """Peak resident set of one run in KiB, ru_maxrss from os.wait4; stdout to
    a drained pipe. Returns (KiB, exit status).

    A process forked from this Python starts with Python's own resident pages
    counted in its peak, which would hide a small program's growth. So the run
    is started by a small shell in the background: the shell prints its pid
    and exits, the run is handed to this process (a child subreaper) and is
    waited for with os.wait4; its peak then starts from the shell's size."""
    global SUBREAPER
    if SUBREAPER is None:
        SUBREAPER = _become_subreaper()
        if not SUBREAPER:
            print("  note: no child subreaper; the peaks include this Python's size")
    if SUBREAPER:
        launcher = subprocess.Popen(["/bin/sh", "-c", '"$@" 2>/dev/null & echo $! >&2', "sh"] + cmd,
                                    cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        pid = int(launcher.stderr.read().split()[0])
        launcher.stderr.close()
        stdout = launcher.stdout
        launcher.wait()                # the run is our child from here on
    else:
        proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        pid, stdout = proc.pid, proc.stdout
    drain = threading.Thread(target=stdout.read)
    drain.start()
    _, status, usage = os.wait4(pid, 0)
    drain.join()
    stdout.close()
    if not SUBREAPER:
        proc.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def sysop_report_calls(path):
    """Sum of the 48 half-hour counts of SYSOP.RPT (lines 8 to 31), or None."""
    try:
        lines = path.read_bytes().split(b"\r\n")
    except FileNotFoundError:
        return None
    counts = [int(m.group(2)) for line in lines[7:31]
              for m in re.finditer(rb"(AM|PM) :\s*(-?\d+)", line)]
    return sum(counts) if len(counts) == 48 else None


def tail(data, limit=400):
    text = data.decode("cp437", "replace")
    return text[-limit:]


def check_run(callstats, shell, work, stub, entries):
    env = dict(os.environ, COMSPEC=str(shell or stub))
    report = work / "SYSOP.RPT"
    report.unlink(missing_ok=True)
    seconds, status, out, err = run_piped([str(callstats)], work, env)
    print(f"check run: exit status {status}, {seconds:.3f} s, {len(out)} bytes on stdout"
          f" (COMSPEC {'callstats-shell' if shell else 'stub'})")
    if status != 0:
        print("  callstats did not end normally; last output:\n  " + tail(out + err))
        return False
    counted = sysop_report_calls(report)
    if counted is None:
        print("  note: no SYSOP.RPT written (a placeholder build?); timings below are not"
              " of the real job")
    elif counted != entries:
        print(f"  SYSOP.RPT counts {counted} calls in its half-hours, the log holds {entries}")
        return False
    else:
        print(f"  SYSOP.RPT counts all {counted} entries; bulletin "
              f"{'written' if (work / 'BULLETIN.TXT').exists() else 'MISSING'}")
    return True


def time_pairs(callstats, work, stub, pairs, entries):
    env = dict(os.environ, COMSPEC=str(stub))
    log = work / LOG_NAME
    run_cmd = [str(callstats)]
    grep_cmd = ["grep", "-c", "called at", str(log)]
    # Warm the cache and both programs.
    with open(log, "rb") as f:
        while f.read(1 << 20):
            pass
    run_piped(run_cmd, work, env)
    _, _, grep_out, _ = run_piped(grep_cmd, work, env)
    if int(grep_out.split()[0]) != entries:
        print(f"  warning: grep counts {grep_out.strip().decode()} lines, expected {entries}")
    run_times, grep_times = [], []
    for i in range(pairs):
        order = [("run", run_cmd), ("grep", grep_cmd)]
        if i % 2:
            order.reverse()
        for name, cmd in order:
            seconds, status, out, err = run_piped(cmd, work, env)
            if name == "run":
                if status != 0:
                    raise SystemExit(f"callstats exit status {status} in pair {i + 1}:\n"
                                     + tail(out + err))
                run_times.append(seconds)
            else:
                grep_times.append(seconds)
    run_median = statistics.median(run_times)
    grep_median = statistics.median(grep_times)
    ratio = run_median / grep_median if grep_median > 0 else float("inf")
    print(f"timing, {pairs} alternating pairs, warm cache, stdout to a pipe:")
    print(f"  callstats median {run_median * 1000:9.1f} ms  (min {min(run_times) * 1000:.1f},"
          f" max {max(run_times) * 1000:.1f})")
    print(f"  grep -c   median {grep_median * 1000:9.1f} ms  (min {min(grep_times) * 1000:.1f},"
          f" max {max(grep_times) * 1000:.1f})")
    print(f"  ratio callstats/grep {ratio:.2f}  (target at most {TIME_TARGET})"
          f"  {'OK' if ratio <= TIME_TARGET else 'ABOVE TARGET'}")
    return ratio


def measure_rss(callstats, base, sizes, entries, runs):
    results = []
    true_path = shutil.which("true")
    if true_path:
        kib, _ = peak_rss_kib([true_path], base or tempfile.gettempdir(), dict(os.environ))
        print(f"  baseline ({true_path}, started the same way): peak RSS {kib} KiB")
    for label, size in sizes:
        work, stub = make_workdir(base)
        try:
            make_log.write_log(work / LOG_NAME, size, entries)
            env = dict(os.environ, COMSPEC=str(stub))
            samples = []
            for _ in range(runs):
                kib, status = peak_rss_kib([str(callstats)], work, env)
                if status != 0:
                    raise SystemExit(f"callstats exit status {status} on the {label} log")
                samples.append(kib)
            kib = statistics.median(samples)
            results.append(kib)
            print(f"  {label:>7} log ({size} bytes, {entries} entries): peak RSS {kib:.0f} KiB"
                  f"  (runs: {', '.join(str(s) for s in samples)})")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    if len(results) == 2:
        growth = results[1] - results[0]
        print(f"  growth {growth:+.0f} KiB  (target within {RSS_TARGET_KIB} KiB)"
              f"  {'OK' if growth <= RSS_TARGET_KIB else 'ABOVE TARGET'}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog="\n".join(__doc__.splitlines()[2:]))
    ap.add_argument("--build-dir", type=pathlib.Path,
                    help="build folder that holds callstats and callstats-shell")
    ap.add_argument("--callstats", type=pathlib.Path, help="the callstats executable")
    ap.add_argument("--shell", type=pathlib.Path,
                    help="the callstats-shell executable (used for the check run only)")
    ap.add_argument("--smoke", action="store_true",
                    help="tiny sizes and 3 pairs, to test this script quickly")
    ap.add_argument("--skip-1g", action="store_true", help="leave out the 1 GiB peak-RSS run")
    ap.add_argument("--pairs", type=int, help="alternating pairs (default 11, smoke 3)")
    ap.add_argument("--size", help="size of the timed log (default 100M, smoke 1M)")
    ap.add_argument("--entries", type=int, help="entries per log (default 30000, smoke 300)")
    ap.add_argument("--tmp", type=pathlib.Path, default=None,
                    help="folder for the temporary files (default: the system's)")
    ap.add_argument("--keep", action="store_true", help="keep the timed log's folder")
    args = ap.parse_args()

    if args.callstats:
        callstats, shell = args.callstats.resolve(), args.shell and args.shell.resolve()
    elif args.build_dir:
        build = args.build_dir.resolve()
        callstats = find_binary(build, "callstats", "run")
        shell = args.shell.resolve() if args.shell else find_binary(build, "callstats-shell", "shell")
    else:
        ap.error("give --build-dir or --callstats")
    if not os.access(callstats, os.X_OK):
        ap.error(f"{callstats} is not executable")

    smoke = args.smoke
    pairs = args.pairs or (3 if smoke else 11)
    if not smoke and pairs < 10:
        print(f"note: {pairs} pairs; the benchmark asks for at least 10")
    size = make_log.parse_size(args.size or ("1M" if smoke else "100M"))
    entries = args.entries or (300 if smoke else 30000)
    rss_sizes = [("64K" if smoke else "10M"), ("2M" if smoke else "1G")]
    if args.skip_1g and not smoke:
        rss_sizes = rss_sizes[:1]

    print(f"callstats: {callstats}")
    print(f"shell:     {shell or '(none: the check run uses the stub)'}")
    print(f"grep:      {shutil.which('grep')}  ({subprocess.run(['grep', '--version'], capture_output=True, text=True).stdout.splitlines()[0]})")

    work, stub = make_workdir(args.tmp)
    try:
        started = time.perf_counter()
        make_log.write_log(work / LOG_NAME, size, entries)
        print(f"log:       {size} bytes, {entries} entries, made in"
              f" {time.perf_counter() - started:.1f} s in {work}")
        ok = check_run(callstats, shell, work, stub, entries)
        time_pairs(callstats, work, stub, pairs, entries)
    finally:
        if args.keep:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)

    print("peak RSS of a whole run (ru_maxrss of os.wait4, median of 3 runs):")
    measure_rss(callstats, args.tmp,
                [(s, make_log.parse_size(s)) for s in rss_sizes], min(entries, 30000), 3)
    if len(rss_sizes) == 1:
        print("  (1 GiB run skipped)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
