#!/usr/bin/env bash
# Checks the built LV2 bundle with Debian's lv2info: the manifest names our URI, and lv2info
# lists the plug-in under it with its name and ports, a control port for each of the thirteen
# parameters among them.
set -euo pipefail
bundle=$(realpath "$1")
uri=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/$(basename "$bundle")"

grep -q "<$uri>" "$bundle/manifest.ttl" || { echo "manifest.ttl does not name $uri"; exit 1; }

LV2_PATH="$work/lv2" lv2info "$uri" > "$work/info.txt"
cat "$work/info.txt"

fail() { echo "lv2info: $1"; exit 1; }
grep -q "^$uri" "$work/info.txt" || fail "URI not listed"
grep -q "Name: *TEV-R v1.1" "$work/info.txt" || fail "name missing"
[ "$(grep -c 'lv2core#AudioPort' "$work/info.txt")" -eq 4 ] || fail "expected 2 audio inputs and 2 audio outputs"
grep -q "Symbol: *latency" "$work/info.txt" || fail "no latency port"

# Every parameter is a control input port whose symbol is the parameter's ID.
for symbol in gain mode bass mid treble presence bright tsXgain master outVol hq renderHQ legacyTone; do
    grep -q "Symbol: *$symbol\$" "$work/info.txt" || fail "no control port $symbol"
done
[ "$(grep -c 'lv2core#ControlPort' "$work/info.txt")" -eq 16 ] || fail "expected 16 control ports: 13 parameters, free-wheeling, enabled, latency"
echo "lv2info lists $uri with its ports"
