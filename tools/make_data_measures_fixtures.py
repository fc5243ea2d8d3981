#!/usr/bin/python3
"""Writes tests/fixtures/data_measures/measures.txt: three small dense networks with data, and what
the measures from data give on them, computed here independently of rlx:

- the gradient, the sensitivity and the integrated gradients by PyTorch's autograd in float64,
  one output at a time, the integrated gradients written out from the trapezoid rule;
- Lek's profile by numpy (np.linspace, np.quantile with its default linear method);
- the permutation importance by a re-implementation of the generator and the shuffle below, the
  scores by numpy, and scikit-learn's permutation_importance on an MLPClassifier given the same
  weights (200 repeats), which the tests meet only within its sampling error.

Run from anywhere: tools/make_data_measures_fixtures.py (Debian: python3-torch, python3-numpy,
python3-sklearn). The output is committed; rerun only to change it.

Each line of the output is one array: its name, its length and its values (repr, which strtod
reads back exactly), row after row.
"""
import os
import warnings

import numpy as np
import torch
import torch.nn.functional as F
from sklearn.inspection import permutation_importance
from sklearn.neural_network import MLPClassifier

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "data_measures")
QUANTILES = [0.0, 0.2, 0.4, 0.6, 0.8, 1.0]
IG_STEPS = 10
PROFILE_POINTS = 7
REPEATS = 3
SEED = 12345
SKLEARN_REPEATS = 200
MASK = (1 << 64) - 1

# Each network: its activations (name, alpha) and its layers (W as (to, from), b).
rng = np.random.default_rng(20270103)


def layer(to, frm, scale=0.8, zero_bias=()):
    w = rng.normal(0.0, scale, (to, frm))
    b = rng.normal(0.0, 0.3, to)
    for k in zero_bias:
        b[k] = 0.0
    return w, b


def network_a():
    # 5-6-5-3 tanh/tanh/softmax; input 4 has no outgoing weight.
    layers = [layer(6, 5), layer(5, 6), layer(3, 5)]
    layers[0][0][:, 4] = 0.0
    return [("tanh", 0.0), ("tanh", 0.0), ("softmax", 0.0)], layers


def network_b():
    # 3-4-2 relu/identity; units 0 and 2 without bias, so a row of zeros (and the zero baseline)
    # lands on relu's kink exactly.
    return [("relu", 0.0), ("identity", 0.0)], [layer(4, 3, zero_bias=(0, 2)), layer(2, 4)]


def network_c():
    # 3-5-4-3-2 leaky relu/elu/softplus/logistic, with kinks at a row of zeros.
    layers = [layer(5, 3, zero_bias=(1, 3)), layer(4, 5, zero_bias=(0,)), layer(3, 4), layer(2, 3)]
    return [("leaky", 0.1), ("elu", 0.7), ("softplus", 0.0), ("logistic", 0.0)], layers


def activate(name, alpha, z):
    if name == "tanh":
        return torch.tanh(z)
    if name == "softmax":
        return torch.softmax(z, dim=1)
    if name == "relu":
        return torch.relu(z)
    if name == "identity":
        return z
    if name == "leaky":
        return F.leaky_relu(z, alpha)
    if name == "elu":
        return F.elu(z, alpha)
    if name == "softplus":
        return F.softplus(z)
    if name == "logistic":
        return torch.sigmoid(z)
    raise ValueError(name)


def forward(activations, layers, x):
    a = x
    for (name, alpha), (w, b) in zip(activations, layers):
        a = activate(name, alpha, a @ torch.from_numpy(w).T + torch.from_numpy(b))
    return a


def jacobians(activations, layers, points):
    """[output] of rows × inputs: dy_o/dx for each row, by autograd one output at a time."""
    x = torch.tensor(points, dtype=torch.float64, requires_grad=True)
    y = forward(activations, layers, x)
    return [torch.autograd.grad(y[:, o].sum(), x, retain_graph=True)[0].numpy() for o in range(y.shape[1])]


def outputs(activations, layers, x):
    with torch.no_grad():
        return forward(activations, layers, torch.tensor(x, dtype=torch.float64)).numpy()


def integrated_gradients(activations, layers, x, base, m):
    total = None
    for k in range(m + 1):
        alpha = k / m
        g = np.stack(jacobians(activations, layers, base + alpha * (x - base)))
        weight = 0.5 if k in (0, m) else 1.0
        total = weight * g if total is None else total + weight * g
    ig = (x - base)[None, :, :] * (total / m)
    gap = np.abs(ig.sum(axis=2).T - (outputs(activations, layers, x) - outputs(activations, layers, base[None, :])))
    return np.abs(ig).mean(axis=1), ig.mean(axis=1), gap.max(axis=0)


# The generator of the permutation, as the documentation names it.
def splitmix64(state):
    state = (state + 0x9E3779B97F4A7C15) & MASK
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return state, z ^ (z >> 31)


def rotl(x, k):
    return ((x << k) | (x >> (64 - k))) & MASK


class Xoshiro:
    def __init__(self, seed):
        self.s = []
        state = seed
        for _ in range(4):
            state, word = splitmix64(state)
            self.s.append(word)

    def next(self):
        s = self.s
        result = (rotl((s[1] * 5) & MASK, 7) * 9) & MASK
        t = (s[1] << 17) & MASK
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = rotl(s[3], 45)
        return result


def below(engine, bound):
    product = engine.next() * bound
    low = product & MASK
    if low < bound:
        threshold = ((1 << 64) - bound) % bound
        while low < threshold:
            product = engine.next() * bound
            low = product & MASK
    return product >> 64


def stream_key(seed, repeat, column):
    h = lambda x: splitmix64(x)[1]
    return h(h(h(seed) ^ repeat) ^ column)


def permutation(seed, repeat, column, rows):
    order = list(range(rows))
    engine = Xoshiro(stream_key(seed, repeat, column))
    for k in range(rows - 1, 0, -1):
        j = below(engine, k + 1)
        order[k], order[j] = order[j], order[k]
    return np.array(order)


def score(kind, last, y, targets):
    if kind == "r2":
        residual = ((targets - y) ** 2).sum(axis=0)
        spread = ((targets - targets.mean(axis=0)) ** 2).sum(axis=0)
        r2 = np.where(spread == 0, np.where(residual == 0, 1.0, 0.0), 1.0 - residual / np.where(spread == 0, 1, spread))
        return r2.mean()
    if last == "logistic":
        return np.all((y > 0.5).astype(float) == targets, axis=1).mean()
    return (np.argmax(y, axis=1) == targets[:, 0]).mean()


def permutation_importances(activations, layers, x, targets, kind, repeats, seed):
    last = activations[-1][0]
    baseline = score(kind, last, outputs(activations, layers, x), targets)
    importances = np.zeros((repeats, x.shape[1]))
    for r in range(repeats):
        for i in range(x.shape[1]):
            permuted = x.copy()
            permuted[:, i] = x[permutation(seed, r, i, x.shape[0]), i]
            importances[r, i] = baseline - score(kind, last, outputs(activations, layers, permuted), targets)
    return baseline, importances


def sklearn_importance(activations, layers, x, labels):
    clf = MLPClassifier(hidden_layer_sizes=tuple(w.shape[0] for w, _ in layers[:-1]), activation="tanh", max_iter=1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        clf.fit(x, labels)
    clf.coefs_ = [w.T.copy() for w, _ in layers]
    clf.intercepts_ = [b.copy() for _, b in layers]
    assert clf.out_activation_ == "softmax"
    assert np.array_equal(clf.predict_proba(x).argmax(axis=1), outputs(activations, layers, x).argmax(axis=1))
    found = permutation_importance(clf, x, labels, n_repeats=SKLEARN_REPEATS, random_state=0)
    return found.importances_mean, found.importances_std


def main():
    arrays = {}
    cases = {"a": network_a(), "b": network_b(), "c": network_c()}
    for name, (activations, layers) in cases.items():
        inputs = layers[0][0].shape[1]
        rows = 300 if name == "a" else 120
        x = rng.normal(0.0, 1.0, (rows, inputs))
        x[3] = 0.0  # a row on the kinks
        for k, (w, b) in enumerate(layers):
            arrays[f"{name}.w{k}"] = w
            arrays[f"{name}.b{k}"] = b
        arrays[f"{name}.x"] = x

        g = np.stack(jacobians(activations, layers, x))
        arrays[f"{name}.gradient"] = g.mean(axis=1)
        squares = (g ** 2).mean(axis=1)
        total = squares.sum(axis=1, keepdims=True)
        arrays[f"{name}.sensitivity"] = np.where(total == 0, 0.0, 100.0 * squares / np.where(total == 0, 1, total))
        for baseline_name, base in (("zeros", np.zeros(inputs)), ("mean", x.mean(axis=0))):
            mean_abs, mean, gap = integrated_gradients(activations, layers, x, base, IG_STEPS)
            arrays[f"{name}.ig.{baseline_name}.meanAbs"] = mean_abs
            arrays[f"{name}.ig.{baseline_name}.mean"] = mean
            arrays[f"{name}.ig.{baseline_name}.gap"] = gap

        quantiles = np.stack([np.quantile(x[:, i], QUANTILES) for i in range(inputs)])
        points = np.stack([np.linspace(x[:, i].min(), x[:, i].max(), PROFILE_POINTS) for i in range(inputs)])
        values = []
        for i in range(inputs):
            for g_index in range(len(QUANTILES)):
                sweep = np.tile(quantiles[:, g_index], (PROFILE_POINTS, 1))
                sweep[:, i] = points[i]
                values.append(outputs(activations, layers, sweep).T)
        arrays[f"{name}.profile.quantiles"] = quantiles
        arrays[f"{name}.profile.x"] = points
        arrays[f"{name}.profile.value"] = np.stack(values)

        y = outputs(activations, layers, x)
        if name == "a":
            labels = np.where(rng.random(rows) < 0.7, y.argmax(axis=1), rng.integers(0, 3, rows))
            targets, kind = labels[:, None].astype(float), "accuracy"
            sk_mean, sk_sd = sklearn_importance(activations, layers, x, labels)
            arrays["a.sklearn.mean"] = sk_mean
            arrays["a.sklearn.sd"] = sk_sd
        elif name == "b":
            targets, kind = y + rng.normal(0.0, 0.5, y.shape), "r2"
        else:
            targets, kind = ((y > 0.5) != (rng.random(y.shape) < 0.1)).astype(float), "accuracy"
        baseline, importances = permutation_importances(activations, layers, x, targets, kind, REPEATS, SEED)
        arrays[f"{name}.targets"] = targets
        arrays[f"{name}.permutation.baseline"] = np.array([baseline])
        arrays[f"{name}.permutation.importances"] = importances

    # The first permutation of a stream, for the generator alone.
    arrays["stream.order"] = permutation(SEED, 2, 1, 20).astype(float)

    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "measures.txt"), "w") as out:
        for key, value in arrays.items():
            flat = np.asarray(value, dtype=np.float64).ravel()
            out.write(f"{key} {flat.size} " + " ".join(repr(float(v)) for v in flat) + "\n")


if __name__ == "__main__":
    main()
