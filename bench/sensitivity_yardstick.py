#!/usr/bin/python3
"""The script a user would write for the sensitivity of a network on data, in PyTorch: the network
from its weight text, the data read with numpy, float64, autograd one output at a time, and the
relative contribution of each input per output, in percent, as a CSV table.

Usage: sensitivity_yardstick.py NETWORK.mtx DATA.csv ACTIVATION,ACTIVATION,...
"""
import sys

import numpy as np
import torch


def read_weight_text(path):
    lines = open(path).read().splitlines()
    sizes = [int(v) for v in lines[1].split()[3:]]
    numbers = [float(v) for line in lines[2:] for v in line.split()]
    weights, at = [], 0
    for k in range(len(sizes) - 1):
        count = sizes[k] * sizes[k + 1]
        weights.append(np.array(numbers[at:at + count]).reshape(sizes[k + 1], sizes[k]))
        at += count
    return weights


def main():
    weights = read_weight_text(sys.argv[1])
    x = np.loadtxt(sys.argv[2], delimiter=",", skiprows=1, dtype=np.float64)
    activations = {"tanh": torch.nn.Tanh, "relu": torch.nn.ReLU, "logistic": torch.nn.Sigmoid,
                   "identity": torch.nn.Identity, "softmax": lambda: torch.nn.Softmax(dim=1)}
    layers = []
    for w, name in zip(weights, sys.argv[3].split(",")):
        linear = torch.nn.Linear(w.shape[1], w.shape[0]).double()
        with torch.no_grad():
            linear.weight.copy_(torch.from_numpy(w))
            linear.bias.zero_()
        layers += [linear, activations[name]()]
    model = torch.nn.Sequential(*layers)
    inputs = torch.from_numpy(x).requires_grad_(True)
    y = model(inputs)
    out = ["file,input,name,output,outputName,value"]
    for o in range(y.shape[1]):
        (gradient,) = torch.autograd.grad(y[:, o].sum(), inputs, retain_graph=True)
        squares = (gradient ** 2).mean(dim=0)
        total = squares.sum()
        shares = 100 * squares / total if total > 0 else torch.zeros_like(squares)
        out += [f"{sys.argv[1]},{i + 1},,{o + 1},OUT#{o + 1},{float(shares[i])!r}" for i in range(x.shape[1])]
    sys.stdout.write("\r\n".join(out) + "\r\n")


main()
