#!/usr/bin/env bash
# Checks the built LV2 bundle with Debian's lv2info: the manifest names our URI, and lv2info
# lists the plug-in under it with its name, audio ports and control ports.
set -euo pipefail
bundle=$1
uri=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$bundle" "$work/$(basename "$bundle")"

grep -q "<$uri>" "$bundle/manifest.ttl" || { echo "manifest.ttl does not name $uri"; exit 1; }

LV2_PATH="$work" lv2info "$uri" > "$work/info.txt"
cat "$work/info.txt"

fail() { echo "lv2info: $1"; exit 1; }
grep -q "^$uri" "$work/info.txt" || fail "URI not listed"
grep -q "Name: *TEV-R v1.1" "$work/info.txt" || fail "name missing"
[ "$(grep -c 'lv2:AudioPort' "$work/info.txt")" -ge 4 ] || fail "expected 2 audio inputs and 2 audio outputs"
for name in Gain Mode Bass Mid Treble Presence Bright "X Gain" Master "Output Volume" HQ "Render HQ" "Use Legacy Tone Controls"; do
    grep -q "Name: *$name\$" "$work/info.txt" || fail "control port $name missing"
done
echo "lv2info lists $uri with its ports"
