#!/usr/bin/env python3
"""The pandas peer of an end-to-end comparison: read the query and the source workbook
(openpyxl), then answer the question, timed together as a person waits for them.

equality: first-match left merge on the key column; containment: the source rows whose key
contains any query value (an escaped alternation).

    end_to_end_pandas.py equality|containment QUERY.xlsx SOURCE.xlsx KEY_HEADER
Prints "pandas <job> <seconds> <result rows> peak <MB>".
"""
import re
import resource
import sys
import time

import pandas


def main():
    job, query_path, source_path, key = sys.argv[1:5]
    start = time.perf_counter()
    query = pandas.read_excel(query_path, sheet_name=0, dtype=str, engine="openpyxl")
    source = pandas.read_excel(source_path, sheet_name=0, dtype=str, engine="openpyxl")
    if job == "equality":
        first = source.drop_duplicates(subset=key, keep="first")
        result = query[[key]].merge(first, on=key, how="left")
        rows = int(result[source.columns[1]].notna().sum())
    else:
        values = [v for v in query[key].dropna().tolist() if v]
        pattern = "|".join(re.escape(v) for v in values)
        rows = int(source[key].fillna("").str.contains(pattern, regex=True).sum())
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"pandas {job} {seconds:.3f} {rows} peak {peak:.0f}")


if __name__ == "__main__":
    main()
