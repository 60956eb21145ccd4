#!/usr/bin/env python3
"""Benchmark whole callstats runs against `grep -c 'called at'` on the same logs.

Builds nothing: give it a build folder (or the two executables). In temporary
folders it writes a CALLPLOT.CFG, a COMSPEC stub that exits at once and
generated caller logs (bench/make_log.py), then prints

1. a check run per log: exit status, and when the run wrote SYSOP.RPT, that its
   half-hour counts add up to the entries in the log (COMSPEC is callstats-shell
   for this run when it is known, so the bulletin is typed into the pipe);
2. for a 100 MiB log of each shape (plain and quoted, 30,000 entries) and the
   dense log (32,000 entries in 3 MiB, `make_log.py --size 3M --entries
   32000`): the whole run (stdout to a pipe, COMSPEC the stub) against `grep -c
   'called at' LOG` in alternating pairs on a warm cache, as the median of the
   per-pair ratios (and of a reference build's runs in the same pairs,
   --reference), with the ratios beside it to `rg -c 'called at' LOG` where
   ripgrep is installed, to an awk script that does the half-hour tally, and to
   the floor programs of the build (bench/scan_floor.cpp: only the byte work of
   the field rules, one pass per 64-byte chunk; its AVX-512 variant where the
   processor has AVX-512BW) (--pin CPUS runs them all on the same processors);
3. where valgrind is installed, the instructions of a whole run (callgrind,
   total Ir) on both 100 MiB logs and on the dense log, for the reference build
   too;
4. a one-line log: the whole run (start, the two COMSPEC spawns, exit) against
   grep -c, both started with posix_spawn (an exec, no shell), 31 pairs; COMSPEC
   is `true` here;
5. the peak RSS of a whole run (os.wait4) for a 10 MiB and a 1 GiB log with the
   same number of entries, and the difference (flat: within 1 MiB);
6. where tmux is installed, the progress on a real 80x25 terminal for the dense
   log (bench/terminal_bench.py): the bytes sent to it, and the run into a tmux
   pane against stdout to /dev/null in alternating pairs.

    python3 bench/run_bench.py --build-dir build                 # everything
    python3 bench/run_bench.py --build-dir build --reference OLD/callstats
    python3 bench/run_bench.py --build-dir build --skip-1g --skip-callgrind
    python3 bench/run_bench.py --build-dir build --smoke         # tiny sizes, seconds

Wall-clock ratios drift on a shared machine; the instruction counts do not.
The targets printed are those of a build with the AVX2 path on an AVX2
processor (at most 0.75 of grep; 0.95 for an SSE2-only build, configured with
-DCALLSTATS_NO_AVX2=ON).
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
import terminal_bench  # noqa: E402

CONFIG = b"Benchmark BBS\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n"
LOG_NAME = "CALLERS.LOG"
TIME_TARGET = 0.75         # whole run at most this many times grep's time (AVX2 path)
TIME_TARGET_SSE2 = 0.95    # the same, SSE2-only build
IR_SHARE_TARGET = 0.45     # instructions of a 100 MiB run against the reference build's
TERMINAL_BYTES_TARGET = 100_000   # bytes sent to an 80x25 terminal for the dense log
TERMINAL_TIME_TARGET_S = 0.05     # run into tmux minus run to /dev/null
DENSE_IR_TARGET = 90e6     # instructions of a run on the dense log
FLOOR_TARGET = 1.15        # whole run at most this many times the floor program's time
ONE_LINE_TARGET = 1.6      # one-line log: whole run against grep -c
ONE_LINE_PAIRS = 31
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


# The half-hour tally of the entries in awk, as a sysop might script it: the time stands ten
# places behind the marker's first character.
AWK_TALLY = ('{ i = index($0, "called at"); if (i) { h = substr($0, i + 10, 2);'
             ' m = substr($0, i + 13, 2); t[h * 2 + (m >= 30)]++ } }'
             ' END { for (k in t) n += t[k]; print n }')


def floor_programs(build_dir):
    """[(label, path)] of the floor programs in `build_dir` this processor can run."""
    if build_dir is None:
        return []
    try:
        flags = open("/proc/cpuinfo").read().split()
    except OSError:
        flags = []
    found = []
    for variant, needs in (("avx2", "avx2"), ("avx512", "avx512bw")):
        paths = [p for p in sorted(build_dir.rglob(f"scan_floor_{variant}"))
                 if p.is_file() and os.access(p, os.X_OK)]
        if paths and needs in flags:
            found.append((f"floor-{variant}", paths[0]))
    return found


def median_ratio(times, base):
    return statistics.median(t / b for t, b in zip(times, base) if b > 0)


def time_pairs(programs, work, stub, pairs, entries, pin=None, floors=()):
    """Times each of `programs` ([(label, path)]), grep -c, the awk tally, the floor programs
    `floors` ([(label, path)]) and, where it is installed, rg -c on the log in `work`, in
    alternating order (all on the processors `pin` names, when given); gives {label: median
    of the per-pair ratios to grep, (label, other): those to each other one} and prints them."""
    env = dict(os.environ, COMSPEC=str(stub))
    log = work / LOG_NAME
    grep_cmd = ["grep", "-c", "called at", str(log)]
    cmds = [(label, [str(path)]) for label, path in programs] + [("grep", grep_cmd)]
    if shutil.which("rg"):
        cmds.append(("rg", ["rg", "-c", "called at", str(log)]))
    if shutil.which("awk"):
        cmds.append(("awk", ["awk", AWK_TALLY, str(log)]))
    cmds += [(label, [str(path), str(log)]) for label, path in floors]
    yardsticks = [label for label, _ in cmds if label not in dict(programs)]
    if pin:
        cmds = [(label, ["taskset", "-c", pin] + cmd) for label, cmd in cmds]
        grep_cmd = ["taskset", "-c", pin] + grep_cmd
    # Warm the cache and the programs.
    with open(log, "rb") as f:
        while f.read(1 << 20):
            pass
    for _, cmd in cmds:
        run_piped(cmd, work, env)
    _, _, grep_out, _ = run_piped(grep_cmd, work, env)
    if int(grep_out.split()[0]) != entries:
        print(f"  warning: grep counts {grep_out.strip().decode()} lines, expected {entries}")
    times = {label: [] for label, _ in cmds}
    for i in range(pairs):
        order = cmds if i % 2 == 0 else list(reversed(cmds))
        for label, cmd in order:
            seconds, status, out, err = run_piped(cmd, work, env)
            if status != 0 and (label not in yardsticks or label.startswith("floor")):
                raise SystemExit(f"{label} exit status {status} in pair {i + 1}:\n"
                                 + tail(out + err))
            times[label].append(seconds)
    ratios = {}
    for label, _ in cmds:
        t = times[label]
        line = (f"  {label:<12} median {statistics.median(t) * 1000:8.1f} ms"
                f"  (min {min(t) * 1000:.1f}, max {max(t) * 1000:.1f})")
        if label not in yardsticks:
            ratios[label] = median_ratio(t, times["grep"])
            line += f"  ratio to grep {ratios[label]:.2f}"
            for other in yardsticks[1:]:
                ratios[(label, other)] = median_ratio(t, times[other])
                line += f", to {other} {ratios[(label, other)]:.2f}"
        print(line)
    return ratios


def callgrind_ir(program, work, stub):
    """Total Ir of a whole run under callgrind, or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    out_file = work / "callgrind.out"
    env = dict(os.environ, COMSPEC=str(stub))
    proc = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                           str(program)], cwd=work, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    out_file.unlink(missing_ok=True)
    found = re.search(r"Collected : (\d+)", proc.stderr)
    return int(found.group(1)) if found else None


def one_line_ratio(programs, base, pairs):
    """Median per-pair ratio whole run / grep -c on a log of one entry line, for each of
    `programs` ([(label, path)]), all in the same pairs."""
    work, stub = make_workdir(base)
    try:
        (work / LOG_NAME).write_bytes(
            b"Ann Smith called at 14:05 on 03-12-91 (Mon)    Node 1 at 2400 baud\r\n\r\n")
        # The stub is a program that exits at once (true), not a script: a shell's start would
        # count twice in a run this short.
        env = dict(os.environ, COMSPEC=shutil.which("true") or str(stub))
        grep = shutil.which("grep")
        cmds = {label: [str(path)] for label, path in programs}
        cmds["grep"] = [grep, "-c", "called at", LOG_NAME]
        old_cwd = os.getcwd()
        os.chdir(work)
        try:
            def run(cmd):
                start = time.perf_counter()
                pid = os.posix_spawn(cmd[0], cmd, env, file_actions=[
                    (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                    (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                    (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
                _, status = os.waitpid(pid, 0)
                seconds = time.perf_counter() - start
                if cmd[0] != grep and os.waitstatus_to_exitcode(status) != 0:
                    raise SystemExit(f"{cmd[0]} exit status {status} on the one-line log")
                return seconds
            for cmd in cmds.values():
                run(cmd)
            times = {name: [] for name in cmds}
            for i in range(pairs):
                for name in (cmds if i % 2 == 0 else list(reversed(list(cmds)))):
                    times[name].append(run(cmds[name]))
        finally:
            os.chdir(old_cwd)
        print(f"one-line log, {pairs} alternating pairs, all started with posix_spawn"
              f" (grep -c median {statistics.median(times['grep']) * 1000:.2f} ms):")
        for label, _ in programs:
            ratio = median_ratio(times[label], times["grep"])
            print(f"  {label:<10} median {statistics.median(times[label]) * 1000:.2f} ms,"
                  f" ratio {ratio:.2f}  (target at most {ONE_LINE_TARGET})"
                  f"  {'OK' if ratio <= ONE_LINE_TARGET else 'ABOVE TARGET'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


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
    ap.add_argument("--reference", type=pathlib.Path,
                    help="another callstats build (for example the one before a change), timed"
                         " in the same pairs and counted by callgrind as well")
    ap.add_argument("--smoke", action="store_true",
                    help="tiny sizes and 3 pairs, to test this script quickly")
    ap.add_argument("--skip-1g", action="store_true", help="leave out the 1 GiB peak-RSS run")
    ap.add_argument("--skip-callgrind", action="store_true", help="leave out the callgrind runs")
    ap.add_argument("--pin", metavar="CPUS",
                    help="run every timed program on these processors (taskset -c CPUS, for"
                         " example 2,3), so that all of them compete on the same cores")
    ap.add_argument("--skip-terminal", action="store_true", help="leave out the tmux runs")
    ap.add_argument("--pairs", type=int, help="alternating pairs (default 11, smoke 3)")
    ap.add_argument("--size", help="size of the timed logs (default 100M, smoke 1M)")
    ap.add_argument("--entries", type=int, help="entries per log (default 30000, smoke 300)")
    ap.add_argument("--tmp", type=pathlib.Path, default=None,
                    help="folder for the temporary files (default: the system's)")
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
    reference = args.reference.resolve() if args.reference else None
    if reference and not os.access(reference, os.X_OK):
        ap.error(f"{reference} is not executable")

    smoke = args.smoke
    pairs = args.pairs or (3 if smoke else 11)
    if not smoke and pairs < 10:
        print(f"note: {pairs} pairs; the benchmark asks for at least 10")
    size = make_log.parse_size(args.size or ("1M" if smoke else "100M"))
    entries = args.entries or (300 if smoke else 30000)
    dense_size, dense_entries = (make_log.parse_size("64K"), 600) if smoke else \
        (make_log.parse_size("3M"), 32000)
    rss_sizes = [("64K" if smoke else "10M"), ("2M" if smoke else "1G")]
    if args.skip_1g and not smoke:
        rss_sizes = rss_sizes[:1]
    programs = [("callstats", callstats)] + ([("reference", reference)] if reference else [])

    print(f"callstats: {callstats}")
    if reference:
        print(f"reference: {reference}")
    print(f"shell:     {shell or '(none: the check run uses the stub)'}")
    print(f"grep:      {shutil.which('grep')}  ({subprocess.run(['grep', '--version'], capture_output=True, text=True).stdout.splitlines()[0]})")
    print(f"machine:   {os.cpu_count()} processors, {cpu_model()}")

    floors = floor_programs(args.build_dir.resolve() if args.build_dir else None)
    print(f"floor:     {', '.join(str(p) for _, p in floors) or '(none: give --build-dir)'}")

    ok = True
    instructions = {}
    logs = [(shape, shape, size, entries) for shape in make_log.SHAPES]
    logs.append(("dense", "plain", dense_size, dense_entries))
    for name, shape, log_size, log_entries in logs:
        work, stub = make_workdir(args.tmp)
        try:
            started = time.perf_counter()
            make_log.write_log(work / LOG_NAME, log_size, log_entries, shape=shape)
            print(f"\n{name} log: {log_size} bytes, {log_entries} entries, made in"
                  f" {time.perf_counter() - started:.1f} s")
            ok = check_run(callstats, shell, work, stub, log_entries) and ok
            print(f"timing, {pairs} alternating pairs, warm cache, stdout to a pipe:")
            ratios = time_pairs(programs, work, stub, pairs, log_entries, args.pin, floors)
            ratio = ratios["callstats"]
            line = f"  whole run / grep -c: {ratio:.2f}"
            if name != "dense":
                line += (f"  (targets: at most {TIME_TARGET} with AVX2, {TIME_TARGET_SSE2}"
                         " SSE2 only)")
            print(line)
            for label, _ in floors:
                floor_ratio = ratios[("callstats", label)]
                print(f"  whole run / {label}: {floor_ratio:.2f}  (target at most {FLOOR_TARGET})"
                      f"  {'OK' if floor_ratio <= FLOOR_TARGET else 'ABOVE TARGET'}")
            if not args.skip_callgrind:
                for label, program in programs:
                    instructions[(name, label)] = callgrind_ir(program, work, stub)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    if not args.skip_callgrind:
        if all(v is None for v in instructions.values()):
            print("\ninstructions: valgrind is not installed")
        else:
            print("\ninstructions of a whole run (valgrind --tool=callgrind, total Ir):")
            for shape in list(make_log.SHAPES) + ["dense"]:
                ir = instructions[(shape, "callstats")]
                line = f"  {shape:<7} log: {ir / 1e6:8.1f} M"
                if reference and instructions[(shape, "reference")]:
                    share = ir / instructions[(shape, "reference")]
                    line += (f"  (reference {instructions[(shape, 'reference')] / 1e6:.1f} M,"
                             f" {share:.0%} of it")
                    line += f"; target at most {IR_SHARE_TARGET:.0%})" if shape != "dense" else ")"
                if shape == "dense":
                    line += f"  (target at most {DENSE_IR_TARGET / 1e6:.0f} M)"
                print(line)

    print()
    one_line_ratio(programs, args.tmp, 5 if smoke else ONE_LINE_PAIRS)

    print("\npeak RSS of a whole run (ru_maxrss of os.wait4, median of 3 runs):")
    measure_rss(callstats, args.tmp,
                [(s, make_log.parse_size(s)) for s in rss_sizes], min(entries, 30000), 3)
    if len(rss_sizes) == 1:
        print("  (1 GiB run skipped)")

    if not args.skip_terminal and not smoke:
        print("\nprogress on a real 80x25 terminal, dense log:")
        if shutil.which("tmux") is None:
            print("  tmux is not installed")
        else:
            for label, program in programs:
                r = terminal_bench.measure_terminal(program, pairs)
                print(f"  {label}: {r['bytes_to_terminal']:,} bytes sent (target at most"
                      f" {TERMINAL_BYTES_TARGET:,}); into tmux against /dev/null, {r['pairs']}"
                      f" pairs: {r['extra_median_s']:+.3f} s (min {r['extra_min_s']:+.3f},"
                      f" max {r['extra_max_s']:+.3f}; target at most"
                      f" +{TERMINAL_TIME_TARGET_S} s)")
    return 0 if ok else 1


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


if __name__ == "__main__":
    sys.exit(main())
