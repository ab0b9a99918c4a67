#!/usr/bin/python3
"""Writes the package fixtures of the xlsx tests with the programs that real users' files come
from. Run from any folder: /usr/bin/python3 tests/data/xlsx/make_fixtures.py

Needs python3-openpyxl, python3-xlsxwriter, LibreOffice (soffice) and gnumeric (ssconvert).
The outputs are committed; re-running rewrites them (dates inside the zip change, cells do not).
"""
import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def openpyxl_types():
    """Shared strings, numbers, a date under a date format, booleans, an error, gaps; a hidden
    second sheet."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Types"
    ws["A1"] = "Name"
    ws["B1"] = "Amount"
    ws["C1"] = "When"
    ws["D1"] = "Flag"
    ws["A2"] = "Alpha"
    ws["B2"] = 1.5
    ws["C2"] = datetime.datetime(2024, 3, 15, 13, 45, 30)
    ws["C2"].number_format = "yyyy-mm-dd hh:mm:ss"
    ws["D2"] = True
    ws["A3"] = "Beta"
    ws["B3"] = 42
    ws["C3"] = datetime.date(1999, 12, 31)
    ws["C3"].number_format = "m/d/yyyy"
    ws["D3"] = False
    # Row 4 and column E stay empty; F5 is the last cell.
    ws["A5"] = "Gamma"
    ws["B5"] = -0.1
    ws["B5"].number_format = "0.00"
    ws["F5"] = "#N/A"
    ws["F5"].data_type = "e"
    hidden = wb.create_sheet("Hidden")
    hidden["A1"] = "secret"
    hidden.sheet_state = "hidden"
    wb.save(out("openpyxl_types.xlsx"))


def without_dimension():
    """The openpyxl workbook with the dimension elements taken out of its sheets."""
    source = out("openpyxl_types.xlsx")
    target = out("no_dimension.xlsx")
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename.startswith("xl/worksheets/"):
                text = data.decode("utf-8")
                start = text.find("<dimension")
                if start >= 0:
                    end = text.find("/>", start) + 2
                    text = text[:start] + text[end:]
                data = text.encode("utf-8")
            zout.writestr(item, data)


def xlsxwriter_formulas():
    """Formulas with cached numbers, texts, booleans and errors; number formats; a date."""
    wb = xlsxwriter.Workbook(out("xlsxwriter_formulas.xlsx"))
    ws = wb.add_worksheet("Calc")
    money = wb.add_format({"num_format": "#,##0.00"})
    date = wb.add_format({"num_format": "dd/mm/yyyy"})
    percent = wb.add_format({"num_format": "0.0%"})
    ws.write_string("A1", "Item")
    ws.write_string("B1", "Value")
    ws.write_number("A2", 1234.5, money)
    ws.write_formula("B2", "=A2*2", money, 2469)
    ws.write_formula("A3", '="x"&"y"', None, "xy")
    ws.write_formula("B3", "=1=1", None, True)
    ws.write_formula("A4", "=1/0", None, "#DIV/0!")
    ws.write_number("B4", 0.125, percent)
    ws.write_datetime("A5", datetime.datetime(2001, 2, 3), date)
    ws.write_formula("B5", "=A5+1", date, 36926)
    wb.close()


def xlsxwriter_inline_1904():
    """Inline strings (constant-memory mode writes them) in a workbook of the 1904 system."""
    wb = xlsxwriter.Workbook(out("xlsxwriter_inline_1904.xlsx"),
                             {"constant_memory": True, "date_1904": True})
    ws = wb.add_worksheet("Inline")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    ws.write_string(0, 0, "Label")
    ws.write_string(0, 1, "Date")
    ws.write_string(1, 0, "first")
    ws.write_datetime(1, 1, datetime.datetime(2020, 1, 2), date)
    ws.write_string(2, 0, "tab\tand line\nbreak")
    ws.write_number(2, 1, 0, date)
    wb.close()


def xlsxwriter_wide():
    """One row reaching the last column of the grid, XFD."""
    wb = xlsxwriter.Workbook(out("wide.xlsx"))
    ws = wb.add_worksheet("Wide")
    ws.write_string(0, 0, "first")
    ws.write_number(0, 1000, 1001)
    ws.write_string(0, 16383, "last")
    ws.write_number(1, 16383, 2)
    wb.close()


CSV = """Name,Count,Price,Day,Flag,Formula,Error
apple,3,1.25,2024-01-31,TRUE,=B2*C2,=1/0
pear,10,0.5,1999-12-31,FALSE,="p"&"q",=NA()
,,,,,,
plum,,-2.75,,,=B2+1,
"""


def convert_csv(tool_args, name):
    work = tempfile.mkdtemp()
    try:
        csv_path = os.path.join(work, "sheet.csv")
        with open(csv_path, "w") as f:
            f.write(CSV)
        subprocess.run(tool_args(csv_path, work), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        produced = [p for p in os.listdir(work) if p.endswith(".xlsx")]
        shutil.copyfile(os.path.join(work, produced[0]), out(name))
    finally:
        shutil.rmtree(work)


def libreoffice():
    convert_csv(lambda csv, work: ["soffice", "--headless", "--convert-to", "xlsx", "--outdir",
                                   work, csv], "libreoffice.xlsx")


def gnumeric():
    """Gnumeric's own writer, reading the LibreOffice package (gnumeric's CSV import guesses
    separators, so the same cells come from there)."""
    subprocess.run(["ssconvert", out("libreoffice.xlsx"), out("gnumeric.xlsx")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    os.environ.setdefault("HOME", tempfile.gettempdir())
    openpyxl_types()
    without_dimension()
    xlsxwriter_formulas()
    xlsxwriter_inline_1904()
    xlsxwriter_wide()
    libreoffice()
    gnumeric()
