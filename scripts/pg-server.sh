#!/bin/sh
# A throw-away PostgreSQL 15 server for tests and benchmarks. Never for real data: fsync,
# full-page writes and synchronous commit are off.
#
#   pg-server.sh start DIR [PID]
#                            initialises a cluster in DIR (made if missing, must be empty), starts
#                            it with its Unix socket in DIR and on a free TCP port of 127.0.0.1,
#                            and prints its URI: postgresql://tavrio@127.0.0.1:PORT/tavrio
#                            With PID, the server also stops by itself, and DIR goes, once
#                            the process PID has ended (a test program that crashed).
#   pg-server.sh stop DIR    stops that server and removes DIR
#
# Accounts: the superuser "tavrio" logs on without a password (trust, socket and 127.0.0.1 only).
# The role "tavrio_login" needs its password over TCP; the password is random and kept in
# DIR/login.password (mode 600), so tests can try the right and a wrong one.
#
# PostgreSQL refuses to run as root. Run as root, the server runs as the account in
# TAVRIO_PG_USER, else "postgres" when it exists, else "nobody"; DIR is handed to that account,
# so every folder above DIR must be open to it (a folder under /tmp is).
set -eu

bin=${TAVRIO_PG_BIN:-/usr/lib/postgresql/15/bin}

fail() {
    echo "pg-server.sh: $*" >&2
    exit 1
}

usage() {
    fail "usage: pg-server.sh start DIR [PID] | stop DIR"
}

# Runs a command as the server's account.
as_server() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u "$server_user" -- "$@"
    else
        "$@"
    fi
}

pick_server_user() {
    if [ "$(id -u)" != 0 ]; then
        server_user=$(id -un)
    elif [ -n "${TAVRIO_PG_USER:-}" ]; then
        server_user=$TAVRIO_PG_USER
    elif getent passwd postgres >/dev/null; then
        server_user=postgres
    else
        server_user=nobody
    fi
    getent passwd "$server_user" >/dev/null || fail "no account \"$server_user\" to run the server"
}

random_number() {
    od -An -N4 -tu4 /dev/urandom | tr -d ' \n'
}

start() {
    dir=$1
    [ -x "$bin/initdb" ] || fail "PostgreSQL 15 is not installed ($bin/initdb is missing)"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [ -z "$(ls -A "$dir")" ] || fail "$dir is not empty"
    pick_server_user
    if [ "$(id -u)" = 0 ]; then
        chown "$server_user" "$dir"
    fi
    chmod 700 "$dir"
    as_server test -w "$dir" || fail "the account \"$server_user\" cannot write $dir (are the folders above it open to it?)"

    password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    (umask 077 && printf '%s\n' "$password" >"$dir/login.password")
    if [ "$(id -u)" = 0 ]; then
        chown "$server_user" "$dir/login.password"
    fi

    as_server "$bin/initdb" -D "$dir/data" -U tavrio --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; fail "initdb failed in $dir"; }

    as_server sh -c "cat >>'$dir/data/postgresql.conf'" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
full_page_writes = off
synchronous_commit = off
max_connections = 40
shared_buffers = 32MB
password_encryption = scram-sha-256
EOF
    as_server sh -c "cat >'$dir/data/pg_hba.conf'" <<EOF
local all all trust
host all tavrio_login 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
EOF

    # A port that is free now may be taken before the server binds it: try others until one
    # starts.
    tries=0
    while :; do
        port=$((20000 + $(random_number) % 40000))
        if as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-p $port" start >/dev/null 2>&1; then
            break
        fi
        tries=$((tries + 1))
        if [ "$tries" -ge 20 ] || ! grep -q "could not bind\|Address already in use" \
            "$dir/server.log" 2>/dev/null; then
            cat "$dir/server.log" >&2 2>/dev/null || true
            fail "the server in $dir did not start"
        fi
    done
    echo "$port" >"$dir/port"

    # The password goes in on standard input, never on a command line.
    as_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U tavrio -d postgres \
        >/dev/null <<EOF
CREATE DATABASE tavrio;
CREATE ROLE tavrio_login LOGIN PASSWORD '$password';
GRANT ALL ON DATABASE tavrio TO tavrio_login;
EOF
    as_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U tavrio -d tavrio \
        >/dev/null <<EOF
GRANT ALL ON SCHEMA public TO tavrio_login;
EOF
    if [ -n "$watch" ]; then
        # Detached from our output, so whoever reads it sees its end at once.
        script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
        nohup sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; sh "$2" stop "$3"' \
            pg-server-watch "$watch" "$script" "$dir" </dev/null >/dev/null 2>&1 &
    fi
    echo "postgresql://tavrio@127.0.0.1:$port/tavrio"
}

stop() {
    dir=$1
    [ -d "$dir" ] || exit 0
    if [ -f "$dir/data/postmaster.pid" ]; then
        pick_server_user
        if [ "$(id -u)" = 0 ]; then
            server_user=$(stat -c %U "$dir/data")
        fi
        as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}

watch=""
case $# in
2) ;;
3) [ "$1" = start ] && [ "$3" -gt 0 ] 2>/dev/null || usage; watch=$3 ;;
*) usage ;;
esac
case $1 in
start) start "$2" ;;
stop) stop "$2" ;;
*) usage ;;
esac
