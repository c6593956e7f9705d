#!/usr/bin/env python3
"""Writes the rows of a tab-separated file to .xlsx with openpyxl (write-only mode) and with
pandas to_excel, timing each write alone (the rows are loaded into memory first).

    write_xlsx_peers.py ROWS.tsv OUT_FOLDER
"""
import os
import resource
import sys
import time


def load(path):
    with open(path, encoding="utf-8") as handle:
        return [line.rstrip("\n").split("\t") for line in handle]


def main():
    rows = load(sys.argv[1])
    header = ["编号", "姓名", "城市", "地址", "类别", "数量", "单价", "日期", "邮箱", "备注"]
    out = sys.argv[2]

    import openpyxl
    start = time.perf_counter()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("表一")
    sheet.append(header)
    for row in rows:
        sheet.append(row)
    book.save(os.path.join(out, "openpyxl.xlsx"))
    print(f"openpyxl write-only: {time.perf_counter() - start:.2f} s")

    import pandas
    frame = pandas.DataFrame(rows, columns=header)
    start = time.perf_counter()
    frame.to_excel(os.path.join(out, "pandas.xlsx"), sheet_name="表一", index=False)
    print(f"pandas to_excel: {time.perf_counter() - start:.2f} s")
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"peers' peak memory: {peak:.0f} MB")


if __name__ == "__main__":
    main()
