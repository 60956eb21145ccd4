#!/usr/bin/env python3
"""Remake the example board: CALLPLOT.CFG and CALLERS.LOG in this folder.

The board is "Harbor Light BBS", a two-node board. Its caller log covers six
days of calls, written the way bulletin-board software writes one: an entry
line per call, "called at" followed by the time, the date, the node and the
connection speed, then lines for the caller's logon, messages, transfers and
logoff. Lines end with CR LF.

Places behind the first character of "called at" that callstats reads:

    0-8    called at
    10-14  HH:MM     (hour 10-11, minute 13-14)
    42     node digit
    47-50  speed, four characters ("2400", "300 ", "Loca" for a local call,
           "1440" from 14400, "1920" from 19200)

The output is deterministic (fixed seed). After writing, the script reads the
log back with the same field rules callstats uses and checks that every entry
gives the values it was written with.

    python3 examples/make_board.py            # rewrite the two files
    python3 examples/make_board.py --check    # verify the files on disk only
"""

import argparse
import datetime
import pathlib
import random
import sys

HERE = pathlib.Path(__file__).resolve().parent
SEED = 19910312
BOARD_NAME = "Harbor Light BBS"
LOG_NAME = "CALLERS.LOG"
BULLETIN_NAME = "BULLETIN.TXT"
NODE_COUNT = 2
FIRST_DAY = datetime.date(1991, 3, 11)
DAYS = 6
MARKER = b"called at"
CRLF = b"\r\n"

# Relative weight of calls starting in each hour of the day: quiet mornings,
# a lunch bump, busy evenings, a few night owls.
HOUR_WEIGHTS = [4, 3, 2, 1, 1, 1, 1, 2, 3, 3, 3, 4,
                6, 5, 4, 4, 6, 8, 10, 13, 14, 13, 11, 7]

# (text written at place 47, value callstats takes from places 47-50, weight)
SPEEDS = [
    ("2400", 2400, 40),
    ("1200", 1200, 18),
    ("9600", 9600, 12),
    ("300", 300, 4),
    ("4800", 4800, 3),
    ("14400", 1440, 5),   # v.32bis modem: five digits, only four are read
    ("19200", 1920, 2),   # likewise
    ("2600", 2600, 1),    # a modem that reports an odd rate
]

CALLERS = [
    ("Ann Smith", None), ("Bob Kowalski", "Toledo, OH"), ("Carla Diaz", None),
    ("Dave Thornton", None), ("Ed Fenwick", "Sandusky, OH"), ("Fran Liu", None),
    ("Gus Pappas", None), ("Helen Brandt", "Erie, PA"), ("Ike Morrow", None),
    ("Jill Ostrowski", None), ("Ken Yamada", None), ("Lou Ferraro", "Lorain, OH"),
    ("Mary Quinlan", None), ("Ned Albright", None), ("Olga Petrova", None),
    ("Pete Lindqvist", None), ("Rita Okafor", "Elyria, OH"), ("Sam Whitfield", None),
    ("Tina Castellano", None), ("Vic Hargrove", None), ("Walt Dobbins", None),
    ("Yvonne Marsh", "Port Clinton, OH"), ("Zack Emery", None),
    ("THE WIZARD", None), ("Modem Mike", None),
]
SYSOP = "Sysop Jim Beale"

FILES = ["PKZ110.EXE", "QMODEM45.ZIP", "TELIX318.ZIP", "LIST75.ZIP", "DOOM_FAQ.TXT",
         "SCAN89.ZIP", "QEDIT30.ZIP", "ARC602.EXE", "NUKE.GIF", "TETRIS.ZIP",
         "4DOS40.ZIP", "FDISK.DOC", "GOLF2.ZIP", "EMPIRE.ZIP", "CHESS88.ZIP"]
PROTOCOLS = ["Xmodem", "Ymodem", "Zmodem", "Kermit", "Ymodem-G"]
CONFERENCES = ["MAIN", "MODEMS", "TRADING POST", "PROGRAMMING", "GAMES", "OHIO NET"]
DOORS = ["TradeWars 2002", "Legend of the Red Dragon", "BBS Crossword", "Usurper"]
SUBJECTS = ["modem init string", "for sale: 2400 modem", "new file areas",
            "help with PKUNZIP", "FidoNet echo", "meeting Saturday", "virus warning",
            "hard drive crash", "best terminal program"]


def entry_line(name, city, when, node, speed_text):
    """One entry line: 'NAME called at HH:MM on MM-DD-YY (Day)    Node N at SPEED baud'."""
    who = f"{name} ({city})" if city else name
    date = when.strftime("%m-%d-%y")
    day = when.strftime("%a")
    behind = f"called at {when:%H:%M} on {date} ({day})    Node {node} at "
    assert len(behind) == 47, behind  # node at place 42, speed from place 47
    tail = f"{speed_text} baud" if speed_text != "Local" else "Local console"
    return f"{who} {behind}{tail}"


def session_lines(rnd, when, node, local):
    """The activity lines of one call, ending with the logoff line, and its end."""
    lines = [f"   Logon #NNNN on node {node}, security level "
             f"{rnd.choice([10, 20, 20, 30, 100 if local else 20])}"]
    minutes = 0
    for _ in range(rnd.randint(1, 5)):
        kind = rnd.random()
        minutes += rnd.randint(1, 9)
        if kind < 0.30:
            conf = rnd.choice(CONFERENCES)
            lines.append(f"   Read {rnd.randint(1, 60)} messages in conference {conf}")
        elif kind < 0.50:
            f = rnd.choice(FILES)
            size = rnd.randint(3, 420) * 1024 + rnd.randint(0, 1023)
            lines.append(f"   Downloaded {f}, {size} bytes, {rnd.choice(PROTOCOLS)}")
        elif kind < 0.60:
            f = rnd.choice(FILES)
            lines.append(f"   Uploaded {f} ({rnd.choice(PROTOCOLS)}), thank you!")
        elif kind < 0.78:
            to = rnd.choice(["ALL", "SYSOP"] + [c[0] for c in CALLERS[:8]])
            lines.append(f"   Left message #{rnd.randint(1200, 4999)} to {to}: "
                         f"\"{rnd.choice(SUBJECTS)}\"")
        elif kind < 0.90:
            lines.append(f"   Opened door {rnd.choice(DOORS)}")
        elif kind < 0.95:
            t = when + datetime.timedelta(minutes=minutes)
            lines.append(f"   Paged sysop {t:%H:%M}, no answer")
        else:
            lines.append("   Bulletin 3 viewed (call statistics)")
    end = when + datetime.timedelta(minutes=minutes + rnd.randint(1, 6))
    if not local and rnd.random() < 0.08:
        lines.append(f"   Carrier lost {end:%H:%M}")
    else:
        lines.append(f"   Logged off {end:%H:%M}, {minutes + 1} min online")
    return lines, end


def build_log():
    """Returns (log bytes, list of (hour, minute, node, baud) written, in order)."""
    rnd = random.Random(SEED)
    speed_weights = [s[2] for s in SPEEDS]
    lines = [f"--- {BOARD_NAME} caller log, node manager v2.3 ---"]
    expected = []
    caller_number = 4187
    for day_index in range(DAYS):
        day = FIRST_DAY + datetime.timedelta(days=day_index)
        lines.append(f"===== {day:%A %m-%d-%Y} =====")
        day_start = datetime.datetime(day.year, day.month, day.day)
        calls = []
        for _ in range(rnd.randint(45, 62)):
            hour = rnd.choices(range(24), weights=HOUR_WEIGHTS)[0]
            calls.append(datetime.datetime(day.year, day.month, day.day, hour,
                                           rnd.randint(0, 59)))
        # The sysop checks in locally a few times a day, always on node 1.
        local_times = [datetime.datetime(day.year, day.month, day.day,
                                         rnd.choice([7, 12, 18, 23]), rnd.randint(0, 59))
                       for _ in range(rnd.randint(1, 3))]
        events = sorted([(t, False) for t in calls] + [(t, True) for t in local_times])
        # Give each call a node that is free when it starts; a caller who finds
        # both lines busy gets through when the first one frees up.
        free_at = {1: day_start, 2: day_start}
        sessions = []
        for when, local in events:
            if local:
                nodes = [1]
            else:
                nodes = [n for n in (1, 1, 2) if free_at[n] <= when] or [min(free_at, key=free_at.get)]
            node = rnd.choice(nodes)
            when = max(when, free_at[node])
            if when.date() != day:
                continue
            if local:
                speed_text, baud = "Local", 0
                name, city = SYSOP, None
            else:
                speed_text, baud, _ = rnd.choices(SPEEDS, weights=speed_weights)[0]
                name, city = rnd.choice(CALLERS)
            activity, end = session_lines(rnd, when, node, local)
            free_at[node] = end + datetime.timedelta(minutes=1)
            sessions.append((when, [entry_line(name, city, when, node, speed_text)] + activity,
                             (when.hour, when.minute, node, baud)))
        sessions.sort(key=lambda s: s[0])
        for _, session, values in sessions:
            caller_number += 1
            session[1] = session[1].replace("NNNN", str(caller_number))
            lines.extend(session)
            expected.append(values)
        lines.append(f"   Nightly maintenance {day:%m-%d-%y}: messages packed, log rotated")
    lines.append(f"--- end of log, {caller_number - 4187} calls ---")
    return CRLF.join(line.encode("ascii") for line in lines) + CRLF, expected


def config_bytes():
    settings = [BOARD_NAME, LOG_NAME, str(NODE_COUNT), BULLETIN_NAME]
    return CRLF.join(s.encode("ascii") for s in settings) + CRLF


# ---- reading the log back by the field rules of callstats -------------------

def read_fields(data, strict=False):
    """Yield the text fields of a file by callstats' rules: leading blanks
    dropped, a field ends at a comma, CR or LF or after 255 characters, a field
    that starts with a double quote runs to the next one, then the delimiter
    step. Stops when no unread byte is left (every field read is yielded)."""
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    n, i = len(data), 0
    while i < n:                                   # atEnd asked before each read
        while i < n and data[i] == 0x20:
            i += 1
        if i >= n:
            raise ValueError("blanks after the last line end: input past end")
        if data[i] == 0x22:
            if strict:
                raise ValueError(f"field starting with a double quote at byte {i}")
            j = data.find(b'"', i + 1)
            if j < 0 or j - (i + 1) > 255:
                raise ValueError(f"quoted field at byte {i}")
            field, i = data[i + 1:j], j
            delim = 0x22
        else:
            j = i
            while j < n and j - i < 255 and data[j] not in (0x2C, 0x0D, 0x0A):
                j += 1
            if j >= n and j - i < 255:
                raise ValueError("last line without a line end: input past end")
            field, i = data[i:j], j
            if len(field) == 255:                  # no delimiter step
                yield field
                continue
            delim = data[i]
        # delimiter step
        if delim == 0x22:
            i += 1
            delim = data[i] if i < n else None
        while delim in (0x20, 0x09):
            i += 1
            delim = data[i] if i < n else None
        if delim == 0x2C:
            i += 1
        elif delim == 0x0D:
            i += 1
            while i < n and data[i] == 0x0A:
                i += 1
        elif delim == 0x0A:
            i += 1
            if i < n and data[i] in (0x0D, 0x0A):
                i += 1
                while i < n and data[i] == 0x0A:
                    i += 1
        yield field


def leading_number(text):
    """The number at the start of a text, 0 when there is none (decimal form)."""
    s = text.lstrip(b" \t\n").decode("ascii")
    assert not s.startswith("&"), "radix form not expected in the example"
    k = 0
    if k < len(s) and s[k] in "+-":
        k += 1
    digits_start = k
    while k < len(s) and s[k].isdigit():
        k += 1
    if k == digits_start:
        return 0
    assert k == len(s) or s[k] not in ".EeDd", f"unexpected number form {s!r}"
    return int(s[:k])


def scan(data):
    """The entries callstats finds: (hour, minute, node, baud) per marker."""
    found = []
    for field in read_fields(data):
        p = field.find(MARKER)
        while p >= 0:
            take = lambda off, length: field[p + off:p + off + length]
            found.append((leading_number(take(10, 2)), leading_number(take(13, 2)),
                          leading_number(take(42, 1)), leading_number(take(47, 4))))
            p = field.find(MARKER, p + 1)
    return found


def check(log, cfg, expected):
    """Raise AssertionError when the files are not what callstats should see."""
    assert log.endswith(CRLF) and not log.endswith(CRLF + CRLF)
    assert b"\x1a" not in log and b"\t" not in log
    body = log.replace(CRLF, b"")
    assert b"\r" not in body and b"\n" not in body, "every line must end with CR LF"
    for number, line in enumerate(log.split(CRLF)[:-1], 1):
        assert len(line) < 255, f"line {number} too long"
        assert not line.lstrip(b" ").startswith(b'"'), f"line {number} starts with a quote"
        m = line.find(MARKER)
        if m >= 0:
            assert line.count(MARKER) == 1, f"line {number}: marker twice"
            assert b"," not in line[m:m + 51], f"line {number}: comma behind the marker"
            assert len(line) - m > 50, f"line {number}: too short for the speed"
    assert log.count(MARKER) == len(expected)
    list(read_fields(log, strict=True))
    found = scan(log)
    assert found == expected, "entries read back differ from the entries written"
    # The last line is not an entry, so a reader that drops the field read last
    # counts the same entries.
    assert MARKER not in log.split(CRLF)[-2]
    settings = list(read_fields(cfg))
    assert settings[:4] == [BOARD_NAME.encode(), LOG_NAME.encode(),
                            str(NODE_COUNT).encode(), BULLETIN_NAME.encode()]


def summary(expected):
    classes = {0: "Local", 300: "300", 1200: "1200", 2400: "2400", 4800: "4800", 9600: "9600"}
    by_class = {name: 0 for name in classes.values()}
    other = {}
    nodes = {}
    slots = [0] * 48
    for hour, minute, node, baud in expected:
        slots[2 * hour + (1 if minute > 29 else 0)] += 1
        nodes[node] = nodes.get(node, 0) + 1
        if baud in classes:
            by_class[classes[baud]] += 1
        else:
            other[baud] = other.get(baud, 0) + 1
    print(f"{len(expected)} call entries; nodes {dict(sorted(nodes.items()))}")
    print("speed classes:", by_class, "| outside the classes:", dict(sorted(other.items())))
    print(f"speed total {sum(by_class.values())}, busiest half-hour {max(slots)} calls "
          f"(slot {slots.index(max(slots))})")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true",
                    help="only verify the files on disk against a fresh generation")
    ap.add_argument("--out", type=pathlib.Path, default=HERE,
                    help="folder to write to (default: this script's folder)")
    args = ap.parse_args()
    log, expected = build_log()
    cfg = config_bytes()
    check(log, cfg, expected)
    if args.check:
        same = ((args.out / LOG_NAME).read_bytes() == log
                and (args.out / "CALLPLOT.CFG").read_bytes() == cfg)
        print("files match the generator" if same else "files differ from the generator")
        summary(expected)
        return 0 if same else 1
    (args.out / LOG_NAME).write_bytes(log)
    (args.out / "CALLPLOT.CFG").write_bytes(cfg)
    print(f"wrote {args.out / 'CALLPLOT.CFG'} and {args.out / LOG_NAME} ({len(log)} bytes)")
    summary(expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
