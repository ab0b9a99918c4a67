#!/bin/sh
# Builds the program and saves a PNG of each window it can reach into docs/screenshots/, running
# the windows under Xvfb against a demo database in a temporary folder. Names of shots as
# arguments run only those (see ui/screenshots/*Shots.cpp).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tavrio-screenshots
out=${OUT:-docs/screenshots}
mkdir -p "$out"
# A throw-away PostgreSQL server for the shots of the windows on a server (ServerShots.cpp), gone
# at exit (and by itself should this script be killed); without one those shots are skipped.
server_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrio-shots-pg-XXXXXX")
trap 'sh scripts/pg-server.sh stop "$server_dir" >/dev/null 2>&1 || rm -rf "$server_dir"' EXIT
trap 'exit 1' INT TERM
if server=$(sh scripts/pg-server.sh start "$server_dir" $$); then
    export TAVRIO_SHOT_SERVER="$server"
else
    echo "screenshots.sh: no PostgreSQL server could start; the server shots are skipped" >&2
fi
# A neutral home at the same path each run, so the paths the windows show never change: made
# for the run and removed after it. A folder there that this script did not make is left alone.
shot_home=${TAVRIO_SHOT_HOME:-/home/user}
if [ -e "$shot_home" ] && [ ! -e "$shot_home/.tavrio-shots" ]; then
    echo "screenshots.sh: $shot_home exists and is not this script's; set TAVRIO_SHOT_HOME" >&2
    exit 2
fi
rm -rf "$shot_home"
mkdir -p "$shot_home/Documents"
touch "$shot_home/.tavrio-shots"
export TAVRIO_SHOT_HOME="$shot_home"
trap 'sh scripts/pg-server.sh stop "$server_dir" >/dev/null 2>&1 || rm -rf "$server_dir"; rm -rf "$shot_home"' EXIT
# A plain desktop look: the Fusion style at 96 dpi, no theme of the machine's.
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR=${QT_SCALE_FACTOR:-1} LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    "$build/ui/screenshots/tavrio-screenshots" "$out" "$@"
