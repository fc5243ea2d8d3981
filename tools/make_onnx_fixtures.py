#!/usr/bin/python3
"""Writes the ONNX fixtures in tests/fixtures/onnx/: one 2-3-2-2 network in every form the reader
takes, models it refuses, and a small network trained with PyTorch with its relevance computed
here in numpy, so that the tests need neither Python nor a framework.

Run from anywhere: tools/make_onnx_fixtures.py (Debian: python3-onnx, python3-numpy, python3-torch).
The outputs are committed; rerun only to change them.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "onnx")

# The shared test network, (to, from): one row per unit of the next layer. Every weight is exact
# in float16, so all forms hold the same numbers.
LAYERS = [
    np.array([[0.5, -1.25], [2.0, 0.75], [-0.375, 1.5]]),
    np.array([[1.0, -0.5, 0.25], [-2.5, 0.125, 3.0]]),
    np.array([[0.625, -1.75], [1.5, 2.25]]),
]

NUMPY_TYPE = {TensorProto.FLOAT: np.float32, TensorProto.DOUBLE: np.float64, TensorProto.FLOAT16: np.float16}


def tensor(name, values, data_type=TensorProto.FLOAT, raw=True):
    values = np.asarray(values, dtype=NUMPY_TYPE.get(data_type, np.float32))
    t = TensorProto()
    t.name = name
    t.data_type = data_type
    t.dims.extend(values.shape)
    if raw:
        t.raw_data = values.astype(values.dtype.newbyteorder("<")).tobytes()
    elif data_type == TensorProto.FLOAT:
        t.float_data.extend(values.flatten().tolist())
    elif data_type == TensorProto.DOUBLE:
        t.double_data.extend(values.flatten().tolist())
    else:  # float16: the bits, one value in each int32
        t.int32_data.extend(values.flatten().view(np.uint16).tolist())
    return t


def model(nodes, initializers, inputs=(("x", [None, 2]),), outputs=(("y", [None, 2]),), opsets=(("", 13),)):
    def info(name, shape):
        return helper.make_tensor_value_info(name, TensorProto.FLOAT, shape)

    graph = helper.make_graph(nodes, "net", [info(*i) for i in inputs], [info(*o) for o in outputs], initializers)
    m = helper.make_model(graph, producer_name="make_onnx_fixtures",
                          opset_imports=[helper.make_opsetid(d, v) for d, v in opsets])
    m.ir_version = 7
    return m


def save(name, m):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(m.SerializeToString())


def gemm_chain(data_type=TensorProto.FLOAT, raw=True, trans_b=True, alpha=1.0, between="Relu", prefix=""):
    """Gemm layers; the stored weights are divided by alpha, so that the layers stay the same."""
    nodes, inits, current = [], [], "x"
    for k, w in enumerate(LAYERS):
        stored = (w if trans_b else w.T) / alpha
        inits += [tensor(f"{prefix}W{k}", stored, data_type, raw), tensor(f"b{k}", np.zeros(w.shape[0]), TensorProto.FLOAT)]
        out = "y" if k == len(LAYERS) - 1 else f"g{k}"
        nodes.append(helper.make_node("Gemm", [current, f"{prefix}W{k}", f"b{k}"], [out], name=f"fc{k}",
                                      transB=1 if trans_b else 0, alpha=alpha))
        if out != "y":
            nodes.append(helper.make_node(between, [out], [f"h{k}"], name=f"act{k}"))
            current = f"h{k}"
    return nodes, inits


def matmul_chain(data_type=TensorProto.FLOAT, raw=True, flatten=True):
    """MatMul and Add layers (weights inputs-first), as converters of other frameworks write."""
    nodes, inits = [], []
    current = "x"
    if flatten:
        nodes.append(helper.make_node("Flatten", ["x"], ["flat"], name="flatten", axis=1))
        current = "flat"
    activations = ["Sigmoid", "Tanh"]
    for k, w in enumerate(LAYERS):
        inits += [tensor(f"W{k}", w.T, data_type, raw), tensor(f"b{k}", np.ones(w.shape[0]) * 0.5)]
        nodes.append(helper.make_node("MatMul", [current, f"W{k}"], [f"m{k}"], name=f"matmul{k}"))
        out = "y" if k == len(LAYERS) - 1 else f"a{k}"
        nodes.append(helper.make_node("Add", [f"m{k}", f"b{k}"], [out], name=f"add{k}"))
        if out != "y":
            nodes.append(helper.make_node(activations[k], [out], [f"h{k}"], name=f"act{k}"))
            current = f"h{k}"
    return nodes, inits


def write_forms():
    save("gemm_transb.onnx", model(*gemm_chain()))
    save("gemm_no_transb.onnx", model(*gemm_chain(trans_b=False, raw=False, between="LeakyRelu")))
    save("gemm_alpha.onnx", model(*gemm_chain(alpha=2.0, between="Elu")))
    save("matmul_add.onnx", model(*matmul_chain()))
    save("float16.onnx", model(*gemm_chain(TensorProto.FLOAT16, between="Softplus")))
    save("float16_typed.onnx", model(*matmul_chain(TensorProto.FLOAT16, raw=False, flatten=False)))
    save("double.onnx", model(*gemm_chain(TensorProto.DOUBLE, between="Selu")))
    save("double_typed.onnx", model(*matmul_chain(TensorProto.DOUBLE, raw=False)))
    write_external()
    write_initializers_as_inputs()
    write_classifier()
    write_constant_nodes()


def write_external():
    """Weights in one data file beside the model, each at its own offset."""
    nodes, inits = gemm_chain()
    blob = b""
    for t in inits:
        if not t.name.startswith("W"):
            continue
        data = t.raw_data
        blob += b"\0" * (-len(blob) % 64)
        entries = {"location": "external.weights", "offset": str(len(blob)), "length": str(len(data))}
        blob += data
        t.ClearField("raw_data")
        t.data_location = TensorProto.EXTERNAL
        for key, value in entries.items():
            t.external_data.add(key=key, value=value)
    with open(os.path.join(OUT, "external.weights"), "wb") as f:
        f.write(blob)
    save("external.onnx", model(nodes, inits))


def write_initializers_as_inputs():
    """Older exporters list the initializers among the graph's inputs too: a name shared legally."""
    nodes, inits = gemm_chain()
    save("initializers_as_inputs.onnx", model(nodes, inits, inputs=[("x", [None, 2])] + [(t.name, list(t.dims)) for t in inits]))


def write_classifier():
    """A classifier's tail: probabilities through Softmax, and a label through ArgMax and a Cast,
    both outputs, neither on the dense path's way; Dropout, Identity and Reshape on it."""
    nodes, inits = gemm_chain(between="Relu")
    nodes[-1].output[0] = "logits"
    inits.append(helper.make_tensor("shape", TensorProto.INT64, [2], [-1, 2]))
    nodes = [helper.make_node("Reshape", ["x", "shape"], ["x2"], name="reshape"),
             helper.make_node("Identity", ["x2"], ["x3"], name="identity")] + nodes
    nodes[2].input[0] = "x3"
    nodes.insert(4, helper.make_node("Dropout", ["h0"], ["h0d"], name="dropout"))
    nodes[5].input[0] = "h0d"
    nodes += [helper.make_node("Softmax", ["logits"], ["probabilities"], name="softmax", axis=1),
              helper.make_node("ArgMax", ["probabilities"], ["index"], name="argmax", axis=1, keepdims=0),
              helper.make_node("Cast", ["index"], ["label"], name="cast", to=TensorProto.INT64)]
    m = model(nodes, inits, outputs=(("label", [None]), ("probabilities", [None, 2])))
    m.graph.output[0].type.tensor_type.elem_type = TensorProto.INT64
    save("classifier.onnx", m)


def write_constant_nodes():
    """Weights from Constant nodes instead of initializers, as some exporters write them."""
    nodes, inits = gemm_chain(between="Tanh")
    constants = [helper.make_node("Constant", [], [t.name], name="const_" + t.name, value=t) for t in inits]
    save("constant_nodes.onnx", model(constants + nodes, []))


def refused(name, edit):
    nodes, inits = gemm_chain()
    result = edit(nodes, inits)
    save(name, result if isinstance(result, onnx.ModelProto) else model(nodes, inits))


def write_refused():
    def conv(nodes, inits):
        inits.append(tensor("K", np.ones((1, 1, 1, 1))))
        nodes[0:0] = [helper.make_node("Conv", ["x", "K"], ["c"], name="conv"),
                      helper.make_node("Flatten", ["c"], ["cf"], name="flatten")]
        nodes[2].input[0] = "cf"
        return model(nodes, inits, inputs=(("x", [None, 1, 1, 2]),))
    refused("conv.onnx", conv)

    def batchnorm(nodes, inits):
        for n in ("scale", "bias", "mean", "var"):
            inits.append(tensor(n, np.ones(3)))
        nodes.insert(1, helper.make_node("BatchNormalization", ["g0", "scale", "bias", "mean", "var"], ["bn"], name="norm"))
        nodes[2].input[0] = "bn"
    refused("batchnorm.onnx", batchnorm)

    def skip(nodes, inits):
        # The second hidden layer's output plus the first's: two paths into the last layer.
        nodes.insert(3, helper.make_node("Add", ["g1", "h0"], ["sum"], name="skip"))
        inits[2] = tensor("W1", np.eye(3)[:3])
        nodes[4].input[0] = "sum"
    refused("skip_connection.onnx", skip)

    def second_input(nodes, inits):
        nodes.insert(0, helper.make_node("Add", ["x", "x_extra"], ["xs"], name="join"))
        nodes[1].input[0] = "xs"
        return model(nodes, inits, inputs=(("x", [None, 2]), ("x_extra", [None, 2])))
    refused("second_input.onnx", second_input)

    def unknown(nodes, inits):
        nodes[1].op_type = "Frobnicate"
    refused("unknown_operator.onnx", unknown)

    def trans_a(nodes, inits):
        nodes[2].attribute[1].i = 0  # the second layer: transA on, its shapes otherwise as before
        nodes[2].attribute.append(helper.make_attribute("transA", 1))
    refused("trans_a.onnx", trans_a)

    def one_layer(nodes, inits):
        del nodes[1:]
        nodes[0].output[0] = "y"
        return model(nodes, inits, outputs=(("y", [None, 3]),))
    refused("one_layer.onnx", one_layer)

    def integers(nodes, inits):
        inits[2] = helper.make_tensor("W1", TensorProto.INT64, [2, 3], [1, 2, 3, 4, 5, 6])
    refused("int_weights.onnx", integers)

    def not_a_number(nodes, inits):
        inits[4] = tensor("W2", np.array([[0.625, np.nan], [1.5, 2.25]]))
    refused("nan_weight.onnx", not_a_number)

    def mismatch(nodes, inits):
        inits[2] = tensor("W1", np.ones((2, 4)))
    refused("layers_do_not_chain.onnx", mismatch)

    def disconnected(nodes, inits):
        return model(nodes, inits, outputs=(("z", [None, 2]),))
    refused("disconnected.onnx", disconnected)

    def weight_from_node(nodes, inits):
        nodes.insert(2, helper.make_node("Transpose", ["W1"], ["W1t"], name="transpose"))
        nodes[3].input[1] = "W1t"
    refused("weight_from_node.onnx", weight_from_node)

    for name, location in (("external_dotdot.onnx", "../onnx/external.weights"),
                           ("external_absolute.onnx", "/tmp/external.weights"),
                           ("external_link.onnx", "link.weights"),
                           ("external_missing.onnx", "missing.weights")):
        m = onnx.load(os.path.join(OUT, "external.onnx"), load_external_data=False)
        for t in m.graph.initializer:
            for entry in t.external_data:
                if entry.key == "location":
                    entry.value = location
        save(name, m)

    write_invalid()

    whole = open(os.path.join(OUT, "gemm_transb.onnx"), "rb").read()
    with open(os.path.join(OUT, "truncated.onnx"), "wb") as f:
        f.write(whole[: len(whole) * 2 // 3])
    with open(os.path.join(OUT, "random.bin"), "wb") as f:
        f.write(np.random.default_rng(20).integers(0, 256, 4096, dtype=np.uint8).tobytes())


def write_invalid():
    """Models ONNX's checker refuses, and shapes, types and factors no network has."""
    def twice(nodes, inits):
        inits.append(tensor("W1", np.ones((2, 3))))
    refused("duplicate_initializer.onnx", twice)

    def constant_shadow(nodes, inits):
        nodes.insert(0, helper.make_node("Constant", [], ["W1"], name="const_W1", value=tensor("W1", np.ones((2, 3)))))
    refused("constant_shadows_initializer.onnx", constant_shadow)

    def two_producers(nodes, inits):
        nodes.insert(2, helper.make_node("Identity", ["g0"], ["h0"], name="copy"))
    refused("duplicate_output.onnx", two_producers)

    def raw_and_typed(nodes, inits):
        inits[2].float_data.extend([1.0] * 6)
    refused("raw_and_typed.onnx", raw_and_typed)

    def constant_raw_and_typed(nodes, inits):
        value = tensor("W1", LAYERS[1])
        value.float_data.extend([1.0] * 6)
        del inits[2]
        nodes.insert(0, helper.make_node("Constant", [], ["W1"], name="const_W1", value=value))
    refused("constant_raw_and_typed.onnx", constant_raw_and_typed)

    def overflowing(nodes, inits):
        inits[4].dims[0] = 1 << 62
    refused("overflowing_shape.onnx", overflowing)

    def beyond_file(nodes, inits):
        inits[4].dims[0] = 1000000
    refused("shape_beyond_file.onnx", beyond_file)

    def beyond_typed(nodes, inits):
        inits[4] = tensor("W2", LAYERS[2], raw=False)
        inits[4].dims[0] = 1000000
    refused("typed_shape_beyond_file.onnx", beyond_typed)

    m = onnx.load(os.path.join(OUT, "external.onnx"), load_external_data=False)
    m.graph.initializer[4].dims[0] = 1000000
    save("external_beyond_file.onnx", m)

    def unknown_type(nodes, inits):
        inits[2].data_type = 99
    refused("unknown_data_type.onnx", unknown_type)

    for name, factor, value in (("nan_alpha.onnx", "alpha", float("nan")), ("infinite_beta.onnx", "beta", float("-inf"))):
        def non_finite(nodes, inits, factor=factor, value=value):
            kept = [a for a in nodes[2].attribute if a.name != factor]
            del nodes[2].attribute[:]
            nodes[2].attribute.extend(kept + [helper.make_attribute(factor, value)])
        refused(name, non_finite)

    def long_name(nodes, inits):
        nodes[1].op_type = "Frobnicate"
        nodes[1].name = "\x1b[2J" + "n" * 4096
    refused("long_name.onnx", long_name)


def write_trained():
    """A 4-6-5-3 network trained with PyTorch on three clusters, exported as PyTorch exports, and
    its relevance computed here from the trained parameters themselves: the product of the
    absolute weight matrices, inputs along the rows."""
    try:
        import torch
    except ImportError:
        print("python3-torch is missing: the trained fixture is left as it is", file=sys.stderr)
        return
    torch.manual_seed(20)
    rng = np.random.default_rng(20)
    centres = np.array([[1.0, 0.0, 0.0, 0.5], [0.0, 1.0, 0.0, -0.5], [0.0, 0.0, 1.0, 0.0]])
    labels = rng.integers(0, 3, 300)
    points = centres[labels] + rng.normal(0.0, 0.3, (300, 4))
    x, y = torch.tensor(points, dtype=torch.float32), torch.tensor(labels)
    net = torch.nn.Sequential(torch.nn.Linear(4, 6), torch.nn.ReLU(), torch.nn.Linear(6, 5), torch.nn.Tanh(), torch.nn.Linear(5, 3))
    optimiser = torch.optim.Adam(net.parameters(), lr=0.05)
    for _ in range(200):
        optimiser.zero_grad()
        loss = torch.nn.functional.cross_entropy(net(x), y)
        loss.backward()
        optimiser.step()
    net.eval()
    torch.onnx.export(net, x[:1], os.path.join(OUT, "torch_trained.onnx"), input_names=["features"],
                      output_names=["scores"], dynamic_axes={"features": {0: "batch"}}, opset_version=13)
    relevance = np.eye(4)
    for layer in (net[0], net[2], net[4]):
        relevance = relevance @ np.abs(layer.weight.detach().numpy().astype(np.float64)).T
    with open(os.path.join(OUT, "torch_trained.relevance"), "w") as f:
        f.write("# relevance(input, output) of torch_trained.onnx: one line per input, one column per output\n")
        for row in relevance:
            f.write(" ".join(repr(float(v)) for v in row) + "\n")
    print(f"trained: loss {loss.item():.4f}")


# The network the readers are compared on, (to, from), 3-4-2: every weight exact in float16,
# their products spread so widely that the order and the arithmetic of a sum show in its bits.
# make_numpy_fixtures.py and tests/batch/cross_reader_test.cpp hold the same numbers.
CROSS_READER = [
    np.array([[-3142.0, 806.0, -0.0019044876098632812], [-0.0003528594970703125, 0.01505279541015625, -1.75],
              [0.0018110275268554688, 7.265806198120117e-05, -0.0007100105285644531],
              [0.059814453125, -0.2188720703125, 0.03802490234375]]),
    np.array([[0.414794921875, 7.605552673339844e-05, 34784.0, -2.787109375],
              [3572.0, -0.000598907470703125, -0.0029582977294921875, 0.0021953582763671875]]),
]


def write_cross_reader():
    """The compared network as float32 Gemm layers with biases, a Relu between them."""
    nodes = [helper.make_node("Gemm", ["x", "W0", "b0"], ["g0"], name="fc0", transB=1),
             helper.make_node("Relu", ["g0"], ["h0"], name="act0"),
             helper.make_node("Gemm", ["h0", "W1", "b1"], ["y"], name="fc1", transB=1)]
    inits = []
    for k, w in enumerate(CROSS_READER):
        inits += [tensor(f"W{k}", w), tensor(f"b{k}", np.linspace(-0.5, 0.5, w.shape[0]))]
    save("cross_reader.onnx", model(nodes, inits, inputs=(("x", [None, 3]),)))


def write_biases_and_activations():
    """The biases in every form a layer holds them, and activations with their factors; then models
    whose weights rlx reads but whose biases or activations the measures from data cannot run."""
    nodes, inits = gemm_chain()
    # fc0: C of shape 1 x 3 scaled by beta; fc1: one value for all its units; fc2: no C.
    inits[1] = tensor("b0", [[0.5, -1.0, 2.0]])
    inits[3] = tensor("b1", 0.25)
    del inits[5]
    nodes[0].attribute.append(helper.make_attribute("beta", 0.5))
    del nodes[4].input[2]
    nodes[1] = helper.make_node("LeakyRelu", ["g0"], ["h0"], name="act0", alpha=0.25)
    nodes[3] = helper.make_node("Elu", ["g1"], ["h1"], name="act1", alpha=0.5)
    nodes[4].output[0] = "sums"
    nodes += [helper.make_node("Softmax", ["sums"], ["p"], name="softmax", axis=-1),
              helper.make_node("Identity", ["p"], ["y"], name="out")]
    save("biases_and_activations.onnx", model(nodes, inits))

    # MatMul and an Add of a Constant of shape 1 x N, an Identity between the layers.
    nodes, inits = matmul_chain(flatten=False)
    nodes.insert(0, helper.make_node("Constant", [], ["c0"], name="const_b0", value=tensor("c0", [[1.0, 2.0, 3.0]])))
    nodes[2].input[1] = "c0"
    nodes[3].op_type = "Identity"
    save("matmul_add_constant.onnx", model(nodes, inits))

    def unrunnable(name, edit):
        nodes, inits = gemm_chain()
        result = edit(nodes, inits)
        save(name, result if isinstance(result, onnx.ModelProto) else model(nodes, inits))

    def bias_matrix(nodes, inits):
        inits[1] = tensor("b0", np.zeros((4, 3)))
    unrunnable("bias_matrix.onnx", bias_matrix)

    def nan_bias(nodes, inits):
        inits[3] = tensor("b1", [0.0, np.nan])
    unrunnable("nan_bias.onnx", nan_bias)

    def softmax_axis(nodes, inits):
        nodes[1] = helper.make_node("Softmax", ["g0"], ["h0"], name="act0", axis=0)
    unrunnable("softmax_first_axis.onnx", softmax_axis)

    def two_activations(nodes, inits):
        nodes[1].output[0] = "r0"
        nodes.insert(2, helper.make_node("Sigmoid", ["r0"], ["h0"], name="act0b"))
    unrunnable("two_activations.onnx", two_activations)

    def on_inputs(nodes, inits):
        nodes.insert(0, helper.make_node("Tanh", ["x"], ["xt"], name="squash"))
        nodes[1].input[0] = "xt"
    unrunnable("activation_on_inputs.onnx", on_inputs)

    def log_softmax(nodes, inits):
        nodes[-1].output[0] = "sums"
        nodes.append(helper.make_node("LogSoftmax", ["sums"], ["y"], name="logp", axis=1))
    unrunnable("log_softmax_output.onnx", log_softmax)


def write_torch_activations():
    """Two small nn.Sequential networks exported by torch.onnx.export, their parameters set to
    numbers exact in float32 that read_onnx_model_test.cpp computes again: weight (to, from) of a
    layer of `columns` inputs (to * columns + from - 3) / 8, bias (to - 1) / 4."""
    try:
        import torch
    except ImportError:
        print("python3-torch is missing: the exported fixtures are left as they are", file=sys.stderr)
        return
    for name, net in (("torch_tanh_softmax.onnx",
                       torch.nn.Sequential(torch.nn.Linear(3, 4), torch.nn.Tanh(), torch.nn.Linear(4, 2), torch.nn.Softmax(dim=1))),
                      ("torch_relu_sigmoid.onnx",
                       torch.nn.Sequential(torch.nn.Linear(3, 5), torch.nn.ReLU(), torch.nn.Linear(5, 4), torch.nn.Sigmoid(),
                                           torch.nn.Linear(4, 1), torch.nn.Sigmoid()))):
        with torch.no_grad():
            for layer in net:
                if isinstance(layer, torch.nn.Linear):
                    rows, columns = layer.weight.shape
                    layer.weight.copy_(torch.tensor([[(t * columns + f - 3) / 8 for f in range(columns)] for t in range(rows)]))
                    layer.bias.copy_(torch.tensor([(t - 1) / 4 for t in range(rows)]))
        net.eval()
        torch.onnx.export(net, torch.zeros(1, 3), os.path.join(OUT, name), input_names=["x"], output_names=["y"],
                          dynamic_axes={"x": {0: "batch"}}, opset_version=13)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_forms()
    write_cross_reader()
    write_refused()
    write_trained()
    write_biases_and_activations()
    write_torch_activations()


if __name__ == "__main__":
    main()
