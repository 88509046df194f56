#!/usr/bin/env bash
# The maths functions of the Windows build (tevr_libm, cmake/windows-libm) held to Linux's libm:
#  1. tevr_libm built natively from the same glibc source: each processor variant equals the
#     system's libm on the path the system takes (the FMA build where the processor has FMA and
#     AVX2; the SSE2 build when glibc is told to ignore them);
#  2. the Windows build's functions under wine give this system's results, bit for bit;
#  3. the shipped binaries take none of them from the C runtime.
# Usage: libm-test.sh <source root> <glibc source> <tevr_libm.a for Windows> <tevr_libm_check.exe>
#                     <wine prefix> <work folder> <binary>...
set -euo pipefail

root=$1 glibc=$2 windows_lib=$3 windows_check=$4 wine_prefix=$5 work=$6
shift 6

fail() {
    echo "libm-test: $*" >&2
    exit 1
}

for needed in "$glibc/debian/changelog" "$windows_lib" "$windows_check"; do
    [ -e "$needed" ] || fail "$needed: missing (run: make windows)"
done

echo "glibc source: $(head -1 "$glibc/debian/changelog" | cut -d' ' -f2); this system's libc6: $(dpkg-query -W -f='${Version}' libc6)"

rm -rf "$work"
mkdir -p "$work"
cmake -S "$root/cmake/windows-libm" -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DGLIBC_SOURCE_DIR="$glibc" \
    -DTEVR_LIBM_C_NAMES=OFF >"$work/configure.log" 2>&1 || { tail -20 "$work/configure.log"; fail "configuring the native tevr_libm failed"; }
cmake --build "$work/native" -j "$(nproc)" >"$work/build.log" 2>&1 || { tail -20 "$work/build.log"; fail "building the native tevr_libm failed"; }
cc -O2 -DTEVR_LIBM_VARIANTS "$root/tests/windows/libm-check.c" "$work/native/libtevr_libm.a" -lm -o "$work/variants"
cc -O2 "$root/tests/windows/libm-check.c" -lm -o "$work/system"

# 1. The path glibc's ifunc selectors take on this processor, then the SSE2 one.
flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
path=sse2
case "$flags" in *" fma "*) case "$flags" in *" avx2 "*) path=fma ;; esac ;; esac
[ "$path" = sse2 ] && case "$flags" in *" fma4 "*) path=fma4 ;; esac
"$work/variants" variant "$path"
if [ "$path" != sse2 ]; then
    GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4 "$work/variants" variant sse2
fi

# 2. The Windows build's functions against this system's.
"$work/system" hashes >"$work/linux.txt"
"$root/tests/windows/wine-run.sh" "$wine_prefix" "$windows_check" hashes | tr -d '\r' >"$work/windows.txt"
if ! diff "$work/linux.txt" "$work/windows.txt"; then
    fail "the Windows build's maths functions differ from this system's (lines above: < Linux, > Windows)"
fi
echo "Windows under wine = Linux for: $(cut -d' ' -f1 "$work/linux.txt" | tr '\n' ' ')"

# 3. The C names tevr_libm defines, none of which a shipped binary may import.
names=$(x86_64-w64-mingw32-nm -g --defined-only "$windows_lib" | awk '$2 == "T" && $3 !~ /^tevr_libm_/ { print $3 }' | sort -u)
[ -n "$names" ] || fail "$windows_lib defines none of the C names"
for binary in "$@"; do
    imported=$(x86_64-w64-mingw32-objdump -p "$binary" | awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' | sort -u)
    taken=$(comm -12 <(echo "$names") <(echo "$imported") | tr '\n' ' ')
    [ -z "$taken" ] || fail "$binary imports $taken from the C runtime instead of tevr_libm"
done
echo "no binary imports: $(echo $names)"
