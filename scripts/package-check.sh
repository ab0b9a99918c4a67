#!/bin/sh
# Makes the Debian package from a build folder that is already built (default build/), checks
# it and tries it on this machine, as root:
#   lintian (no error allowed), appstreamcli validate, desktop-file-validate, man,
#   apt-get install ./tavrio_*.deb, the installed tavrio-cli --version, the installed demo
#   import (the examples of /usr/share/doc/tavrio/examples into a temporary database, by the
#   program and by tavrio-cli), then apt-get remove tavrio.
# TAVRIO_DEB=FILE checks that package instead of making one. scripts/setup.sh installs the tools
# it needs.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

if [ -n "${TAVRIO_DEB:-}" ]; then
    deb=$TAVRIO_DEB
else
    rm -f "$build"/tavrio_*.deb
    cmake --build "$build" --target package
    deb=$(ls "$build"/tavrio_*.deb)
fi
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "== lintian"
lintian --fail-on error --info "$deb"

work=$(mktemp -d /tmp/tavrio-package-XXXXXX)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y tavrio >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== appstreamcli validate, desktop-file-validate"
dpkg-deb --extract "$deb" "$work/root"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$work/root/usr/share/applications/tavrio.desktop"
for page in tavrio tavrio-cli; do
    # man -l renders the page; its warnings (-ww) fail the check.
    MANWIDTH=80 man -l -ww "$work/root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err" >/dev/null
    if [ -s "$work/man.err" ]; then
        cat "$work/man.err" >&2
        exit 1
    fi
done

echo "== apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$(realpath "$deb")"
installed=1
for file in /usr/bin/tavrio /usr/bin/tavrio-cli /usr/share/tavrio/help/index.html \
        /usr/share/applications/tavrio.desktop /usr/share/icons/hicolor/scalable/apps/tavrio.svg \
        /usr/share/man/man1/tavrio.1.gz /usr/share/man/man1/tavrio-cli.1.gz \
        /usr/share/bash-completion/completions/tavrio-cli /usr/share/doc/tavrio/copyright \
        /usr/share/doc/tavrio/examples/demo.xls /usr/share/doc/tavrio/examples/demo.xlf; do
    test -e "$file" || { echo "package-check: $file is not installed" >&2; exit 1; }
done
# The help window looks in the program's folder and then in ../share/tavrio/help beside it.
test -f "$(dirname "$(readlink -f /usr/bin/tavrio)")/../share/tavrio/help/index.html"
bash -c '. /usr/share/bash-completion/completions/tavrio-cli && complete -p tavrio-cli'

echo "== installed tavrio-cli --version"
tavrio-cli --version

echo "== installed demo import"
examples=/usr/share/doc/tavrio/examples
table=$(cat "$examples/demo-table.sql")
for runner in program cli; do
    db="$work/$runner.mdb"
    tavrio-cli create --database "$db"
    tavrio-cli query --database "$db" "$table" >/dev/null
    status=0
    if [ "$runner" = program ]; then
        tavrio "database=$db" "session=$examples/demo.xlf" "logfile=$work/$runner.log" || status=$?
    else
        tavrio-cli run --database "$db" --session "$examples/demo.xlf" --log "$work/$runner.log" \
            || status=$?
    fi
    rows=$(tavrio-cli query --database "$db" "select count(*) as n from [People]" | tail -n 1)
    echo "$runner: exit code $status, $rows rows in People"
    # Every row of the demo workbook's People sheet lands.
    if [ "$status" != 0 ] || [ "$rows" != 5 ]; then
        cat "$work/$runner.log" >&2 || true
        exit 1
    fi
done

echo "== apt-get remove tavrio"
DEBIAN_FRONTEND=noninteractive apt-get remove -y tavrio
installed=0
test ! -e /usr/bin/tavrio-cli
echo "package-check: OK"
