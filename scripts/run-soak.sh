#!/usr/bin/env bash
# Builds and runs the soak test for SOAK_SECONDS of wall time (default 600 here; make test runs it
# through ctest for its default of 50 s). Prints the length of the run in audio hours.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/build.sh" tevr_soak
SOAK_SECONDS=${SOAK_SECONDS:-600} "$build_dir/tests/soak/tevr_soak"
