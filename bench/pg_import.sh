#!/bin/sh
# Import into PostgreSQL, whole processes side by side: the 100,000-row x 10 .xls workbook of
# bench/data/make_run_bench.py (two sheets of 50,000 data rows, Sheet=All) imported by
# `tavrio-cli run` with LoadOption=Copy and with LoadOption=Insert, beside the same rows from a
# CSV file (written by the same generator, --server) loaded by `psql -c "\copy … CSV HEADER"` and
# by pgloader. Everything goes into one table public.bench of a throw-away server
# (scripts/pg-server.sh), emptied by TRUNCATE before each timed run, outside the timing; RUNS
# rounds (default 3), the order reversed every other round. After each run the table must hold
# exactly 100,000 rows; in the first round each program's rows are compared with psql's
# (SELECT * ORDER BY id). Prints each run, the medians, rows/s and the ratios. Goals: tavrio's
# Copy at least 0.8 times psql's speed and at least 250,000 rows/s, and at least 10 times
# pgloader's speed.
#
# tavrio takes a number cell's stored value for a number field, as the CSV holds it: amount
# (numeric(12,2), shown "#,##0.00", "24,999.75") arrives as 24999.75, and share (double
# precision) as the very double the cell holds. The rows are compared with
# extra_float_digits = 0 all the same, so a CSV written with fewer digits still compares.
#
# Needs python3-xlwt and psql; pgloader comes from Debian's package pgloader, installed here when
# missing and running as root, else its runs are left out with a note.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
runs=${RUNS:-3}
rows=100000
[ "$runs" -ge 1 ] 2>/dev/null || { echo "RUNS must be a number of 1 or more" >&2; exit 2; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF >/dev/null
cmake --build "$build" --target tavrio-cli >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
command -v psql >/dev/null || { echo "psql is not installed" >&2; exit 1; }

work=$(mktemp -d)
srv=$(mktemp -d /tmp/tavrio-pg-import-XXXXXX)
trap 'sh scripts/pg-server.sh stop "$srv"; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

pgloader=pgloader
if ! command -v pgloader >/dev/null; then
    if [ "$(id -u)" = 0 ] &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y pgloader >"$work/apt.log" 2>&1; then
        :
    else
        pgloader=""
        echo "note: pgloader is missing and could not be installed" \
            "(apt-get install -y pgloader, as root): its runs are left out" >&2
    fi
fi

/usr/bin/python3 bench/data/make_run_bench.py "$work" --server
# With our PID the server also goes when this script is killed outright.
uri=$(sh scripts/pg-server.sh start "$srv" $$)
export PGCLIENTENCODING=UTF8
sql() { psql -X -q -v ON_ERROR_STOP=1 -d "$uri" "$@"; }
sql -f "$work/create-pg.sql"
cat >"$work/bench.load" <<EOF
LOAD CSV
     FROM '$work/bench.csv' (id, name, code, born, amount, qty, city, updated, share, note)
     INTO $uri
     TARGET TABLE public.bench (id, name, code, born, amount, qty, city, updated, share, note)
     WITH skip header = 1, fields terminated by ',', fields optionally enclosed by '"';
EOF

# The programs, each as one whole process. tavrio reads numbers and dates in the C locale, as
# the other benchmarks have it.
tavrio_copy() {
    LC_ALL=C "$cli" run --database "$uri" --session "$work/bench-copy.xlf" \
        --log "$work/tavrio_copy.log"
}
tavrio_insert() {
    LC_ALL=C "$cli" run --database "$uri" --session "$work/bench-insert.xlf" \
        --log "$work/tavrio_insert.log"
}
psql_copy() {
    psql -X -q -v ON_ERROR_STOP=1 -d "$uri" -c "\\copy bench FROM '$work/bench.csv' CSV HEADER"
}
pgloader_csv() {
    pgloader --root-dir "$work/pgloader" "$work/bench.load"
}

now() { date +%s%N; }
count() { sql -A -t -c "SELECT count(*) FROM bench"; }
# The table's rows as CSV, doubles with 15 significant digits (see above).
table_rows() { sql --csv -c "SET extra_float_digits = 0; SELECT * FROM bench ORDER BY id"; }

# One timed run of a program into the emptied table, then its row count.
timed() {
    name=$1
    sql -c "TRUNCATE bench" -c "CHECKPOINT"
    rm -f "$work/$name.log"
    status=0
    start=$(now)
    "$name" >"$work/$name.out" 2>&1 || status=$?
    echo $(($(now) - start)) >>"$work/$name.times"
    got=$(count)
    if [ "$status" != 0 ] || [ "$got" != "$rows" ]; then
        echo "$name exited with $status and left $got of the $rows rows:" >&2
        tail -n 5 "$work/$name.out" >&2
        [ ! -f "$work/$name.log" ] || grep -m 6 . "$work/$name.log" >&2
        exit 1
    fi
    [ "$round" != 0 ] || table_rows >"$work/$name.rows"
}

programs="tavrio_copy tavrio_insert psql_copy${pgloader:+ pgloader_csv}"
reversed=$(printf '%s\n' $programs | tac | tr '\n' ' ')
round=0
while [ "$round" -lt "$runs" ]; do
    if [ $((round % 2)) = 0 ]; then order=$programs; else order=$reversed; fi
    for name in $order; do
        timed "$name"
    done
    if [ "$round" = 0 ]; then
        [ "$(wc -l <"$work/psql_copy.rows")" = $((rows + 1)) ] ||
            { echo "psql's rows could not be read back" >&2; exit 1; }
        for name in $programs; do
            [ "$name" != psql_copy ] || continue
            if ! cmp -s "$work/psql_copy.rows" "$work/$name.rows"; then
                echo "the rows of $name differ from psql's:" >&2
                diff "$work/psql_copy.rows" "$work/$name.rows" | head -n 8 >&2
                exit 1
            fi
        done
    fi
    round=$((round + 1))
done

median() { sort -n "$1" | awk '{ t[NR] = $1 } END {
    print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
label() {
    case $1 in
    tavrio_copy) printf '%s\n' "tavrio-cli run, Copy" ;;
    tavrio_insert) printf '%s\n' "tavrio-cli run, Insert" ;;
    psql_copy) printf '%s\n' 'psql \copy' ;;
    pgloader_csv) printf '%s\n' "pgloader" ;;
    esac
}
for name in $programs; do
    printf 'runs (ms), %-23s %s\n' "$(label "$name"):" \
        "$(awk '{ printf "%.0f ", $1 / 1e6 }' "$work/$name.times")"
done
echo "median of $runs runs:"
for name in $programs; do
    awk -v rows="$rows" -v t="$(median "$work/$name.times")" -v what="$(label "$name")" 'BEGIN {
        printf "%-24s %9.1f ms %9.0f rows/s\n", what, t / 1e6, rows / (t / 1e9) }'
done
copy=$(median "$work/tavrio_copy.times")
insert=$(median "$work/tavrio_insert.times")
psql=$(median "$work/psql_copy.times")
pgl=$([ -z "$pgloader" ] || median "$work/pgloader_csv.times")
awk -v rows="$rows" -v copy="$copy" -v insert="$insert" -v psql="$psql" -v pgl="$pgl" '
function verdict(ok) { return ok ? "met" : "NOT met" }
BEGIN {
    speed = rows / (copy / 1e9)
    printf "tavrio Copy speed:             %9.0f rows/s (goal: >= 250000, %s)\n", speed,
        verdict(speed >= 250000)
    printf "tavrio Copy / psql \\copy:      %9.2f x      (goal: >= 0.80, %s)\n", psql / copy,
        verdict(psql / copy >= 0.8)
    if (pgl != "")
        printf "tavrio Copy / pgloader:        %9.2f x      (goal: >= 10, %s)\n", pgl / copy,
            verdict(pgl / copy >= 10)
    else
        printf "tavrio Copy / pgloader:        left out, pgloader is not installed\n"
    printf "tavrio Copy / tavrio Insert:   %9.2f x\n", insert / copy
}'
echo "each run left $rows rows; in the first round every program's rows were those of psql"
