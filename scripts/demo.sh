#!/bin/sh
# Builds tavrio-cli and runs the demo import: a new database in a temporary folder, a table made
# with SQL, the workbook of examples/ imported through the session file examples/demo.xlf (or
# the one named by DEMO_SESSION), and the table's rows printed.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrio-cli
cli=./build/tools/tavrio-cli
session=${DEMO_SESSION:-examples/demo.xlf}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/demo.mdb"

echo "== tavrio-cli create --database $db"
"$cli" create --database "$db"

echo "== tavrio-cli query: create table People"
"$cli" query --database "$db" "create table [People] (
[ID] Long not null  CONSTRAINT pk_People PRIMARY KEY,
[Full Name] Text(50),
[Born] DateTime,
[Salary] Currency,
[Active] YesNo,
[Code] Text(10)
)"

echo "== tavrio-cli run --session $session"
status=0
"$cli" run --database "$db" --session "$session" --log "$work/demo.log" || status=$?
echo "-- log:"
cat "$work/demo.log"

echo "== tavrio-cli query: select * from [People]"
"$cli" query --database "$db" "select * from [People] order by [ID]"
exit "$status"
