#!/usr/bin/python3
"""Writes what the whole-run benchmarks import, into a folder:
- bench.xls: 100,000 data rows x 10 columns in two BIFF8 sheets of 50,000 (Part1, Part2), each
  under a header row, with formatted numbers, dates and text codes with leading zeros;
- bench.xlf: the session that imports both sheets (Sheet=All) into the table Bench;
- create.sql: the statement that makes the table Bench.

Usage: /usr/bin/python3 bench/data/make_run_bench.py FOLDER      (needs python3-xlwt)
"""
import datetime
import os
import sys

import xlwt

ROWS_PER_SHEET = 50000
HEADER = ["ID", "NAME", "CODE", "BORN", "AMOUNT", "QTY", "CITY", "UPDATED", "SHARE", "NOTE"]
CITIES = ["Amsterdam", "Berlin", "Kraków", "Lisboa", "Paris", "Zürich", "Oslo", "Praha"]

SESSION = """[Load]
DataFile={workbook}
Sheet=All
Header=-1
Table=Bench
Columns=1|2|3|4|5|6|7|8|9|10
Fields=ID*3**NULL|NAME*130**NULL|CODE*130**NULL|BORN*7**NULL|AMOUNT*6**NULL|QTY*3**NULL|CITY*130**NULL|UPDATED*7**NULL|SHARE*5**NULL|NOTE*130**NULL
LoadType=0
"""

CREATE = """create table [Bench] ([ID] Long, [NAME] Text(50), [CODE] Text(10), [BORN] DateTime,
[AMOUNT] Currency, [QTY] Long, [CITY] Text(30), [UPDATED] DateTime, [SHARE] Double, [NOTE] Text(30))
"""


def write_workbook(out):
    book = xlwt.Workbook(encoding="utf-8")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    money_style = xlwt.easyxf(num_format_str="#,##0.00")
    n = 0
    for s in range(2):
        sheet = book.add_sheet("Part%d" % (s + 1))
        for c, name in enumerate(HEADER):
            sheet.write(0, c, name)
        for r in range(1, ROWS_PER_SHEET + 1):
            n += 1
            sheet.write(r, 0, n)
            sheet.write(r, 1, "Name %d" % (n % 5000))
            sheet.write(r, 2, "%06d" % (n % 100000))  # a text code with leading zeros
            sheet.write(r, 3, datetime.date(1950 + n % 60, 1 + n % 12, 1 + n % 28), date_style)
            sheet.write(r, 4, (n % 100000) / 4.0, money_style)
            sheet.write(r, 5, n % 1000)
            sheet.write(r, 6, CITIES[n % len(CITIES)])
            sheet.write(r, 7, datetime.date(2020 + n % 5, 1 + n % 12, 1 + n % 27), date_style)
            sheet.write(r, 8, (n % 997) / 997.0)
            sheet.write(r, 9, "note %d" % (n % 77) if n % 5 else "")
    book.save(out)


def main(folder):
    workbook = os.path.abspath(os.path.join(folder, "bench.xls"))
    write_workbook(workbook)
    with open(os.path.join(folder, "bench.xlf"), "w", encoding="utf-8") as session:
        session.write(SESSION.format(workbook=workbook))
    with open(os.path.join(folder, "create.sql"), "w", encoding="utf-8") as create:
        create.write(CREATE)


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    main(sys.argv[1])
