#!/usr/bin/python3
"""Writes the workbooks of tests/tools/CellValuePathsTest.cpp: one table of cell kinds, the same
cells in every file type and date system, into the folder given:

    cells.xls  cells-1904.xls     BIFF8 (python3-xlwt)
    cells5.xls cells5-1904.xls    BIFF5, a bare workbook stream written here (its texts in code
                                  page 1252, at most 255 characters, as BIFF5 holds them)
    cells.xlsx cells-1904.xlsx    python3-xlsxwriter

Usage: /usr/bin/python3 tests/data/make_value_fixtures.py FOLDER

Sheet "Cells": row 1 is a header (N, T, D, DT, FAIL); each later row is one case: N its number,
T the cell for a text field, D the same cell for a number field (when it holds a number or a
text), DT the cell for a date field (when it holds a date), FAIL 300 (too large for a Byte).
The test names cases by N, so keep the rows in this order.
"""
import datetime
import os
import struct
import sys

import xlsxwriter
import xlwt

LONG_TEXT = "".join(chr(ord("a") + i % 26) for i in range(5000))
UNICODE_TEXT = "Grüße – 你好 😀"

# (value, number format or None). A datetime is a date cell; a str a text cell.
CASES = [
    (12345.678, "0.00E+00"),                                   # 1 scientific
    (1234567.891, "#,##0.00"),                                 # 2 thousands
    (2.5, "# ?/?"),                                            # 3 fraction
    (3.141592653589793, None),                                 # 4 all 17 digits
    (0.25, "0%"),                                              # 5 percent
    (1234.5, '"$"#,##0.00'),                                   # 6 currency
    (123, "00000"),                                            # 7 leading zeros
    (1234567890.123456, None),                                 # 8 16 digits, 15 shown
    (datetime.datetime(2024, 2, 29), "d mmm yyyy"),            # 9
    (datetime.datetime(2024, 2, 29), "dd/mm/yyyy"),            # 10
    (datetime.datetime(2024, 2, 29), "mmmm d, yyyy"),          # 11
    (datetime.datetime(2024, 2, 29, 18, 30), "yyyy-mm-dd hh:mm"),  # 12
    (datetime.time(18, 0), "h:mm"),                            # 13 a time of day
    (datetime.timedelta(hours=42), "[h]:mm:ss"),               # 14 a duration
    (True, None),                                              # 15 logical
    ("007", None),                                             # 16 a text of digits
    ("2024-02-29", None),                                      # 17 a text that is a date
    (LONG_TEXT, None),                                         # 18
    (UNICODE_TEXT, None),                                      # 19
    (-1234.5, "#,##0.00;(#,##0.00)"),                          # 20 negative in parentheses
]


def kind(value):
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, (datetime.datetime, datetime.time, datetime.timedelta)):
        return "date"
    if isinstance(value, str):
        return "text"
    return "number"


def serial(value, date1904):
    """The serial of a date cell in the workbook's date system."""
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second) / 86400.0
    if isinstance(value, datetime.timedelta):
        return value.total_seconds() / 86400.0
    epoch = datetime.datetime(1904, 1, 1) if date1904 else datetime.datetime(1899, 12, 30)
    delta = value - epoch
    return delta.days + delta.seconds / 86400.0


def columns(value):
    """The columns (1 T, 2 D, 3 DT) that hold the case's cell."""
    k = kind(value)
    if k == "number":
        return (1, 2)
    if k == "date":
        return (1, 3)
    if k == "text":
        return (1, 2) if value == "007" else (1, 3) if value.startswith("2024") else (1,)
    return (1,)


def write_xls(path, date1904):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = date1904
    ws = wb.add_sheet("Cells")
    styles = {}

    def style(fmt):
        if fmt not in styles:
            styles[fmt] = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
        return styles[fmt]

    for c, head in enumerate(("N", "T", "D", "DT", "FAIL")):
        ws.write(0, c, head)
    for r, (value, fmt) in enumerate(CASES, start=1):
        ws.write(r, 0, r)
        for c in columns(value):
            if kind(value) == "date":
                ws.write(r, c, serial(value, date1904), style(fmt))
            else:
                ws.write(r, c, value, style(fmt))
        ws.write(r, 4, 300)
    wb.save(path)


def write_xlsx(path, date1904):
    wb = xlsxwriter.Workbook(path, {"date_1904": date1904, "strings_to_numbers": False})
    ws = wb.add_worksheet("Cells")
    formats = {}

    def fmt_of(fmt):
        if fmt is None:
            return None
        if fmt not in formats:
            formats[fmt] = wb.add_format({"num_format": fmt})
        return formats[fmt]

    for c, head in enumerate(("N", "T", "D", "DT", "FAIL")):
        ws.write_string(0, c, head)
    for r, (value, fmt) in enumerate(CASES, start=1):
        ws.write_number(r, 0, r)
        for c in columns(value):
            k = kind(value)
            if k == "date":
                ws.write_number(r, c, serial(value, date1904), fmt_of(fmt))
            elif k == "text":
                ws.write_string(r, c, value)
            elif k == "bool":
                ws.write_boolean(r, c, value)
            else:
                ws.write_number(r, c, value, fmt_of(fmt))
        ws.write_number(r, 4, 300)
    wb.close()


def record(rid, body):
    return struct.pack("<HH", rid, len(body)) + body


# Formats a writer stores as the built-in format of that code, as spreadsheet programs do.
BUILT_IN = {"h:mm": 20, "0%": 9, "#,##0.00": 4}


def write_biff5(path, date1904):
    """A bare BIFF5 workbook stream: globals, then the one sheet."""
    formats = []
    for value, fmt in CASES:
        if fmt and fmt not in formats:
            formats.append(fmt)
    custom = [fmt for fmt in formats if fmt not in BUILT_IN]
    out = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))
    if date1904:
        out += record(0x0022, struct.pack("<H", 1))
    for _ in range(5):
        out += record(0x0031, bytes(14) + b"\0")
    for i, fmt in enumerate(custom):
        text = fmt.encode("cp1252")
        out += record(0x041E, struct.pack("<HB", 164 + i, len(text)) + text)
    for _ in range(16):
        out += record(0x00E0, struct.pack("<HH", 0, 0) + bytes(12))
    for fmt in formats:
        index = BUILT_IN[fmt] if fmt in BUILT_IN else 164 + custom.index(fmt)
        out += record(0x00E0, struct.pack("<HH", 0, index) + bytes(12))
    out += record(0x0085, struct.pack("<IBBB", 0, 0, 0, len("Cells")) + b"Cells")
    out += record(0x000A, b"")
    out += record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC))
    out += record(0x0000, struct.pack("<HHHHH", 0, len(CASES) + 1, 0, 5, 0))

    def label(r, c, text):
        data = text.encode("cp1252", errors="replace")[:255]
        return record(0x0204, struct.pack("<HHHH", r, c, 15, len(data)) + data)

    def number(r, c, value, xf=15):
        return record(0x0203, struct.pack("<HHHd", r, c, xf, value))

    for c, head in enumerate(("N", "T", "D", "DT", "FAIL")):
        out += label(0, c, head)
    for r, (value, fmt) in enumerate(CASES, start=1):
        out += number(r, 0, r)
        xf = 16 + formats.index(fmt) if fmt else 15
        for c in columns(value):
            k = kind(value)
            if k == "date":
                out += number(r, c, serial(value, date1904), xf)
            elif k == "text":
                out += label(r, c, value)
            elif k == "bool":
                out += record(0x0205, struct.pack("<HHHBB", r, c, 15, 1 if value else 0, 0))
            else:
                out += number(r, c, value, xf)
        out += number(r, 4, 300)
    out += record(0x000A, b"")
    with open(path, "wb") as f:
        f.write(out)


def main():
    folder = sys.argv[1]
    for date1904, suffix in ((False, ""), (True, "-1904")):
        write_xls(os.path.join(folder, "cells%s.xls" % suffix), date1904)
        write_biff5(os.path.join(folder, "cells5%s.xls" % suffix), date1904)
        write_xlsx(os.path.join(folder, "cells%s.xlsx" % suffix), date1904)


if __name__ == "__main__":
    main()
