#!/usr/bin/env bash
# Runs every test: the formatting check, the unit, host and tool tests through ctest, then the
# race test under ThreadSanitizer, the suite under AddressSanitizer and UndefinedBehaviorSanitizer with
# the state fuzzer, and the renderer's fuzz target; each sanitized build in its own tree.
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

# The fuzz targets, briefly (make fuzz runs them for as long as asked).
"$root/scripts/run-fuzz.sh" tevr_fuzz_render "${FUZZ_RENDER_SECONDS:-60}"
