#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the timed ones: realtime factors for every host rate,
# block size and quality, and the cost of digital silence against a played signal.
#
#   scripts/bench.sh [benchmark options]      e.g. --benchmark_filter=defaults/rate:48000
#   scripts/bench.sh --build-only <targets>   only build (used by bench-ir.sh)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

# Timing needs an optimised build: a tree configured otherwise gets a Release sibling.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build_dir/CMakeCache.txt"; then
    build_dir="$build_dir-bench"
fi

# The benchmark targets are optional in the shared tree; switch them on under the build lock.
mkdir -p "$build_dir"
(
    flock 9
    if ! grep -q '^TEVR_BUILD_BENCH:BOOL=ON$' "$build_dir/CMakeCache.txt" 2>/dev/null; then
        cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTEVR_BUILD_BENCH=ON >/dev/null
    fi
) 9>"$build_dir/.build.lock"

if [ "${1:-}" = "--build-only" ]; then
    shift
    BUILD_DIR="$build_dir" "$root/scripts/build.sh" "$@"
    echo "$build_dir"
    exit 0
fi

BUILD_DIR="$build_dir" "$root/scripts/build.sh" tevr-bench >&2

echo "Realtime factor (x_realtime): seconds of audio per second of one core; mono; guitar-like input."
echo "index 0: no oversampling, 1: HQ, 2: render HQ (offline). Measured on $(nproc) core(s)."
"$build_dir/bench/tevr-bench" --benchmark_min_time=0.3 "$@"
