#!/usr/bin/env bash
# Builds the given targets (the preset's when none are given) of one tree of CMakePresets.json
# (PRESET, default release), configured from its preset first so that a tree follows changes to
# it. BUILD_DIR puts the tree elsewhere. Builds of a tree are serialised with a lock, so parallel
# callers share one tree and one ccache. Usage: [PRESET=NAME] [BUILD_DIR=DIR] build.sh [TARGET...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=${PRESET:-release}
jobs=${JOBS:-$(nproc)}

configure=(cmake --preset "$preset" -S "$root")
build=(cmake --build --preset "$preset")
lock=$root/.build-$preset.lock
if [ -n "${BUILD_DIR:-}" ]; then
    build_dir=$(realpath -m "$BUILD_DIR")
    configure+=(-B "$build_dir")
    build=(cmake --build "$build_dir")
    mkdir -p "$build_dir"
    lock=$build_dir/.build.lock
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done

cd "$root"
exec 9>"$lock"
flock 9
log=${lock%.lock}.configure.log
"${configure[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
"${build[@]}" -j "$jobs" "${targets[@]}"
