#!/bin/sh
# The program's unattended run beside the command-line tool: the 100,000-row .xls workbook of
# bench/data/make_run_bench.py (two sheets of 50,000 data rows, Sheet=All) imported by
# `tavrio-cli run` and by `tavrio database=… session=… logfile=…` (headless, the same runner),
# each into a new database, RUNS times in turn (default 5; the order alternates), side by side in
# one run. Checks that both wrote the same rows and that the program's log holds
# "Start Load" and "End Load"; prints each run, the medians and their ratio (goal: the program
# takes at most 1.2 times as long). Needs python3-xlwt.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
runs=${RUNS:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF >/dev/null
cmake --build "$build" --target tavrio-cli tavrio >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
tavrio="$(pwd)/$build/ui/tavrio"
rows=100000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/data/make_run_bench.py "$work"
"$cli" create --database "$work/empty.mdb"
"$cli" query --database "$work/empty.mdb" "$(cat "$work/create.sql")" >/dev/null

# No display for either program: tavrio then runs on the offscreen platform. Unset here, not by
# env(1) on the timed command line, so no extra program start is timed on one side.
unset DISPLAY WAYLAND_DISPLAY
now() { date +%s%N; }
run_cli() {
    cp "$work/empty.mdb" "$work/cli.mdb"
    start=$(now)
    LC_ALL=C "$cli" run --database "$work/cli.mdb" --session "$work/bench.xlf" \
        --log "$work/cli.log" >/dev/null
    echo $(($(now) - start)) >> "$work/cli.times"
}
run_program() {
    cp "$work/empty.mdb" "$work/program.mdb"
    rm -f "$work/program.log"
    status=0
    start=$(now)
    LC_ALL=C "$tavrio" "database=$work/program.mdb" "session=$work/bench.xlf" \
        "logfile=$work/program.log" 2>/dev/null || status=$?
    echo $(($(now) - start)) >> "$work/program.times"
    [ "$status" = 0 ] ||
        { echo "tavrio exited with $status" >&2; cat "$work/program.log" >&2; exit 1; }
}
i=0
while [ "$i" -lt "$runs" ]; do
    if [ $((i % 2)) = 0 ]; then run_cli; run_program; else run_program; run_cli; fi
    i=$((i + 1))
done

select='select * from [Bench] order by [ID]'
"$cli" query --database "$work/cli.mdb" "$select" > "$work/cli.csv"
"$cli" query --database "$work/program.mdb" "$select" > "$work/program.csv"
lines=$(($(wc -l < "$work/cli.csv") - 1))
[ "$lines" = "$rows" ] || { echo "tavrio-cli imported $lines rows" >&2; exit 1; }
cmp -s "$work/cli.csv" "$work/program.csv" || { echo "the rows differ" >&2; exit 1; }
grep -q '] Start Load' "$work/program.log" && grep -q '] End Load' "$work/program.log" ||
    { echo "the program's log lacks Start Load / End Load" >&2; exit 1; }

median() { sort -n "$1" | awk '{ t[NR] = $1 } END {
    print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
echo "runs (ms), tavrio-cli run: $(awk '{ printf "%.0f ", $1 / 1e6 }' "$work/cli.times")"
echo "runs (ms), tavrio:         $(awk '{ printf "%.0f ", $1 / 1e6 }' "$work/program.times")"
awk -v rows="$rows" -v n="$runs" -v a="$(median "$work/cli.times")" \
    -v b="$(median "$work/program.times")" 'BEGIN {
    printf "median of %d runs:\n", n
    printf "tavrio-cli run:            %8.1f ms  %8.0f rows/s\n", a / 1e6, rows / (a / 1e9)
    printf "tavrio (unattended run):   %8.1f ms  %8.0f rows/s\n", b / 1e6, rows / (b / 1e9)
    printf "ratio tavrio / tavrio-cli: %8.2f     (goal: <= 1.20)\n", b / a
    printf "same %d rows in both databases; the log holds Start Load and End Load\n", rows }'
