#!/usr/bin/env bash
# Builds the benchmarks (the bench preset, build-bench/) and runs the timed ones: realtime factors
# for every host rate, block size and quality, and the cost of digital silence against a played signal.
#
#   scripts/bench.sh [benchmark options]      e.g. --benchmark_filter=defaults/rate:48000
#   scripts/bench.sh --build-only <targets>   only build (used by bench-ir.sh)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# The bench preset's tree: Release without the packages' hardening, so the figures compare with earlier ones.
build_dir=$root/build-bench

if [ "${1:-}" = "--build-only" ]; then
    shift
    PRESET=bench "$root/scripts/build.sh" "$@"
    echo "$build_dir"
    exit 0
fi

PRESET=bench "$root/scripts/build.sh" tevr-bench >&2

echo "Realtime factor (x_realtime): seconds of audio per second of one core; mono; guitar-like input."
echo "index 0: no oversampling, 1: HQ, 2: render HQ (offline). Measured on $(nproc) core(s)."
"$build_dir/bench/tevr-bench" --benchmark_min_time=0.3 "$@"
