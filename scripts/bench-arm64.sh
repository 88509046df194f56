#!/usr/bin/env bash
# Instructions per host sample of the aarch64 build, counted under qemu-user (there is no aarch64
# machine to time): each executed translated block adds its guest instruction count
# (scripts/count-guest-instructions.awk). As make bench-ir does on x86-64: 48 kHz, mono, blocks of
# 256, default settings, each case run twice with different lengths, and the difference of the two
# totals divided by the extra samples, which leaves out start-up and preparation. Inputs: the
# guitar-like signal, silence into an instance that never played, and the decaying tail after a
# second of signal (tevr-bench-ir).
# Usage: bench-arm64.sh [quality ...]   (default: the qualities the driver lists)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ARM64_BUILD_DIR:-$root/build-arm64}
driver=$build_dir/bench/tevr-bench-ir
[ -x "$driver" ] || "$root/scripts/build-arm64.sh" tevr-bench-ir >/dev/null

block_size=256
short_run=${SHORT_RUN:-20}
long_run=${LONG_RUN:-60}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/log"

instructions() {
    awk -f "$root/scripts/count-guest-instructions.awk" "$work/log" >"$work/count" &
    local counter=$!
    qemu-aarch64 -L / -d in_asm,exec,nochain -D "$work/log" "$driver" "$@" || { kill $counter; exit 1; }
    wait $counter
    read -r total unknown <"$work/count"
    [ "$unknown" -eq 0 ] || { echo "bench-arm64: $unknown executions of untranslated blocks" >&2; exit 1; }
    echo "$total"
}

qualities=("$@")
[ ${#qualities[@]} -gt 0 ] || mapfile -t qualities < <(qemu-aarch64 -L / "$driver" --qualities)

printf '%-10s %-8s %s\n' "quality" "input" "instructions per host sample (aarch64)"
for quality in "${qualities[@]}"; do
    for input in signal silence tail; do
        short=$(instructions "$quality" 0 "$short_run" "$input")
        long=$(instructions "$quality" 0 "$long_run" "$input")
        printf '%-10s %-8s %d\n' "$quality" "$input" $(((long - short) / ((long_run - short_run) * block_size)))
    done
done
