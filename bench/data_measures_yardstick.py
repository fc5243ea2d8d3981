#!/usr/bin/python3
"""What a user would write for the measures from data, timed on the computation alone: PyTorch in
float64 with autograd one output at a time for the sensitivity and the integrated gradients (the
points of all steps in one batch), and scikit-learn's permutation_importance on an MLPClassifier
given the same weights.

Usage: data_measures_yardstick.py DIR THREADS RUNS
DIR holds what data_measures_figures wrote: sizes.txt (the layer sizes, then the rows of the
sensitivity, of the integrated gradients and of the permutation, the steps and the repeats) and
float64 files w0 b0 w1 b1 ... x y. Prints one line a measure: its name and the median seconds."""
import os
import sys
import time
import warnings

THREADS = int(sys.argv[2])
for name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[name] = str(THREADS)

import numpy as np  # noqa: E402
import torch  # noqa: E402
from sklearn.inspection import permutation_importance  # noqa: E402
from sklearn.neural_network import MLPClassifier  # noqa: E402


def median_seconds(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def main():
    folder, runs = sys.argv[1], int(sys.argv[3])
    torch.set_num_threads(THREADS)
    numbers = [int(v) for v in open(os.path.join(folder, "sizes.txt")).read().split()]
    layer_count = numbers[0]
    sizes = numbers[1:layer_count + 2]
    sensitivity_rows, ig_rows, permutation_rows, steps, repeats = numbers[layer_count + 2:]
    read = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float64)
    weights = [read(f"w{k}").reshape(sizes[k + 1], sizes[k]) for k in range(layer_count)]
    biases = [read(f"b{k}") for k in range(layer_count)]
    x_all = read("x").reshape(-1, sizes[0])
    y_all = read("y").astype(np.int64)

    layers = []
    for k, (w, b) in enumerate(zip(weights, biases)):
        linear = torch.nn.Linear(sizes[k], sizes[k + 1]).double()
        with torch.no_grad():
            linear.weight.copy_(torch.from_numpy(w))
            linear.bias.copy_(torch.from_numpy(b))
        layers += [linear, torch.nn.Tanh() if k + 1 < layer_count else torch.nn.Softmax(dim=1)]
    model = torch.nn.Sequential(*layers)

    def sensitivity():
        x = torch.from_numpy(x_all[:sensitivity_rows]).requires_grad_(True)
        y = model(x)
        squares = []
        for o in range(y.shape[1]):
            (g,) = torch.autograd.grad(y[:, o].sum(), x, retain_graph=True)
            squares.append((g ** 2).mean(dim=0))
        s = torch.stack(squares)
        return 100 * s / s.sum(dim=1, keepdim=True)

    def integrated_gradients():
        x = torch.from_numpy(x_all[:ig_rows])
        base = torch.zeros_like(x)
        alphas = torch.arange(steps + 1, dtype=torch.float64) / steps
        points = (base[None] + alphas[:, None, None] * (x - base)[None]).reshape(-1, x.shape[1]).requires_grad_(True)
        y = model(points)
        weights_of_steps = torch.ones(steps + 1, dtype=torch.float64)
        weights_of_steps[0] = weights_of_steps[-1] = 0.5
        results = []
        for o in range(y.shape[1]):
            (g,) = torch.autograd.grad(y[:, o].sum(), points, retain_graph=True)
            total = (g.reshape(steps + 1, ig_rows, -1) * weights_of_steps[:, None, None]).sum(dim=0)
            results.append(((x - base) * total / steps).abs().mean(dim=0))
        return torch.stack(results)

    clf = MLPClassifier(hidden_layer_sizes=tuple(sizes[1:-1]), activation="tanh", max_iter=1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        clf.fit(x_all[:100], np.arange(100) % sizes[-1])
    clf.coefs_ = [w.T.copy() for w in weights]
    clf.intercepts_ = [b.copy() for b in biases]

    def permutation():
        return permutation_importance(clf, x_all[:permutation_rows], y_all[:permutation_rows], n_repeats=repeats,
                                      random_state=0)

    print("sensitivity", median_seconds(runs, sensitivity))
    print("integrated-gradients", median_seconds(runs, integrated_gradients))
    print("permutation", median_seconds(max(1, runs // 3), permutation))


if __name__ == "__main__":
    main()
