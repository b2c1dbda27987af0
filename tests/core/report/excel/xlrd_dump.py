#!/usr/bin/env python3
"""Prints, as JSON, what python3-xlrd reads from a workbook, or the digest of one stream of a
compound file, so the tests can compare our files with an independent reader.

    xlrd_dump.py book FILE            sheets with every non-empty cell
    xlrd_dump.py stream FILE NAME     size and SHA-256 of the stream NAME
"""
import hashlib
import json
import os
import sys

import xlrd
from xlrd import compdoc


def dump_book(path):
    with open(os.devnull, "w") as quiet:
        book = xlrd.open_workbook(path, logfile=quiet)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    cells.append([r, c, "text", cell.value])
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_BOOLEAN):
                    cells.append([r, c, "number", float(cell.value).hex()])
                else:
                    cells.append([r, c, "error", str(cell.value)])
        sheets.append({"name": sheet.name, "rows": sheet.nrows, "cols": sheet.ncols, "cells": cells})
    return {"sheets": sheets}


def dump_stream(path, name):
    with open(path, "rb") as f:
        mem = f.read()
    with open(os.devnull, "w") as quiet:
        data = compdoc.CompDoc(mem, logfile=quiet).get_named_stream(name)
    if data is None:
        raise SystemExit("no stream " + name)
    return {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "book":
        result = dump_book(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "stream":
        result = dump_stream(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
    json.dump(result, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main()
