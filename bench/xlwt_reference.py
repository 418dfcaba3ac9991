#!/usr/bin/python3
"""Writes the cells of an export with python3-xlwt, as a reference for the
export benchmark: reads "row<TAB>column<TAB>text" lines (rows and columns
from 1, UTF-8), writes them as text cells of one sheet, saves the workbook
and prints the time the writing and saving took."""
import sys
import time

import xlwt


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: xlwt_reference.py CELLS.tsv OUT.xls")
    cells = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            row, column, text = line.rstrip("\n").split("\t", 2)
            cells.append((int(row) - 1, int(column) - 1, text))

    start = time.perf_counter()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for row, column, text in cells:
        sheet.write(row, column, text)
    book.save(sys.argv[2])
    elapsed = time.perf_counter() - start
    print(f"{elapsed * 1000:.1f}")


if __name__ == "__main__":
    main()
