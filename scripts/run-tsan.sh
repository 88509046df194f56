#!/usr/bin/env bash
# Builds the race test with ThreadSanitizer in its own tree (clang, only that target: the shared
# code and the test, none of the plug-in wrappers) and runs it. Any report stops the run and fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TSAN_BUILD_DIR:-$root/build-tsan}
target=tevr_race_tests

# Optimised with line tables, so that a report names the lines. Building only the test's target
# leaves the plug-in wrappers out.
cmake_args=(
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
    -DTEVR_BUILD_TESTS=ON
)

# Configured every time: an existing tree may predate test folders added since.
mkdir -p "$build_dir"
( flock 9; cmake -S "$root" -B "$build_dir" "${cmake_args[@]}" >/dev/null ) 9>"$build_dir/.build.lock"

BUILD_DIR="$build_dir" "$root/scripts/build.sh" "$target"

suppressions="$root/tests/realtime/tsan-suppressions.txt"
options="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
if [ -f "$suppressions" ]; then
    options="$options suppressions=$suppressions"
fi

# Without address-space randomisation: clang 14's sanitizer runtime cannot map its shadow memory
# on kernels with a high randomisation entropy.
TSAN_OPTIONS="$options" setarch "$(uname -m)" -R "$build_dir/tests/realtime/$target"
echo "ThreadSanitizer: no report"
