#!/usr/bin/env python3
"""The pandas peer of bench_reconcile, done as datacompy does it: the same two generated versions,
merged on the key (an outer merge with an indicator; keys found twice would be numbered first),
then every column of the rows found in both compared.

Prints one line per run: "pandas reconcile <rows> <seconds> <changed cells>".
"""
import sys
import time

import pandas as pd

DATA_COLUMNS = 9
KEY = "身份证号"


def cell_text(row, column):
    if column == 1:
        return "名%d" % (row % 5000)
    return "v%d.%d" % ((row * column) % 1000, column)


def changed(row, column):
    return (row * 31 + column * 17) % 100 == 0


def names():
    return ["姓名"] + ["c%d" % c for c in range(2, DATA_COLUMNS + 1)]


def old_version(rows):
    data = {KEY: ["K%d" % r for r in range(rows)]}
    for column, name in enumerate(names(), start=1):
        data[name] = [cell_text(r, column) for r in range(rows)]
    return pd.DataFrame(data)


def new_version(rows):
    order = [(at * 7919) % rows for at in range(rows)]
    order = [r for r in order if r % 1000 != 999] + list(range(rows, rows + rows // 1000))
    data = {KEY: ["K%d" % r for r in order]}
    for column, name in enumerate(names(), start=1):
        data[name] = [cell_text(r, column) + ("x" if changed(r, column) else "") for r in order]
    return pd.DataFrame(data)


def reconcile(old, new):
    on = [KEY]
    if old.duplicated(on).any() or new.duplicated(on).any():
        old = old.assign(__n=old.groupby(KEY).cumcount())
        new = new.assign(__n=new.groupby(KEY).cumcount())
        on = [KEY, "__n"]
    merged = old.merge(new, on=on, how="outer", suffixes=("_old", "_new"), indicator=True)
    both = merged[merged["_merge"] == "both"]
    changes = 0
    for name in names():
        changes += int((both[name + "_old"] != both[name + "_new"]).sum())
    added = int((merged["_merge"] == "right_only").sum())
    removed = int((merged["_merge"] == "left_only").sum())
    return changes, added, removed


def main():
    for rows in [int(a) for a in sys.argv[1:]] or [1_000_000]:
        old, new = old_version(rows), new_version(rows)
        best, result = None, None
        for _ in range(3):
            start = time.perf_counter()
            result = reconcile(old, new)
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print("pandas reconcile %d %.4f %d" % (rows, best, result[0]), flush=True)


if __name__ == "__main__":
    main()
