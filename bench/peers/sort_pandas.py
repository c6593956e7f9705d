#!/usr/bin/env python3
"""The pandas peer of the grid benchmark's sort: the same generated result table, sorted by the
ID column in descending order with a stable sort, once on the texts and once on their GB18030
bytes (the order the grid sorts in).
Prints one line per run: "pandas sort <rows> <what> <seconds>".
"""
import sys
import time

import pandas as pd


def make_table(rows):
    ids, names = [], []
    for row in range(1, rows + 1):
        scrambled = (row * 7919) % rows
        ids.append("1101051990" + str(10000000 + scrambled))
        names.append("人" + str(scrambled))
    return pd.DataFrame({"身份证号": ids, "姓名": names})


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    table = make_table(rows)
    start = time.perf_counter()
    table.sort_values("身份证号", ascending=False, kind="stable")
    print(f"pandas sort {rows} texts {time.perf_counter() - start:.4f}")
    start = time.perf_counter()
    keys = table["身份证号"].map(lambda text: text.encode("gb18030"))
    table.assign(key=keys).sort_values("key", ascending=False, kind="stable")
    print(f"pandas sort {rows} gb18030 {time.perf_counter() - start:.4f}")


if __name__ == "__main__":
    main()
