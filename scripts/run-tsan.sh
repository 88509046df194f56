#!/usr/bin/env bash
# Builds the race test with ThreadSanitizer in its own tree (clang, only that target, no plug-in
# wrappers) and runs it. Any report stops the run and fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TSAN_BUILD_DIR:-$root/build-tsan}
target=tevr_race_tests

export BUILD_DIR="$build_dir"
export BUILD_TYPE=RelWithDebInfo
export CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
-DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DTEVR_BUILD_PLUGIN_FORMATS=OFF -DTEVR_BUILD_TESTS=ON"

# An existing tree may predate test folders added since: configure again before building.
if [ -f "$build_dir/CMakeCache.txt" ]; then
    ( flock 9; cmake -S "$root" -B "$build_dir" >/dev/null ) 9>"$build_dir/.build.lock"
fi

"$root/scripts/build.sh" "$target"

suppressions="$root/tests/realtime/tsan-suppressions.txt"
options="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
if [ -f "$suppressions" ]; then
    options="$options suppressions=$suppressions"
fi

# Without address-space randomisation: clang 14's sanitizer runtime cannot map its shadow memory
# on kernels with a high randomisation entropy.
TSAN_OPTIONS="$options" setarch "$(uname -m)" -R "$build_dir/tests/realtime/$target"
echo "ThreadSanitizer: no report"
