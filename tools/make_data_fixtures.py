#!/usr/bin/python3
"""Writes the data fixtures in tests/fixtures/data/ (needs Debian's python3-numpy).

.npz archives of data as np.savez writes them from a user's arrays: X (rows x inputs) in the
floating-point types, C or Fortran order, either byte order, with or without y, the target, in
the types a target comes in; and archives rlx must refuse. Each X holds the same values, exact
in float16, so that one expectation serves them all.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_numpy_fixtures as fixtures  # noqa: E402  (the still clock and the writer)

# The writer of the NumPy fixtures, pointed at this folder.
fixtures.HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "data")
savez = fixtures.savez

X = np.array([[0.5, -1.25, 3.0], [2.0, 0.75, -0.125], [-4.0, 1.5, 0.0]])


def main():
    savez("x_f8_y_i8.npz", X=X, y=np.array([0, 2, 1], dtype="<i8"))
    savez("x_f4_y_bool.npz", X=X.astype("<f4"), y=np.array([True, False, True]), compressed=True)
    savez("x_f2_y_f4_matrix.npz", X=X.astype("<f2"), y=np.array([[0.5, 1], [1.5, 2], [-1, 0]], dtype="<f4"))
    savez("x_fortran_big_y_i1.npz", X=np.asfortranarray(X.astype(">f8")), y=np.array([-1, 0, 127], dtype="|i1"))
    savez("x_f8_y_u2_big.npz", y=np.array([7, 65535, 0], dtype=">u2"), X=X)
    savez("x_only_and_names.npz", X=X, names=np.array(["a", "b", "c"]))
    savez("refused_x_int.npz", X=X.astype("<i4"))
    savez("refused_x_vector.npz", X=X[0])
    savez("refused_y_rows.npz", X=X, y=np.array([1.0, 2.0]))
    savez("refused_y_strings.npz", X=X, y=np.array(["a", "b", "c"]))
    savez("refused_no_x.npz", x=X)
    savez("x_nan.npz", X=np.array([[1.0, 2.0], [np.nan, 3.0]]))


if __name__ == "__main__":
    main()
