#!/bin/sh
# tavrio-cli query over a 1,000,000-row select on a throw-away PostgreSQL server: the rows are
# streamed, not collected, so the process stays small (goal: under 50 MB). Prints the time and
# the largest resident size, beside psql writing the same rows as CSV.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
rows=${ROWS:-1000000}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target tavrio-cli >/dev/null
cli="$(pwd)/$build/tools/tavrio-cli"

dir=$(mktemp -d /tmp/tavrio-pg-bench-XXXXXX)
uri=$(sh scripts/pg-server.sh start "$dir")
trap 'sh scripts/pg-server.sh stop "$dir"' EXIT
"$cli" query --database "$uri" "create table big as select g as id, 'name ' || g as name, \
g * 1.25 as amount, date '2024-01-01' + (g % 1000) as placed from generate_series(1, $rows) g" \
    >/dev/null
/usr/bin/time -f "tavrio-cli query: %e s, largest resident size %M KB" \
    "$cli" query --database "$uri" "select * from big order by id" >/dev/null
/usr/bin/time -f "psql --csv:       %e s, largest resident size %M KB" \
    psql -X -q --csv -d "$uri" -c "select * from big order by id" >/dev/null
