#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from its committed seeds, in a scratch corpus so that the
# seeds stay as committed. Any crash or broken promise fails; the input is kept for replay.
#   run-fuzz-target.sh <target> <seed-dir> <seconds> [libFuzzer options...]
set -euo pipefail

target=$1 seeds=$2 seconds=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
artifacts=${FUZZ_ARTIFACTS:-$PWD/fuzz-artifacts}
mkdir -p "$artifacts"

# Without address-space randomisation: clang 14's sanitizer runtime cannot map its shadow memory on
# kernels with a high randomisation entropy.
status=0
setarch "$(uname -m)" -R "$target" "$work/corpus" "$seeds" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
    >"$work/log" 2>&1 || status=$?

# The progress lines are many; the summary and any report are what matter.
grep -v -E '^#[0-9]+.*(NEW|REDUCE|pulse)' "$work/log" | tail -n 80 || true
exit "$status"
