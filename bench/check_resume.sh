#!/bin/sh
# Check beside Import, and resume after kills, whole processes of tavrio-cli on the embedded
# database.
#
#   check    `tavrio-cli run --check` of the 100,000-row x 10 .xls of bench/data/make_run_bench.py
#            (two sheets, Sheet=All, Append) beside `tavrio-cli run` of the same session into a new
#            database each time: the best of RUNS (default 3) each, and the ratio (goal: Check at
#            most 1.2 times Import). The database file must hash the same before and after every
#            Check.
#   resume   a 200,000-row workbook (4 sheets of 50,000: ID, a text, a number, written here with
#            python3-xlwt), an Append killed with SIGKILL at KILLS
#            (default 10) random moments while it writes, each time resumed with --resume from its log; at the
#            end the table must hold every row once (count, distinct IDs) and the database pass
#            its integrity check. Prints tried/held.
#
# Needs python3-xlwt. Usage: bench/check_resume.sh   (RUNS, KILLS to change)
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
runs=${RUNS:-3}
kills=${KILLS:-10}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF >/dev/null
cmake --build "$build" --target tavrio-cli >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 bench/data/make_run_bench.py "$work" >/dev/null
now() { date +%s.%N; }
best_import=""
best_check=""
for i in $(seq "$runs"); do
    rm -f "$work/import.mdb"
    "$cli" create --database "$work/import.mdb" >/dev/null
    "$cli" query --database "$work/import.mdb" "$(cat "$work/create.sql")" >/dev/null
    t0=$(now)
    "$cli" run --database "$work/import.mdb" --session "$work/bench.xlf" >/dev/null 2>&1
    t1=$(now)
    import=$(echo "$t1 - $t0" | bc)
    rm -f "$work/check.mdb"
    "$cli" create --database "$work/check.mdb" >/dev/null
    "$cli" query --database "$work/check.mdb" "$(cat "$work/create.sql")" >/dev/null
    before=$(sha256sum <"$work/check.mdb")
    t0=$(now)
    "$cli" run --database "$work/check.mdb" --session "$work/bench.xlf" --check >/dev/null 2>&1
    t1=$(now)
    check=$(echo "$t1 - $t0" | bc)
    after=$(sha256sum <"$work/check.mdb")
    [ "$before" = "$after" ] || { echo "FAIL: the check changed the database file" >&2; exit 1; }
    echo "run $i: import ${import} s, check ${check} s"
    if [ -z "$best_import" ] || [ "$(echo "$import < $best_import" | bc)" = 1 ]; then best_import=$import; fi
    if [ -z "$best_check" ] || [ "$(echo "$check < $best_check" | bc)" = 1 ]; then best_check=$check; fi
done
printf 'check / import: %.2f s / %.2f s = %.2fx   (goal <= 1.2x)\n' "$best_check" "$best_import" \
    "$(echo "$best_check / $best_import" | bc -l)"

# Resume after kills: 200,000 rows in 4 sheets.
/usr/bin/python3 - "$work/big.xls" <<'PY'
import sys, xlwt
book = xlwt.Workbook()
for s in range(4):
    sheet = book.add_sheet("S%d" % (s + 1))
    for r in range(50000):
        n = s * 50000 + r + 1
        sheet.write(r, 0, n)
        sheet.write(r, 1, "name %d" % (n % 100))
        sheet.write(r, 2, n / 2)
book.save(sys.argv[1])
PY
printf '[Load]\r\nDataFile=big.xls\r\nSheet=All\r\nTable=Big\r\nColumns=1|2|3\r\nFields=ID*3**|Name*130**|Half*5**\r\n' >"$work/big.xlf"
"$cli" create --database "$work/big.mdb" >/dev/null
"$cli" query --database "$work/big.mdb" "create table [Big] ([ID] Long, [Name] Text(20), [Half] Double)" >/dev/null
rm -f "$work/big.log"
touch "$work/big.log"
resume=""
tried=0
attempts=0
while [ "$tried" -lt "$kills" ] && [ "$attempts" -lt $((kills * 3)) ]; do
    attempts=$((attempts + 1))
    started=$(grep -c "Source: " "$work/big.log" 2>/dev/null || true)
    "$cli" run --database "$work/big.mdb" --session "$work/big.xlf" --log "$work/big.log" $resume \
        >/dev/null 2>&1 &
    pid=$!
    # Once the run has begun writing (its source line is in the log), a random moment of the
    # next 80 ms.
    while kill -0 "$pid" 2>/dev/null &&
        [ "$(grep -c "Source: " "$work/big.log" 2>/dev/null || true)" -le "$started" ]; do
        sleep 0.002
    done
    sleep "0.0$(shuf -i 0-79 -n 1 | awk '{printf "%02d", $1}')"
    if kill -9 "$pid" 2>/dev/null; then
        tried=$((tried + 1))
    fi
    wait "$pid" 2>/dev/null || true
    resume=--resume
done
"$cli" run --database "$work/big.mdb" --session "$work/big.xlf" --log "$work/big.log" --resume \
    >/dev/null
result=$("$cli" query --database "$work/big.mdb" \
    "select count(*) || ' ' || count(distinct [ID]) from [Big]" | tail -1)
integrity=$("$cli" query --database "$work/big.mdb" "select * from pragma_integrity_check" | tail -1)
echo "resume after SIGKILL: $tried kills during the run (of $attempts runs); rows and distinct IDs: $result (want 200000 200000); integrity: $integrity"
if [ "$result" = "200000 200000" ] && [ "$integrity" = "ok" ]; then
    echo "held: $tried/$tried"
else
    echo "FAIL: held 0/$tried" >&2
    exit 1
fi
