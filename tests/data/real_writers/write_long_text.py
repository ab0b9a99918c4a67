"""Writes the long-text fixture's cells as .xlsx with openpyxl (OUT), or its expected dump
(--expected OUT): texts longer than one BIFF5/7 record holds."""
import sys

import openpyxl


def texts():
    # 2,500 characters: more than one 2,080-byte record; 9,000 with 8-bit letters: several.
    first = "".join("Line %03d of a long cell. " % i for i in range(100))
    second = "".join("Zeile %04d: Grüße, café, Ñandú. " % i for i in range(300))[:9000]
    return [("ID", "TEXT"), (1, first), (2, second), (3, "short")]


def main():
    if sys.argv[1] == "--expected":
        with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
            out.write("# sheet: Long (4 rows, 2 columns)\r\n")
            for a, b in texts():
                out.write("%s,%s\r\n" % (a, '"%s"' % b if "," in b else b))
        return
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Long"
    for row in texts():
        ws.append(list(row))
    wb.save(sys.argv[1])


if __name__ == "__main__":
    main()
