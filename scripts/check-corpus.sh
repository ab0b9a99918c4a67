#!/bin/bash
# Reads every workbook of a corpus with `tavrio-cli dump --all-sheets` and sorts the outcomes:
#
#   read OK        exit status 0
#   clear error    exit status 1 with a message on standard error that names the file
#   out of memory  the memory limit was hit (the message says "out of memory" or bad_alloc)
#   crash          ended by a signal (SIGSEGV, SIGABRT, ...)
#   timeout        still running after the time limit
#   unclear        anything else: another exit status, no message, a message that does not
#                  name the file, or a library's internal message instead of one a user can act on
#
# Usage: scripts/check-corpus.sh [--cli PATH] [--timeout SECONDS] [--memory MB] [--report FILE]
#                                [CORPUS]
# CORPUS defaults to ../shared/corpus beside the repository; its xls/ and xlsx/ folders are read.
# Each file runs alone with the time limit (default 30 s) and a virtual-memory limit (ulimit -v,
# default 1024 MB; 0 for none, which AddressSanitizer builds need). The tool defaults to
# build/tools/tavrio-cli, built first when it is missing. Every file's outcome goes to the
# report (default build/check-corpus.tsv): outcome, exit status, file, first message line.
#
# Prints the counts by outcome and how often each message came (numbers shown as N), then the
# files that crashed, timed out, ran out of memory or failed unclearly. Exits 1 when there is
# any such file, 2 when it cannot run, else 0.
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
cli=""
time_limit=30
memory_mb=1024
report=""
corpus=""

usage() {
    sed -n '2,/^set -u/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
}

while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=${2:?--cli needs a path}; shift 2 ;;
        --timeout) time_limit=${2:?--timeout needs seconds}; shift 2 ;;
        --memory) memory_mb=${2:?--memory needs megabytes}; shift 2 ;;
        --report) report=${2:?--report needs a file}; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        --) shift; break ;;
        -*) echo "check-corpus: unknown option $1" >&2; exit 2 ;;
        *) corpus=$1; shift ;;
    esac
done
if [ $# -gt 0 ]; then corpus=$1; fi
corpus=${corpus:-$repo/../shared/corpus}
case "$time_limit$memory_mb" in
    *[!0-9]*) echo "check-corpus: --timeout and --memory take whole numbers" >&2; exit 2 ;;
esac

if [ ! -d "$corpus" ]; then
    echo "check-corpus: no corpus folder at $corpus" >&2
    exit 2
fi
corpus=$(cd "$corpus" && pwd)

if [ -z "$cli" ]; then
    cli=$repo/build/tools/tavrio-cli
    if [ ! -x "$cli" ]; then
        echo "check-corpus: building tavrio-cli" >&2
        { cmake -S "$repo" -B "$repo/build" -G Ninja -DTAVRIO_BENCH=OFF >/dev/null &&
            cmake --build "$repo/build" --target tavrio-cli >/dev/null; } || {
            echo "check-corpus: cannot build tavrio-cli" >&2
            exit 2
        }
    fi
fi
if [ ! -x "$cli" ]; then
    echo "check-corpus: $cli is not an executable" >&2
    exit 2
fi
report=${report:-$repo/build/check-corpus.tsv}
mkdir -p "$(dirname "$report")"
: >"$report" || exit 2

err_file=$(mktemp)
trap 'rm -f "$err_file"' EXIT

declare -A count=()
declare -A messages=()
problems=()
total=0

# One file: sets outcome, status and message.
run_one() {
    local file=$1
    # The outer braces keep the shell's own report of a crashed child off the terminal.
    {
        (
            if [ "$memory_mb" -gt 0 ]; then ulimit -v $((memory_mb * 1024)); fi
            LC_ALL=C exec timeout --kill-after=5 "$time_limit" "$cli" dump --all-sheets "$file"
        ) >/dev/null 2>"$err_file"
    } 2>/dev/null
    status=$?
    # The command's last report, else the first line it wrote (a back end may show a notice
    # before the command reports the failure).
    message=$(grep '^tavrio-cli dump: ' "$err_file" | tail -n 1)
    if [ -z "$message" ]; then
        message=$(grep -v '^[[:space:]]*$' "$err_file" | head -n 1)
    fi
    message=${message#tavrio-cli dump: }
    if [ "$status" -eq 0 ]; then
        outcome="read OK"
    elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        outcome="timeout"
        message="no answer within ${time_limit}s"
    elif [ "$status" -gt 128 ]; then
        outcome="crash"
        message="SIG$(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))${message:+: $message}"
    elif grep -qE 'bad_alloc|out of memory' "$err_file"; then
        outcome="out of memory"
    elif [ "$status" -eq 1 ] && [ -n "$message" ] &&
        grep -qF -- "$(basename "$file")" "$err_file" &&
        ! grep -qE 'std::|_M_[a-z_]+|vector::|basic_string|out_of_range|length_error' "$err_file"; then
        outcome="clear error"
    else
        outcome="unclear"
    fi
}

for folder in xls xlsx; do
    [ -d "$corpus/$folder" ] || continue
    while IFS= read -r -d '' file; do
        total=$((total + 1))
        run_one "$file"
        count[$outcome]=$((${count[$outcome]:-0} + 1))
        relative=${file#"$corpus"/}
        printf '%s\t%s\t%s\t%s\n' "$outcome" "$status" "$relative" "$message" >>"$report"
        if [ "$outcome" != "read OK" ]; then
            # The message with the file's name and numbers taken out, so like failures group.
            key=${message//"$file"/FILE}
            key=${key//"$(basename "$file")"/FILE}
            key=$(printf '%s' "$key" |
                sed -E 's/, [0-9A-F]{4} Offs: [0-9A-F]{8}/, X Offs: X/; s/[0-9]+/N/g' |
                cut -c1-160)
            messages["$outcome: $key"]=$((${messages["$outcome: $key"]:-0} + 1))
        fi
        case "$outcome" in
            "read OK" | "clear error") ;;
            *) problems+=("$outcome: $relative${message:+ ($message)}") ;;
        esac
    done < <(find "$corpus/$folder" -maxdepth 1 -type f -print0 | sort -z)
done

echo "Corpus $corpus: $total files (time limit ${time_limit}s, memory limit ${memory_mb} MB)"
for outcome in "read OK" "clear error" "out of memory" "crash" "timeout" "unclear"; do
    printf '  %-14s %5d\n' "$outcome" "${count[$outcome]:-0}"
done
if [ ${#messages[@]} -gt 0 ]; then
    echo "Messages:"
    for key in "${!messages[@]}"; do
        printf '%6d  %s\n' "${messages[$key]}" "$key"
    done | sort -k1,1nr -k2
fi
echo "Report: $report"
if [ ${#problems[@]} -gt 0 ]; then
    echo "Files that crashed, timed out, ran out of memory or failed unclearly:"
    printf '  %s\n' "${problems[@]}"
    exit 1
fi
exit 0
