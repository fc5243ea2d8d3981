#!/usr/bin/env python3
"""What a user would write with onnx and NumPy: read a model of Gemm layers (transB = 1, as
PyTorch exports them), multiply the absolute weight matrices from the outputs back and print the
relevance as CSV. Usage: onnx_numpy_relevance.py MODEL"""
import sys

import numpy as np
import onnx
from onnx import numpy_helper


def main():
    path = sys.argv[1]
    model = onnx.load(path)
    weights = {tensor.name: tensor for tensor in model.graph.initializer}
    layers = [numpy_helper.to_array(weights[node.input[1]]).astype(np.float64)
              for node in model.graph.node if node.op_type == "Gemm"]
    relevance = np.abs(layers[-1])
    for matrix in reversed(layers[:-1]):
        relevance = relevance @ np.abs(matrix)
    out = ["file,input,name,output,outputName,value"]
    for i in range(relevance.shape[1]):
        for o in range(relevance.shape[0]):
            out.append(f"{path},{i + 1},,{o + 1},,{relevance[o, i]!r}")
    sys.stdout.write("\r\n".join(out) + "\r\n")


if __name__ == "__main__":
    main()
