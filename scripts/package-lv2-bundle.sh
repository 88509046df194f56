#!/usr/bin/env bash
# The LV2 bundle of a build, with its factory presets, as one archive for hosts that install
# plug-ins by uploading a bundle (pedal and board hosts): dist/tev-r-lv2_<version>_<arch>.tar.gz
# holding the bundle folder, its shared object stripped. Reproducible: sorted, owned by root,
# every time stamp the changelog's.
# Usage: package-lv2-bundle.sh [--arch ARCH] [--output DIR]   (BUILD_DIR: the build tree)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
output=$root/dist
arch=$(dpkg --print-architecture)

fail() {
    echo "package-lv2-bundle: $1" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case $1 in
        --arch | --output)
            [ $# -ge 2 ] || fail "$1: needs a value"
            [ "$1" = --arch ] && arch=$2 || output=$2
            shift 2
            ;;
        *) fail "$1: unknown argument (--arch ARCH, --output DIR)" ;;
    esac
done

strip_tool=strip
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    strip_tool=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)-strip
fi
command -v "$strip_tool" >/dev/null || fail "$strip_tool is missing: install the binutils for $arch"

cache=$build_dir/CMakeCache.txt
[ -f "$cache" ] || fail "$build_dir: not configured"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
bundles=("$build_dir"/plugin/TEVR_artefacts/Release/LV2/*.lv2)
[ ${#bundles[@]} -eq 1 ] && [ -d "${bundles[0]}" ] || fail "TEVR_LV2 was not built in $build_dir"
bundle=${bundles[0]}
[ -f "$bundle/presets.ttl" ] ||
    fail "$bundle holds no preset files"

work=$(mktemp -d)
partial=
cleanup() {
    rm -rf "$work"
    [ -z "$partial" ] || rm -f "$partial"
}
trap cleanup EXIT

cp -R "$bundle" "$work/"
copy=$work/$(basename "$bundle")
find "$copy" -name '*.so' -exec "$strip_tool" --remove-section=.comment --remove-section=.note --strip-unneeded {} +
find "$copy" -type d -exec chmod 0755 {} +
find "$copy" -type f -exec chmod 0644 {} +

epoch=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Timestamp)
name=tev-r-lv2_${version}_${arch}.tar.gz
(cd "$work" && tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner -cf - "$(basename "$copy")") |
    gzip -9n >"$work/$name"

mkdir -p "$output"
partial=$output/.$name.partial
cp "$work/$name" "$partial"
mv -f "$partial" "$output/$name"
partial=
echo "$output/$name"
