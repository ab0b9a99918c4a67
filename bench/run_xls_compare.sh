#!/bin/sh
# End to end: `tavrio-cli run` of a 100,000-row .xls workbook (two sheets of 50,000 data rows,
# imported with Sheet=All) into a new database, beside pandas read_excel + to_sql of the same
# file into SQLite when /usr/bin/python3 has pandas and xlrd (apt-get install python3-pandas
# python3-xlrd). The workbook is written with python3-xlwt. Prints both rates.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target tavrio-cli >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
rows=100000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/bench.xls" <<'PY'
import datetime, sys
import xlwt
book = xlwt.Workbook(encoding="utf-8")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
money_style = xlwt.easyxf(num_format_str="#,##0.00")
header = ["ID", "NAME", "CODE", "BORN", "AMOUNT", "QTY", "CITY", "UPDATED", "SHARE", "NOTE"]
cities = ["Amsterdam", "Berlin", "Kraków", "Lisboa", "Paris", "Zürich", "Oslo", "Praha"]
n = 0
for s in range(2):
    sheet = book.add_sheet("Part%d" % (s + 1))
    for c, name in enumerate(header):
        sheet.write(0, c, name)
    for r in range(1, 50001):
        n += 1
        sheet.write(r, 0, n)
        sheet.write(r, 1, "Name %d" % (n % 5000))
        sheet.write(r, 2, "%06d" % (n % 100000))          # a text code with leading zeros
        sheet.write(r, 3, datetime.date(1950 + n % 60, 1 + n % 12, 1 + n % 28), date_style)
        sheet.write(r, 4, (n % 100000) / 4.0, money_style)
        sheet.write(r, 5, n % 1000)
        sheet.write(r, 6, cities[n % len(cities)])
        sheet.write(r, 7, datetime.date(2020 + n % 5, 1 + n % 12, 1 + n % 27), date_style)
        sheet.write(r, 8, (n % 997) / 997.0)
        sheet.write(r, 9, "note %d" % (n % 77) if n % 5 else "")
book.save(sys.argv[1])
PY

cat > "$work/bench.xlf" <<EOF2
[Load]
DataFile=bench.xls
Sheet=All
Header=-1
Table=Bench
Columns=1|2|3|4|5|6|7|8|9|10
Fields=ID*3**NULL|NAME*130**NULL|CODE*130**NULL|BORN*7**NULL|AMOUNT*6**NULL|QTY*3**NULL|CITY*130**NULL|UPDATED*7**NULL|SHARE*5**NULL|NOTE*130**NULL
LoadType=0
EOF2
create='create table [Bench] ([ID] Long, [NAME] Text(50), [CODE] Text(10), [BORN] DateTime,
[AMOUNT] Currency, [QTY] Long, [CITY] Text(30), [UPDATED] DateTime, [SHARE] Double, [NOTE] Text(30))'

now() { date +%s%N; }
rm -f "$work/t.mdb"
"$cli" create --database "$work/t.mdb"
"$cli" query --database "$work/t.mdb" "$create" >/dev/null
start=$(now)
if [ -x /usr/bin/time ]; then
    LC_ALL=C /usr/bin/time -f '%U %S' -o "$work/cpu" \
        "$cli" run --database "$work/t.mdb" --session "$work/bench.xlf" --log "$work/run.log"
else
    LC_ALL=C "$cli" run --database "$work/t.mdb" --session "$work/bench.xlf" --log "$work/run.log"
fi
end=$(now)
cpu_ms=$(awk '{ printf "%.1f", ($1 + $2) * 1000 }' "$work/cpu" 2>/dev/null || echo "?")
count=$("$cli" query --database "$work/t.mdb" "select count(*) as n from [Bench]" | tail -1)
[ "$count" = "$rows" ] || { echo "tavrio-cli imported $count rows" >&2; exit 1; }
awk -v rows="$rows" -v ns=$((end - start)) -v cpu="$cpu_ms" 'BEGIN {
    printf "tavrio-cli run:           %8.1f ms  %8.0f rows/s  (CPU %s ms; goal: >= 150000 rows/s)\n",
           ns / 1e6, rows / (ns / 1e9), cpu }'
echo "  codes with leading zeros kept: $("$cli" query --database "$work/t.mdb" \
    "select [CODE] from [Bench] where [ID] = 7" | tail -1)"

if /usr/bin/python3 -c 'import pandas, xlrd' 2>/dev/null; then
    /usr/bin/python3 - "$work/bench.xls" "$work/p.db" "$rows" <<'PY'
import sqlite3, sys, time
import pandas
import pandas.compat._optional as optional
# Debian 12 ships xlrd 1.2, which reads .xls as well as the 2.x that pandas asks for.
optional.VERSIONS["xlrd"] = "1.2.0"
cpu = time.process_time()
start = time.perf_counter()
sheets = pandas.read_excel(sys.argv[1], sheet_name=None)
frame = pandas.concat(sheets.values(), ignore_index=True)
with sqlite3.connect(sys.argv[2]) as db:
    frame.to_sql("Bench", db, index=False)
elapsed = time.perf_counter() - start
rows = int(sys.argv[3])
print("pandas read_excel+to_sql: %8.1f ms  %8.0f rows/s  (CPU %.1f ms)"
      % (elapsed * 1000, rows / elapsed, (time.process_time() - cpu) * 1000))
print("  codes with leading zeros kept: %s" % frame.loc[frame["ID"] == 7, "CODE"].iloc[0])
PY
else
    echo "pandas read_excel+to_sql: skipped (apt-get install python3-pandas python3-xlrd)"
fi
