#!/bin/sh
# Builds and runs the whole test suite: a normal build, then the same suite under
# AddressSanitizer and UBSan (skip that with TAVRIO_NO_SANITIZE=1).
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The tests against PostgreSQL start throw-away servers of their own (scripts/pg-server.sh, one
# per test program); start and stop one here first, so a machine that cannot run them says so
# before the build rather than in every such test.
pgcheck=$(mktemp -d /tmp/tavrio-pg-check-XXXXXX)
if ! sh scripts/pg-server.sh start "$pgcheck" >/dev/null; then
    echo "test.sh: scripts/pg-server.sh cannot start a PostgreSQL server here (run scripts/setup.sh)" >&2
    exit 1
fi
sh scripts/pg-server.sh stop "$pgcheck"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${TAVRIO_NO_SANITIZE:-0}" != "1" ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIO_SANITIZE=ON \
        -DTAVRIO_BENCH=OFF
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi
