#!/usr/bin/env bash
# The aarch64 packages as a board's user gets them, made from the aarch64 tree: the Debian package
# tev-r_<version>_arm64.deb (its contents listed and checked, aarch64 binaries only, dependencies
# from the arm64 libraries, lintian without error) and the LV2 bundle archive (the bundle with
# its presets). Neither can be installed on this machine; the aarch64 tests run the same binaries.
# Usage: package-test.sh ARM64_BUILD_DIR WORK_FOLDER
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(realpath -m "$1")
work=$2

fail() {
    echo "package-test: $1" >&2
    exit 1
}

[ -f "$build_dir/CMakeCache.txt" ] || fail "$build_dir: the aarch64 build is missing (run: make arm64)"
rm -rf "$work"
mkdir -p "$work"

# package-deb.sh names each package it made: the package itself, and its -dbgsym.
deb=$(BUILD_DIR=$build_dir "$root/scripts/package-deb.sh" --output "$work/dist" | grep -v -- '-dbgsym_')
archive=$(BUILD_DIR=$build_dir "$root/scripts/package-lv2-bundle.sh" --arch arm64 --output "$work/dist")
name="TEV-R v1.1"

echo "== $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -c "$deb"
dpkg-deb -c "$deb" | sed 's|^.* \./|/|' >"$work/contents.txt"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$(basename "$deb"): not Architecture: arm64"
[ "$(basename "$deb")" = "tev-r_$(dpkg-deb -f "$deb" Version)_arm64.deb" ] || fail "$(basename "$deb"): misnamed"

for file in /usr/bin/tev-r /usr/bin/tevr-render /usr/bin/tevr-sweep \
    "/usr/lib/vst3/$name.vst3/Contents/aarch64-linux/$name.so" \
    "/usr/lib/lv2/$name.lv2/lib$name.so" "/usr/lib/lv2/$name.lv2/manifest.ttl" "/usr/lib/lv2/$name.lv2/presets.ttl" \
    "/usr/share/vst3/presets/OMBRIVEL [audio]/$name/Lead.vstpreset" \
    /usr/lib/python3/dist-packages/tevr/_tevr.cpython-311-aarch64-linux-gnu.so \
    /usr/share/man/man1/tevr-render.1.gz /usr/share/doc/tev-r/copyright; do
    grep -qxF "$file" "$work/contents.txt" || fail "$(basename "$deb"): $file is missing"
done
! grep -q x86_64 "$work/contents.txt" || fail "$(basename "$deb"): holds an x86-64 path"

# Every program and shared object is for aarch64.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
while IFS= read -r -d '' file; do
    if cmp -s -n 4 "$file" <(printf '\177ELF'); then
        machine=$(LC_ALL=C readelf -h "$file" | sed -n 's/^ *Machine: *//p')
        [ "$machine" = AArch64 ] || fail "${file#"$work/root"}: built for $machine"
    fi
done < <(find "$work/root" -type f -print0)

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libfreetype6 libasound2 libsndfile1 python3; do
    [[ $depends == *"$package "* ]] || fail "$(basename "$deb"): Depends lacks $package (dpkg-shlibdeps)"
done

echo "== lintian"
lintian --fail-on error --display-level ">=warning" "$deb" || fail "lintian reports errors (above)"
echo "lintian: no error"

# The bundle archive: one folder, the same bundle as the package's.
echo "== $(basename "$archive"): $(du -k "$archive" | cut -f1) KiB"
tar -tvzf "$archive"
tar -tzf "$archive" | sed 's|/$||' | sort >"$work/archive.txt"
(cd "$work/root/usr/lib/lv2" && find "$name.lv2" | sort) >"$work/packaged-bundle.txt"
diff -u "$work/packaged-bundle.txt" "$work/archive.txt" || fail "$(basename "$archive"): not the packaged bundle"
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
# The same files; the shared object stripped by each packaging tool in its own way, but of the same
# build (the same build ID).
diff -r --exclude="lib$name.so" "$work/root/usr/lib/lv2/$name.lv2" "$work/unpacked/$name.lv2" ||
    fail "$(basename "$archive"): its files differ"
build_id() { LC_ALL=C readelf -n "$1" | sed -n 's/^ *Build ID: //p'; }
packaged_id=$(build_id "$work/root/usr/lib/lv2/$name.lv2/lib$name.so")
[ -n "$packaged_id" ] && [ "$packaged_id" = "$(build_id "$work/unpacked/$name.lv2/lib$name.so")" ] ||
    fail "$(basename "$archive"): its shared object is not the packaged one's build"
echo "package-test: the arm64 package and the LV2 bundle archive hold what a board needs"
