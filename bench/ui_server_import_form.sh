#!/bin/sh
# The import form beside tavrio-cli on a throw-away PostgreSQL server (bench_ui_server_import_form):
# the 100,000-row x 10 BIFF8 .xls of bench/data/make_run_bench.py (two sheets of 50,000 data
# rows, Sheet=All; needs python3-xlwt) imported into public.bench by COPY through the form and
# through the tool, alternately, three times each. Offscreen.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIO_TESTS=OFF -DTAVRIO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_ui_server_import_form tavrio-cli >/dev/null
bench="$(pwd)/$build/bench/bench_ui_server_import_form"

work=$(mktemp -d)
srv=$(mktemp -d /tmp/tavrio-pg-form-XXXXXX)
trap 'sh scripts/pg-server.sh stop "$srv"; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
/usr/bin/python3 bench/data/make_run_bench.py "$work" --server
# With our PID the server also goes when this script is killed outright.
uri=$(sh scripts/pg-server.sh start "$srv" $$)
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$bench" "$uri" "$work"
