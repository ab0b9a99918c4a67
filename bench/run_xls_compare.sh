#!/bin/sh
# End to end: `tavrio-cli run` of the 100,000-row .xls workbook of bench/data/make_run_bench.py
# (two sheets of 50,000 data rows, imported with Sheet=All) into a new database, beside pandas
# read_excel + to_sql of the same file into SQLite when /usr/bin/python3 has pandas and xlrd
# (apt-get install python3-pandas python3-xlrd). The workbook is written with python3-xlwt.
# Prints both rates.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target tavrio-cli >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
rows=100000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 bench/data/make_run_bench.py "$work"

now() { date +%s%N; }
rm -f "$work/t.mdb"
"$cli" create --database "$work/t.mdb"
"$cli" query --database "$work/t.mdb" "$(cat "$work/create.sql")" >/dev/null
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
