"""The cells every real-writer fixture holds, shared by the Python writers (and written out as
JSON for the JavaScript one). Values are what a spreadsheet stores; formats are format strings.

Three variants: "unicode" for writers of BIFF8 and packages, "western" for 8-bit BIFF2 to BIFF5
files in code page 1252, "cyrillic" for an 8-bit BIFF5 file in code page 1251.
"""
import datetime
import json
import sys

D = datetime.datetime

# One cell: (kind, value, format). Kinds: int, num, text, date, bool, error, formula (value is
# (formula text, cached value)), None for an empty cell.
HEADER = ["ID", "NAME", "BIRTHDATE", "AMOUNT", "TOTAL", "SHARE", "UPDATED", "ACTIVE", "CHECK",
          "CALC", "NOTE"]

DATE = "m/d/yyyy"
STAMP = "dd/mm/yyyy hh:mm"


def data_rows(names):
    """The rows below the header of sheet Data; `names` gives column B of rows 2, 3 and 5."""
    return [
        [("int", 1, None), ("text", names[0], None), ("date", D(2023, 1, 1), DATE),
         ("num", 12.5, "0.00"), ("num", 1234.5, "#,##0.00"), ("num", 0.25, "0%"),
         ("date", D(2023, 1, 1, 18, 0), STAMP), ("bool", True, None), ("error", "#N/A", None),
         ("formula", ("A2*10", 10), None), ("text", "ok", None)],
        [("int", 2, None), ("text", names[1], None), ("date", D(2024, 2, 29), DATE),
         ("num", -3.75, "0.00"), ("num", -1234567.891, "#,##0.00"), ("num", 0.333, "0%"),
         ("date", D(2024, 2, 29, 12, 30), STAMP), ("bool", False, None),
         ("error", "#DIV/0!", None), ("formula", ("D3*2", -7.5), None),
         ("text", 'He said "hi", then left', None)],
        [None] * 11,
        [("int", 1234567890, None), ("text", names[2], None), ("date", D(1999, 12, 31), DATE),
         ("num", 0, "0.00"), ("num", 1000000, "#,##0.00"), ("num", 1, "0%"),
         ("date", D(1999, 12, 31, 6, 0), STAMP), ("bool", True, None), None,
         ("formula", ('B5&"!"', names[2] + "!"), None), None],
    ]


NOTES = [
    [("text", "KEY", None), ("text", "VALUE", None)],
    [("text", "a", None), ("num", 1.5, None)],
    [("text", "b", None), ("text", "x,y", None)],
]

VARIANTS = {
    "unicode": {
        "sheets": [
            ("Data", [[("text", h, None) for h in HEADER]] +
             data_rows(["Café Zoë", "Жанна", "中文"])),
            ("Notes", NOTES),
        ],
    },
    "western": {
        "sheets": [
            ("Data", [[("text", h, None) for h in HEADER]] +
             data_rows(["Café Zoë", "Grüße €5", "Ñandú"])),
            ("Notes", NOTES),
        ],
    },
    "cyrillic": {
        "sheets": [
            ("Данные", [
                [("text", "ID", None), ("text", "NAME", None), ("text", "ГОРОД", None)],
                [("int", 1, None), ("text", "Жанна", None), ("text", "Москва", None)],
                [("int", 2, None), ("text", "Пётр", None), ("text", "Київ", None)],
            ]),
        ],
    },
}


def serial(value):
    """Days since 30 December 1899, as a spreadsheet stores a date (1900 system)."""
    delta = value - D(1899, 12, 30)
    return delta.days + delta.seconds / 86400.0


def as_json(variant):
    """The variant with dates as serial numbers, for the JavaScript writer."""
    sheets = []
    for name, rows in VARIANTS[variant]["sheets"]:
        out_rows = []
        for row in rows:
            out = []
            for cell in row:
                if cell is None:
                    out.append(None)
                    continue
                kind, value, fmt = cell
                if kind == "date":
                    value = serial(value)
                out.append([kind, value, fmt])
            out_rows.append(out)
        sheets.append([name, out_rows])
    return json.dumps(sheets, ensure_ascii=False)


if __name__ == "__main__":
    print(as_json(sys.argv[1]))
