#!/bin/sh
# The import form and the wizard's first page over the 1,000,000-row workbooks
# (bench_ui_workbook_opening): writes the .xlsx (one sheet, bench/data/make_xlsx_bench.py; needs
# python3-xlsxwriter) and the .xls (sixteen BIFF8 sheets, bench/data/make_xls_bench.py; needs
# python3-xlwt), then times the glance and the whole read of each. Offscreen.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_workbook_opening bench_workbook_opening >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/data/make_xlsx_bench.py --rows 1000001 "$work/big.xlsx"
/usr/bin/python3 bench/data/make_xls_bench.py --rows 1000000 "$work/big.xls"
"$build/bench/bench_workbook_opening" "$work/big.xlsx" "$work/big.xls"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$build/bench/bench_ui_workbook_opening" \
    "$work/big.xlsx" "$work/big.xls"
