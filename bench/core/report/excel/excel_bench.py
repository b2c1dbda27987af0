#!/usr/bin/env python3
"""The same 20,000-cell workbook as ExcelBench.cpp, written with python3-xlwt and read with
python3-xlrd; prints milliseconds per write and per read. Run: /usr/bin/python3 bench/core/report/excel/excel_bench.py
"""
import os
import tempfile
import time

import xlrd
import xlwt

ROWS, COLUMNS, REPEAT = 2000, 10, 20


def write(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r in range(ROWS):
        sheet.write(r, 0, "row %d" % r)
        for c in range(1, 5):
            sheet.write(r, c, r * c)
        for c in range(5, 9):
            sheet.write(r, c, r * 0.37 + c)
        sheet.write(r, 9, u"测量%d" % (r % 100))
    book.save(path)


def read(path):
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    total = 0.0
    for r in range(sheet.nrows):
        for value in sheet.row_values(r):
            if isinstance(value, float):
                total += value
    return total


def timed(action, path):
    start = time.perf_counter()
    for _ in range(REPEAT):
        action(path)
    return (time.perf_counter() - start) / REPEAT * 1000.0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.xls")
        print("xlwt write: %.2f ms" % timed(write, path))
        print("xlrd read:  %.2f ms" % timed(read, path))
