#!/usr/bin/env bash
# make arm64: cross-builds in build-arm64/ the Linux aarch64 (Debian 12 arm64) LV2 with its
# presets, VST3 with its preset files, Standalone, tevr-render and Python module, and the host
# that the aarch64 tests run under qemu, with Debian's cross toolchain and :arm64 packages.
# Targets given as arguments replace the default list.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${ARM64_BUILD_DIR:-$root/build-arm64}
jobs=${JOBS:-$(nproc)}

# One line naming any missing package and how to install it; nothing is configured without them.
"$root/scripts/install-deps.sh" --arm64 --check

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}

mkdir -p "$build_dir"
exec 9>"$build_dir/.build.lock"
flock 9

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DTEVR_BUILD_BENCH=ON ${CMAKE_ARGS:-}
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(TEVR_LV2 TEVR_VST3 TEVR_VST3_Presets TEVR_Standalone tevr-render tevr_python tevr_arm64_host tevr_arm64_python
        tevr-bench-ir)
fi

arguments=()
for target in "${targets[@]}"; do
    arguments+=(--target "$target")
done
cmake --build "$build_dir" -j "$jobs" "${arguments[@]}"
