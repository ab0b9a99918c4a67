#!/usr/bin/python3
"""Writes the cell fixtures of tests/input/DateSerialTest.cpp (date serials and stored numbers):
the same cells as .xls (python3-xlwt) and .xlsx (python3-openpyxl), each in the 1900 and the
1904 date system:

    xls/dates.xls  xls/dates-1904.xls  xlsx/dates.xlsx  xlsx/dates-1904.xlsx

Run from any folder: /usr/bin/python3 tests/data/make_date_fixtures.py
The outputs are committed; re-running rewrites them with the same cells.

Sheets "Dates" (the first) and "Numbers": row 1 is a header (CASE, CELL); each later row names
a case in column A and holds its cell in column B. The tests read column B by sheet and row
number, so keep the sheets and rows in this order. Neither writer stores formula results, so
formula cells come from elsewhere (record streams built by the tests, and
xlsx/xlsxwriter_formulas.xlsx).
"""
import datetime
import os

import openpyxl
import openpyxl.utils.datetime
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

DATE = "yyyy-mm-dd"
STAMP = "yyyy-mm-dd hh:mm"
TIME = "hh:mm:ss"

# (case, kind, value, format); kinds: value (a date, time or number as it is), text, error,
# empty (a cell with a format and no value).
CASES = [
    ("date", "value", datetime.date(2024, 2, 29), DATE),
    ("date and time", "value", datetime.datetime(2024, 2, 29, 18, 0), STAMP),
    ("time", "value", datetime.time(6, 0), TIME),
    ("number", "value", 45351, "0.00"),
    ("general number", "value", 45351, None),
    ("text like a date", "text", "2024-02-29", DATE),
    ("empty under a date format", "empty", None, DATE),
    ("logical under a date format", "value", True, DATE),
    ("error under a date format", "error", "#N/A", DATE),
    ("negative under a date format", "value", -1, DATE),
]

# Numbers as they are stored, whatever their format shows: a text of digits, a logical value,
# an error and a formatted empty cell hold none.
NUMBER_CASES = [
    ("general number", "value", 1234.5, None),
    ("number under 0.00", "value", 0.125, "0.00"),
    ("number under #,##0.00", "value", 1234567.891, "#,##0.00"),
    ("large number", "value", 1234567890.12345, None),
    ("negative fraction", "value", -0.1, None),
    ("percentage", "value", 0.25, "0%"),
    ("number under the text format", "value", 42, "@"),
    ("date", "value", datetime.date(2024, 2, 29), DATE),
    ("text of digits", "text", "12", None),
    ("logical", "value", True, None),
    ("empty under 0.00", "empty", None, "0.00"),
    ("error", "error", "#DIV/0!", None),
]

SHEETS = [("Dates", CASES), ("Numbers", NUMBER_CASES)]

XLS_ERRORS = {"#N/A": 0x2A, "#DIV/0!": 0x07}


def write_xls(name, date1904):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = date1904
    styles = {}

    def style(fmt):
        if fmt not in styles:
            styles[fmt] = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
        return styles[fmt]

    for title, cases in SHEETS:
        ws = wb.add_sheet(title)
        ws.write(0, 0, "CASE")
        ws.write(0, 1, "CELL")
        for r, (case, kind, value, fmt) in enumerate(cases, start=1):
            ws.write(r, 0, case)
            if kind == "empty":
                ws.write(r, 1, None, style(fmt))
            elif kind == "error":
                ws.row(r).set_cell_error(1, XLS_ERRORS[value], style(fmt))
            else:
                ws.write(r, 1, value, style(fmt))
    wb.save(os.path.join(HERE, "xls", name))


def write_xlsx(name, date1904):
    wb = openpyxl.Workbook()
    if date1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    for i, (title, cases) in enumerate(SHEETS):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = title
        ws["A1"] = "CASE"
        ws["B1"] = "CELL"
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
                cell.number_format = fmt
    wb.save(os.path.join(HERE, "xlsx", name))


if __name__ == "__main__":
    write_xls("dates.xls", False)
    write_xls("dates-1904.xls", True)
    write_xlsx("dates.xlsx", False)
    write_xlsx("dates-1904.xlsx", True)
