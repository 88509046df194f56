#!/usr/bin/env bash
# The packages are reproducible: made twice from the same built tree, they are the same bytes
# (time stamps from the changelog, no build path, no order or time of the run in any file).
# Usage: test-reproducible.sh BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for run in first second; do
    BUILD_DIR=$1 "$root/scripts/package-deb.sh" --output "$work/$run" >/dev/null
done

status=0
for deb in "$work"/first/*.deb; do
    name=$(basename "$deb")
    if cmp -s "$deb" "$work/second/$name"; then
        echo "$name: the same $(stat -c %s "$deb") bytes twice, sha256 $(sha256sum "$deb" | cut -c1-16)..."
    else
        echo "test-reproducible: $name differs between two runs:" >&2
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$work/second/$name") >&2 || true
        status=1
    fi
done
exit $status
