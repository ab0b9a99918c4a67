#!/bin/sh
# Faults from outside a run into a PostgreSQL server (a throw-away one, scripts/pg-server.sh,
# with synchronous_commit on): the server stopped at once (pg_ctl stop -m immediate) at a random
# moment of an Append, or while the Append commits, then started again; two Replaces of one
# table at once; a table another session holds locked. After each: every count a run said
# equals the table, and a resumed Append ends with every row once.
#
# Usage: server_fault_injection.sh TAVRIO_CLI [ROUNDS]   (ROUNDS of every case, 1 by default)
# Needs PostgreSQL 15 and /usr/bin/python3 with xlsxwriter.
set -eu

cli=$(realpath "$1")
rounds=${2:-1}
PGOPTIONS="-c client_min_messages=warning"
export PGOPTIONS
here=$(cd "$(dirname "$0")" && pwd)
pgserver="$here/../../scripts/pg-server.sh"
bin=${TAVRIO_PG_BIN:-/usr/lib/postgresql/15/bin}
work=$(mktemp -d)
chmod 755 "$work"
server="$work/server"
cleanup() {
    sh "$pgserver" stop "$server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

rows=60000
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

uri=$(sh "$pgserver" start "$server" $$) || fail "the server did not start"
port=$(cat "$server/port")

# The server's commands run as its own account when this script runs as root.
as_server() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u "$(stat -c %U "$server/data")" -- "$@"
    else
        "$@"
    fi
}

sql() { # SQL: the first column of the first row
    psql -X -q -At -v ON_ERROR_STOP=1 "$uri" -c "$1" | head -n 1
}

server_stop() {
    as_server "$bin/pg_ctl" -D "$server/data" -m immediate -w stop >/dev/null 2>&1 || true
}

server_start() {
    as_server "$bin/pg_ctl" -D "$server/data" -l "$server/server.log" -w -t 60 \
        -o "-p $port" start >/dev/null 2>&1 || fail "the server did not start again"
}

# Every commit the runs are told of is on disk (the throw-away server turns it off).
sql "ALTER SYSTEM SET synchronous_commit = on" >/dev/null
sql "SELECT pg_reload_conf()" >/dev/null

/usr/bin/python3 - "$rows" <<'EOF'
import sys
import xlsxwriter
rows = int(sys.argv[1])
book = xlsxwriter.Workbook("book.xlsx", {"constant_memory": True})
sheet = book.add_worksheet("Data")
sheet.write_row(0, 0, ["ID", "Name", "Qty"])
for r in range(1, rows + 1):
    sheet.write_number(r, 0, r)
    sheet.write_string(r, 1, "name %d" % (r % 997))
    sheet.write_number(r, 2, r % 13)
book.close()
EOF

session() { # NAME LOADTYPE
    printf '[Load]\r\nDataFile=%s\r\nSheet=Data$\r\nHeader=-1\r\nSchema=public\r\nTable=t\r\nColumns=1|2|3\r\nFields=id*integer**|name*text**|qty*double precision**\r\nLoadRowsType=All\r\nLoadType=%s\r\n' \
        "$work/book.xlsx" "$2" >"$1"
}
session append.xlf 0
session replace.xlf 1

new_table() {
    sql "DROP TABLE IF EXISTS t; CREATE TABLE t (id integer, name text, qty double precision)" \
        >/dev/null
}

# Slows every commit of t's rows down (a deferred check that sleeps once per 5,000 rows), so
# that the server can be stopped while a commit runs.
slow_commits() {
    sql "CREATE OR REPLACE FUNCTION t_slow() RETURNS trigger LANGUAGE plpgsql AS
         \$\$BEGIN IF NEW.id % 5000 = 0 THEN PERFORM pg_sleep(0.3); END IF; RETURN NULL; END\$\$;
         CREATE CONSTRAINT TRIGGER t_slow AFTER INSERT ON t DEFERRABLE INITIALLY DEFERRED
         FOR EACH ROW EXECUTE FUNCTION t_slow()" >/dev/null
}

count() {
    sql "SELECT count(*) FROM t"
}

# T holds rows 1..N once each, whole: prints N.
check_once() {
    summary=$(sql "SELECT count(*) || ',' || count(DISTINCT id) || ',' || coalesce(min(id), 0)
                   || ',' || coalesce(max(id), 0) || ',' || count(name) || ',' || count(qty) FROM t")
    n=${summary%%,*}
    if [ "$n" = 0 ]; then
        echo 0
        return
    fi
    [ "$summary" = "$n,$n,1,$n,$n,$n" ] || fail "t does not hold rows 1..$n once each: $summary"
    echo "$n"
}

random_below() { # N
    echo $(($(od -An -N4 -tu4 /dev/urandom | tr -d ' \n') % $1))
}

wait_until() { # SQL-CONDITION: polls until it holds (60 s at most); false when the run ended
    i=0
    until [ "$(sql "SELECT ($1)::int" 2>/dev/null || echo 0)" = 1 ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        i=$((i + 1))
        [ $i -lt 6000 ] || fail "no progress waiting for: $1"
        sleep 0.01
    done
}

# The count a run said: the kept rows of its fault sentence, else its final line's records.
said_count() { # LOG OUT
    kept=$(grep -o '[0-9]* rows\? of this run \(is\|are\) in the database' "$1" | tail -n 1 |
        cut -d' ' -f1)
    if [ -n "$kept" ]; then
        echo "$kept"
    else
        grep -o '^[0-9]* records' "$2" | tail -n 1 | cut -d' ' -f1
    fi
}

# 1. The server stopped at once during an Append (at a random count, or while it commits) and
# started again: the count said is the table's, and --resume ends with every row once.
crash_test() { # MODE: count or commit
    mode=$1
    tried=$((tried + 1))
    new_table
    # Slow commits make the run last some seconds, so a random count falls inside it.
    slow_commits
    rm -f crash.log crash.out
    "$cli" run --database "$uri" --session append.xlf --log crash.log >crash.out 2>crash.err &
    pid=$!
    if [ "$mode" = commit ]; then
        # A COMMIT of the run under way (held by the slow check).
        moment="a commit"
        condition="EXISTS (SELECT 1 FROM pg_stat_activity WHERE query = 'COMMIT' AND state = 'active' AND pid <> pg_backend_pid())"
        # Not the first one every time.
        skip=$(random_below 3)
        while [ "$skip" -gt 0 ]; do
            wait_until "$condition" || break
            wait_until "NOT ($condition)" || break
            skip=$((skip - 1))
        done
    else
        at=$(($(random_below $((rows - 20000))) + 1))
        moment="row $at"
        condition="(SELECT count(*) FROM t) >= $at"
    fi
    if wait_until "$condition"; then
        server_stop
        sleep "0.$(random_below 10)"
        server_start
    fi
    status=0
    wait $pid || status=$?
    n=$(check_once)
    said=$(said_count crash.log crash.out)
    if grep -q "is unknown" crash.log; then
        fail "the outcome of a commit stayed unknown although the server came back: $(cat crash.log)"
    fi
    [ "$said" = "$n" ] || fail "stopped at $moment, the run said $said rows, the table holds $n (exit $status): $(tail -n 5 crash.log)"
    sql "DROP TRIGGER t_slow ON t" >/dev/null
    "$cli" run --database "$uri" --session append.xlf --log crash.log --resume >resume.out 2>&1 ||
        fail "the resumed run failed: $(cat resume.out)"
    [ "$(check_once)" = $rows ] || fail "after the resume t does not hold every row once"
    pass "server stopped at $moment: the run said $n rows (exit $status), the table held $n; resumed to $rows"
}

# 2. Two Replaces at once: the table ends with one load (each run either completes or stops
# naming the lock), never both.
two_replaces() {
    tried=$((tried + 1))
    new_table
    "$cli" run --database "$uri" --session replace.xlf >r1.out 2>&1 &
    p1=$!
    "$cli" run --database "$uri" --session replace.xlf >r2.out 2>&1 &
    p2=$!
    s1=0
    s2=0
    wait $p1 || s1=$?
    wait $p2 || s2=$?
    for s in "$s1:r1.out" "$s2:r2.out"; do
        case ${s%%:*} in
        0) ;;
        2) grep -q "is locked by" "${s#*:}" || fail "a Replace ended with 2 but no lock: $(cat "${s#*:}")" ;;
        *) fail "a Replace exited ${s%%:*}: $(cat "${s#*:}")" ;;
        esac
    done
    [ "$(check_once)" = $rows ] || fail "two Replaces at once left other rows"
    pass "two Replaces at once (exit $s1 and $s2) left every row once"
}

# 3. A table another session holds: the run says it waits, stops after the lock timeout with
# exit 2 naming the table and the session, and writes nothing.
held_lock() {
    tried=$((tried + 1))
    new_table
    psql -X -q "$uri" -c "BEGIN; LOCK TABLE t IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(30)" \
        >/dev/null 2>&1 &
    holder=$!
    pid=$holder
    wait_until "EXISTS (SELECT 1 FROM pg_locks WHERE relation = 't'::regclass AND mode = 'AccessExclusiveLock' AND granted)" ||
        fail "the lock was never taken"
    lockpid=$(sql "SELECT pid FROM pg_locks WHERE relation = 't'::regclass AND mode = 'AccessExclusiveLock' AND granted")
    rm -f lock.log
    status=0
    "$cli" run --database "$uri" --session append.xlf --log lock.log >lock.out 2>&1 || status=$?
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    sql "SELECT pg_terminate_backend($lockpid)" >/dev/null 2>&1 || true
    [ $status = 2 ] || fail "a locked table: exit $status"
    grep -q "waiting up to 10 s" lock.log || fail "the log did not say it was waiting: $(cat lock.log)"
    grep -q "\"t\" in the database .* is locked by another session (pid $lockpid" lock.out ||
        fail "the message does not name the table and pid $lockpid: $(cat lock.out)"
    [ "$(check_once)" = 0 ] || fail "a run that could not lock the table wrote rows"
    pass "a held lock: exit 2 after the lock timeout, naming pid $lockpid"
}

round=0
while [ $round -lt "$rounds" ]; do
    round=$((round + 1))
    crash_test count
    crash_test commit
    two_replaces
    held_lock
done

echo "server fault injection: $held of $tried held"
[ $held = $tried ]
