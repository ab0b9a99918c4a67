#!/bin/sh
# The import form beside tavrio-cli over the benchmark workbook (bench_ui_import_form): writes the
# 100,000-row x 10 BIFF8 .xls (two sheets of 50,000 data rows, bench/data/make_run_bench.py as
# the other whole-run benchmarks; needs python3-xlwt) and the .xlsx of the same size (bench/data/make_xlsx_bench.py; needs
# python3-xlsxwriter), imports the .xls through the form and the tool, and chooses both workbooks
# in the form's file name box. Offscreen.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_import_form tavrio-cli >/dev/null
bench="$(pwd)/$build/bench/bench_ui_import_form"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/data/make_run_bench.py "$work"
/usr/bin/python3 bench/data/make_xlsx_bench.py "$work/bench.xlsx"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$bench" "$work/bench.xls" "$work/bench.xlsx"
