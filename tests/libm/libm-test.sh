#!/usr/bin/env bash
# tevr_libm's results on this machine, with glibc's processor variants as the machine has them and
# with the baseline ones forced: the same hashes both times, and each function equal to the
# system's baseline (SSE2) variant for every argument.
# Usage: libm-test.sh <tevr_libm_check> <GLIBC_TUNABLES value forcing the baseline variants>
set -euo pipefail

check=$1 tunables=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "libm-test: $*" >&2
    exit 1
}

"$check" hashes >"$work/default"
GLIBC_TUNABLES=$tunables "$check" hashes >"$work/baseline"
diff "$work/default" "$work/baseline" ||
    fail "tevr_libm's results move with the processor's features (lines above: < default, > baseline)"
echo "the same hashes with and without GLIBC_TUNABLES=$tunables for: $(cut -d' ' -f1 "$work/default" | tr '\n' ' ')"

GLIBC_TUNABLES=$tunables "$check" compare ||
    fail "tevr_libm differs from the system's libm on its baseline variants (counts above)"

# For the record: what the system's libm does on this processor's own variants.
echo "against the system's libm with this processor's variants:"
"$check" compare || true
