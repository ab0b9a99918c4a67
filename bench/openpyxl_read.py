#!/usr/bin/python3
"""Reads every cell of the bench_xlsx_read workbook with openpyxl in read-only mode, for
comparison with bench_xlsx_read. Prints cells/s and peak memory.

Usage: openpyxl_read.py [workbook] (default: bench/data/xlsx_bench.xlsx)."""
import os
import resource
import sys
import time

import openpyxl


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "data", "xlsx_bench.xlsx")
    start = time.perf_counter()
    cpu_start = time.process_time()
    wb = openpyxl.load_workbook(path, read_only=True)
    ws = wb.worksheets[0]
    cells = 0
    characters = 0
    for row in ws.iter_rows(values_only=True):
        for value in row:
            cells += 1
            if value is not None:
                characters += len(str(value))
    wb.close()
    elapsed = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    # Both clocks, as Google Benchmark reports them: on a busy machine the CPU time is the
    # fairer figure.
    print("openpyxl read-only: %d cells in %.2f s (%.2f s CPU) = %.0f cells/s (%.0f cells/s "
          "CPU), peak RSS %.0f MB" % (cells, elapsed, cpu, cells / elapsed, cells / cpu, peak))


if __name__ == "__main__":
    main()
