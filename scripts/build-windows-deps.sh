#!/usr/bin/env bash
# Cross-builds, as static Windows x86-64 libraries, what Debian's JUCE leaves out and has no mingw
# package: libpng, libjpeg-turbo and expat, from Debian's own source packages (Debian's patches
# applied). zlib comes from libz-mingw-w64-dev. The sources come through apt-get source from
# bookworm's main suite with a private source list and state (nothing of the machine's apt
# configuration is written, no root needed), verified by apt against Debian's archive keyring:
# whatever version bookworm currently serves, so nothing breaks at Debian's next point release.
# Also keeps the licence of every library the Windows binaries contain, for the installer's
# notices: these three, zlib, and glibc's (libm/ builds the sound's maths from glibc-source).
# Usage: build-windows-deps.sh <prefix>    (apt state and sources go beside the prefix)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: build-windows-deps.sh <prefix>}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$(dirname "$prefix")/deps-work
apt_dir=$(dirname "$prefix")/deps-apt
toolchain="$root/cmake/windows-x86_64-mingw.cmake"
jobs=${JOBS:-$(nproc)}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
glibc_source=/usr/src/glibc

# Debian's source packages, and the licence files of each that the installer ships
# (scripts/package-windows.sh).
sources=(libpng1.6 libjpeg-turbo expat)
declare -A licence_files=(
    [libpng1.6]="LICENSE"
    [libjpeg-turbo]="LICENSE.md README.ijg"
    [expat]="COPYING"
)
licences="$prefix/share/licenses"

fail() {
    echo "build-windows-deps: $*" >&2
    exit 1
}

command -v x86_64-w64-mingw32-gcc-posix >/dev/null ||
    fail "x86_64-w64-mingw32-gcc-posix: not found; install g++-mingw-w64-x86-64-posix (run: make deps)"
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] ||
    fail "zlib for mingw-w64: not found; install libz-mingw-w64-dev (run: make deps)"
command -v dpkg-source >/dev/null || fail "dpkg-source: not found; install dpkg-dev (run: make deps)"
[ -f "$keyring" ] || fail "$keyring: not found; install debian-archive-keyring (run: make deps)"
compgen -G "$glibc_source/glibc-*.tar.xz" >/dev/null ||
    fail "$glibc_source: no glibc source; install glibc-source (run: make deps)"

mkdir -p "$work"

# A private apt: bookworm's main suite as the only source list, Debian's keyring as the only key,
# its own lists, cache and state; the machine's own configuration is only read.
private_apt() {
    mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,state,sources.list.d,preferences.d,trusted.gpg.d}
    echo "deb-src [signed-by=$keyring] $mirror bookworm main" >"$apt_dir/sources.list"
    cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::Etc::TrustedParts "$apt_dir/trusted.gpg.d";
Dir::State "$apt_dir/state";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
    export APT_CONFIG="$apt_dir/apt.conf"
    apt-get update -qq >"$apt_dir/update.log" 2>&1 && ! grep -q '^[EW]:' "$apt_dir/update.log"
}

# The source package with Debian's patches applied, in a fresh folder that gets its final name
# only once complete; its version on stdout. apt checks every file against the signed index.
fetch_source() {
    local name=$1
    local download="$work/$name-download"

    local log="$work/$name-source.log"

    rm -rf "$download" "$work/$name" "$work/$name.part"
    mkdir -p "$download"
    (cd "$download" && apt-get source --download-only -qq "$name") >"$log" 2>&1 || {
        rm -rf "$download"
        fail "$name: apt-get source failed or could not verify the files ($log); nothing was kept"
    }
    local dsc
    dsc=$(ls "$download"/*.dsc)
    dpkg-source --no-copy -x "$dsc" "$work/$name.part" >>"$log" 2>&1 || {
        rm -rf "$download" "$work/$name.part"
        fail "$name: unpacking the source package failed ($log); nothing was kept"
    }
    mv "$work/$name.part" "$work/$name"
    sed -n 's/^Version: //p' "$dsc"
    rm -rf "$download"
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

# How the libraries are built: a change to it builds them again.
recipe=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)

# keep_licence <name> <version> <file>...: the files the installer's notices quote for a library.
keep_licence() {
    local name=$1 version=$2
    shift 2
    rm -rf "$licences/$name"
    mkdir -p "$licences/$name"
    echo "$version" >"$licences/$name/VERSION"
    cp "$@" "$licences/$name/"
}

# Each library is built again only when bookworm serves another version or the recipe changed.
# Without the index (offline), what was built with this recipe stays.
index_read=1
private_apt || index_read=0
if [ "$index_read" -eq 0 ]; then
    for name in "${sources[@]}"; do
        compgen -G "$prefix/.$name-*-$recipe.done" >/dev/null ||
            fail "could not read bookworm's source index from $mirror (no network, or a signature Debian's keyring does not verify: $apt_dir/update.log); nothing was built"
    done
fi

# zlib comes built from Debian's mingw package: its copyright file is the notice.
keep_licence zlib "$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)" /usr/share/doc/libz-mingw-w64/copyright

# glibc's maths (libm/, built by the Windows tree itself) from the glibc-source package.
glibc_version=$(sed -n '1s/^glibc (\([^)]*\)).*/\1/p' "$glibc_source/debian/changelog")
glibc_tarball=$(ls "$glibc_source"/glibc-*.tar.xz | head -1)
glibc_top=$(basename "$glibc_tarball" .tar.xz)
rm -rf "$work/glibc-licence"
mkdir -p "$work/glibc-licence"
tar -xJf "$glibc_tarball" -C "$work/glibc-licence" --strip-components=1 "$glibc_top/COPYING.LIB" "$glibc_top/LICENSES" ||
    fail "$glibc_tarball: no licence files in it"
keep_licence glibc "$glibc_version" "$work/glibc-licence/COPYING.LIB" "$work/glibc-licence/LICENSES"
rm -rf "$work/glibc-licence" "$prefix"/.glibc-*.done
echo "build-windows-deps: glibc $glibc_version (glibc-source) for the sound's maths"

if [ "$index_read" -eq 0 ]; then
    echo "build-windows-deps: bookworm's source index unreadable ($apt_dir/update.log); keeping the libraries built before"
    exit 0
fi

for name in "${sources[@]}"; do
    version=$(apt-cache showsrc --only-source "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$version" ] || fail "$name: bookworm's source index has no such package"
    stamp="$prefix/.$name-$version-$recipe.done"
    if [ -f "$stamp" ]; then
        echo "build-windows-deps: $name $version (built before)"
        continue
    fi

    version=$(fetch_source "$name")
    "build_$name" "$work/$name"
    read -r -a files <<<"${licence_files[$name]}"
    keep_licence "$name" "$version" "${files[@]/#/$work/$name/}"
    rm -f "$prefix/.$name-"*.done
    touch "$prefix/.$name-$version-$recipe.done"
    echo "build-windows-deps: $name $version built"
done
