#!/usr/bin/env bash
# tevr-presets writes every Turtle file of the LV2 bundle by itself: given a folder holding only
# the plug-in's binary (and a stale .ttl), it writes the built bundle's files byte for byte and
# nothing else; given a folder without a binary, it fails in one line and writes nothing.
# usage: check-lv2-turtle.sh TEVR_PRESETS BUNDLE
set -euo pipefail
tool=$1
bundle=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/bare" "$work/empty"

binary=$(cd "$bundle" && ls -- *.so)
: > "$work/bare/$binary"
echo "stale" > "$work/bare/old.ttl"
"$tool" lv2 "$work/bare"

expected=$(cd "$bundle" && ls -- *.ttl)
written=$(cd "$work/bare" && ls -- *.ttl)
[ "$written" = "$expected" ] || { printf 'written:\n%s\nthe bundle has:\n%s\n' "$written" "$expected"; exit 1; }
for file in $expected; do
    cmp "$bundle/$file" "$work/bare/$file" || { diff "$bundle/$file" "$work/bare/$file" | head -20; exit 1; }
done

if "$tool" lv2 "$work/empty" 2> "$work/error.txt"; then
    echo "a folder without a plug-in binary was taken for a bundle"
    exit 1
fi
[ "$(wc -l < "$work/error.txt")" -eq 1 ] || { cat "$work/error.txt"; echo "expected one line of error"; exit 1; }
[ -z "$(ls -A "$work/empty")" ] || { ls "$work/empty"; echo "a failed run wrote files"; exit 1; }
echo "tevr-presets writes the bundle's $(echo "$expected" | wc -l) Turtle files: $(echo $expected)"
