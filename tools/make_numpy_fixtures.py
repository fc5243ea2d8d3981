#!/usr/bin/python3
"""Writes the NumPy fixtures in tests/fixtures/numpy/ (needs Debian's python3-numpy).

Every file under accepted/ holds the one 2-3-2-2 test network, its weights exact in float16, in
another of the forms NumPy writes; every file under refused/ is one that rlx must refuse. The
archives are written by np.savez and np.savez_compressed themselves wherever they can write the
form, with the clock held still so that the files come out the same on every run; the rest are
written member by member with NumPy's own .npy writer, or byte by byte where a file has to lie.
"""
import contextlib
import io
import os
import shutil
import struct
import time
import warnings
import zipfile

import numpy as np
from numpy.lib import format as npy

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "numpy")

# One row per unit of the next layer, one column per unit of the layer before.
LAYERS = [
    [[0.5, -1.25], [2.0, 0.75], [-0.375, 1.5]],
    [[1.0, -0.5, 0.25], [-2.5, 0.125, 3.0]],
    [[0.625, -1.75], [1.5, 2.25]],
]


def weights(dtype="<f4"):
    """The network as NumPy holds it: each matrix inputs first, so the rows above transposed."""
    return [np.ascontiguousarray(np.array(layer, dtype=np.float64).T.astype(dtype)) for layer in LAYERS]


def biases(dtype="<f4"):
    return [np.linspace(-0.5, 0.5, len(layer)).astype(dtype) for layer in LAYERS]


@contextlib.contextmanager
def still_clock():
    """zipfile stamps each member with the time it is written: hold the clock at one moment."""
    os.environ["TZ"] = "UTC"
    time.tzset()
    real_time = time.time
    time.time = lambda: 1767225600.0  # 2026-01-01 00:00:00 UTC
    try:
        yield
    finally:
        time.time = real_time


def write(relative, data):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def savez(relative, *args, compressed=False, **kwds):
    buffer = io.BytesIO()
    with still_clock():
        (np.savez_compressed if compressed else np.savez)(buffer, *args, **kwds)
    write(relative, buffer.getvalue())


def npy_bytes(array, version=None):
    buffer = io.BytesIO()
    npy.write_array(buffer, array, version=version, allow_pickle=False)
    return buffer.getvalue()


def archive(relative, members, compression=zipfile.ZIP_STORED, force_zip64=True):
    """members: (name, bytes) pairs, written in the order given as np.savez writes them."""
    buffer = io.BytesIO()
    with still_clock(), zipfile.ZipFile(buffer, "w", compression=compression) as zf:
        for name, data in members:
            with zf.open(name, "w", force_zip64=force_zip64) as member:
                member.write(data)
    write(relative, buffer.getvalue())
    return buffer.getvalue()


def zip64_throughout(relative, arrays):
    """An archive whose central directory and end record are zip64 as well, as zipfile writes
    them for an archive past 4 GiB or 65,535 members: its limits lowered to make a small one."""
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 0, 0
    try:
        archive(relative, [("arr_%d.npy" % i, npy_bytes(a)) for i, a in enumerate(arrays)])
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


# The network the readers are compared on, as make_onnx_fixtures.py holds it: (to, from).
CROSS_READER = [
    [[-3142.0, 806.0, -0.0019044876098632812], [-0.0003528594970703125, 0.01505279541015625, -1.75],
     [0.0018110275268554688, 7.265806198120117e-05, -0.0007100105285644531],
     [0.059814453125, -0.2188720703125, 0.03802490234375]],
    [[0.414794921875, 7.605552673339844e-05, 34784.0, -2.787109375],
     [3572.0, -0.000598907470703125, -0.0029582977294921875, 0.0021953582763671875]],
]


def cross_reader():
    """The compared network in float16, each matrix inputs first and followed by its biases."""
    arrays = []
    for layer in CROSS_READER:
        w = np.array(layer, dtype=np.float64)
        assert (w.astype("<f2").astype(np.float64) == w).all()
        arrays += [np.ascontiguousarray(w.T.astype("<f2")), np.linspace(-0.5, 0.5, len(layer)).astype("<f2")]
    savez("accepted/cross_reader.npz", *arrays)


def keras_style(dtype="<f4"):
    arrays = []
    for w, b in zip(weights(dtype), biases(dtype)):
        arrays += [w, b]
    return arrays


def accepted():
    w = weights()
    savez("accepted/stored.npz", *w)
    savez("accepted/compressed.npz", *w, compressed=True)
    savez("accepted/keras_biases.npz", *keras_style())
    savez("accepted/keras_biases_compressed.npz", *keras_style(), compressed=True)
    savez("accepted/fortran_order.npz", *[np.asfortranarray(a) for a in w])
    savez("accepted/fortran_order_compressed.npz", *[np.asfortranarray(a) for a in weights("<f8")],
          compressed=True)
    for dtype, name in [("<f2", "f2_little"), ("<f4", "f4_little"), ("<f8", "f8_little"),
                        (">f4", "f4_big"), (">f8", "f8_big"), (">f2", "f2_big")]:
        savez("accepted/dtype_%s.npz" % name, *weights(dtype))
    for version in [(1, 0), (2, 0), (3, 0)]:
        archive("accepted/version_%d.npz" % version[0],
                [("arr_%d.npy" % i, npy_bytes(a, version)) for i, a in enumerate(w)])
    zip64_throughout("accepted/zip64_throughout.npz", w)
    archive("accepted/no_zip64.npz", [("arr_%d.npy" % i, npy_bytes(a)) for i, a in enumerate(w)],
            force_zip64=False)
    # Twelve arrays, written in the order of their names as text: arr_10 must come after arr_9.
    twelve = {0: w[0], 4: w[1], 10: w[2]}
    members = [("arr_%d.npy" % i, npy_bytes(twelve.get(i, np.zeros(3 if i < 4 else 2, "<f4"))))
               for i in range(12)]
    archive("accepted/twelve_arrays.npz", sorted(members))
    # Named arrays in an order of their own, neither alphabetical nor their lengths'.
    savez("accepted/named.npz", input_to_hidden=w[0], hidden_to_hidden=w[1], hidden_to_output=w[2])
    # np.savez writes the named arrays before the numbered ones: the numbered are the call's
    # positional arguments and come first.
    savez("accepted/numbered_then_named.npz", w[0], w[1], output=w[2])
    write("accepted/lone_bias.npy", npy_bytes(biases()[0]))
    with_biases()
    check_accepted()


def with_biases():
    """The biases in the orders the frameworks write them, and 1-D arrays that are no layer's
    biases: rlx reads the weights of those and names the array the measures from data cannot run."""
    w, b = weights(), biases()
    # scikit-learn: np.savez(f, *clf.coefs_, *clf.intercepts_)
    savez("accepted/sklearn_biases.npz", *w, *b)
    # Keras, the first Dense layer without a bias (use_bias=False).
    savez("accepted/keras_first_without_bias.npz", w[0], w[1], b[1], w[2], b[2])
    savez("accepted/bias_of_another_length.npz", w[0], b[1], w[1], b[1], w[2], b[2])
    # A Dense layer and a BatchNormalization after it: gamma, beta, the moving mean and variance.
    savez("accepted/batchnorm_after_layer.npz", w[0], b[0], *[np.ones(3, "<f4")] * 4, w[1], b[1], w[2], b[2])
    savez("accepted/bias_before_any_matrix.npz", b[0], w[0], w[1], w[2])
    savez("accepted/nan_bias.npz", w[0], b[0], w[1], np.array([0.5, np.nan], "<f4"), w[2], b[2])


def check_accepted():
    """Each archive, read back by NumPy itself, holds the network."""
    for name in sorted(os.listdir(os.path.join(HERE, "accepted"))):
        if not name.endswith(".npz"):
            continue
        with np.load(os.path.join(HERE, "accepted", name), allow_pickle=False) as npz:
            matrices = [npz[k] for k in npz.files if npz[k].ndim == 2]
        assert len(matrices) == 3, name
        for layer in LAYERS:
            assert any(m.shape == np.array(layer).T.shape and (m.astype(np.float64).T == layer).all()
                       for m in matrices), name


def npy_with_header(header, data=b"", version=(1, 0)):
    """A .npy file with the given header text, padded as NumPy pads it, then the data as given."""
    text = header.encode("latin1")
    length_format = "<H" if version == (1, 0) else "<I"
    prefix = 6 + 2 + struct.calcsize(length_format)
    text += b" " * ((-(prefix + len(text) + 1)) % 64) + b"\n"
    return b"\x93NUMPY" + bytes(version) + struct.pack(length_format, len(text)) + text + data


def refused():
    w = weights()
    savez("refused/not_chaining.npz", w[0], w[2], w[1])
    savez("refused/int_dtype.npz", w[0], w[1].astype("<i4"), w[2])
    savez("refused/three_dimensions.npz", w[0], w[1].reshape(3, 2, 1), w[2])
    savez("refused/scalar.npz", w[0], np.float32(1.0), w[1], w[2])
    savez("refused/empty_layer.npz", w[0], np.zeros((3, 0), "<f4"), np.zeros((0, 2), "<f4"))
    savez("refused/one_matrix.npz", w[0])
    savez("refused/biases_only.npz", *biases())
    savez("refused/nan_weight.npz", w[0], np.array([[1.0, np.nan], [0.5, 0.5], [0.25, 0.25]], "<f4"),
          w[2])
    write("refused/lone_matrix.npy", npy_bytes(w[0]))
    write("refused/lone_three_dimensions.npy", npy_bytes(np.zeros((2, 2, 2), "<f8")))
    stored = open(os.path.join(HERE, "accepted", "stored.npz"), "rb").read()
    write("refused/truncated.npz", stored[: len(stored) // 2])
    write("refused/not_a_zip.npz", b"PK\x03\x04" + b"\x00" * 60)
    write("refused/empty.npz", archive_bytes([]))
    # One byte of the second matrix's data turned over: the member's checksum no longer holds.
    corrupt = bytearray(stored)
    at = corrupt.index(b"arr_1.npy") + len("arr_1.npy") + 20 + 128 + 10
    corrupt[at] ^= 0x40
    write("refused/corrupt_member.npz", bytes(corrupt))
    compressed = bytearray(open(os.path.join(HERE, "accepted", "compressed.npz"), "rb").read())
    at = compressed.index(b"arr_1.npy") + 40
    compressed[at : at + 8] = b"\xff" * 8
    write("refused/corrupt_deflate.npz", bytes(compressed))
    header = "{'descr': '<f4', 'fortran_order': False, 'shape': (%s), }"
    archive("refused/header_longer_than_data.npz",
            [("arr_0.npy", npy_with_header(header % "2, 300", w[0].tobytes())),
             ("arr_1.npy", npy_bytes(w[1])), ("arr_2.npy", npy_bytes(w[2]))])
    archive("refused/header_huge_shape.npz",
            [("arr_0.npy", npy_with_header(header % "4000000000, 4000000000", w[0].tobytes())),
             ("arr_1.npy", npy_bytes(w[1])), ("arr_2.npy", npy_bytes(w[2]))])
    archive("refused/data_past_shape.npz",
            [("arr_0.npy", npy_bytes(w[0]) + b"\x00" * 4), ("arr_1.npy", npy_bytes(w[1])),
             ("arr_2.npy", npy_bytes(w[2]))])
    archive("refused/header_not_a_literal.npz",
            [("arr_0.npy", npy_with_header("{'descr': '<f4', 'fortran_order': False, "
                                           "'shape': __import__('os').getpid(), }", w[0].tobytes()))])
    archive("refused/object_dtype.npz",
            [("arr_0.npy", npy_with_header("{'descr': '|O', 'fortran_order': False, 'shape': (2,), }",
                                           b"\x80\x04N."))])
    archive("refused/not_npy_member.npz",
            [("arr_0.npy", npy_bytes(w[0])), ("notes.txt", b"trained on Tuesday\n")])
    archive("refused/duplicate_name.npz",
            [("arr_0.npy", npy_bytes(w[0])), ("arr_1.npy", npy_bytes(w[1])), ("arr_1.npy", npy_bytes(w[2]))])
    archive("refused/bzip2_member.npz", [("arr_%d.npy" % i, npy_bytes(a)) for i, a in enumerate(w)],
            compression=zipfile.ZIP_BZIP2)
    claiming_size("refused/claims_impossible_size.npz", 10_000_000)
    # 17 MiB of zeros in 17 KiB: the claim is honest, the expansion is not what weights do.
    archive("refused/zip_bomb.npz", [("arr_0.npy", npy_bytes(np.zeros((2176, 1024), "<f8"))),
                                     ("arr_1.npy", npy_bytes(np.zeros((1024, 2), "<f8")))],
            compression=zipfile.ZIP_DEFLATED)


def claiming_size(relative, claimed):
    """A deflated archive whose first member claims, in its local header and in the central
    directory alike, a size far beyond what its compressed data can give."""
    data = bytearray(archive_bytes([("arr_%d.npy" % i, npy_bytes(a)) for i, a in enumerate(weights())],
                                   zipfile.ZIP_DEFLATED))
    local = data.index(b"PK\x03\x04")
    central = data.index(b"PK\x01\x02")
    struct.pack_into("<I", data, local + 22, claimed)
    struct.pack_into("<I", data, central + 24, claimed)
    write(relative, bytes(data))


def archive_bytes(members, compression=zipfile.ZIP_STORED):
    buffer = io.BytesIO()
    with still_clock(), zipfile.ZipFile(buffer, "w", compression=compression) as zf:
        for name, data in members:
            zf.writestr(name, data)
    return buffer.getvalue()


def main():
    warnings.simplefilter("ignore")  # zipfile warns of the duplicate name it is asked to write
    shutil.rmtree(HERE, ignore_errors=True)
    accepted()
    cross_reader()
    refused()


if __name__ == "__main__":
    main()
