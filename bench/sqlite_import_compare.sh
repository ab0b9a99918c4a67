#!/bin/sh
# Times the import job (bench_import_job: 100,000 rows x 10 columns into a new table) side by
# side with the sqlite3 shell's .import of the same rows as CSV into the same table, and prints
# both rates. Needs the sqlite3 shell (apt-get install sqlite3).
set -eu
cd "$(dirname "$0")/.."
command -v sqlite3 >/dev/null || { echo "sqlite3 shell missing: apt-get install sqlite3" >&2; exit 2; }
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_import_job >/dev/null
bench="$build/bench/bench_import_job"
rows=100000
runs=${RUNS:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-csv "$work/rows.csv"
create=$("$bench" --create-sql)

now() { date +%s%N; }
best=""
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$work/s.db" "$work/s.db-wal" "$work/s.db-shm"
    sqlite3 "$work/s.db" "$create"
    start=$(now)
    sqlite3 "$work/s.db" ".import --csv --skip 1 $work/rows.csv Bench"
    end=$(now)
    t=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    i=$((i + 1))
done
count=$(sqlite3 "$work/s.db" "select count(*) from Bench")
[ "$count" = "$rows" ] || { echo "sqlite3 imported $count rows" >&2; exit 1; }

# The job's best real time per run, in ms (the third CSV field).
job_ms=$("$bench" --benchmark_format=csv --benchmark_repetitions="$runs" 2>/dev/null |
         grep '^"BM_ImportJobIntoNewTable' | grep -v '_mean\|_median\|_stddev\|_cv' |
         cut -d, -f3 | sort -n | head -1)
awk -v rows="$rows" -v s_us="$best" -v j_ms="$job_ms" 'BEGIN {
    s_ms = s_us / 1000
    printf "sqlite3 .import:  %8.1f ms  %8.0f rows/s\n", s_ms, rows * 1000 / s_ms
    printf "import job:       %8.1f ms  %8.0f rows/s\n", j_ms, rows * 1000 / j_ms
    printf "ratio job/sqlite: %8.2f   (goals: <= 1.5, and >= 200000 rows/s)\n", j_ms / s_ms
}'
