#!/usr/bin/env python3
"""Writes the sample networks in examples/: weight-matrix files and some definition files.

The weights are pseudo-random but fixed (a seeded generator), so the files never change.
"""
import os
import random

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")


def columns(values):
    return "".join("%7.3f" % v for v in values)


def weight_file(name, n_inputs, n_hidden, n_outputs, seed, preamble):
    rng = random.Random(seed)
    lines = list(preamble)
    lines.append("weights matrix 3 %d %d %d " % (n_inputs, n_hidden, n_outputs))
    for _ in range(n_hidden):
        lines.append(columns(rng.uniform(-9.9, 9.9) for _ in range(n_inputs)))
    lines.append("")
    for _ in range(n_outputs):
        lines.append(columns(rng.uniform(-9.9, 9.9) for _ in range(n_hidden)))
    write(name, lines)


def definition_file(name, inputs, outputs):
    lines = [
        "NETHERLOOM network definition",
        "layers 3   inputs %d   outputs %d" % (len(inputs), len(outputs)),
        "".join(n[:8].ljust(8) for n in inputs),
        "".join(n[:8].ljust(8) for n in outputs),
        "minimum error 0.0100   epochs 5000",
        "learning rate 0.25",
    ]
    write(name, lines)


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp437"))


PREAMBLE = [
    "NETHERLOOM simulator      trained weight matrix",
    "run 17      epochs 5000      final error 0.0093",
]

weight_file("TINY.mtx", 2, 4, 1, 1, PREAMBLE)
definition_file("TINY.DEF", ["Rainfall", "Sunshine"], ["Harvest"])

weight_file("iris.mtx", 4, 5, 3, 2, PREAMBLE)
definition_file("iris.def", ["SepalLen", "SepalWid", "PetalLen", "PetalWid"],
                ["setosa", "versicolor", "virginica"])

weight_file("Credit.mtx", 12, 6, 2, 3, PREAMBLE)

weight_file("SENSORS9.mtx", 24, 8, 9, 4, PREAMBLE)
definition_file("SENSORS9.DEF", ["  T%02d   " % i if i % 2 else "Temp%02d" % i for i in range(1, 25)],
                ["Pump", "Valve", "Heater", "Fan", "Alarm", "Mixer", "Drain", "Light", "Motor"])

# The largest network the arrays take: 9 outputs x 819 input slots x 8 bytes = 65,520 bytes.
weight_file("LARGEST.mtx", 818, 9, 9, 5, PREAMBLE)
