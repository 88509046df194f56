#!/usr/bin/env bash
# The sound does not move with the processor's features: the renderer's demo phrase at 1x, HQ and
# render HQ gives the same bytes with glibc's processor variants as the machine has them and with
# the baseline ones forced.
# Usage: sound-test.sh <tevr-render> <GLIBC_TUNABLES value forcing the baseline variants> <work folder>
set -euo pipefail

render=$1 tunables=$2 work=$3
rm -rf "$work"
mkdir -p "$work"

"$render" -o "$work/demo" >/dev/null
input="$work/demo/demo-dry.wav"

status=0
for quality in "1x hq=off renderHQ=off" "HQ hq=on renderHQ=off" "render-HQ hq=off renderHQ=on"; do
    read -r name hq render_hq <<<"$quality"
    settings=(--format float32 --set "$hq" --set "$render_hq")
    "$render" "$input" -o "$work/$name-default.wav" "${settings[@]}" >/dev/null
    GLIBC_TUNABLES=$tunables "$render" "$input" -o "$work/$name-baseline.wav" "${settings[@]}" >/dev/null
    # Float samples from a 4-byte aligned data chunk: count the differing 4-byte words.
    differing=$({ cmp -l "$work/$name-default.wav" "$work/$name-baseline.wav" || true; } |
        awk '{ print int(($1 - 1) / 4) }' | uniq | wc -l)
    echo "$name: $differing samples differ between the machine's glibc variants and the baseline ones"
    [ "$differing" -eq 0 ] || status=1
done

exit $status
