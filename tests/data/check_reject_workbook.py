#!/usr/bin/python3
"""Reads a reject workbook with openpyxl, another reader than the program's own, and checks the
copy of sheet "Kinds" of the make_reject_fixtures.py workbooks, all its failed rows copied with
the header row: each cell of column B with its type, value and number format; the Source and
Reason columns right of the three source columns.

    /usr/bin/python3 tests/data/check_reject_workbook.py rejects.xlsx

Prints each difference and exits with 1 when there is one (2 when openpyxl is missing).
"""
import datetime
import sys

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed")
    sys.exit(2)

# Row: (type, value, number format); None for an empty cell.
EXPECTED = {
    2: (str, "007", "@"),
    3: (int, 123456789012345, "0"),
    4: (float, 1234567890.12345, "General"),
    5: (datetime.datetime, datetime.datetime(2024, 2, 29), "yyyy-mm-dd"),
    6: (datetime.datetime, datetime.datetime(2024, 2, 29, 18, 30), "yyyy-mm-dd hh:mm"),
    7: (float, 0.125, "0.00%"),
    8: (float, 1234.5, '"$"#,##0.00'),
    9: (bool, True, "General"),
    10: None,
    11: (str, "#N/A", "General"),
    12: (datetime.datetime, datetime.datetime(2024, 3, 1), "mm-dd-yy"),
}


def main(path):
    problems = []
    sheet = openpyxl.load_workbook(path)["Kinds"]
    if (sheet["D1"].value, sheet["E1"].value) != ("Source", "Reason"):
        problems.append("row 1: headings %r %r" % (sheet["D1"].value, sheet["E1"].value))
    for row, expected in EXPECTED.items():
        cell = sheet.cell(row=row, column=2)
        if expected is None:
            if cell.value is not None:
                problems.append("B%d: %r where no value was" % (row, cell.value))
            continue
        kind, value, number_format = expected
        if type(cell.value) is not kind or cell.value != value:
            problems.append("B%d: %r, not %r" % (row, cell.value, value))
        if cell.number_format != number_format:
            problems.append("B%d: format %r, not %r" % (row, cell.number_format, number_format))
        source = sheet.cell(row=row, column=4).value
        if source != "Sheet Kinds, row %d" % row:
            problems.append("D%d: %r" % (row, source))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
