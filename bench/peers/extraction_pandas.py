#!/usr/bin/env python3
"""The pandas peer of bench_extraction: the same generated tables, the same four questions.

equality: first-match left merge; not-equal: isin anti-join; containment: str.contains with an
escaped alternation; not-contains: the negated case-insensitive str.contains.
Prints one line per run: "pandas <mode> <source rows> <seconds> <result rows>".
"""
import re
import sys
import time

import pandas as pd

SOURCE_COLUMNS = 10
EQUALITY_VALUES = 100_000
CONTAINMENT_VALUES = 1_000
ADDRESS_LENGTH = 8
MASK = (1 << 64) - 1


def make_source(rows):
    state = 42
    keys, addresses = [], []
    for row in range(rows):
        keys.append("K" + str((row * 7919) % rows))
        chars = []
        for _ in range(ADDRESS_LENGTH):
            state = (state * 6364136223846793005 + 1442695040888963407) & MASK
            chars.append(chr(0x4E00 + ((state >> 33) & 0xFFFFFFFF) % 0x1000))
        addresses.append("".join(chars))
    data = {"临时序号": ["A" + str(r + 1) for r in range(rows)], "编号": keys, "地址": addresses}
    for column in range(3, SOURCE_COLUMNS):
        data["列" + str(column)] = ["v%d.%d" % (r % 1000, column) for r in range(rows)]
    return pd.DataFrame(data)


def equality_values(rows):
    span = rows + rows // 10
    return ["K" + str((i * 104729) % span) for i in range(EQUALITY_VALUES)]


def containment_values(addresses):
    rows = len(addresses)
    return [addresses[(i * 197) % rows][i % (ADDRESS_LENGTH - 2):i % (ADDRESS_LENGTH - 2) + 3]
            for i in range(CONTAINMENT_VALUES)]


def best_of(runs, work):
    best, result = None, None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [200_000]
    for size in sizes:
        source = make_source(size)
        values = equality_values(size)
        pieces = containment_values(source["地址"].tolist())
        query = pd.DataFrame({"编号": values})
        pattern = "|".join(re.escape(p) for p in pieces)
        runs = {
            "equality": lambda: query.merge(source.drop_duplicates("编号"), on="编号", how="left"),
            "not-equal": lambda: source[~source["编号"].isin(values)],
            "containment": lambda: source[source["地址"].str.contains(pattern, regex=True)],
            "not-contains": lambda: source[~source["地址"].str.contains(pattern, case=False, regex=True)],
        }
        for name, work in runs.items():
            seconds, result = best_of(3 if name in ("equality", "not-equal") else 1, work)
            print("pandas %s %d %.4f %d" % (name, size, seconds, len(result)), flush=True)


if __name__ == "__main__":
    main()
