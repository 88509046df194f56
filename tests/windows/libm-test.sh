#!/usr/bin/env bash
# The maths functions of the Windows build (tevr_libm, libm/) held to the Linux build's:
#  1. the Windows build's functions under wine give the Linux build's results, bit for bit;
#  2. the shipped binaries take none of them from the C runtime.
# Usage: libm-test.sh <tevr_libm_check (Linux)> <tevr_libm_check.exe> <wine prefix>
#                     <libtevr_libm.a (Windows)> <binary>...
set -euo pipefail

linux_check=$1 windows_check=$2 wine_prefix=$3 windows_lib=$4
shift 4

fail() {
    echo "libm-test: $*" >&2
    exit 1
}

for needed in "$windows_check" "$windows_lib"; do
    [ -e "$needed" ] || fail "$needed: missing (run: make windows)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. The Windows build's functions against the Linux build's.
"$linux_check" hashes >"$work/linux.txt"
"$(dirname "$0")/wine-run.sh" "$wine_prefix" "$windows_check" hashes | tr -d '\r' >"$work/windows.txt"
if ! diff "$work/linux.txt" "$work/windows.txt"; then
    fail "the Windows build's maths functions differ from the Linux build's (lines above: < Linux, > Windows)"
fi
echo "Windows under wine = Linux for: $(cut -d' ' -f1 "$work/linux.txt" | tr '\n' ' ')"

# 2. The C names tevr_libm defines, none of which a shipped binary may import.
names=$(x86_64-w64-mingw32-nm -g --defined-only "$windows_lib" | awk '$2 == "T" && $3 !~ /^tevr_libm_/ { print $3 }' | sort -u)
[ -n "$names" ] || fail "$windows_lib defines none of the C names"
for binary in "$@"; do
    imported=$(x86_64-w64-mingw32-objdump -p "$binary" | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' | sort -u)
    taken=$(comm -12 <(echo "$names") <(echo "$imported") | tr '\n' ' ')
    [ -z "$taken" ] || fail "$binary imports $taken from the C runtime instead of tevr_libm"
done
echo "no binary imports: $(echo $names)"
