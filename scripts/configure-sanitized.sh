#!/usr/bin/env bash
# Configures the one sanitized tree that the sanitized suite (run-sanitize.sh) and the fuzz
# targets (run-fuzz.sh) share: clang, with AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzers' coverage in every object (TEVR_BUILD_FUZZERS in CMakeLists.txt), so that JUCE is
# compiled under the sanitizers once. Configured every time: an existing tree may predate targets
# added since. Usage: scripts/configure-sanitized.sh <build-dir>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1

mkdir -p "$build_dir"
(
    flock 9
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTEVR_BUILD_TESTS=ON -DTEVR_BUILD_FUZZERS=ON >/dev/null
) 9>"$build_dir/.build.lock"
