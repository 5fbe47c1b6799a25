#!/usr/bin/env python3
"""Prints a workbook as the export test reads it back: each sheet's name, then one line per row, each cell as
its kind ("n" number, "s" text, "-" empty) and its value, separated by tabs."""
import sys

import openpyxl

# Opened as a stream: openpyxl judges a path by its suffix, and the export writes OOXML whatever the suffix.
with open(sys.argv[1], "rb") as stream:
    workbook = openpyxl.load_workbook(stream)
for sheet in workbook.worksheets:
    print("sheet\t" + sheet.title)
    for row in sheet.iter_rows(values_only=True):
        cells = []
        for value in row:
            if value is None:
                cells.append("-")
            elif isinstance(value, (int, float)):
                cells.append("n:" + repr(float(value)))
            else:
                cells.append("s:" + str(value))
        print("\t".join(cells))
