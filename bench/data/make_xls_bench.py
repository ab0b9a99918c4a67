#!/usr/bin/python3
"""Writes the .xls benchmark workbook: BIFF8, 10 columns with formatted numbers, dates and
shared strings. By default one sheet of 65,536 rows (a header row and 65,535 data rows, the most
a BIFF8 sheet holds); with --rows N, N data rows on as many sheets as they need ("Data1",
"Data2", ...), each with its header row. The same seed gives the same cells every time.

Usage: /usr/bin/python3 bench/data/make_xls_bench.py [--rows N] OUT.xls   (needs python3-xlwt)
"""
import datetime
import random
import sys

import xlwt

SHEET_ROWS = 65535  # data rows of a full BIFF8 sheet, its header row not counted
HEADER = ["ID", "NAME", "CITY", "BIRTHDATE", "UPDATED", "AMOUNT", "PRICE", "SHARE", "QUANTITY",
          "NOTE"]


def main(out, rows):
    rng = random.Random(20240229)
    first = ["Anna", "Boris", "Chloé", "Dmitri", "Elena", "François", "Grace", "Håkon", "Irina",
             "José", "Katrin", "Liam", "Mária", "Nikolai", "Olga", "Pavel", "Zoë"]
    last = ["Smith", "Ivanov", "Müller", "García", "Novák", "Dubois", "Kowalski", "Jensen",
            "Петров", "Сидорова", "Rossi", "O'Brien"]
    names = ["%s %s" % (f, l) for f in first for l in last]  # 204 distinct texts
    cities = ["Amsterdam", "Berlin", "Kraków", "Lisboa", "Москва", "Paris", "Zürich", "東京",
              "Oslo", "Praha"]
    notes = ["ok", "late", "returned", "paid, thanks", 'said "call back"', ""]

    styles = {
        "date": xlwt.easyxf(num_format_str="m/d/yyyy"),
        "stamp": xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm"),
        "amount": xlwt.easyxf(num_format_str="#,##0.00"),
        "price": xlwt.easyxf(num_format_str="0.00"),
        "share": xlwt.easyxf(num_format_str="0.0%"),
    }
    wb = xlwt.Workbook(encoding="utf-8")
    base = datetime.date(1950, 1, 1)
    sheets = max(1, (rows + SHEET_ROWS - 1) // SHEET_ROWS)
    n = 0
    for s in range(sheets):
        ws = wb.add_sheet("Data" if rows == SHEET_ROWS else "Data%d" % (s + 1))
        for c, text in enumerate(HEADER):
            ws.write(0, c, text)
        for r in range(1, min(SHEET_ROWS, rows - n) + 1):
            n += 1
            ws.write(r, 0, n)
            ws.write(r, 1, rng.choice(names))
            ws.write(r, 2, rng.choice(cities))
            ws.write(r, 3, base + datetime.timedelta(days=rng.randrange(0, 25000)),
                     styles["date"])
            stamp = (datetime.datetime(2020, 1, 1) +
                     datetime.timedelta(minutes=rng.randrange(0, 2500000)))
            ws.write(r, 4, stamp, styles["stamp"])
            ws.write(r, 5, round(rng.uniform(-100000, 1000000), 2), styles["amount"])
            ws.write(r, 6, round(rng.uniform(0, 500), 3), styles["price"])
            ws.write(r, 7, rng.random(), styles["share"])
            ws.write(r, 8, rng.randrange(0, 1000))
            note = rng.choice(notes)
            if note:
                ws.write(r, 9, note)
    wb.save(out)


if __name__ == "__main__":
    args = sys.argv[1:]
    count = SHEET_ROWS
    if len(args) == 3 and args[0] == "--rows" and args[1].isdigit():
        count = int(args[1])
        args = args[2:]
    if len(args) != 1 or args[0].startswith("-"):
        sys.exit(__doc__)
    main(args[0], count)
