"""Writes a variant of the fixture content as .xlsx with xlsxwriter: OUT VARIANT [1904].
Formulas carry their cached values; error values can only be written as formula results
(NA() for #N/A, 1/0 for #DIV/0!)."""
import sys

import xlsxwriter

import content

ERROR_FORMULAS = {"#N/A": "NA()", "#DIV/0!": "1/0"}


def main(out, variant, date_system="1900"):
    wb = xlsxwriter.Workbook(out, {"date_1904": date_system == "1904",
                                   "strings_to_numbers": False, "strings_to_formulas": False})
    formats = {}

    def fmt_of(fmt):
        if fmt not in formats:
            formats[fmt] = wb.add_format({"num_format": fmt}) if fmt else None
        return formats[fmt]

    for name, rows in content.VARIANTS[variant]["sheets"]:
        ws = wb.add_worksheet(name)
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                if cell is None:
                    continue
                kind, value, fmt = cell
                f = fmt_of(fmt)
                if kind in ("int", "num"):
                    ws.write_number(r, c, value, f)
                elif kind == "text":
                    ws.write_string(r, c, value, f)
                elif kind == "date":
                    ws.write_datetime(r, c, value, f)
                elif kind == "bool":
                    ws.write_boolean(r, c, value, f)
                elif kind == "error":
                    ws.write_formula(r, c, "=" + ERROR_FORMULAS[value], f, value)
                elif kind == "formula":
                    ws.write_formula(r, c, "=" + value[0], f, value[1])
    wb.close()


if __name__ == "__main__":
    main(*sys.argv[1:])
