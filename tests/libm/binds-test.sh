#!/usr/bin/env bash
# Every binary binds tevr_libm's functions inside itself: none imports one of their C names from
# the system's libm (where a host's or the machine's libm would win) and none exports one.
# Usage: binds-test.sh <libtevr_libm.a> <binary>...
set -euo pipefail

library=$1
shift

names=$(nm --defined-only "$library" | awk '$2 == "T" && $3 !~ /^tevr_libm_/ { print $3 }' | sort -u)
[ -n "$names" ] || { echo "binds-test: $library defines none of the C names" >&2; exit 1; }

status=0
for binary in "$@"; do
    imported=$(nm -D --undefined-only "$binary" | awk '{ sub(/@.*/, "", $2); print $2 }' | sort -u)
    exported=$(nm -D --defined-only "$binary" | awk '{ sub(/@.*/, "", $3); print $3 }' | sort -u)
    taken=$(comm -12 <(echo "$names") <(echo "$imported") | tr '\n' ' ')
    shown=$( (comm -12 <(echo "$names") <(echo "$exported"); echo "$exported" | grep '^tevr_libm_' || true) | tr '\n' ' ')
    if [ -n "$taken" ]; then
        echo "binds-test: $binary imports $taken from the system instead of binding tevr_libm's" >&2
        status=1
    fi
    if [ -n "$shown" ]; then
        echo "binds-test: $binary exports $shown" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "bound inside, neither imported nor exported by $# binaries: $(echo $names)"
exit $status
