#!/usr/bin/env bash
# Counts instructions per host sample under callgrind, which unlike a timer gives the same figure
# on a busy machine: 48 kHz, mono, blocks of 256, default settings, X stage off and on, at every
# quality. Each case runs twice with different lengths; the difference of the two
# totals leaves out construction, preparation and the fade-in after construction.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$("$root/scripts/bench.sh" --build-only tevr-bench-ir | tail -n 1)
driver="$build_dir/bench/tevr-bench-ir"

block_size=256
short_run=200
long_run=400

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$driver" "$@" 2>"$work/log" \
        || { cat "$work/log" >&2; exit 1; }
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

printf '%-10s %-7s %s\n' "quality" "X stage" "instructions per host sample"
# The qualities and how each is selected come from the driver itself.
for quality in $("$driver" --qualities); do
    for x_stage in 0 1; do
        short=$(instructions "$quality" "$x_stage" "$short_run")
        long=$(instructions "$quality" "$x_stage" "$long_run")
        per_sample=$(( (long - short) / ((long_run - short_run) * block_size) ))
        printf '%-10s %-7s %d\n' "$quality" "$([ "$x_stage" = 1 ] && echo on || echo off)" "$per_sample"
    done
done
