#!/usr/bin/python3
"""Writes the .xls benchmark workbook: one BIFF8 sheet of 65,536 rows (a header row and 65,535
data rows, the most a BIFF8 sheet holds) x 10 columns, with formatted numbers, dates and shared
strings. The same seed gives the same cells every time.

Usage: /usr/bin/python3 bench/data/make_xls_bench.py OUT.xls      (needs python3-xlwt)
"""
import datetime
import random
import sys

import xlwt

ROWS = 65536  # header included
HEADER = ["ID", "NAME", "CITY", "BIRTHDATE", "UPDATED", "AMOUNT", "PRICE", "SHARE", "QUANTITY",
          "NOTE"]


def main(out):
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
    ws = wb.add_sheet("Data")
    for c, text in enumerate(HEADER):
        ws.write(0, c, text)
    base = datetime.date(1950, 1, 1)
    for r in range(1, ROWS):
        ws.write(r, 0, r)
        ws.write(r, 1, rng.choice(names))
        ws.write(r, 2, rng.choice(cities))
        ws.write(r, 3, base + datetime.timedelta(days=rng.randrange(0, 25000)), styles["date"])
        stamp = datetime.datetime(2020, 1, 1) + datetime.timedelta(minutes=rng.randrange(0, 2500000))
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
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
