#!/usr/bin/python3
"""Writes the fixtures in tests/fixtures/kinds/: files that hold no network rlx reads, one of each
kind that rlx tells for what it is, each as small as its kind allows.

The PyTorch files are written by torch itself, the pickle and joblib files by Python and joblib,
the ONNX models by the onnx package; the HDF5, Keras, safetensors and PNG files are written byte
by byte here (their signature and layout is all that rlx looks at), so that no further package
is needed.

Run from anywhere: tools/make_kind_fixtures.py (Debian: python3-numpy, python3-onnx,
python3-torch, python3-joblib). The outputs are committed; rerun only to change them.
"""
import json
import os
import pickle
import struct
import zipfile
import zlib

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "kinds")
WEIGHTS = {"fc1.weight": [[0.5, -1.25], [2.0, 0.75]], "fc2.weight": [[1.0, -0.5]]}
# Zip members with a fixed date, so that the archives come out the same on every run.
DATE = (2026, 12, 21, 11, 10, 30)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def zip_of(members):
    path = os.path.join(OUT, "scratch.zip")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for name, data in members:
            archive.writestr(zipfile.ZipInfo(name, DATE), data)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def write_pickles():
    arrays = {name: np.array(value, dtype=np.float32) for name, value in WEIGHTS.items()}
    write("weights.pkl", pickle.dumps(WEIGHTS, protocol=4))
    import joblib
    joblib.dump(arrays, os.path.join(OUT, "weights.joblib"))


def write_torch():
    import torch
    torch.manual_seed(20)
    net = torch.nn.Sequential(torch.nn.Linear(2, 2, bias=False), torch.nn.ReLU(), torch.nn.Linear(2, 1, bias=False))
    torch.save(net.state_dict(), os.path.join(OUT, "checkpoint.pt"))
    torch.save(net.state_dict(), os.path.join(OUT, "legacy_checkpoint.pt"), _use_new_zipfile_serialization=False)
    torch.jit.save(torch.jit.script(torch.nn.Linear(2, 1, bias=False)), os.path.join(OUT, "script.pt"))


def hdf5_superblock():
    """The superblock (version 0) with which an HDF5 file begins, of an empty file."""
    undefined = b"\xff" * 8
    block = b"\x89HDF\r\n\x1a\n" + bytes([0, 0, 0, 0, 0, 8, 8, 0]) + struct.pack("<HHI", 4, 16, 0)
    block += struct.pack("<Q", 0) + undefined + struct.pack("<Q", 96) + undefined
    block += struct.pack("<QQII", 0, 136, 1, 0) + bytes(16)  # the root group's symbol table entry
    return block


def write_hdf5_and_keras():
    superblock = hdf5_superblock()
    write("weights.h5", superblock)
    user_block = b"a user block of 512 bytes, as h5py's userblock_size=512 leaves room for\n".ljust(512, b" ")
    write("user_block.h5", user_block + superblock)
    config = {"module": "keras", "class_name": "Sequential", "config": {"name": "sequential", "layers": []}}
    metadata = {"keras_version": "3.0.0", "date_saved": "2026-12-21@11:10:30"}
    write("model.keras", zip_of([("metadata.json", json.dumps(metadata)), ("config.json", json.dumps(config)),
                                 ("model.weights.h5", superblock)]))


def write_safetensors():
    data = b"".join(np.array(v, dtype="<f4").tobytes() for v in WEIGHTS.values())
    header, offset = {}, 0
    for name, value in WEIGHTS.items():
        size = np.array(value).size * 4
        header[name] = {"dtype": "F32", "shape": list(np.array(value).shape), "data_offsets": [offset, offset + size]}
        offset += size
    text = json.dumps(header, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 8)
    write("weights.safetensors", struct.pack("<Q", len(text)) + text + data)


def write_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)  # one grey pixel
    write("picture.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\x00\x80")) +
          chunk(b"IEND", b""))


def write_onnx():
    import onnx
    from onnx import TensorProto, helper
    w1 = helper.make_tensor("W1", TensorProto.FLOAT, [2, 2], np.array(WEIGHTS["fc1.weight"], "<f4").T.tobytes(), raw=True)
    w2 = helper.make_tensor("W2", TensorProto.FLOAT, [2, 1], np.array(WEIGHTS["fc2.weight"], "<f4").T.tobytes(), raw=True)
    nodes = [helper.make_node("MatMul", ["x", "W1"], ["h"], name="fc1"), helper.make_node("Relu", ["h"], ["a"], name="act"),
             helper.make_node("MatMul", ["a", "W2"], ["y"], name="fc2")]
    graph = helper.make_graph(nodes, "net", [helper.make_tensor_value_info("x", TensorProto.FLOAT, [None, 2])],
                              [helper.make_tensor_value_info("y", TensorProto.FLOAT, [None, 1])], [w1, w2])
    model = helper.make_model(graph, producer_name="make_kind_fixtures", opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    whole = model.SerializeToString()
    write("whole.onnx", whole)
    # Cut inside the last initializer's raw data.
    write("cut_short.onnx", whole[: whole.index(b"W2") + 8])
    # The node named act, its name's tag made a field of wire type 7, which there is none of.
    at = whole.index(b"\x1a\x03act")
    write("broken_wire.onnx", whole[:at] + b"\x1f" + whole[at + 1:])


def main():
    os.makedirs(OUT, exist_ok=True)
    write_pickles()
    write_torch()
    write_hdf5_and_keras()
    write_safetensors()
    write_png()
    write_onnx()


if __name__ == "__main__":
    main()
