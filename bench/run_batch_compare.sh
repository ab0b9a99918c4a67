#!/bin/sh
# The program's unattended run beside the command-line tool: the same 100,000-row .xls workbook
# (two sheets of 50,000 data rows, Sheet=All) imported by `tavrio-cli run` and by
# `tavrio database=… session=… logfile=…` (headless, through an import form) into two new
# databases, side by side in one run. Checks that both wrote the same rows and that the
# program's log holds "Start Load" and "End Load"; prints both times and their ratio (goal: the
# program takes at most 1.2 times as long). The workbook is written with python3-xlwt
# (apt-get install python3-xlwt).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF >/dev/null
cmake --build "$build" --target tavrio-cli tavrio >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
tavrio="$(pwd)/$build/ui/tavrio"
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
        sheet.write(r, 2, "%06d" % (n % 100000))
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
DataFile=$work/bench.xls
Sheet=All
Header=-1
Table=Bench
Columns=1|2|3|4|5|6|7|8|9|10
Fields=ID*3**NULL|NAME*130**NULL|CODE*130**NULL|BORN*7**NULL|AMOUNT*6**NULL|QTY*3**NULL|CITY*130**NULL|UPDATED*7**NULL|SHARE*5**NULL|NOTE*130**NULL
LoadType=0
EOF2
create='create table [Bench] ([ID] Long, [NAME] Text(50), [CODE] Text(10), [BORN] DateTime,
[AMOUNT] Currency, [QTY] Long, [CITY] Text(30), [UPDATED] DateTime, [SHARE] Double, [NOTE] Text(30))'
for db in cli program; do
    "$cli" create --database "$work/$db.mdb"
    "$cli" query --database "$work/$db.mdb" "$create" >/dev/null
done

now() { date +%s%N; }
start=$(now)
LC_ALL=C "$cli" run --database "$work/cli.mdb" --session "$work/bench.xlf" --log "$work/cli.log" \
    >/dev/null
middle=$(now)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$tavrio" "database=$work/program.mdb" \
    "session=$work/bench.xlf" "logfile=$work/program.log" 2>/dev/null || status=$?
end=$(now)
[ "$status" = 0 ] || { echo "tavrio exited with $status" >&2; cat "$work/program.log" >&2; exit 1; }

select='select * from [Bench] order by [ID]'
"$cli" query --database "$work/cli.mdb" "$select" > "$work/cli.csv"
"$cli" query --database "$work/program.mdb" "$select" > "$work/program.csv"
lines=$(($(wc -l < "$work/cli.csv") - 1))
[ "$lines" = "$rows" ] || { echo "tavrio-cli imported $lines rows" >&2; exit 1; }
cmp -s "$work/cli.csv" "$work/program.csv" || { echo "the rows differ" >&2; exit 1; }
grep -q '] Start Load' "$work/program.log" && grep -q '] End Load' "$work/program.log" ||
    { echo "the program's log lacks Start Load / End Load" >&2; exit 1; }

awk -v rows="$rows" -v a=$((middle - start)) -v b=$((end - middle)) 'BEGIN {
    printf "tavrio-cli run:            %8.1f ms  %8.0f rows/s\n", a / 1e6, rows / (a / 1e9)
    printf "tavrio (unattended run):   %8.1f ms  %8.0f rows/s\n", b / 1e6, rows / (b / 1e9)
    printf "ratio tavrio / tavrio-cli: %8.2f     (goal: <= 1.20)\n", b / a
    printf "same %d rows in both databases; the log holds Start Load and End Load\n", rows }'
