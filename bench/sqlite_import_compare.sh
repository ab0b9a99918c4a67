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
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%U %S' -o "$work/cpu" sqlite3 "$work/s.db" ".import --csv --skip 1 $work/rows.csv Bench"
    else
        sqlite3 "$work/s.db" ".import --csv --skip 1 $work/rows.csv Bench"
    fi
    end=$(now)
    t=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    c=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu" 2>/dev/null || echo 0)
    if [ -z "${best_cpu:-}" ] || [ "$c" -lt "$best_cpu" ]; then best_cpu=$c; fi
    i=$((i + 1))
done
count=$(sqlite3 "$work/s.db" "select count(*) from Bench")
[ "$count" = "$rows" ] || { echo "sqlite3 imported $count rows" >&2; exit 1; }

# The job's best real and CPU time per run, in ms (the third and fourth CSV fields).
"$bench" --benchmark_format=csv --benchmark_repetitions="$runs" 2>/dev/null |
    grep '^"BM_ImportJobIntoNewTable' | grep -v '_mean\|_median\|_stddev\|_cv' >"$work/job.csv"
job_ms=$(cut -d, -f3 "$work/job.csv" | sort -n | head -1)
job_cpu=$(cut -d, -f4 "$work/job.csv" | sort -n | head -1)
awk -v rows="$rows" -v s_us="$best" -v j_ms="$job_ms" -v s_cpu="${best_cpu:-0}" -v j_cpu="$job_cpu" 'BEGIN {
    s_ms = s_us / 1000
    printf "                  real time                 CPU time\n"
    printf "sqlite3 .import:  %8.1f ms %8.0f rows/s  %8.1f ms\n", s_ms, rows * 1000 / s_ms, s_cpu
    printf "import job:       %8.1f ms %8.0f rows/s  %8.1f ms %8.0f rows/s\n", j_ms,
           rows * 1000 / j_ms, j_cpu, rows * 1000 / j_cpu
    printf "ratio job/sqlite: %8.2f                    %8.2f\n", j_ms / s_ms,
           (s_cpu > 0 ? j_cpu / s_cpu : 0)
    printf "goals: >= 200000 rows/s, ratio <= 1.5\n"
}'
