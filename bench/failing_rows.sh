#!/bin/sh
# A run whose every row fails (200,000 rows, a text mapped to a Double field) through the import
# form, the program's unattended run and tavrio-cli run, each logging every failed row to a log
# file (bench_ui_failing_rows). Goal: the form and the program take at most 1.5 times as long as
# the tool. Needs python3-xlsxwriter.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_failing_rows tavrio-cli tavrio >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/failing.xlsx" <<'PY'
import sys
import xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1], {"constant_memory": True})
sheet = book.add_worksheet("Data")
sheet.write_row(0, 0, ["ID", "NAME"])
for r in range(1, 200001):
    sheet.write_number(r, 0, r)
    sheet.write_string(r, 1, "name %d" % r)
book.close()
PY
unset DISPLAY WAYLAND_DISPLAY
LC_ALL=C.UTF-8 "$(pwd)/$build/bench/bench_ui_failing_rows" "$work/failing.xlsx" 2>/dev/null
