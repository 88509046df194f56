#!/usr/bin/env bash
# Runs every test: the formatting check, the unit, host and tool tests through ctest, then the
# race test under ThreadSanitizer and the suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# each in its own build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/check-format.sh"

ctest --test-dir "$build_dir" --output-on-failure --timeout 900

if [ -x "$root/scripts/run-tsan.sh" ]; then
    "$root/scripts/run-tsan.sh"
fi

if [ -x "$root/scripts/run-sanitize.sh" ]; then
    "$root/scripts/run-sanitize.sh"
fi
