#!/usr/bin/env bash
# The sound takes nothing from the system's maths: the renderer's demo phrase at 1x, HQ and render
# HQ gives the same bytes with glibc's processor variants as the machine has them, with the
# baseline ones forced, and with every result of the system's libm moved by one step (a maths
# function called by its C name anywhere on the sound's path would move the sound).
# Usage: sound-test.sh <tevr-render> <GLIBC_TUNABLES value forcing the baseline variants>
#                      <nudged libm to preload> <work folder>
set -euo pipefail

render=$1 tunables=$2 nudged=$3 work=$4
rm -rf "$work"
mkdir -p "$work"

"$render" -o "$work/demo" >/dev/null
input="$work/demo/demo-dry.wav"

# Float samples from a 4-byte aligned data chunk: the differing 4-byte words.
differing() {
    { cmp -l "$1" "$2" || true; } | awk '{ print int(($1 - 1) / 4) }' | uniq | wc -l
}

status=0
for quality in "1x hq=off renderHQ=off" "HQ hq=on renderHQ=off" "render-HQ hq=off renderHQ=on"; do
    read -r name hq render_hq <<<"$quality"
    settings=(--format float32 --set "$hq" --set "$render_hq" --set gain=7.3 --set master=2.2 --set bass=3.1)
    "$render" "$input" -o "$work/$name-default.wav" "${settings[@]}" >/dev/null
    GLIBC_TUNABLES=$tunables "$render" "$input" -o "$work/$name-baseline.wav" "${settings[@]}" >/dev/null
    LD_PRELOAD=$nudged "$render" "$input" -o "$work/$name-nudged.wav" "${settings[@]}" >/dev/null
    baseline=$(differing "$work/$name-default.wav" "$work/$name-baseline.wav")
    nudged_count=$(differing "$work/$name-default.wav" "$work/$name-nudged.wav")
    echo "$name: samples that differ from the default run: $baseline with the baseline variants, $nudged_count with the system's libm nudged"
    [ "$baseline" -eq 0 ] && [ "$nudged_count" -eq 0 ] || status=1
done

exit $status
