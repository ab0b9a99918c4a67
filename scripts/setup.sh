#!/bin/sh
# Installs what Tavrio needs to build, test, run and package (scripts/package-check.sh) on
# Debian 12. Safe to run again.
set -eu

packages="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
libsqlite3-dev libzip-dev libexpat1-dev libsodium-dev libpcre2-dev libxlsxwriter-dev \
postgresql-15 postgresql-client-15 libpq-dev \
libgtest-dev libgmock-dev libbenchmark-dev \
python3-xlsxwriter python3-openpyxl python3-xlwt \
qt6-base-dev libqscintilla2-qt6-dev libqt6svg6 libgl-dev xvfb xauth fonts-dejavu-core \
dpkg-dev file lintian appstream desktop-file-utils man-db"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends $missing
fi
