"""Prints the summary workbook as JSON: the active sheet's texts by cell,
its merged ranges, the column widths of A to F, and per cell of a few the
font name and size, the horizontal alignment and the four border styles."""
import json
import sys

import openpyxl

sheet = openpyxl.load_workbook(sys.argv[1]).active
cells = {c.coordinate: c.value for row in sheet.iter_rows() for c in row if c.value is not None}


def look(name):
    cell = sheet[name]
    border = cell.border
    return {"font": cell.font.name, "size": cell.font.sz, "align": cell.alignment.horizontal,
            "border": [border.left.style, border.right.style, border.top.style, border.bottom.style]}


print(json.dumps({
    "cells": cells,
    "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
    # Excel stores a width with its padding (16 as 16.71).
    "widths": [int(sheet.column_dimensions[c].width) for c in "ABCDEF"],
    "look": {name: look(name) for name in sys.argv[2:]},
}, ensure_ascii=False))
