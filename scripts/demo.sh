#!/bin/sh
# The demo: builds the program and runs its main job unattended. A new database in a temporary
# folder gets the table People (made with SQL through tavrio-cli), then the program itself runs
# the saved session examples/demo.xlf (or the one named by DEMO_SESSION) headless:
#   tavrio database=… session=… logfile=…
# and the imported rows and the run's log are printed. The exit code is the program's.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrio tavrio-cli
cli=./build/tools/tavrio-cli
tavrio=./build/ui/tavrio
session=$(realpath "${DEMO_SESSION:-examples/demo.xlf}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/demo.mdb"

echo "== tavrio-cli create --database $db"
"$cli" create --database "$db"

echo "== tavrio-cli query: create table People"
"$cli" query --database "$db" "$(cat examples/demo-table.sql)"

echo "== tavrio database=$db session=$session logfile=$work/demo.log"
status=0
"$tavrio" "database=$db" "session=$session" "logfile=$work/demo.log" || status=$?
echo "-- exit code: $status (0 every row written, 1 rows failed, 2 nothing imported)"
echo "-- log:"
cat "$work/demo.log" 2>/dev/null || echo "(empty)"

echo "== tavrio-cli query: select * from [People]"
"$cli" query --database "$db" "select * from [People] order by [ID]"
exit "$status"
