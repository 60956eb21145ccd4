#!/usr/bin/env python3
"""Random dated caller logs run through callstats with --days, --day-chart, --log and --no-local,
every count held against a model of the window written from the rules of the dates alone.

    day_window_checks.py CALLSTATS SHELL SCRATCH [--runs N] [--seed S]

The logs: weeks of traffic in one main date form with others mixed in, undated entries between
(no date, a date too far behind the marker, a real-looking date that is no calendar date, a date
in the next field or cut by the line's end), dates out of order, a leap day and a crossing of
the century. The model reads each log as lines (the generator writes no double quote and no
line that is longer than a field), takes an entry's date and values by the places behind the
marker, and counts the window: every date from N - 1 days before the newest one to the newest.
Exit status 0 when every run agrees; otherwise the differences are printed.
"""

import argparse
import datetime
import json
import pathlib
import random
import re
import subprocess
import sys

MARKER = b"called at"
CRLF = b"\r\n"
DATE = re.compile(rb"(\d\d)([-/])(\d\d)\2(\d+)")
FORMS = ("MM-DD-YY", "MM-DD-YYYY", "MM/DD/YY", "MM/DD/YYYY")
SPEEDS = ["2400 baud", "1200 baud", "9600 baud", "300 baud", "4800 baud", "Local", "14400 baud"]
CLASS_SPEEDS = [0, 300, 1200, 2400, 4800, 9600]
NAMES = ["Ann Smith", "Bob Kowalski", "Carla Diaz", "THE WIZARD", "Modem Mike", "Zack Emery"]
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


# ---------------------------------------------------------------------------------------------
# The generator.

def written(date, form):
    yy = f"{date.year % 100:02d}" if form in (0, 2) else f"{date.year:04d}"
    sep = "-" if form in (0, 1) else "/"
    return f"{date.month:02d}{sep}{date.day:02d}{sep}{yy}"


def entry_line(rnd, date_text, place, node, speed):
    """An entry whose date text starts `place` places behind the marker's first character."""
    hour, minute = rnd.randrange(24), rnd.randrange(60)
    behind = f"called at {hour:02d}:{minute:02d}"
    behind += " on "[: max(0, place - len(behind))]
    behind = behind.ljust(place) + date_text
    if len(behind) <= 42:
        behind = behind.ljust(42) + f"{node} at {speed}"
        behind = behind[:46].ljust(47) + speed if len(behind) < 47 else behind
    else:
        behind += f" Node {node} at {speed}"
    return f"{rnd.choice(NAMES)} {behind}"


def undated_line(rnd, when, form, node, speed):
    kind = rnd.randrange(7)
    text = written(when, form)
    if kind == 0:
        return entry_line(rnd, "(no date)", 16, node, speed)
    if kind == 1:  # the date starts behind place 41
        return f"Eve Hart called at 10:15 {'x' * 20}    Node {node} at {speed} on {text}"
    if kind == 2:  # no such day
        return entry_line(rnd, f"{when.month:02d}-{rnd.choice((0, 32, 45))}-91", 19, node, speed)
    if kind == 3:  # no such month
        return entry_line(rnd, f"13-{when.day:02d}-91", 19, node, speed)
    if kind == 4:  # the date lies in the next field
        return f"Gus Pappas called at 09:09 on,{text} (Mon)    Node {node} at {speed}"
    if kind == 5:  # cut by the line's end
        return f"Fran Liu called at 22:45 on {text[:7]}"
    return entry_line(rnd, "02-29-91", 19, node, speed)  # 1991 had no leap day


def filler_line(rnd, when, form):
    return rnd.choice([
        f"   Logon #{rnd.randint(1000, 9999)} on node {rnd.randint(1, 2)}, security level 20",
        f"===== {written(when, form)} =====",
        f"   Read {rnd.randint(1, 90)} messages in conference MAIN",
        "   Called At the wrong time, called  at noon",
        f"   Logged off {rnd.randrange(24):02d}:{rnd.randrange(60):02d}",
    ])


def make_logs(rnd):
    """The lines of one to three logs, and the run's options."""
    start = rnd.choice([
        datetime.date(1999, 12, 1) + datetime.timedelta(rnd.randrange(30)),  # the century
        datetime.date(rnd.choice((1992, 1996, 2000, 2004)), 2, rnd.randint(1, 27)),  # leap day
        datetime.date(1980, 1, 1) + datetime.timedelta(rnd.randrange(36000)),
    ])
    weeks = rnd.randint(1, 10)
    main_form = rnd.randrange(4)
    entries = []
    for offset in range(weeks * 7 - rnd.randrange(7)):
        day = start + datetime.timedelta(offset)
        if day.year > 2079:
            break
        calls = 0 if rnd.random() < 0.1 else rnd.randint(1, 40 if day.weekday() < 5 else 15)
        for _ in range(calls):
            form = main_form if rnd.random() < 0.85 else rnd.randrange(4)
            entries.append((day, form))
    if rnd.random() < 0.5 and entries:  # a stretch of late entries, written after newer ones
        late = entries[: rnd.randint(1, len(entries) // 3 + 1)]
        entries = entries[len(late):] + late
    for _ in range(rnd.randint(0, 30)):  # entries far out of order
        if entries:
            entries.insert(rnd.randrange(len(entries)), entries[rnd.randrange(len(entries))])
    lines = [f"--- caller log ---"]
    for day, form in entries:
        node, speed = rnd.choice((1, 1, 2, 3, 7)), rnd.choice(SPEEDS)
        if rnd.random() < 0.07:
            lines.append(undated_line(rnd, day, form, node, speed))
        text = written(day, form)
        place = rnd.choice((15, 19, 19, 19, 24, 31, 41 - len(text) + 8, 41))
        lines.append(entry_line(rnd, text, place, node, speed))
        if rnd.random() < 0.3:
            lines.append(filler_line(rnd, day, form))
    lines.append("--- end of log ---")
    cut = sorted(rnd.sample(range(1, len(lines)), k=min(rnd.randint(0, 2), len(lines) - 1)))
    logs = [lines[a:b] for a, b in zip([0] + cut, cut + [len(lines)])]
    days = rnd.choice((None, 1, 7, 7, 14, 30, rnd.randint(1, 3653), 3653))
    return logs, days, rnd.random() < 0.3


# ---------------------------------------------------------------------------------------------
# The model.

def leading_number(text):
    text = text.lstrip(b" \t\n")
    m = re.match(rb"[+-]?\d+", text)
    return int(m.group()) if m else 0


def entry_date(field, marker):
    for place in range(15, 42):
        at = marker + place
        m = DATE.match(field, at)
        if not m or len(m.group(4)) not in (2, 4):
            continue
        year = int(m.group(4))
        if len(m.group(4)) == 2:
            year += 1900 if year >= 80 else 2000
        try:
            date = datetime.date(year, int(m.group(1)), int(m.group(3)))
        except ValueError:
            continue
        form = (0 if m.group(2) == b"-" else 2) + (1 if len(m.group(4)) == 4 else 0)
        return date, form
    return None


def model_entries(logs):
    """(date or None, form, hour, minute, node, baud) of every entry, in the order read."""
    found = []
    for lines in logs:
        for line in lines:
            raw = line.encode("ascii")
            field = raw.split(b",")[0]
            at = field.find(MARKER)
            if at < 0:
                continue
            value = lambda off, n: leading_number(field[at + off: at + off + n])
            dated = entry_date(field, at)
            found.append((dated[0] if dated else None, dated[1] if dated else None,
                          value(10, 2), value(13, 2), value(42, 1), value(47, 4)))
    return found


def model(logs, days, no_local, node_count):
    entries = model_entries(logs)
    dates = [e[0] for e in entries if e[0] is not None]
    m = {"dated": len(dates), "undated": len(entries) - len(dates), "seen": len(entries)}
    if days is not None and not dates:
        return m
    newest = max(dates) if dates else None
    first = (newest - datetime.timedelta(days - 1)) if days else (min(dates) if dates else None)
    slots, nodes, speeds = [0] * 49, [0] * (node_count + 1), [0] * 6
    per_day, local_out, before, counted = {}, 0, 0, 0
    for date, _, hour, minute, node, baud in entries:
        in_window = date is not None and first <= date
        if days and date is not None and not in_window:
            before += 1
        if days and not in_window:
            continue
        if no_local and baud == 0:
            local_out += 1
            continue
        slot = 2 * hour + (1 if minute > 29 else 0)
        if days is None or in_window:
            counted += 1
            if 0 <= slot <= 48:
                slots[slot] += 1
            if 0 <= node <= node_count:
                nodes[node] += 1
            if baud in CLASS_SPEEDS:
                speeds[CLASS_SPEEDS.index(baud)] += 1
        if in_window:
            day = per_day.setdefault(date, [0, [0] * 48])
            day[0] += 1
            if 0 <= slot < 48:
                day[1][slot] += 1
    weekdays = [0] * 7
    for date, (calls, _) in per_day.items():
        weekdays[date.weekday()] += calls
    m.update(newest=newest, first=first, slots=slots, nodes=nodes, speeds=speeds,
             per_day=per_day, local_out=local_out, before=before, counted=counted,
             weekdays=weekdays)
    return m


def printed(n):
    return f" {n} " if n >= 0 else f"-{-n} "


def label(v):
    return (f" {v}" if v >= 0 else f"-{-v}")[-2:]


def model_chart(name, m):
    """The chart's 23 lines as the rules of the day chart give them."""
    newest, first = m.get("newest"), m.get("first")
    total = sum(c for c, _ in m.get("per_day", {}).values())
    after = f", representing {printed(total)} Calls"
    lines = [" ", "     Calls per Day for " + name[: 79 - 23 - len(after)] + after,
             "   \xda" + "\xc4" * 73 + "\xbf"]
    cells = []
    for d in range(24):
        day = newest - datetime.timedelta(23 - d) if newest else None
        shown = day is not None and day >= first
        calls = m["per_day"].get(day, [0])[0] if shown else 0
        cells.append((day if shown else None, calls))
    peak = max(c for _, c in cells)
    for row in range(15, 0, -1):
        prefix = "   "
        if row == 15:
            prefix = label(peak) + " "
        if row == 10:
            prefix = label(67 * peak // 100) + " "
        if row == 5:
            prefix = label(34 * peak // 100) + " "
        text = ""
        for day, calls in cells:
            marked = day is not None and peak > 0 and (
                calls == peak if row == 15 else calls > row * peak // 15)
            mark = "\xb2" if day is not None and day.weekday() >= 5 else "\xdb"
            text += (mark * 2 if marked else "  ") + " "
        lines.append(prefix + "\xb3 " + text + "\xb3")
    lines.append("  0\xd4" + "\xcd" * 24 + " Number of Calls per Day " + "\xcd" * 24 + "\xbe")
    numbers = "     " + " ".join(f"{d.day:2d}" if d else "  " for d, _ in cells)
    letters = "     " + " ".join(" " + WEEKDAYS[d.weekday()][0] if d else "  " for d, _ in cells)
    lines += [numbers.rstrip() or " ", letters.rstrip() or " "]
    if newest:
        length = (newest - first).days + 1
        lines.append(f"     Calls per Weekday, {newest and first:%m-%d-%Y} to {newest:%m-%d-%Y} "
                     f"({length} Day{'' if length == 1 else 's'})")
    else:
        lines.append("     Calls per Weekday: no dated call")
    week = "  "
    for w, calls in enumerate(m.get("weekdays", [0] * 7)):
        week = week.ljust(2 + 11 * w) + WEEKDAYS[w] + ":" + printed(calls)
    lines.append(week)
    return lines


# ---------------------------------------------------------------------------------------------
# The runs.

def expected_json(m, days, no_local):
    want = {
        "version": 2,
        "localCallsLeftOut": no_local,
        "localCallsNotCounted": m["local_out"],
        "callsSeen": m["counted"],
        "halfHours": m["slots"][:48],
        "nodes": m["nodes"],
        "speeds": m["speeds"],
        "datedEntries": m["dated"],
        "undatedEntries": m["undated"],
        "entriesBeforeWindow": m["before"],
        "weekdays": m["weekdays"],
        "window": None if days is None else {"first": m["first"].isoformat(),
                                             "last": m["newest"].isoformat(), "days": days},
        "days": [{"date": d.isoformat(), "weekday": WEEKDAYS[d.weekday()], "calls": c,
                  "halfHours": h} for d, (c, h) in sorted(m["per_day"].items()) if c > 0],
    }
    return want


def got_json(doc):
    return {
        "version": doc["version"],
        "localCallsLeftOut": doc["localCallsLeftOut"],
        "localCallsNotCounted": doc["localCallsNotCounted"],
        "callsSeen": doc["callsSeen"],
        "halfHours": [e["calls"] for e in doc["halfHours"]],
        "nodes": [e["calls"] for e in doc["nodes"]],
        "speeds": [e["calls"] for e in doc["speeds"]],
        "datedEntries": doc["datedEntries"],
        "undatedEntries": doc["undatedEntries"],
        "entriesBeforeWindow": doc["entriesBeforeWindow"],
        "weekdays": doc["weekdays"],
        "window": doc["window"],
        "days": doc["days"],
    }


def form_problems(what, folder, chart):
    """The chart's three forms against its code page 437 bytes."""
    problems = []
    if (folder / "WEEK.UTF").read_bytes() != chart.decode("cp437").encode("utf-8"):
        problems.append(f"{what}: the UTF-8 chart is not the chart's glyphs")
    ascii_form = (folder / "WEEK.ASC").read_bytes()
    same_places = len(ascii_form) == len(chart) and all(
        a < 128 and (c >= 128 or a == c) for a, c in zip(ascii_form, chart))
    if not same_places:
        problems.append(f"{what}: the ASCII chart does not keep the chart's places")
    ansi = re.sub(rb"\x1b\[[0-9;]*m", b"", (folder / "WEEK.ANS").read_bytes())
    if ansi != chart:
        problems.append(f"{what}: the ANSI chart without its colours is not the chart")
    return problems


def one_run(args, rnd, number):
    folder = pathlib.Path(args.scratch) / f"run{number}"
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    logs, days, no_local = make_logs(rnd)
    if rnd.random() < 0.05:  # now and then a log with no date at all
        logs = [[line.replace("-", "~").replace("/", "~") for line in lines] for lines in logs]
    node_count = rnd.randint(1, 9)
    name = rnd.choice(["Harbor Light BBS", "The Night Owl's Nest - a very long board name for the title"])
    names = ["CALLERS.LOG"] + [f"NODE{i + 2}.LOG" for i in range(len(logs) - 1)]
    for log_name, lines in zip(names, logs):
        (folder / log_name).write_bytes(b"".join(l.encode("ascii") + CRLF for l in lines))
    cfg = [name, "CALLERS.LOG", str(node_count), "BULLETIN.TXT"]
    (folder / "CALLPLOT.CFG").write_bytes(b"".join(l.encode("ascii") + CRLF for l in cfg))
    command = [args.callstats, "--json", "T.JSON", "--day-chart", "WEEK.BBS"]
    forms = rnd.random() < 0.5
    if forms:
        command += ["--day-ansi", "WEEK.ANS", "--day-ascii", "WEEK.ASC", "--day-utf8", "WEEK.UTF"]
    for log_name in names[1:]:
        command += ["--log", log_name]
    if days is not None:
        command += ["--days", str(days)]
    if no_local:
        command.append("--no-local")
    run = subprocess.run(command, cwd=folder, env={"COMSPEC": args.shell}, capture_output=True)
    m = model(logs, days, no_local, node_count)
    what = f"run {number} ({' '.join(command[1:])}; {m['seen']} entries)"
    problems = []
    if m["seen"] > 32767:
        return []
    if days is not None and m["dated"] == 0:
        if run.returncode != 5 or (folder / "SYSOP.RPT").exists() or (folder / "T.JSON").exists():
            problems.append(f"{what}: no dated entry: status {run.returncode}, files "
                            f"{sorted(p.name for p in folder.iterdir())}")
        if b"no call entry" not in run.stderr:
            problems.append(f"{what}: no dated entry: hint {run.stderr!r}")
        return problems
    if run.returncode != 0:
        return [f"{what}: status {run.returncode}: {run.stdout[-300:]!r} {run.stderr!r}"]
    want = expected_json(m, days, no_local)
    got = got_json(json.loads((folder / "T.JSON").read_text(encoding="utf-8")))
    for key in want:
        if want[key] != got[key]:
            problems.append(f"{what}: {key}: want {str(want[key])[:300]} got {str(got[key])[:300]}")
    chart = (folder / "WEEK.BBS").read_bytes()
    if not chart.endswith(CRLF):
        problems.append(f"{what}: the chart does not end with CR LF")
    lines = chart.decode("latin-1").split("\r\n")[:-1]
    if any(len(line) > 79 for line in lines) or len(lines) > 23:
        problems.append(f"{what}: the chart is more than 23 lines of 79 columns")
    expected_chart = model_chart(name, m)
    for i, (a, b) in enumerate(zip(expected_chart, lines)):
        if a != b:
            problems.append(f"{what}: chart line {i + 1}: want {a!r} got {b!r}")
    if len(lines) != len(expected_chart):
        problems.append(f"{what}: chart of {len(lines)} lines, not {len(expected_chart)}")
    if forms:
        problems += form_problems(what, folder, chart)
    closing = "PROCESSING COMPLETE - CREATING BULLETIN"
    if days is not None:
        closing += f" ({days} DAYS, {m['undated']} UNDATED LEFT OUT)"
    if closing.encode() not in run.stdout.split(b"\n"):
        problems.append(f"{what}: no line {closing!r} in {run.stdout[:400]!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("callstats")
    parser.add_argument("shell")
    parser.add_argument("scratch")
    parser.add_argument("--runs", type=int, default=80)
    parser.add_argument("--seed", type=int, default=23)
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    problems = []
    for number in range(args.runs):
        problems += one_run(args, rnd, number)
    for problem in problems[:40]:
        print(problem)
    print(f"{args.runs} runs, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
