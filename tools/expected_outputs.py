#!/usr/bin/env python3
"""Writes the expected CSV and JSON of every fixture network in tests/golden (NAME.csv,
NAME.json), computed apart from the program: exact fractions, rounded as its arithmetic rounds
(each product and each sum to a 64-bit significand, then the sum stored as a double).

Usage: tools/expected_outputs.py [tests/golden]
"""
import json
import math
import sys
from fractions import Fraction
from pathlib import Path


def round_bits(x: Fraction, bits: int) -> Fraction:
    """x rounded to the nearest number with a `bits`-bit significand, ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    exponent = math.floor(math.log2(x.numerator) - math.log2(x.denominator))
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    scale = Fraction(2) ** (bits - 1 - exponent)
    scaled = x * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * Fraction(whole) / scale


def double(x: Fraction) -> float:
    return float(round_bits(x, 53))


def accumulate(total: float, a: float, b: float) -> float:
    product = round_bits(Fraction(a) * Fraction(b), 64)
    return double(round_bits(Fraction(total) + product, 64))


def number(text: str) -> float:
    text = text.strip().replace("D", "E").replace("d", "e")
    return double(Fraction(text)) if text else 0.0


def shortest(value: float) -> str:
    """The shortest round-trip decimal, fixed or scientific, whichever is shorter (fixed on a tie)."""
    if value == 0:
        return "-0" if math.copysign(1, value) < 0 else "0"
    digits, exponent = shortest_digits(abs(value))
    sign = "-" if value < 0 else ""
    point = len(digits) + exponent  # digits x 10^exponent
    if point <= 0:
        fixed = "0." + "0" * -point + digits
    elif point >= len(digits):
        fixed = digits + "0" * (point - len(digits))
    else:
        fixed = digits[:point] + "." + digits[point:]
    power = point - 1
    mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific = f"{mantissa}e{'-' if power < 0 else '+'}{abs(power):02d}"
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def shortest_digits(value: float):
    text = repr(value)
    mantissa, _, power = text.partition("e")
    whole, _, fraction = mantissa.partition(".")
    if fraction == "0":
        fraction = ""
    digits = (whole + fraction).lstrip("0")
    exponent = (int(power) if power else 0) - len(fraction)
    stripped = digits.rstrip("0")
    exponent += len(digits) - len(stripped)
    return stripped, exponent


def text_lines(data: bytes):
    return data.split(b"\r\n")


def read_network(path: Path):
    lines = text_lines(path.read_bytes())
    k = 0
    while True:
        fields = lines[k].decode("latin-1").split(" ")
        k += 1
        if fields[0] == "weights":
            break
    layers, inputs, hidden, outputs = (int(round(float(f))) for f in fields[2:6])
    column = lambda line, c: line[7 * (c - 1):7 * c].decode("latin-1")
    ih = [[number(column(lines[k + h], i)) for i in range(1, inputs + 1)] for h in range(hidden)]
    k += hidden + 1
    ho = [[number(column(lines[k + o], h)) for h in range(1, hidden + 1)] for o in range(outputs)]
    return inputs, hidden, outputs, ih, ho


def glyphs(raw: bytes) -> str:
    raw = raw.rstrip(b" ")
    if any(b < 0x20 or b == 0x7F for b in raw):
        raise ValueError("control bytes in a name: give the screen symbols here")
    return raw.decode("cp437")


def read_names(path: Path, inputs: int, outputs: int):
    if not path.exists():
        return [], []
    lines = text_lines(path.read_bytes())
    before, previous = b"", b""
    for line in lines:
        if b"minimum" in line:
            break
        before, previous = previous, line
    field = lambda line, k: line[8 * (k - 1):8 * k]
    return ([glyphs(field(before, k)) for k in range(1, inputs + 1)],
            [glyphs(field(previous, k)) for k in range(1, outputs + 1)])


def csv_field(text: str) -> str:
    if any(c in text for c in ",\"\r\n"):
        return '"' + text.replace('"', '""') + '"'
    return text


def expected(path: Path):
    inputs, hidden, outputs, ih, ho = read_network(path)
    input_names, output_names = read_names(path.with_suffix(".DEF"), inputs, outputs)
    relevance, signed, share = [], [], []
    for o in range(outputs):
        rel_row, signed_row = [], []
        for i in range(inputs):
            r = s = 0.0
            for h in range(hidden):
                r = accumulate(r, abs(ih[h][i]), abs(ho[o][h]))
                s = accumulate(s, ih[h][i], ho[o][h])
            rel_row.append(r)
            signed_row.append(s)
        total = 0.0
        for r in rel_row:
            total = double(Fraction(total) + Fraction(r))
        share.append([0.0 if total == 0 else double(Fraction(double(100 * Fraction(r))) / Fraction(total))
                      for r in rel_row])
        relevance.append(rel_row)
        signed.append(signed_row)

    # Garson's index in plain double arithmetic, every sum in index order.
    garson = []
    for o in range(outputs):
        s_sum = [0.0] * inputs
        for h in range(hidden):
            p = [abs(ih[h][i]) * abs(ho[o][h]) for i in range(inputs)]
            unit_total = 0.0
            for v in p:
                unit_total += v
            if unit_total == 0.0:
                continue
            for i in range(inputs):
                s_sum[i] += p[i] / unit_total
        total = 0.0
        for v in s_sum:
            total += v
        garson.append([0.0 if total == 0.0 else 100.0 * v / total for v in s_sum])

    csv = ""
    for i in range(inputs):
        for o in range(outputs):
            name = input_names[i] if input_names else ""
            out_name = (output_names[o] if output_names else "") or f"OUT#{o + 1}"
            csv += ",".join([csv_field(path.name), str(i + 1), csv_field(name), str(o + 1), csv_field(out_name),
                             str(math.floor(relevance[o][i]))]) + "\r\n"

    def matrix(rows):
        return "[" + ",".join("[" + ",".join(shortest(v) for v in row) + "]" for row in rows) + "]"

    js = ("{\"file\":" + json.dumps(path.name, ensure_ascii=False) + f",\"inputs\":{inputs},\"hidden\":{hidden}"
          f",\"outputs\":{outputs},\"layers\":[{inputs},{hidden},{outputs}],\"inputNames\":"
          + json.dumps(input_names or [""] * inputs, ensure_ascii=False, separators=(",", ":"))
          + ",\"outputNames\":" + json.dumps(output_names or [""] * outputs, ensure_ascii=False, separators=(",", ":"))
          + ",\"relevance\":" + matrix(relevance) + ",\"unrounded\":" + matrix(relevance)
          + ",\"signed\":" + matrix(signed) + ",\"share\":" + matrix(share) + ",\"garson\":" + matrix(garson)
          + "}\n")
    return csv, js


def main():
    directory = Path(sys.argv[1] if len(sys.argv) > 1 else "tests/golden")
    for path in sorted(directory.glob("*.mtx")):
        if read_network(path)[0] == 0:
            continue  # a network without inputs is refused by the native reading: no table to expect
        csv, js = expected(path)
        path.with_suffix(".csv").write_bytes(("file,input,name,output,outputName,value\r\n" + csv).encode())
        path.with_suffix(".json").write_bytes(js.encode())


if __name__ == "__main__":
    main()
