#!/usr/bin/python3
"""Writes the demo workbooks demo.xls and demo.xlsx beside this script (needs python3-xlwt and
python3-openpyxl). The committed files were made with it; run it again after changing the rows."""
import datetime
import os

HEADER = ["ID", "Full Name", "Born", "Salary", "Active", "Code"]
ROWS = [
    [1, "Ann Lee", datetime.date(1985, 3, 14), 52300.5, "Yes", "007"],
    [2, "  Bob O'Brien  ", datetime.date(1990, 11, 2), 48000, "No", "0420"],
    [3, "Chloé Dubois", datetime.date(1978, 6, 30), "n/a", "Yes", "1234"],
    [4, "Dmitri Ivanov", datetime.date(2001, 1, 9), 61250.75, "Yes", ""],
    [5, "Eve", None, "NULL", "No", "0001"],
]
HERE = os.path.dirname(os.path.abspath(__file__))


def write_xls(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("People")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    money_style = xlwt.easyxf(num_format_str="#,##0.00")
    text_style = xlwt.easyxf(num_format_str="@")
    for c, name in enumerate(HEADER):
        sheet.write(0, c, name)
    for r, row in enumerate(ROWS, start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            elif c == 3 and isinstance(value, (int, float)):
                sheet.write(r, c, value, money_style)
            elif c == 5:
                sheet.write(r, c, value, text_style)
            else:
                sheet.write(r, c, value)
    notes = book.add_sheet("Notes")
    notes.write(0, 0, "The People sheet is imported by demo.xlf.")
    book.save(path)


def write_xlsx(path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "People"
    sheet.append(HEADER)
    for row in ROWS:
        sheet.append(row)
    for r in range(2, len(ROWS) + 2):
        sheet.cell(r, 3).number_format = "yyyy-mm-dd"
        sheet.cell(r, 4).number_format = "#,##0.00"
        sheet.cell(r, 6).number_format = "@"
    book.create_sheet("Notes")["A1"] = "The People sheet is imported by demo.xlf."
    book.save(path)


if __name__ == "__main__":
    write_xls(os.path.join(HERE, "demo.xls"))
    write_xlsx(os.path.join(HERE, "demo.xlsx"))
