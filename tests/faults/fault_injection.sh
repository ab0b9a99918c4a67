#!/bin/sh
# Faults from outside a run: SIGKILL at several moments of an Append and a Replace, SIGTERM of
# both unattended runners, and a database on a disk that fills up. After each: the database
# passes its integrity check, holds exactly the rows expected, and a second run works.
#
# Usage: fault_injection.sh TAVRIO_CLI TAVRIO_PROGRAM
# Needs /usr/bin/python3 with xlsxwriter for the workbooks; the full-disk case needs the right to
# mount a tmpfs (root) and is skipped with a message where it is missing.
set -eu

cli=$1
program=$2
work=$(mktemp -d)
small="$work/small"
cleanup() {
    if mountpoint -q "$small" 2>/dev/null; then
        umount "$small" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

rows=100000
tried=0
held=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pass() {
    held=$((held + 1))
    echo "held: $*"
}

# Two workbooks of the same IDs: old.xlsx has Qty 1 on every row, new.xlsx Qty 2.
/usr/bin/python3 - "$rows" <<'EOF'
import sys
import xlsxwriter
rows = int(sys.argv[1])
for name, qty in (("old.xlsx", 1), ("new.xlsx", 2)):
    book = xlsxwriter.Workbook(name, {"constant_memory": True})
    sheet = book.add_worksheet("Data")
    sheet.write_row(0, 0, ["ID", "Name", "Qty"])
    for r in range(1, rows + 1):
        sheet.write_number(r, 0, r)
        sheet.write_string(r, 1, "name %d" % (r % 997))
        sheet.write_number(r, 2, qty)
    book.close()
EOF

session() { # NAME WORKBOOK LOADTYPE
    printf '[Load]\r\nDataFile=%s\r\nSheet=Data$\r\nHeader=-1\r\nTable=T\r\nColumns=1|2|3\r\nFields=ID*3**|Name*130**|Qty*5**\r\nLoadRowsType=All\r\nLoadType=%s\r\n' \
        "$work/$2" "$3" >"$1"
}
session append.xlf old.xlsx 0
session replace-old.xlf old.xlsx 1
session replace-new.xlf new.xlsx 1

query() { # DATABASE SQL: the value of the first column of the first row
    "$cli" query --database "$1" "$2" | sed -n 2p | cut -d, -f1
}

new_database() { # FILE
    rm -f "$1" "$1-wal" "$1-shm"
    "$cli" create --database "$1" >/dev/null
    "$cli" query --database "$1" "create table [T] ([ID] Long, [Name] Text(20), [Qty] Double)" \
        >/dev/null
}

# The database is intact and T holds rows 1..N once each, every one whole: prints N.
check_prefix() { # DATABASE
    [ "$(query "$1" "select * from pragma_integrity_check")" = "ok" ] || fail "$1 fails its integrity check"
    summary=$("$cli" query --database "$1" \
        "select count(*), count(distinct [ID]), min([ID]), max([ID]), count([Name]), count([Qty]) from [T]" |
        sed -n 2p)
    n=${summary%%,*}
    if [ "$n" = 0 ]; then
        echo 0
        return
    fi
    [ "$summary" = "$n,$n,1,$n,$n,$n" ] || fail "$1 does not hold rows 1..$n whole: $summary"
    echo "$n"
}

wait_for_rows() { # DATABASE MINIMUM: waits until T holds at least MINIMUM rows (30 s at most)
    i=0
    while [ "$(query "$1" "select count(*) from [T]")" -lt "$2" ]; do
        i=$((i + 1))
        [ $i -lt 3000 ] || fail "no progress in $1"
        sleep 0.01
    done
}

now_ms() {
    date +%s%3N
}

# How long a whole run of the session takes here, in milliseconds.
measure() { # SESSION
    new_database measure.mdb
    start=$(now_ms)
    "$cli" run --database measure.mdb --session "$1" >/dev/null 2>&1 || fail "a run of $1 failed"
    echo $(($(now_ms) - start))
}

sleep_ms() {
    sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"
}

# Kills the run in the background once `ready` says so; false when it ended first (a run that
# is faster than the moment: the caller tries again).
killed() { # PID READY...
    pid=$1
    shift
    "$@"
    if ! kill -KILL "$pid" 2>/dev/null; then
        wait "$pid" || true
        return 1
    fi
    wait "$pid" 2>/dev/null && return 1
    return 0
}

# 1. SIGKILL of an Append at several moments: an intact prefix of the rows; then the rest.
for moment in 1 10000 30000; do
    tried=$((tried + 1))
    attempt=0
    while :; do
        attempt=$((attempt + 1))
        new_database kill.mdb
        "$cli" run --database kill.mdb --session append.xlf >/dev/null 2>&1 &
        if killed $! wait_for_rows kill.mdb $moment; then
            break
        fi
        [ $attempt -lt 5 ] || fail "the Append always ended before it was killed"
    done
    n=$(check_prefix kill.mdb)
    [ "$n" -ge $moment ] || fail "an Append killed after $moment rows kept $n"
    "$cli" run --database kill.mdb --session replace-old.xlf >/dev/null 2>&1 ||
        fail "the run after the kill failed"
    [ "$(check_prefix kill.mdb)" = $rows ] || fail "the run after the kill left other rows"
    pass "Append killed after $moment rows kept an intact prefix of $n rows"
done

# 2. SIGKILL of a Replace at several moments: the old rows, never a part of the new ones. Its
# rows are not seen from outside before it ends: the moments are parts of its time. (The workbook
# is read for about half of the time before the first row.)
replace_ms=$(measure replace-new.xlf)
new_database replace.mdb
"$cli" run --database replace.mdb --session replace-old.xlf >/dev/null 2>&1 || fail "setup run"
for percent in 20 45 70; do
    tried=$((tried + 1))
    attempt=0
    delay=$((replace_ms * percent / 100))
    while :; do
        attempt=$((attempt + 1))
        "$cli" run --database replace.mdb --session replace-new.xlf >/dev/null 2>&1 &
        if killed $! sleep_ms $delay; then
            [ "$(check_prefix replace.mdb)" = $rows ] || fail "a killed Replace lost rows"
            old=$(query replace.mdb "select count(*) from [T] where [Qty] = 1")
            [ "$old" = $rows ] && break
            # Killed after its commit: the new rows, complete; try again from the old ones.
            [ "$old" = 0 ] || fail "a killed Replace left $old old rows and some new ones"
        fi
        [ $attempt -lt 8 ] || fail "the Replace always ended before it was killed"
        # It ended (the machine is faster now than when measured): sooner, from the old rows.
        delay=$((delay * 2 / 3))
        "$cli" run --database replace.mdb --session replace-old.xlf >/dev/null 2>&1 ||
            fail "setup run"
    done
    pass "Replace killed at $percent% of its time kept the $rows old rows"
done
tried=$((tried + 1))
"$cli" run --database replace.mdb --session replace-new.xlf >/dev/null 2>&1 ||
    fail "a Replace after the kills failed"
[ "$(query replace.mdb "select count(*) from [T] where [Qty] = 2")" = $rows ] ||
    fail "a complete Replace did not hold the new rows"
pass "a complete Replace after the kills holds the $rows new rows"

# 3. SIGTERM of both unattended runners: "Stopped", "End Load", exit 2, every row written kept.
term_test() { # NAME COMMAND...
    name=$1
    shift
    tried=$((tried + 1))
    attempt=0
    delay=80
    while :; do
        attempt=$((attempt + 1))
        new_database term.mdb
        rm -f term.log
        "$@" >term.out 2>&1 &
        pid=$!
        # "Start Load": the run is about to write its first row.
        i=0
        until grep -q "Start Load" term.log 2>/dev/null; do
            i=$((i + 1))
            [ $i -lt 3000 ] || fail "$name never started"
            sleep 0.01
        done
        sleep_ms $delay
        kill -TERM $pid 2>/dev/null || true
        status=0
        wait $pid || status=$?
        # A run that ended before the signal reached it: try again, sooner.
        [ $status = 0 ] && ! grep -q "Stopped" term.log || break
        [ $attempt -lt 8 ] || fail "$name always ended before SIGTERM reached it"
        delay=$((delay / 2))
    done
    [ $status = 2 ] || fail "$name stopped by SIGTERM exited $status"
    grep -q "Stopped" term.log || fail "$name logged no Stopped line"
    tail -n 1 term.log | grep -q "End Load" || fail "$name logged no End Load at the end"
    n=$(check_prefix term.mdb)
    [ "$n" -ge 1 ] && [ "$n" -lt $rows ] || fail "$name kept $n rows"
    if grep -q "records" term.out; then
        grep -q "^$n records" term.out || fail "$name's final line does not count $n rows"
    fi
    "$cli" run --database term.mdb --session replace-old.xlf >/dev/null 2>&1 ||
        fail "the run after $name's stop failed"
    [ "$(check_prefix term.mdb)" = $rows ] || fail "the run after $name's stop left other rows"
    pass "$name stopped by SIGTERM after $n rows, logged, exit 2"
}
term_test "tavrio-cli run" "$cli" run --database term.mdb --session append.xlf --log term.log
term_test "the program" env QT_QPA_PLATFORM=offscreen "$program" database=term.mdb \
    session=append.xlf logfile=term.log

# 4. A disk that fills up: the run stops, says what it kept, counts only that; then more room
# and a run that works.
mkdir -p "$small"
if mount -t tmpfs -o size=2m tmpfs "$small" 2>/dev/null; then
    for size in 2m 1m 200k; do
        tried=$((tried + 1))
        mount -o remount,size=64m "$small"
        new_database "$small/full.mdb"
        mount -o remount,size=$size "$small"
        # Fill what is left but a little.
        free=$(df -B1 --output=avail "$small" | tail -n 1)
        [ "$size" = 200k ] && head -c $((free > 57344 ? free - 57344 : 0)) /dev/zero >"$small/filler" || true
        rm -f full.log
        status=0
        "$cli" run --database "$small/full.mdb" --session append.xlf --log full.log >full.out 2>&1 ||
            status=$?
        n=$(check_prefix "$small/full.mdb")
        if [ "$n" = $rows ] && [ $status = 0 ]; then
            fail "a $size disk held every row: make the disk smaller"
        fi
        grep -q "rows of this run are in the database" full.log ||
            fail "the full disk ($size) was not reported: $(cat full.log)"
        grep -q "^$n records" full.out || fail "the final line does not count the $n rows kept"
        if [ "$n" = 0 ]; then
            [ $status = 2 ] || fail "nothing kept on a full disk, exit $status"
        else
            [ $status = 1 ] || fail "$n rows kept on a full disk, exit $status"
        fi
        rm -f "$small/filler"
        mount -o remount,size=64m "$small"
        "$cli" run --database "$small/full.mdb" --session replace-old.xlf >/dev/null 2>&1 ||
            fail "the run after the full disk failed"
        [ "$(check_prefix "$small/full.mdb")" = $rows ] || fail "the run after the full disk"
        pass "a full $size disk: $n rows kept and counted, exit $status, then a run that works"
    done
else
    echo "skipped: the full-disk case needs the right to mount a tmpfs"
fi

# 5. A log on a disk that fills up during the run (the database elsewhere): both runners stop,
# say on standard error that the log cannot be written and how many rows the database kept,
# and that count is what the table holds.
if mountpoint -q "$small" 2>/dev/null; then
    for runner in cli program; do
        tried=$((tried + 1))
        new_database full-log.mdb
        mount -o remount,size=64m "$small"
        rm -f "$small"/*
        # An earlier run's lines fill most of the log's first page; then the disk fills.
        head -c 3700 /dev/zero | tr '\0' '#' >"$small/full.log"
        mount -o remount,size=1m "$small"
        cat /dev/zero >"$small/filler" 2>/dev/null || true
        status=0
        if [ $runner = cli ]; then
            "$cli" run --database full-log.mdb --session append.xlf --log "$small/full.log" \
                >full-log.out 2>full-log.err || status=$?
        else
            env QT_QPA_PLATFORM=offscreen "$program" database=full-log.mdb session=append.xlf \
                "logfile=$small/full.log" >full-log.out 2>full-log.err || status=$?
        fi
        n=$(check_prefix full-log.mdb)
        grep -q "Cannot write to log file" full-log.err ||
            fail "$runner: the full log was not said: $(cat full-log.err)"
        said=$(sed -n 's/.* \([0-9][0-9]*\) rows\{0,1\} of this run \(is\|are\) in the database.*/\1/p' \
            full-log.err | head -n 1)
        if [ -z "$said" ]; then
            grep -q "Nothing was imported" full-log.err ||
                fail "$runner: the rows kept were not said: $(cat full-log.err)"
            said=0
        fi
        [ "$said" = "$n" ] || fail "$runner: said $said rows kept, the table holds $n"
        [ $status != 0 ] || fail "$runner: a log that filled up ended with exit 0"
        # No half line that a resume would read as a whole one.
        [ "$(tail -c 2 "$small/full.log" | od -An -tx1 | tr -d ' \n')" = 0d0a ] ||
            fail "$runner: the full log ends in half a line: $(tail -c 120 "$small/full.log")"
        rm -f "$small/filler"
        pass "$runner with a full log: $said rows kept said on standard error, exit $status"
    done
fi

echo "fault injection: $held of $tried held"
[ $held = $tried ]
