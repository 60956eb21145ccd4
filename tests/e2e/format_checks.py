#!/usr/bin/env python3
"""Checks of the JSON tallies and the SVG chart that the end-to-end tests ask for.

    format_checks.py json FILE     the document's facts, one per line ("slot 3 7", ...)
    format_checks.py svg FILE      "ok", or what is wrong with the picture
    format_checks.py tallest PNG   the half-hour whose bar reaches highest, -1 for none
    format_checks.py fit PNG       "ok", or where a rendering's text runs out of the picture
    format_checks.py contrast SVG  the lowest contrast ratio of a bar against the card

A text fits when no pixel within 4 units of the left or right edge is drawn (text that runs
out of the picture is cut there), the title's band holds drawn pixels, and a column of the
plot's height between the count scale's axis words and its numbers (x 16 to 21) is left blank,
so that the two do not run into each other. The contrast ratio is
that of the relative luminances of the sRGB colours (L1 + 0.05) / (L2 + 0.05), of each bar's
fill against the card's fill (the first rect).

The tallest bar is found in a rendering of the chart (rsvg-convert, headless Chromium): the
pixels of the two bar colours, the column whose topmost such pixel is highest, turned into its
half-hour by the chart's geometry (a plot 720 units wide from x = 60, 15 units per half-hour,
in a picture 800 units wide).
"""

import json
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
BAR_COLOURS = {(0x1F, 0x5F, 0xBF), (0x5B, 0x8F, 0xD6)}
PICTURE_WIDTH, PLOT_LEFT, SLOT_WIDTH = 800, 60, 15
EDGE, TITLE_BAND, SCALE_GAP, PLOT_ROWS = 4, (10, 50), (16, 21), (60, 380)


def json_facts(path):
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    print("version", doc["version"])
    print("board", doc["board"])
    print("logs", "|".join(doc["logs"]))
    print("madeAt", doc["madeAt"])
    print("callsSeen", doc["callsSeen"])
    for entry in doc["halfHours"]:
        print("slot", entry["slot"], entry["calls"], entry["label"])
    for entry in doc["nodes"]:
        print("node", entry["node"], entry["calls"])
    for entry in doc["speeds"]:
        print("speed", entry["baud"], entry["calls"])
    print("none", doc["callsInNoSpeedClass"])
    print("total", doc["titleTotal"])
    print("peak", doc["graphPeak"])


def svg_check(path):
    root = ET.parse(path).getroot()
    problems = []
    if root.tag != SVG + "svg":
        problems.append("root is " + root.tag)
    if len(root.get("viewBox", "").split()) != 4:
        problems.append("no viewBox")
    if root.find(SVG + "title") is None or root.find(SVG + "desc") is None:
        problems.append("no title or desc")
    for element in root.iter():
        if element.tag in (SVG + "script", SVG + "image", SVG + "foreignObject", SVG + "style"):
            problems.append("element " + element.tag)
        for name, value in element.attrib.items():
            if name.endswith("href") or "url(" in value or name.startswith("on"):
                problems.append("attribute " + name)
    print("ok" if not problems else "; ".join(problems))


def png_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or interlace != 0 or colour not in (2, 6):
        raise SystemExit("unsupported PNG layout")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + guess) & 0xFF
        rows.append(line)
        previous = line
    return width, height, channels, rows


def tallest(path):
    width, height, channels, rows = png_pixels(path)
    best_top, best_x = height, -1
    for x in range(width):
        for y in range(height):
            i = x * channels
            if tuple(rows[y][i:i + 3]) in BAR_COLOURS:
                if y < best_top:
                    best_top, best_x = y, x
                break
    if best_x < 0:
        print(-1)
        return
    units = best_x * PICTURE_WIDTH / width
    print(int((units - PLOT_LEFT) // SLOT_WIDTH))


def drawn(pixel):
    return min(pixel[:3]) < 200


def fit(path):
    width, height, channels, rows = png_pixels(path)
    scale = width / PICTURE_WIDTH
    edge = int(EDGE * scale + 0.5)
    problems = []
    for x in list(range(edge)) + list(range(width - edge, width)):
        for y in range(height):
            if drawn(rows[y][x * channels:x * channels + 3]):
                problems.append("drawn at x %d y %d" % (x, y))
                break
        if problems:
            break
    top, bottom = (int(v * scale) for v in TITLE_BAND)
    if not any(drawn(rows[y][i:i + 3]) for y in range(top, bottom)
               for i in range(0, width * channels, channels)):
        problems.append("no title")
    first, last = (int(v * scale) for v in PLOT_ROWS)
    if all(any(drawn(rows[y][x * channels:x * channels + 3]) for y in range(first, last))
           for x in range(int(SCALE_GAP[0] * scale), int(SCALE_GAP[1] * scale) + 1)):
        problems.append("the scale's words run into its numbers")
    print("ok" if not problems else "; ".join(problems))


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(path):
    rects = list(ET.parse(path).getroot().iter(SVG + "rect"))
    card = luminance(rects[0].get("fill"))
    ratios = []
    for rect in rects[1:]:
        if rect.find(SVG + "title") is None:
            continue
        bar = luminance(rect.get("fill"))
        light, dark = max(card, bar), min(card, bar)
        ratios.append((light + 0.05) / (dark + 0.05))
    print("%.2f" % min(ratios) if ratios else "no bar")


if __name__ == "__main__":
    checks = {"json": json_facts, "svg": svg_check, "tallest": tallest, "fit": fit,
              "contrast": contrast}
    checks[sys.argv[1]](sys.argv[2])
