#!/usr/bin/python3
"""Writes xls/server-import.xls, the workbook of the imports into a PostgreSQL server
(tests/engine/PgImportTest.cpp), with python3-xlwt.

Run from any folder: /usr/bin/python3 tests/data/make_server_fixture.py
The output is committed; re-running rewrites it with the same cells.

Sheet "People": a header row, four good rows and three rows the server or the conversion
refuses (a text in the integer id, NULL in the NOT NULL name, an id already taken). Dates come
as date cells (born, stamp, at) and as texts in the DD.MM.YYYY form (born_text); price shows
thousands separators ("1,000.25").
"""
import datetime
import os

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = ["id", "name", "amount", "ratio", "flag", "born", "born_text", "stamp", "at", "code",
          "doc", "big", "small", "tag", "note", "price"]
DATE = xlwt.easyxf(num_format_str="DD/MM/YYYY")
STAMP = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")
TIME = xlwt.easyxf(num_format_str="HH:MM:SS")
AMOUNT = xlwt.easyxf(num_format_str="0.00000")
PRICE = xlwt.easyxf(num_format_str="#,##0.00")

ROWS = [
    [1, "Anna", 1234567890.12345, 0.25, "Yes", datetime.date(2024, 2, 29), "31.12.2024",
     datetime.datetime(2024, 3, 1, 13, 45, 10), datetime.time(8, 30, 0),
     "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", '{"k": [1, 2]}', 9007199254740993, -32768, "ab",
     "NULL", 1000.25],
    [2, "Björn", -0.5, 1e-10, "FALSE", datetime.date(1900, 3, 1), "01.01.1999",
     datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.time(23, 59, 59),
     "00000000-0000-0000-0000-000000000000", "[]", -1, 32767, "tag", "it's", 1234567.5],
    [3, "Cy", 0, -2.5, "1", datetime.date(9999, 12, 31), "29.02.2000",
     datetime.datetime(1970, 1, 1), datetime.time(0, 0, 0), None, "null", 0, 0, "", None],
    [4, "Dee", 99999999999.99999, 3, "no", None, None, None, None, None, None, None, None, "x",
     "tab\there"],
    ["x", "Text in id", 1, 1, "0", None, None, None, None, None, None, None, None, None, None],
    [5, "NULL", 1, 1, "0", None, None, None, None, None, None, None, None, None, None],
    [1, "Taken id", 1, 1, "0", None, None, None, None, None, None, None, None, None, None],
]

FORMATS = {"amount": AMOUNT, "born": DATE, "stamp": STAMP, "at": TIME, "price": PRICE}


def main():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("People")
    for column, name in enumerate(HEADER):
        sheet.write(0, column, name)
    for row, values in enumerate(ROWS, start=1):
        for column, value in enumerate(values):
            if value is None:
                continue
            style = FORMATS.get(HEADER[column])
            if isinstance(value, int) and abs(value) > 2**53:
                value = str(value)  # a number cell cannot hold it; the text can
            if style is None:
                sheet.write(row, column, value)
            else:
                sheet.write(row, column, value, style)
    book.save(os.path.join(HERE, "xls", "server-import.xls"))


main()
