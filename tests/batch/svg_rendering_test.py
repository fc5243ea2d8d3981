#!/usr/bin/env python3
"""Renders rlx's heat map of a 3x2 network with known values with rsvg-convert and checks that
the pixel at each cell's centre has the legend's colour for that cell's value, that the legend's
ends are the smallest and largest values to a label's digits, and that every name stands in a
<text> element. Usage: svg_rendering_test.py RLX_BINARY"""
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path


def decode_png(data: bytes):
    """8-bit RGB or RGBA, not interlaced: rows of (r, g, b)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def attributes(tag: str):
    return {k: v for k, v in re.findall(r'(\w[\w-]*)="([^"]*)"', tag)}


def check(measure: str, work: Path, binary: str):
    svg = subprocess.run([binary, "--format=svg", "--measure=" + measure, "KNOWN.mtx"], cwd=work,
                         capture_output=True, check=True).stdout.decode()
    png = subprocess.run(["rsvg-convert", "-f", "png"], input=svg.encode(), capture_output=True, check=True).stdout
    pixels = decode_png(png)
    texts = re.findall(r"<text[^>]*>([^<]*)</text>", svg)
    for name in ["rain", "wind", "sun&amp;fog", "crops", "cattle"]:
        assert name in texts, f"{name} not in a <text> element: {texts}"
    legend = attributes(re.search(r'<rect[^>]*fill="url\(#scale\)"[^>]*>', svg).group(0))
    lx, ly, lw, lh = (float(legend[k]) for k in ("x", "y", "width", "height"))
    cells = re.findall(r'(<rect[^>]*fill="#[0-9a-f]{6}"[^>]*>)<title>[^<]*: ([^<]*)</title>', svg)
    assert len(cells) == 6, cells
    values = [float(v) for _, v in cells]
    low, high = min(values), max(values)
    ends = re.findall(r'<text x="%d" y="(\d+)"[^>]*>([^<]*)</text>' % int(lx + lw + 6), svg)
    forms = lambda value: {"%.*g" % (digits, value) for digits in range(1, 7)}
    assert ends[0][1] in forms(high) and ends[1][1] in forms(low), f"{measure}: legend {ends}, cells {low} to {high}"
    for tag, value in cells:
        cell = attributes(tag)
        cx = int(float(cell["x"]) + float(cell["width"]) / 2)
        cy = int(float(cell["y"]) + float(cell["height"]) / 2)
        t = (float(value) - low) / (high - low)
        # The bar is as short as the map: inside its outline the ramp is read two pixels from
        # the ends and drawn on straight to the value's row.
        ty = ly + lh * (1 - t)
        inside = min(max(int(ty), int(ly) + 2), int(ly + lh) - 3)
        towards = inside - 2 if inside < ty else inside + 2 if inside > ty else inside
        near, far = pixels[inside][int(lx + lw / 2)], pixels[towards][int(lx + lw / 2)]
        step = (ty - inside) / (inside - towards) if towards != inside else 0
        want = tuple(a + (a - b) * step for a, b in zip(near, far))
        got = pixels[cy][cx]
        assert all(abs(a - b) <= 8 for a, b in zip(got, want)), f"{measure} {value}: cell {got}, legend {want}"


def main():
    binary = str(Path(sys.argv[1]).resolve())
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        # Three inputs, one hidden unit of weight 1 to both outputs: values 1, 4, 9 and -1, -4, -9.
        (work / "KNOWN.mtx").write_bytes(b"a network with known values for the picture\r\n"
                                         b"weights x 3 3 1 2 \r\n      1      4      9\r\n\r\n"
                                         b"      1\r\n     -1\r\n")
        (work / "KNOWN.DEF").write_bytes(b"names\r\nrain    wind    sun&fog\r\ncrops   cattle\r\nminimum\r\n")
        for measure in ("relevance", "signed", "share"):
            check(measure, work, binary)
    print("svg rendering: cells match the legend")


if __name__ == "__main__":
    main()
