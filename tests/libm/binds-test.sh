#!/usr/bin/env bash
# Every binary binds tevr_libm's functions inside itself: none imports or exports one of their names
# (where a host's or the machine's library could stand in for them), and the library defines no C
# maths name (sin, pow, ...), which would replace the system's for code that is not the sound's.
# Usage: binds-test.sh <libtevr_libm.a> <binary>...
set -euo pipefail

library=$1
shift

defined=$(nm --defined-only "$library" | awk '$2 ~ /^[A-Z]$/ && $2 != "U" { print $3 }' | sort -u)
names=$(echo "$defined" | grep '^tevr_libm_' || true)
[ -n "$names" ] || { echo "binds-test: $library defines none of tevr_libm's functions" >&2; exit 1; }
others=$(echo "$defined" | grep -v '^tevr_libm_' | grep -v '^__' | tr '\n' ' ' || true)
if [ -n "${others// /}" ]; then
    echo "binds-test: $library defines names other than its own: $others" >&2
    exit 1
fi

status=0
for binary in "$@"; do
    seen=$( (nm -D --undefined-only "$binary" | awk '{ print $2 }'; nm -D --defined-only "$binary" | awk '{ print $3 }') |
        sed 's/@.*//' | sort -u)
    shown=$(comm -12 <(echo "$names") <(echo "$seen") | tr '\n' ' ')
    if [ -n "$shown" ]; then
        echo "binds-test: $binary imports or exports $shown" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "bound inside, neither imported nor exported by $# binaries: $(echo $names)"
exit $status
