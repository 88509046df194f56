#!/usr/bin/env bash
# Cross-builds, as static Windows x86-64 libraries, what Debian's JUCE leaves out and has no mingw
# package: libpng, libjpeg-turbo and expat, from Debian's own source packages (pinned versions,
# checked against their SHA-256, Debian's patches applied). zlib comes from libz-mingw-w64-dev.
# And tevr_libm (cmake/windows-libm): the maths functions the sound depends on, from the glibc
# source of the very version Debian 12 runs, so that Windows computes them as Linux does.
# Usage: build-windows-deps.sh <prefix>    (downloads and sources go beside the prefix)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: build-windows-deps.sh <prefix>}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$(dirname "$prefix")/deps-work
downloads=$(dirname "$prefix")/deps-downloads
toolchain="$root/cmake/windows-x86_64-mingw.cmake"
jobs=${JOBS:-$(nproc)}

# package | version (without epoch) | pool folder | orig tarball | sha256 | debian tarball | sha256
# The versions of bookworm's main pool: the security pool's source files are not always served
# (its newer .dsc and .debian.tar.xz answered 404 where the .orig downloaded). A version leaves
# the security pool for the main pool at a point release: both are tried.
sources=(
    "libpng1.6|1.6.39-2+deb12u5|libp/libpng1.6|libpng1.6_1.6.39.orig.tar.gz|a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441|libpng1.6_1.6.39-2+deb12u5.debian.tar.xz|ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82"
    "libjpeg-turbo|2.1.5-2|libj/libjpeg-turbo|libjpeg-turbo_2.1.5.orig.tar.gz|254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c|libjpeg-turbo_2.1.5-2.debian.tar.xz|cdb2433c2f7101345c1ffa14efb943787c675b86354691a32490845fe4bc9237"
    "expat|2.5.0-1+deb12u2|e/expat|expat_2.5.0.orig.tar.gz|ab00ee05c7067fd10a35c5d2a4922ebba746ddd50ff83b79c828da17bbdf1757|expat_2.5.0-1+deb12u2.debian.tar.xz|7e29f5db5067e55193540089ed0f3ec9676704cf79dcea81a9bfb9f49435ae53"
    "glibc|2.36-9+deb12u14|g/glibc|glibc_2.36.orig.tar.xz|a543c02070d46ccaf866957efd13f10c924daa74c86a90a0254db09a92a708ee|glibc_2.36-9+deb12u14.debian.tar.xz|cf4ac9cd98185452cae3ef34e2e4ee12753e3d93fd0c62c61396d4a47eec902f"
)
# The glibc version must be the libc6 the Linux build runs on: the Windows sound is held to it.
libm_source="$root/cmake/windows-libm"

# Each library's licence files, which the installer ships (scripts/package-windows.sh).
declare -A licence_files=(
    [libpng1.6]="LICENSE"
    [libjpeg-turbo]="LICENSE.md README.ijg"
    [expat]="COPYING"
    [glibc]="COPYING.LIB LICENSES"
)
licences="$prefix/share/licenses"
mirror=${DEBIAN_MIRROR:-http://deb.debian.org}

fail() {
    echo "build-windows-deps: $*" >&2
    exit 1
}

# One file from Debian's archive, checked; a partial or wrong download is never kept.
fetch() {
    local pool=$1 file=$2 sha=$3
    local target="$downloads/$file"

    if [ -f "$target" ] && echo "$sha  $target" | sha256sum --check --status; then
        return
    fi

    local encoded=${file//+/%2b}
    for url in "$mirror/debian/pool/main/$pool/$encoded" "$mirror/debian-security/pool/updates/main/$pool/$encoded"; do
        rm -f "$target.part"
        if curl -fsSL --retry 2 -o "$target.part" "$url" 2>/dev/null; then
            if echo "$sha  $target.part" | sha256sum --check --status; then
                mv "$target.part" "$target"
                return
            fi
            rm -f "$target.part"
            fail "$file: downloaded from $url but its SHA-256 is not the pinned one; update the pin in scripts/build-windows-deps.sh only after checking the new source package"
        fi
    done

    rm -f "$target.part"
    fail "$file: could not download it from $mirror (Debian source package ${pool##*/}); check the network, or update the pinned version in scripts/build-windows-deps.sh if Debian no longer carries it"
}

# The upstream source with Debian's patches applied, in a fresh folder.
unpack() {
    local name=$1 orig=$2 debian=$3
    local dir="$work/$name"

    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$downloads/$orig" -C "$dir" --strip-components=1
    tar -xf "$downloads/$debian" -C "$dir"

    if [ -f "$dir/debian/patches/series" ]; then
        while read -r patch _; do
            case "$patch" in '' | '#'*) continue ;; esac
            patch -d "$dir" -p1 --quiet --forward <"$dir/debian/patches/$patch" ||
                fail "$name: Debian's patch $patch does not apply"
        done <"$dir/debian/patches/series"
    fi
}

# cmake_build <name> <source folder> [cmake arguments]: configures, builds and installs into the
# prefix, in a fresh build folder beside the sources, its logs there.
cmake_build() {
    local name=$1 source=$2
    local build="$work/$name-build"
    shift 2
    rm -rf "$build"
    mkdir -p "$build"
    cmake -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER= \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$build/configure.log" 2>&1 ||
        { tail -20 "$build/configure.log" >&2; fail "$name: configuring failed"; }
    cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
        { tail -20 "$build/build.log" >&2; fail "$name: building failed"; }
    cmake --install "$build" >"$build/install.log" 2>&1 || fail "$name: installing failed"
}

build_libpng1.6() {
    cmake_build libpng1.6 "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_USE_STATIC_LIBS=ON
}

build_libjpeg-turbo() {
    cmake_build libjpeg-turbo "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DCMAKE_SYSTEM_PROCESSOR=AMD64
    # JUCE reads libjpeg's internals (JPEG_INTERNALS): it needs jpegint.h. And the Windows
    # jconfig.h leaves out its boolean typedef once rpcndr.h was read, while JUCE names
    # jpeglibNamespace::boolean: the same type, declared unconditionally.
    cp "$1/jpegint.h" "$prefix/include/"
    sed -i "s|^#ifndef __RPCNDR_H__.*|#if 1 /* boolean always declared: JUCE names it */|" "$prefix/include/jconfig.h"
    grep -q 'boolean always declared' "$prefix/include/jconfig.h" || fail "libjpeg-turbo: jconfig.h has no boolean guard to lift"
}

build_expat() {
    # Debian builds expat with autotools, whose config header defines XML_DTD and XML_NS as 1, and
    # Debian's security patches test XML_DTD == 1: the CMake header must say the same.
    sed -i -e 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' -e 's/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
        "$1/expat/expat_config.h.cmake"
    grep -q '^#cmakedefine XML_DTD 1$' "$1/expat/expat_config.h.cmake" || fail "expat: expat_config.h.cmake has no XML_DTD line to set"
    cmake_build expat "$1/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON -DEXPAT_MSVC_STATIC_CRT=OFF
}

# Not glibc itself: tevr_libm, from its maths sources (cmake/windows-libm).
build_glibc() {
    cmake_build glibc "$libm_source" -DGLIBC_SOURCE_DIR="$1"
}

command -v x86_64-w64-mingw32-gcc-posix >/dev/null ||
    fail "x86_64-w64-mingw32-gcc-posix: not found; install g++-mingw-w64-x86-64-posix (run: make deps)"
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] ||
    fail "zlib for mingw-w64: not found; install libz-mingw-w64-dev (run: make deps)"
command -v curl >/dev/null || fail "curl: not found; install curl (run: make deps)"

mkdir -p "$work" "$downloads"

# How the libraries are built: a change to any of it builds them again.
recipe=$(cat "$0" "$toolchain" "$libm_source"/CMakeLists.txt "$libm_source"/*.c "$libm_source"/compat/* |
    sha256sum | cut -c1-16)

# keep_licence <name> <version> <file>...: the files the installer's notices quote for a library.
keep_licence() {
    local name=$1 version=$2
    shift 2
    rm -rf "$licences/$name"
    mkdir -p "$licences/$name"
    echo "$version" >"$licences/$name/VERSION"
    cp "$@" "$licences/$name/"
}

# zlib comes built from Debian's mingw package: its copyright file is the notice.
keep_licence zlib "$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)" /usr/share/doc/libz-mingw-w64/copyright

for entry in "${sources[@]}"; do
    IFS='|' read -r name version pool orig orig_sha debian debian_sha <<<"$entry"
    stamp="$prefix/.$name-$version-$recipe.done"
    [ -f "$stamp" ] && continue

    fetch "$pool" "$orig" "$orig_sha"
    fetch "$pool" "$debian" "$debian_sha"
    unpack "$name" "$orig" "$debian"
    "build_$name" "$work/$name"
    read -r -a files <<<"${licence_files[$name]}"
    keep_licence "$name" "$version" "${files[@]/#/$work/$name/}"
    rm -f "$prefix/.$name-"*.done
    touch "$stamp"
    echo "build-windows-deps: $name $version built"
done
