#!/usr/bin/python3
"""Writes the source workbooks of tests/engine/RejectWorkbookTest.cpp (failed rows copied to a
reject workbook): the same cells as .xls (python3-xlwt, 1900 date system) and .xlsx
(python3-openpyxl, 1904 date system, so the copy must move its dates):

    xls/rejects.xls  xlsx/rejects-1904.xlsx

Run from any folder: /usr/bin/python3 tests/data/make_reject_fixtures.py
The outputs are committed; re-running rewrites them with the same cells.

Sheet "Kinds" (the first): row 1 is a header (CASE, CELL, NOTE); each later row names a case
in column A, holds its cell in column B and a text in column C. Sheet "Second": a header and
three rows. The tests name cases by row number, so keep the rows in this order;
check_reject_workbook.py reads the copy of sheet "Kinds" by the same rows.
"""
import datetime
import os

import openpyxl
import openpyxl.utils.datetime
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

# (case, kind, value, format); kinds: value (as it is), text, error, empty (no cell).
KINDS = [
    ("text of digits", "text", "007", "@"),
    ("15 digits", "value", 123456789012345, "0"),
    ("15 digits with decimals", "value", 1234567890.12345, None),
    ("date", "value", datetime.datetime(2024, 2, 29), "yyyy-mm-dd"),
    ("date and time", "value", datetime.datetime(2024, 2, 29, 18, 30), "yyyy-mm-dd hh:mm"),
    ("percentage", "value", 0.125, "0.00%"),
    ("currency", "value", 1234.5, '"$"#,##0.00'),
    ("logical", "value", True, None),
    ("empty", "empty", None, None),
    ("error", "error", "#N/A", None),
    ("built-in short date", "value", datetime.datetime(2024, 3, 1), "BUILTIN14"),
]
SECOND = [("a", "value", 1, None), ("b", "value", 2, None), ("c", "value", 3, None)]
SHEETS = [("Kinds", KINDS), ("Second", SECOND)]

# The short date of the built-in format list (index 14), as each writer names it.
XLS_BUILTIN14 = "M/D/YY"
XLSX_BUILTIN14 = "mm-dd-yy"


def write_xls(name):
    wb = xlwt.Workbook(encoding="utf-8")
    styles = {}

    def style(fmt):
        fmt = XLS_BUILTIN14 if fmt == "BUILTIN14" else fmt
        if fmt not in styles:
            styles[fmt] = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
        return styles[fmt]

    for title, cases in SHEETS:
        ws = wb.add_sheet(title)
        for c, head in enumerate(("CASE", "CELL", "NOTE")):
            ws.write(0, c, head)
        for r, (case, kind, value, fmt) in enumerate(cases, start=1):
            ws.write(r, 0, case)
            if kind == "error":
                ws.row(r).set_cell_error(1, 0x2A, style(fmt))
            elif kind != "empty":
                ws.write(r, 1, value, style(fmt))
            ws.write(r, 2, "note %d" % (r + 1))
    wb.save(os.path.join(HERE, "xls", name))


def write_xlsx(name):
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    for i, (title, cases) in enumerate(SHEETS):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = title
        ws.append(["CASE", "CELL", "NOTE"])
        for r, (case, kind, value, fmt) in enumerate(cases, start=2):
            ws.cell(row=r, column=1).value = case
            cell = ws.cell(row=r, column=2)
            if kind == "error":
                cell.value = value
                cell.data_type = "e"
            elif kind != "empty":
                cell.value = value
                if kind == "text":
                    cell.data_type = "s"
            if fmt:
                cell.number_format = XLSX_BUILTIN14 if fmt == "BUILTIN14" else fmt
            ws.cell(row=r, column=3).value = "note %d" % r
    wb.save(os.path.join(HERE, "xlsx", name))


if __name__ == "__main__":
    write_xls("rejects.xls")
    write_xlsx("rejects-1904.xlsx")
