#!/usr/bin/env python3
"""The same 20,000-cell workbook as ExcelBench.cpp, written with python3-xlwt and read with
python3-xlrd. Prints the best milliseconds of one write and of one read, on one line.
With --check it reads the given workbook with python3-xlrd instead and prints its cell count,
the sum of its numbers and the number of its texts that are what ExcelBench.cpp wrote.

    /usr/bin/python3 excel_bench.py [--check FILE.xls]
"""
import os
import sys
import tempfile
import time

import xlrd
import xlwt

ROWS, COLUMNS, REPEAT = 2000, 10, 10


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


def check(path):
    with open(os.devnull, "w") as quiet:
        book = xlrd.open_workbook(path, logfile=quiet)
    sheet = book.sheet_by_index(0)
    cells, total, texts = 0, 0.0, 0
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                cells += 1
                total += cell.value
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells += 1
                texts += cell.value == ("row %d" % r if c == 0 else u"测量%d" % (r % 100))
    print("%d %.6f %d" % (cells, total, texts))


def best(action, path):
    times = []
    for _ in range(REPEAT):
        start = time.perf_counter()
        action(path)
        times.append(time.perf_counter() - start)
    return min(times) * 1000.0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        check(sys.argv[2])
        sys.exit(0)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bench.xls")
        print("%.3f %.3f" % (best(write, path), best(read, path)))
