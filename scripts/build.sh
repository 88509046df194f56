#!/usr/bin/env bash
# Configures and builds the given targets (all when none are given) in BUILD_DIR.
# Builds are serialised with a lock, so parallel callers share one tree and one ccache.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
build_type=${BUILD_TYPE:-Release}
jobs=${JOBS:-$(nproc)}

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}

mkdir -p "$build_dir"
exec 9>"$build_dir/.build.lock"
flock 9

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" ${CMAKE_ARGS:-}
fi

targets=()
for target in "$@"; do
    targets+=(--target "$target")
done

cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
