#!/usr/bin/env python3
"""What a user would write with NumPy for a folder of networks: one Python process looping over
every weight file of the folder, in name order, printing one CSV table.
Usage: numpy_folder_relevance.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from numpy_relevance import relevance_csv  # noqa: E402


def main():
    folder = sys.argv[1]
    names = sorted(name for name in os.listdir(folder) if name.endswith(".mtx"))
    out = sys.stdout
    for k, name in enumerate(names):
        out.write(relevance_csv(name if folder == "." else os.path.join(folder, name), k == 0))


if __name__ == "__main__":
    main()
