#!/usr/bin/env python3
"""Writes the cells of a workbook again with python3-xlwt: texts as texts, numbers as numbers, in
the same sheets. Prints the milliseconds one write takes (the cells written and the file saved),
wall-clock and processor time.
With --texts it prints the workbook's non-empty texts instead, one a line.
ResultWorkbookBench.cpp calls it with the comparison workbook it wrote.

    /usr/bin/python3 result_workbook_bench.py [--texts] FILE.xls
"""
import os
import sys
import tempfile
import time

import xlrd
import xlwt

REPEAT = 50


def read_cells(path):
    with open(os.devnull, "w") as quiet:
        book = xlrd.open_workbook(path, logfile=quiet)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                    cells.append((r, c, cell.value))
        sheets.append((sheet.name, cells))
    return sheets


def write(sheets, path):
    book = xlwt.Workbook(encoding="utf-8")
    for name, cells in sheets:
        sheet = book.add_sheet(name)
        for r, c, value in cells:
            sheet.write(r, c, value)
    book.save(path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--texts":
        for _, cells in read_cells(sys.argv[2]):
            for _, _, value in cells:
                if isinstance(value, str) and value:
                    print(value)
        return
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    sheets = read_cells(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "xlwt.xls")
        write(sheets, path)  # warm-up
        wall, cpu = time.perf_counter(), time.process_time()
        for _ in range(REPEAT):
            write(sheets, path)
        wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
        print("%.4f %.4f" % (wall / REPEAT * 1000.0, cpu / REPEAT * 1000.0))


if __name__ == "__main__":
    main()
