#!/usr/bin/env bash
# Builds the Debian packages <package>_<version>_<arch>.deb and its -dbgsym from an already built
# tree (BUILD_DIR, default build/; make package builds the target tevr_shipped first), with
# Debian's own tooling: dpkg-buildpackage runs packaging/debian/rules, whose dh sequence installs
# the tree through its CMake install rules. The architecture is the tree's (an arm64 tree gives
# an arm64 package). The packages are made in a temporary folder and moved into the output folder
# (default dist/) only once complete; a failure is one line and leaves nothing there.
#
# Usage: package-deb.sh [--output DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
output=$root/dist

fail() {
    echo "package-deb: $1" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case $1 in
        --output)
            [ $# -ge 2 ] || fail "$1: needs a value"
            output=$2
            shift 2
            ;;
        *) fail "$1: unknown argument (usage: package-deb.sh [--output DIR])" ;;
    esac
done

product_env=$build_dir/tevr-product.env
[ -f "$product_env" ] || fail "$build_dir: not configured (run: make build)"
# shellcheck source=/dev/null
. "$product_env"

# Each tool with the Debian package that has it.
need() {
    command -v "$1" >/dev/null || fail "$1 not found: install the Debian package $2 (run: make deps)"
}
need dpkg-buildpackage dpkg-dev
need dh debhelper
need dh_python3 dh-python
need dh_strip_nondeterminism strip-nondeterminism
host_args=()
if [ "$TEVR_DEB_HOST_ARCH" != "$(dpkg --print-architecture)" ]; then
    host_args=(--host-arch "$TEVR_DEB_HOST_ARCH")
    triplet=$(dpkg-architecture -a "$TEVR_DEB_HOST_ARCH" -q DEB_HOST_GNU_TYPE 2>/dev/null)
    need "$triplet-strip" "binutils-$triplet"
fi

# The version is the project's; the changelog must have an entry for it.
changelog_version=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)
[ "$changelog_version" = "$TEVR_VERSION" ] ||
    fail "packaging/debian/changelog: its latest entry is $changelog_version, the project is $TEVR_VERSION: add an entry"

work=$(mktemp -d)
partial=()
cleanup() {
    rm -rf "$work"
    [ ${#partial[@]} -eq 0 ] || rm -f "${partial[@]}"
}
trap cleanup EXIT

# dpkg-buildpackage writes its packages beside the source folder: here, into $work.
source_dir=$work/$TEVR_PACKAGE-$TEVR_VERSION
mkdir -p "$source_dir"
cp -R "$root/packaging/debian" "$source_dir/debian"
if ! (cd "$source_dir" && TEVR_BUILD_DIR=$build_dir dpkg-buildpackage --build=any --no-sign --no-pre-clean \
    --no-check-builddeps "${host_args[@]}" >"$work/build.log" 2>&1); then
    cp "$work/build.log" "$build_dir/package-deb.log"
    fail "dpkg-buildpackage failed: $(grep -m 1 -iE 'error|cannot|not found' "$work/build.log" ||
        tail -n 1 "$work/build.log") (all of it: $build_dir/package-deb.log)"
fi

mapfile -t debs < <(cd "$work" && ls -- *.deb)
[ ${#debs[@]} -gt 0 ] || fail "dpkg-buildpackage made no package"

# Into the output folder under hidden names first, then renamed: never a half-written package.
mkdir -p "$output"
for deb in "${debs[@]}"; do
    partial+=("$output/.$deb.partial")
    cp "$work/$deb" "$output/.$deb.partial"
done
for deb in "${debs[@]}"; do
    mv -f "$output/.$deb.partial" "$output/$deb"
    echo "$output/$deb"
done
partial=()
