#!/bin/sh
# The program's start as a user waits for it: from starting the process to the main window on
# screen (logon cancelled), and the logon dialog's OK on a database of about 100 MB. Each is run
# 7 times; the median and the best are printed, in milliseconds. Offscreen unless
# QT_QPA_PLATFORM says otherwise (under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a bench/ui_startup.sh).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_startup tavrio-cli >/dev/null
bench="$(pwd)/$build/bench/bench_ui_startup"
cli="$(pwd)/$build/tools/tavrio-cli"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

stats() { sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f ms, best %.1f ms\n", v[int((NR + 1) / 2)], v[1] }'; }

for i in 1 2 3 4 5 6 7; do
    start=$(date +%s%N)
    shown=$("$bench" startup 2>/dev/null)
    echo "$(( (shown - start) / 1000 ))" | awk '{ printf "%.3f\n", $1 / 1000 }'
done | stats | sed 's/^/start-up to the main window (logon cancelled): /'

db="$work/big.mdb"
"$cli" create --database "$db" >/dev/null
"$cli" query --database "$db" "create table [Big] ([ID] Long, [Name] Text(255), [Note] Memo)" >/dev/null
# About 100 MB: 400,000 rows of some 250 bytes.
"$cli" query --database "$db" "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) insert into [Big] select i, 'Name ' || i, hex(randomblob(110)) from n" >/dev/null 2>&1 || \
    sqlite3 "$db" "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) insert into Big select i, 'Name ' || i, hex(randomblob(110)) from n"
echo "database: $(du -m "$db" | cut -f1) MB"
for i in 1 2 3 4 5 6 7; do
    "$bench" logon "$db" 2>/dev/null
done | stats | sed 's/^/logon to the database: /'
