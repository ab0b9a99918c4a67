#!/usr/bin/python3
"""Writes the workbook of bench_xlsx_read: one sheet of 100,000 rows x 10 columns (a header row
and 99,999 data rows) with shared strings, whole and fractional numbers, dates under a date
format and booleans, as a spreadsheet program saves them. With --rows N the sheet has N rows
(the header row counted), written row by row so that any size fits in memory.

Usage: make_xlsx_bench.py [--rows N] [output] (default: xlsx_bench.xlsx beside this script)."""
import datetime
import os
import sys

import xlsxwriter

ROWS = 100_000
COLUMNS = 10


def main():
    args = sys.argv[1:]
    rows = ROWS
    if len(args) >= 2 and args[0] == "--rows" and args[1].isdigit() and int(args[1]) >= 2:
        rows = int(args[1])
        args = args[2:]
    if len(args) > 1 or (len(args) == 1 and args[0].startswith("-")):
        sys.exit(__doc__)
    target = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "xlsx_bench.xlsx")
    wb = xlsxwriter.Workbook(target, {"constant_memory": rows != ROWS})
    ws = wb.add_worksheet("Data")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    money = wb.add_format({"num_format": "#,##0.00"})
    ws.write_row(0, 0, ["CustomerID", "Name", "City", "Amount", "Quantity", "OrderDATE",
                        "Paid", "Code", "Ratio", "Note"])
    cities = ["Lisbon", "Porto", "Faro", "Braga", "Coimbra", "Aveiro", "Evora", "Viseu"]
    start = datetime.datetime(2020, 1, 1)
    for r in range(1, rows):
        ws.write_number(r, 0, r)
        ws.write_string(r, 1, "Customer %d" % (r % 5000))
        ws.write_string(r, 2, cities[r % len(cities)])
        ws.write_number(r, 3, (r * 37 % 100000) / 100.0, money)
        ws.write_number(r, 4, r % 97)
        ws.write_datetime(r, 5, start + datetime.timedelta(days=r % 1500), date)
        ws.write_boolean(r, 6, r % 3 == 0)
        ws.write_string(r, 7, "C%05d" % (r % 20000))
        ws.write_number(r, 8, r / 7.0)
        ws.write_string(r, 9, "row %d of the benchmark" % r)
    wb.close()


if __name__ == "__main__":
    main()
