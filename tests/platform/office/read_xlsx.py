"""Prints an xlsx workbook as JSON: per sheet its name and cell values, the
number format of every cell of row 2, whether A1 is bold, the font of A2,
and whether the file keeps its strings shared or inline."""
import datetime
import json
import sys
import zipfile

import openpyxl


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    return value


path = sys.argv[1]
book = openpyxl.load_workbook(path)
with zipfile.ZipFile(path) as z:
    names = z.namelist()
    first_sheet = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
result = {
    "shared": "xl/sharedStrings.xml" in names,
    "inline": 'inlineStr' in first_sheet,
    "sheets": [],
}
for sheet in book.worksheets:
    rows = [[plain(c) for c in row] for row in sheet.iter_rows(values_only=True)]
    formats = [c.number_format for c in sheet[2]] if sheet.max_row >= 2 else []
    result["sheets"].append({
        "name": sheet.title,
        "rows": rows,
        "formats": formats,
        "bold": bool(sheet["A1"].font.b),
        "font": sheet["A2"].font.name if sheet.max_row >= 2 else None,
        "size": sheet["A2"].font.sz if sheet.max_row >= 2 else None,
    })
json.dump(result, sys.stdout, ensure_ascii=False)
