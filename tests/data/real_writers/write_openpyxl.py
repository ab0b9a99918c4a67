"""Writes a variant of the fixture content as .xlsx with openpyxl: OUT VARIANT.
openpyxl stores formulas without cached values."""
import sys

import openpyxl

import content


def main(out, variant):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, rows in content.VARIANTS[variant]["sheets"]:
        ws = wb.create_sheet(name)
        for r, row in enumerate(rows, start=1):
            for c, cell in enumerate(row, start=1):
                if cell is None:
                    continue
                kind, value, fmt = cell
                target = ws.cell(row=r, column=c)
                if kind == "formula":
                    target.value = "=" + value[0]
                elif kind == "error":
                    target.value = value
                    target.data_type = "e"
                else:
                    target.value = value
                if fmt:
                    target.number_format = fmt
    wb.save(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
