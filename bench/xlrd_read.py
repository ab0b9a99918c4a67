#!/usr/bin/python3
"""Times python3-xlrd opening an .xls workbook and reading every cell of every sheet, the yard
stick for the .xls reader's benchmark (which reads every cell's display text).

Usage: /usr/bin/python3 bench/xlrd_read.py [--runs N] [--formatting] FILE.xls
  --runs N        timed runs (default 3); the best and the median are reported
  --formatting    open with formatting_info=True (reads XF and FORMAT records too) and turn
                  date cells into datetime values, the nearest xlrd comes to display text

Prints one line per run and a summary: cells, seconds, cells/s (open included), and the peak
resident memory of the process. Needs python3-xlrd (apt-get install python3-xlrd).
"""
import argparse
import resource
import statistics
import sys
import time

import xlrd


def read_all(path, formatting):
    book = xlrd.open_workbook(path, formatting_info=formatting, on_demand=False)
    cells = 0
    filled = 0
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                if formatting and sheet.cell_type(r, c) == xlrd.XL_CELL_DATE:
                    value = xlrd.xldate.xldate_as_datetime(sheet.cell_value(r, c), book.datemode)
                else:
                    value = sheet.cell_value(r, c)
                cells += 1
                if value != "":
                    filled += 1
    book.release_resources()
    return cells, filled


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--formatting", action="store_true")
    args = parser.parse_args()

    rates = []
    cells = 0
    for run in range(1, args.runs + 1):
        start = time.perf_counter()
        cells, filled = read_all(args.file, args.formatting)
        seconds = time.perf_counter() - start
        rates.append(cells / seconds)
        print("run %d: %d cells (%d not empty) in %.3f s: %.0f cells/s"
              % (run, cells, filled, seconds, cells / seconds))
    peak_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("xlrd %s%s: %d cells; best %.0f cells/s, median %.0f cells/s; peak RSS %.1f MB"
          % (xlrd.__version__, " (formatting_info)" if args.formatting else "", cells,
             max(rates), statistics.median(rates), peak_kb / 1024.0))


if __name__ == "__main__":
    sys.exit(main())
