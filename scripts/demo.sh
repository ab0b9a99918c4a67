#!/bin/sh
# Builds the program and runs the demo import into a fresh embedded database.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tavrio-cli
./build/tools/tavrio-cli --help
