#!/usr/bin/env python3
"""What a user would write with NumPy: read a weight file of any depth and print the relevance
(the product of the absolute weight matrices) as CSV. Usage: numpy_relevance.py FILE"""
import sys

import numpy as np


def main():
    sys.stdout.write(relevance_csv(sys.argv[1], True))


def relevance_csv(path, header):
    """The CSV rows of one weight file, after the header line when `header`."""
    with open(path) as f:
        lines = f.read().splitlines()
    at = next(k for k, line in enumerate(lines) if line.startswith("weights"))
    fields = lines[at].split()
    count = int(fields[2])
    sizes = [int(s) for s in fields[3:3 + count]]
    at += 1
    layers = []
    for k in range(count - 1):
        rows = sizes[k + 1]
        layers.append(np.loadtxt(lines[at:at + rows], ndmin=2))
        at += rows + 1
    relevance = np.abs(layers[-1])
    for weights in reversed(layers[:-1]):
        relevance = relevance @ np.abs(weights)
    whole = np.floor(relevance).astype(np.int64)
    out = ["file,input,name,output,outputName,value"] if header else []
    for i in range(whole.shape[1]):
        for o in range(whole.shape[0]):
            out.append(f"{path},{i + 1},,{o + 1},OUT#{o + 1},{whole[o, i]}")
    return "\r\n".join(out) + "\r\n"


if __name__ == "__main__":
    main()
