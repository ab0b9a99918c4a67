#!/bin/sh
# Builds the program and saves a PNG of each window it can reach into docs/screenshots/, running
# the windows under Xvfb against a demo database in a temporary folder. Names of shots as
# arguments run only those (see ui/screenshots/*Shots.cpp).
set -eu
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tavrio-screenshots
out=docs/screenshots
mkdir -p "$out"
# A plain desktop look: the Fusion style at 96 dpi, no theme of the machine's.
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR=1 LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    "$build/ui/screenshots/tavrio-screenshots" "$out" "$@"
