#!/usr/bin/env bash
# The maths functions of the Windows build (tevr_libm, libm/) held to the Linux build's:
#  1. the Windows build's functions under wine give the Linux build's results, bit for bit;
#  2. the library defines no C maths name (sin, pow, ...) and no shipped binary exports one of its
#     own. (That the sound takes nothing from the C runtime's maths, the Windows build's sound
#     being the Linux build's bit for bit shows: WindowsBuildTest.)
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

# 2. The library's names: its own functions only, none exported.
defined=$(x86_64-w64-mingw32-nm -g --defined-only "$windows_lib" | awk '$2 ~ /^[A-Z]$/ { print $3 }' | sort -u)
names=$(echo "$defined" | grep '^tevr_libm_' || true)
[ -n "$names" ] || fail "$windows_lib defines none of tevr_libm's functions"
# (mingw's .refptr.<name> indirections of the library's data belong to it too)
others=$(echo "$defined" | grep -v '^\(\.refptr\.\)\?tevr_libm_' | grep -v '^__' | tr '\n' ' ' || true)
[ -z "${others// /}" ] || fail "$windows_lib defines names other than its own: $others"
for binary in "$@"; do
    [ -e "$binary" ] || fail "$binary: missing (run: make windows)"
    exported=$(x86_64-w64-mingw32-objdump -p "$binary" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NF >= 2 { print $NF }' | sort -u)
    shown=$(comm -12 <(echo "$names") <(echo "$exported") | tr '\n' ' ')
    [ -z "$shown" ] || fail "$binary exports $shown"
done
echo "defined by the library and exported by no binary: $(echo $names)"
