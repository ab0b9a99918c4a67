#!/bin/sh
# The query window on a throw-away PostgreSQL server over a 1,000,000-row table (ROWS to change):
# first page, count, last row, memory growth, Break on a running statement
# (bench_ui_server_query_window).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
rows=${ROWS:-1000000}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_server_query_window >/dev/null
bench="$(pwd)/$build/bench/bench_ui_server_query_window"

dir=$(mktemp -d /tmp/tavrio-pg-bench-XXXXXX)
uri=$(sh scripts/pg-server.sh start "$dir")
trap 'sh scripts/pg-server.sh stop "$dir"' EXIT
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" "$uri" "$rows"
