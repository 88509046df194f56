#!/usr/bin/env bash
# make windows: cross-builds in build-windows/ the Windows x86-64 VST3 with its factory presets,
# the Standalone, and the console host and maths check of the wine tests, with Debian's mingw-w64
# and JUCE.
# The image libraries come from scripts/build-windows-deps.sh; the presets from the native
# build's tevr-presets (built in BUILD_DIR first).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${WINDOWS_BUILD_DIR:-$root/build-windows}
native_build_dir=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
# The Windows tree's CMake refers to the native tree's tool by an absolute path.
case "$native_build_dir" in /*) ;; *) native_build_dir="$PWD/$native_build_dir" ;; esac
juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5

# Every tool the cross build needs, with the Debian package that has it.
need() {
    if [ ! -e "$1" ] && ! command -v "$1" >/dev/null 2>&1; then
        echo "build-windows: $1 not found; install the Debian package $2 (run: make deps)" >&2
        exit 1
    fi
}
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64
need /usr/x86_64-w64-mingw32/lib/libz.a libz-mingw-w64-dev
need "$juce_dir/JUCEConfig.cmake" juce-modules-source
need /usr/lib/x86_64-linux-gnu/juce/juceaide juce-modules-source

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}

"$root/scripts/build-windows-deps.sh" "$build_dir/deps/prefix"
BUILD_DIR="$native_build_dir" "$root/scripts/build.sh" tevr-presets

mkdir -p "$build_dir"
exec 9>"$build_dir/.build.lock"
flock 9

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-x86_64-mingw.cmake" \
        -DTEVR_WINDOWS_PREFIX="$build_dir/deps/prefix" \
        -DJUCE_DIR="$juce_dir" \
        -DTEVR_PRESETS_TOOL="$native_build_dir/tools/presets/tevr-presets"
fi

cmake --build "$build_dir" -j "$jobs" \
    --target TEVR_VST3 --target TEVR_Standalone --target TEVR_VST3_Presets --target tevr_windows_host \
    --target tevr_libm_check
