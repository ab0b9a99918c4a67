#!/bin/sh
# Whole processes, side by side in one run: what a user sees from the command line.
#
#   dump .xls    tavrio-cli dump --all-sheets of the 100,000 x 10 BIFF8 workbook to /dev/null,
#                beside xlrd (every cell read and written as CSV) and pandas (read_excel +
#                to_csv) of the same file
#   dump .xlsx   the same for the 100,000-row .xlsx workbook, beside openpyxl (read-only, every
#                cell written as CSV) and pandas (read_excel + to_csv)
#   run .xls     tavrio-cli run of the .xls into a new database (all sheets, 100,000 rows),
#                beside pandas read_excel + to_sql into a new SQLite file
#
# Every figure is the best of RUNS (default 3) whole-process runs: wall clock from start to exit
# (the interpreter's start and imports included for the Python ones) and, beside it, CPU time
# (user + system), which says what the work costs when other programs share the machine. For
# pandas' import the time inside the process (read_excel + to_sql, imports left out) is printed
# too, and the ratio to pandas is printed against both: its whole process (the goal's measure, as
# every other figure here) and its time inside. The workbooks come from bench/data's generators
# (python3-xlwt, python3-xlsxwriter); the yard sticks are skipped when /usr/bin/python3 lacks them
# (apt-get install python3-pandas python3-xlrd python3-openpyxl).
#
# Usage: bench/cli_compare.sh            (CLI=path/to/tavrio-cli to time another build)
# Goals: dump .xls >= 8,000,000 cells/s; dump .xlsx >= 2,000,000 cells/s; run >= 250,000 rows/s
# and >= 8x pandas.
set -eu
cd "$(dirname "$0")/.."
repo=$(pwd)
python=/usr/bin/python3
runs=${RUNS:-3}
if [ -z "${CLI:-}" ]; then
    build=${BUILD:-build-bench}
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF \
        -DTAVRIO_BENCH=ON >/dev/null
    cmake --build "$build" --target tavrio-cli >/dev/null
    CLI="$repo/$build/tools/tavrio-cli"
fi
work=${WORK:-}
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
rows=100000
xls="$work/bench.xls"
xlsx="$work/bench.xlsx"
[ -f "$xls" ] || "$python" bench/data/make_xls_bench.py --rows "$rows" "$xls"
[ -f "$xlsx" ] || "$python" bench/data/make_xlsx_bench.py "$xlsx"
has() { "$python" -c "import $1" 2>/dev/null; }

# best SETUP COMMAND [SETUP COMMAND ...]: for each command a line "WALL CPU", its best wall-clock
# and best CPU time (user + system, the process and its children) over `runs` runs in ms; the
# setups are not timed. The commands take turns, so a slower spell of a shared machine falls on
# all of them alike. CPU time says what the work costs when the machine is busy with other things.
best() {
    "$python" - "$runs" "$@" <<'PY'
import resource, subprocess, sys, time
runs, pairs = int(sys.argv[1]), sys.argv[2:]
jobs = [(pairs[i], pairs[i + 1]) for i in range(0, len(pairs), 2)]
wall = [float("inf")] * len(jobs)
cpu = [float("inf")] * len(jobs)
for _ in range(runs):
    for j, (setup, command) in enumerate(jobs):
        subprocess.run(setup, shell=True, check=True)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        wall[j] = min(wall[j], time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[j] = min(cpu[j], after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
for w, c in zip(wall, cpu):
    print("%.1f %.1f" % (w * 1000, c * 1000))
PY
}
line() { # label "wall cpu" count unit
    awk -v l="$1" -v t="$2" -v n="$3" -v u="$4" 'BEGIN {
        split(t, f, " ")
        printf "%-38s %8.1f ms %11.0f %s/s   CPU %8.1f ms %11.0f %s/s\n", l, f[1],
               n * 1000 / f[1], u, f[2], n * 1000 / f[2], u }'
}

# Cells of a dump: every row of every sheet, header rows included, times the 10 columns.
xls_cells=$(LC_ALL=C "$CLI" dump --all-sheets "$xls" | grep -vc '^# sheet: ')
xls_cells=$((xls_cells * 10))
xlsx_cells=$(LC_ALL=C "$CLI" dump --all-sheets "$xlsx" | grep -vc '^# sheet: ')
xlsx_cells=$((xlsx_cells * 10))

cat >"$work/xlrd_dump.py" <<'PY'
import csv, sys
import xlrd
book = xlrd.open_workbook(sys.argv[1])
out = csv.writer(open("/dev/null", "w", newline=""))
for sheet in book.sheets():
    for r in range(sheet.nrows):
        out.writerow(sheet.row_values(r))
PY
cat >"$work/openpyxl_dump.py" <<'PY'
import csv, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
out = csv.writer(open("/dev/null", "w", newline=""))
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        out.writerow(row)
PY
cat >"$work/pandas_dump.py" <<'PY'
import sys
import pandas
import pandas.compat._optional as optional
optional.VERSIONS["xlrd"] = "1.2.0"  # Debian 12's xlrd 1.2 reads .xls as 2.x does
for frame in pandas.read_excel(sys.argv[1], sheet_name=None).values():
    frame.to_csv("/dev/null", index=False)
PY
cat >"$work/pandas_sql.py" <<'PY'
import sqlite3, sys, time
start = time.perf_counter()
import pandas
import pandas.compat._optional as optional
optional.VERSIONS["xlrd"] = "1.2.0"
imported = time.perf_counter()
imported_cpu = time.process_time()
frame = pandas.concat(pandas.read_excel(sys.argv[1], sheet_name=None).values(),
                      ignore_index=True)
with sqlite3.connect(sys.argv[2]) as db:
    frame.to_sql("Bench", db, index=False)
end = time.perf_counter()
open(sys.argv[3], "a").write("%.1f %.1f\n" % ((end - imported) * 1000,
                                              (time.process_time() - imported_cpu) * 1000))
PY

echo "tavrio-cli: $CLI; best of $runs runs taken in turns; $(nproc) CPUs"
echo
echo "dump .xls ($xls_cells cells; goal >= 8,000,000 cells/s)"
set -- true "LC_ALL=C '$CLI' dump --all-sheets '$xls' >/dev/null"
has xlrd && set -- "$@" true "'$python' '$work/xlrd_dump.py' '$xls'"
has pandas && has xlrd && set -- "$@" true "'$python' '$work/pandas_dump.py' '$xls'"
best "$@" >"$work/times"
line "  tavrio-cli dump --all-sheets" "$(sed -n 1p "$work/times")" "$xls_cells" cells
n=2
if has xlrd; then
    line "  xlrd + csv" "$(sed -n ${n}p "$work/times")" "$xls_cells" cells
    n=3
fi
if has pandas && has xlrd; then
    line "  pandas read_excel + to_csv" "$(sed -n ${n}p "$work/times")" "$xls_cells" cells
fi

echo
echo "dump .xlsx ($xlsx_cells cells; goal >= 2,000,000 cells/s)"
set -- true "LC_ALL=C '$CLI' dump --all-sheets '$xlsx' >/dev/null"
has openpyxl && set -- "$@" true "'$python' '$work/openpyxl_dump.py' '$xlsx'"
has openpyxl && has pandas && set -- "$@" true "'$python' '$work/pandas_dump.py' '$xlsx'"
best "$@" >"$work/times"
line "  tavrio-cli dump --all-sheets" "$(sed -n 1p "$work/times")" "$xlsx_cells" cells
if has openpyxl; then
    line "  openpyxl (read-only) + csv" "$(sed -n 2p "$work/times")" "$xlsx_cells" cells
    if has pandas; then
        line "  pandas read_excel + to_csv" "$(sed -n 3p "$work/times")" "$xlsx_cells" cells
    fi
fi

echo
echo "run .xls into a new database ($rows rows; goal >= 250,000 rows/s and >= 8x pandas)"
cat >"$work/bench.xlf" <<EOF2
[Load]
DataFile=bench.xls
Sheet=All
Header=-1
Table=Bench
Columns=1|2|3|4|5|6|7|8|9|10
Fields=ID*3**NULL|NAME*130**NULL|CITY*130**NULL|BIRTHDATE*7**NULL|UPDATED*130**NULL|AMOUNT*6**NULL|PRICE*5**NULL|SHARE*130**NULL|QUANTITY*3**NULL|NOTE*130**NULL
LoadType=0
EOF2
create='create table [Bench] ([ID] Long, [NAME] Text(50), [CITY] Text(30), [BIRTHDATE] DateTime,
[UPDATED] Text(20), [AMOUNT] Currency, [PRICE] Double, [SHARE] Text(10), [QUANTITY] Long,
[NOTE] Text(30))'
fresh="rm -f '$work/t.mdb' && '$CLI' create --database '$work/t.mdb' && \
'$CLI' query --database '$work/t.mdb' \"$create\" >/dev/null"
set -- "$fresh" "LC_ALL=C '$CLI' run --database '$work/t.mdb' --session '$work/bench.xlf' \
--log '$work/run.log' >/dev/null"
rm -f "$work/pandas_inside"
has pandas && has xlrd && set -- "$@" "rm -f '$work/p.db'" \
    "'$python' '$work/pandas_sql.py' '$xls' '$work/p.db' '$work/pandas_inside'"
best "$@" >"$work/times"
run_ms=$(sed -n 1p "$work/times")
count=$("$CLI" query --database "$work/t.mdb" "select count(*) as n from [Bench]" | tail -1)
[ "$count" = "$rows" ] || { echo "tavrio-cli imported $count rows (see $work/run.log)" >&2; exit 1; }
line "  tavrio-cli run" "$run_ms" "$rows" rows
if has pandas && has xlrd; then
    ms=$(sed -n 2p "$work/times")
    inside="$(cut -d' ' -f1 "$work/pandas_inside" | sort -n | head -1) \
$(cut -d' ' -f2 "$work/pandas_inside" | sort -n | head -1)"
    line "  pandas read_excel + to_sql (process)" "$ms" "$rows" rows
    line "  pandas read_excel + to_sql (inside)" "$inside" "$rows" rows
    awk -v t="$run_ms" -v p="$inside" -v w="$ms" 'BEGIN {
        split(t, r, " "); split(p, i, " "); split(w, q, " ")
        printf "  tavrio-cli run / pandas: %.1fx wall, %.1fx CPU (whole processes, the goal)",
               q[1] / r[1], q[2] / r[2]
        printf "; against its time inside the process: %.1fx wall, %.1fx CPU\n", i[1] / r[1], i[2] / r[2] }'
fi
