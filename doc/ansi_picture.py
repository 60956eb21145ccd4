#!/usr/bin/env python3
"""Draws an ANSI bulletin (code page 437 with SGR colours, CR LF lines) as an SVG picture of an
80-column text screen in the PC's sixteen colours, for rsvg-convert to turn into a PNG.

    doc/ansi_picture.py IN.ANS OUT.SVG
"""

import html
import re
import sys

PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
           "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
CELL_W, CELL_H, FONT = 9.6, 19, 16
COLUMNS = 80
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def runs(line):
    """(colour, text) pieces of one line, the SGR state carried along."""
    colour, bold, pieces, at = 7, False, [], 0
    for m in SGR.finditer(line):
        if m.start() > at:
            pieces.append((PALETTE[colour + (8 if bold else 0)], line[at:m.start()]))
        for p in (m.group(1) or "0").split(";"):
            n = int(p or 0)
            if n == 0:
                colour, bold = 7, False
            elif n == 1:
                bold = True
            elif 30 <= n <= 37:
                colour = n - 30
        at = m.end()
    if at < len(line):
        pieces.append((PALETTE[colour + (8 if bold else 0)], line[at:]))
    return pieces


def main(source, target):
    text = open(source, "rb").read().decode("cp437")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    width, height = COLUMNS * CELL_W + 16, len(lines) * CELL_H + 16
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height}">',
           f'<rect width="100%" height="100%" fill="#000000"/>',
           f'<g font-family="DejaVu Sans Mono, monospace" font-size="{FONT}" '
           'xml:space="preserve">']
    for row, line in enumerate(lines):
        column = 0
        y = 8 + row * CELL_H + 15
        for colour, piece in runs(line):
            xs = " ".join(f"{8 + (column + i) * CELL_W:.1f}" for i in range(len(piece)))
            if piece.strip():
                out.append(f'<text x="{xs}" y="{y}" fill="{colour}">{html.escape(piece)}</text>')
            column += len(piece)
    out += ["</g>", "</svg>"]
    open(target, "w", encoding="utf-8").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
