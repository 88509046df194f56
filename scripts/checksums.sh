#!/usr/bin/env bash
# Writes DIR/SHA256SUMS over every package in DIR (*.deb, *.exe) and checks it: a checksum file
# that does not verify fails. Written under a temporary name and renamed, like the packages.
# Usage: checksums.sh DIR
set -euo pipefail

dir=${1:?usage: checksums.sh DIR}
[ -d "$dir" ] || { echo "checksums: $dir: no such folder (make package builds the packages into it)" >&2; exit 1; }
cd "$dir"
mapfile -t packages < <(find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.exe' \) -printf '%f\n' | LC_ALL=C sort)
[ ${#packages[@]} -gt 0 ] || { echo "checksums: $dir holds no package" >&2; exit 1; }

trap 'rm -f .SHA256SUMS.partial' EXIT
sha256sum -- "${packages[@]}" >.SHA256SUMS.partial
sha256sum --check --quiet .SHA256SUMS.partial || { echo "checksums: $dir/SHA256SUMS does not verify" >&2; exit 1; }
mv .SHA256SUMS.partial SHA256SUMS
echo "$dir/SHA256SUMS: ${#packages[@]} packages"
