#!/usr/bin/env bash
# Instructions per host sample of the aarch64 build, counted under qemu-user (there is no aarch64
# machine here to time) by a TCG plug-in of ours (bench/qemu/InstructionCountPlugin.c, built here
# with the native compiler: qemu loads it). As make bench-ir does on x86-64: 48 kHz, mono, blocks
# of 256, default settings, each case run twice with different lengths, and the difference of the
# two totals divided by the extra samples, which leaves out start-up and preparation. Inputs: the
# guitar-like signal, silence into an instance that never played, and the decaying tail after a
# second of signal (tevr-bench-ir): for the tail, the first 200 blocks after the signal stops
# (the runs differ only there, the second of signal before them being the same in both).
# Usage: bench-arm64.sh [quality ...]   (default: the qualities the driver lists)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ARM64_BUILD_DIR:-$root/build-arm64}
driver=$build_dir/bench/tevr-bench-ir
[ -x "$driver" ] || PRESET=arm64 "$root/scripts/build.sh" tevr-bench-ir >/dev/null

block_size=256
short_run=${SHORT_RUN:-200}
long_run=${LONG_RUN:-400}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/count.so" "$root/bench/qemu/InstructionCountPlugin.c"

instructions() {
    qemu-aarch64 -L / -plugin "$work/count.so" "$driver" "$@" 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
    sed -n 's/^instructions \([0-9]*\)$/\1/p' "$work/log"
}

qualities=("$@")
[ ${#qualities[@]} -gt 0 ] || mapfile -t qualities < <(qemu-aarch64 -L / "$driver" --qualities)

printf '%-10s %-8s %s\n' "quality" "input" "instructions per host sample (aarch64)"
for quality in "${qualities[@]}"; do
    for input in signal silence tail; do
        first=$short_run last=$long_run
        [ "$input" != tail ] || first=0 last=$((long_run - short_run))
        short=$(instructions "$quality" 0 "$first" "$input")
        long=$(instructions "$quality" 0 "$last" "$input")
        printf '%-10s %-8s %d\n' "$quality" "$input" $(((long - short) / ((last - first) * block_size)))
    done
done
