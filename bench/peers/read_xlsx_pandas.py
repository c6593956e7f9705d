#!/usr/bin/env python3
"""Reads the first sheet of a workbook with pandas (openpyxl engine), timing the read alone, and
prints the seconds and the process's peak memory.

    read_xlsx_pandas.py IN.xlsx
"""
import resource
import sys
import time

import pandas


def main():
    start = time.perf_counter()
    frame = pandas.read_excel(sys.argv[1], sheet_name=0, header=None, engine="openpyxl")
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"pandas    {seconds:.3f} s  {frame.shape[0]} rows x {frame.shape[1]} columns  peak {peak:.0f} MB")


if __name__ == "__main__":
    main()
