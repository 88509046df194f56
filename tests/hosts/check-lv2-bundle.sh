#!/usr/bin/env bash
# Checks the built LV2 bundle with Debian's lv2info and lv2_validate: the manifest names our URI, and lv2info
# lists the plug-in under it with its name, class, maintainer and ports, a control port for each of
# the thirteen parameters among them.
set -euo pipefail
bundle=$(realpath "$1")
uri=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/$(basename "$bundle")"
# LV2's core vocabulary (lv2-dev, which liblilv-dev brings): it names the plug-in classes.
ln -s /usr/lib/lv2/core.lv2 "$work/lv2/"

grep -q "<$uri>" "$bundle/manifest.ttl" || { echo "manifest.ttl does not name $uri"; exit 1; }

LV2_PATH="$work/lv2" lv2info "$uri" > "$work/info.txt"
cat "$work/info.txt"

fail() { echo "lv2info: $1"; exit 1; }
grep -q "^$uri" "$work/info.txt" || fail "URI not listed"
grep -q "Name: *TEV-R v1.1" "$work/info.txt" || fail "name missing"
grep -q "Class: *Distortion Plugin" "$work/info.txt" || fail "not filed as a distortion plug-in"
grep -q "Author: *OMBRIVEL \[audio\]" "$work/info.txt" || fail "no maintainer"
grep -q "Author Homepage: *https://ombrivel.audio" "$work/info.txt" || fail "no maintainer homepage"
[ "$(grep -c 'lv2core#AudioPort' "$work/info.txt")" -eq 4 ] || fail "expected 2 audio inputs and 2 audio outputs"
grep -q "Symbol: *latency" "$work/info.txt" || fail "no latency port"

# Every parameter is a control input port whose symbol is the parameter's ID.
for symbol in gain mode bass mid treble presence bright tsXgain master outVol hq renderHQ legacyTone; do
    grep -q "Symbol: *$symbol\$" "$work/info.txt" || fail "no control port $symbol"
done
[ "$(grep -c 'lv2core#ControlPort' "$work/info.txt")" -eq 16 ] || fail "expected 16 control ports: 13 parameters, free-wheeling, enabled, latency"

# LV2's own validator (lv2-dev's lv2_validate, on sordi's sord_validate) checks every file of the
# bundle against the LV2 vocabularies installed with it.
lv2_validate "$bundle"/*.ttl > "$work/validate.txt" 2>&1 || { cat "$work/validate.txt"; echo "lv2_validate finds errors"; exit 1; }
tail -1 "$work/validate.txt"
echo "lv2info lists $uri with its ports"
