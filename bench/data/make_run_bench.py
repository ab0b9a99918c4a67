#!/usr/bin/python3
"""Writes what the whole-run benchmarks import, into a folder:
- bench.xls: 100,000 data rows x 10 columns in two BIFF8 sheets of 50,000 (Part1, Part2), each
  under a header row, with formatted numbers, dates and text codes with leading zeros;
- bench.xlf: the session that imports both sheets (Sheet=All) into the table Bench;
- create.sql: the statement that makes the table Bench.
With --server also what the PostgreSQL benchmark loads:
- bench-copy.xlf, bench-insert.xlf: the session that imports both sheets into the table
  public.bench of a server, by COPY and by INSERT;
- create-pg.sql: the statement that makes that table;
- bench.csv: the same 100,000 rows as CSV under a header line, UTF-8, each value as stored
  (amounts with two decimals, dates as YYYY-MM-DD, the shortest text that gives back the same
  double); an empty note is "", an empty text and not a missing value.

Usage: /usr/bin/python3 bench/data/make_run_bench.py FOLDER [--server]    (needs python3-xlwt)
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

SERVER_SESSION = """[Load]
DataFile={workbook}
Sheet=All
Header=-1
Schema=public
Table=bench
Columns=1|2|3|4|5|6|7|8|9|10
Fields=id*integer**NULL|name*text**NULL|code*varchar(10)**NULL|born*date**NULL|amount*numeric(12,2)**NULL|qty*integer**NULL|city*text**NULL|updated*timestamp**NULL|share*double precision**NULL|note*text**NULL
LoadType=0
LoadOption={option}
"""

SERVER_CREATE = """create table bench (id integer, name text, code varchar(10), born date,
amount numeric(12,2), qty integer, city text, updated timestamp, share double precision, note text)
"""


def row_values(n):
    """The 10 values of data row n (1 to 100,000), as write_workbook writes them (the
    PostgreSQL benchmark compares the rows loaded from both)."""
    return (n, "Name %d" % (n % 5000), "%06d" % (n % 100000),
            datetime.date(1950 + n % 60, 1 + n % 12, 1 + n % 28), (n % 100000) / 4.0, n % 1000,
            CITIES[n % len(CITIES)], datetime.date(2020 + n % 5, 1 + n % 12, 1 + n % 27),
            (n % 997) / 997.0, "note %d" % (n % 77) if n % 5 else "")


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


def write_csv(out):
    # No value holds a comma, a quote or a line break: only the empty note is quoted, so that it
    # reads as an empty text, not as NULL.
    with open(out, "w", encoding="utf-8", newline="") as csv:
        csv.write(",".join(name.lower() for name in HEADER) + "\n")
        for n in range(1, 2 * ROWS_PER_SHEET + 1):
            (id_, name, code, born, amount, qty, city, updated, share, note) = row_values(n)
            csv.write("%d,%s,%s,%s,%.2f,%d,%s,%s,%r,%s\n" % (
                id_, name, code, born.isoformat(), amount, qty, city, updated.isoformat(), share,
                note if note else '""'))


def main(folder):
    workbook = os.path.abspath(os.path.join(folder, "bench.xls"))
    write_workbook(workbook)
    with open(os.path.join(folder, "bench.xlf"), "w", encoding="utf-8") as session:
        session.write(SESSION.format(workbook=workbook))
    with open(os.path.join(folder, "create.sql"), "w", encoding="utf-8") as create:
        create.write(CREATE)


def main_server(folder):
    workbook = os.path.abspath(os.path.join(folder, "bench.xls"))
    for option in ("Copy", "Insert"):
        name = os.path.join(folder, "bench-%s.xlf" % option.lower())
        with open(name, "w", encoding="utf-8") as session:
            session.write(SERVER_SESSION.format(workbook=workbook, option=option))
    with open(os.path.join(folder, "create-pg.sql"), "w", encoding="utf-8") as create:
        create.write(SERVER_CREATE)
    write_csv(os.path.join(folder, "bench.csv"))


if __name__ == "__main__":
    server = sys.argv[2:] == ["--server"]
    if len(sys.argv) != (3 if server else 2) or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    main(sys.argv[1])
    if server:
        main_server(sys.argv[1])
