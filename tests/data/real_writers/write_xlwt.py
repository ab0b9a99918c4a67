"""Writes a variant of the fixture content as BIFF8 .xls with xlwt: OUT VARIANT [ENCODING].
xlwt stores formulas without cached results (an empty string result)."""
import sys

import xlwt

import content

ERRORS = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D,
          "#NUM!": 0x24, "#N/A": 0x2A}


def main(out, variant, encoding="ascii"):
    wb = xlwt.Workbook(encoding=encoding)
    styles = {}

    def style(fmt):
        if fmt not in styles:
            styles[fmt] = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
        return styles[fmt]

    for name, rows in content.VARIANTS[variant]["sheets"]:
        ws = wb.add_sheet(name)
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                if cell is None:
                    continue
                kind, value, fmt = cell
                if kind == "formula":
                    ws.write(r, c, xlwt.Formula(value[0]), style(fmt))
                elif kind == "error":
                    ws.row(r).set_cell_error(c, ERRORS[value], style(fmt))
                else:
                    ws.write(r, c, value, style(fmt))
    wb.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:])
