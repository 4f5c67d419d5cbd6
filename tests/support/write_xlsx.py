"""Writes an xlsx workbook with openpyxl from a JSON description read from
standard input:
  {"sheets": [{"name": "...", "rows": [[cell, ...], ...]}], "active": 0}
A cell is a string, a number, a Boolean, null, or an object
  {"date": "2026-03-05T10:30:00", "format": "yyyy/m/d"}
(format optional: openpyxl's built-in date format when missing).
With "repeat": [rows, template] a sheet gets rows data rows made from the
template row, "{n}" in its strings replaced by the row number."""
import datetime
import json
import sys

import openpyxl


def cell_value(ws, row, column, value):
    cell = ws.cell(row=row, column=column)
    if isinstance(value, dict):
        cell.value = datetime.datetime.fromisoformat(value["date"])
        if "format" in value:
            cell.number_format = value["format"]
    else:
        cell.value = value


def main():
    description = json.load(sys.stdin)
    book = openpyxl.Workbook(write_only=False)
    book.remove(book.active)
    for sheet in description["sheets"]:
        ws = book.create_sheet(sheet["name"])
        rows = list(sheet.get("rows", []))
        if "repeat" in sheet:
            count, template = sheet["repeat"]
            for n in range(1, count + 1):
                rows.append([v.replace("{n}", str(n)) if isinstance(v, str) else v for v in template])
        for r, values in enumerate(rows, start=1):
            for c, value in enumerate(values, start=1):
                if value is not None:
                    cell_value(ws, r, c, value)
    book.active = description.get("active", 0)
    for ws in book.worksheets:
        ws.sheet_view.tabSelected = ws is book.active
    book.save(sys.argv[1])


main()
