#!/usr/bin/env bash
# The Debian package as a user gets it, built twice from the build tree with the same bytes (or
# the package given): its contents and control fields, its -dbgsym package, lintian (no error, and no missing hardening
# on a tree built with Debian's flags), the manual pages against --help; then installed by dpkg
# into a private root (private-root.sh: this machine's /usr seen through a throw-away layer, dpkg's
# database a copy), where installed-test.sh runs the hosts and programs against it. Nothing is
# installed on this machine, no dpkg lock is taken, and a failure leaves nothing behind.
#
# Usage: test-deb.sh BUILD_DIR HOST_TESTS [PACKAGE.deb]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$(realpath "$1")
host_tests=$(realpath "$2")
deb=${3:-}

fail() {
    echo "test-deb: $1" >&2
    exit 1
}

work=$(mktemp -d)
# The private root's layer holds files created as root of a user namespace: make it removable.
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

# shellcheck source=/dev/null
. "$build_dir/tevr-product.env"
package=$TEVR_PACKAGE

# Made twice from the same tree, the packages must be the same bytes (reproducible: time stamps
# from the changelog, no build path, nothing of the time or order of the run in any file).
if [ -z "$deb" ]; then
    for run in dist again; do
        BUILD_DIR=$build_dir "$root/scripts/package-deb.sh" --output "$work/$run" >/dev/null
    done
    for made in "$work"/dist/*.deb; do
        cmp -s "$made" "$work/again/$(basename "$made")" ||
            fail "$(basename "$made") differs between two runs from the same tree: not reproducible"
    done
    echo "reproducible: $(cd "$work/dist" && ls -- *.deb | tr '\n' ' ')the same bytes twice"
    deb=$work/dist/${package}_${TEVR_VERSION}_$TEVR_DEB_HOST_ARCH.deb
    dbgsym=$work/dist/${package}-dbgsym_${TEVR_VERSION}_$TEVR_DEB_HOST_ARCH.deb
    [ -f "$dbgsym" ] || fail "no -dbgsym package beside $(basename "$deb")"
fi
deb=$(realpath "$deb")
echo "== $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

# --- What the package holds ------------------------------------------------------------------
dpkg-deb -c "$deb" | sed 's|^.* \./|/|' >"$work/contents.txt"
dpkg-deb -c "$deb"

presets_dir="/usr/share/vst3/presets/$TEVR_MAKER/$TEVR_PRODUCT"
vst3_arch=$(uname -m)-linux
[ "$TEVR_DEB_HOST_ARCH" != arm64 ] || vst3_arch=aarch64-linux
expected_files=(
    "/usr/bin/$package"
    "/usr/bin/tevr-render"
    "/usr/lib/vst3/$TEVR_PRODUCT.vst3/Contents/$vst3_arch/$TEVR_PRODUCT.so"
    "/usr/lib/vst3/$TEVR_PRODUCT.vst3/Contents/Resources/Snapshots/${TEVR_VST3_CLASS_ID}_snapshot.png"
    "/usr/lib/vst3/$TEVR_PRODUCT.vst3/Contents/Resources/Snapshots/${TEVR_VST3_CLASS_ID}_snapshot_2.0x.png"
    "/usr/lib/lv2/$TEVR_PRODUCT.lv2/lib$TEVR_PRODUCT.so"
    "/usr/lib/lv2/$TEVR_PRODUCT.lv2/manifest.ttl"
    "/usr/lib/lv2/$TEVR_PRODUCT.lv2/presets.ttl"
    "/usr/share/applications/$package.desktop"
    "/usr/share/pixmaps/$package.png"
    "/usr/share/man/man1/tevr-render.1.gz"
    "/usr/share/man/man1/$package.1.gz"
    "/usr/lib/python3/dist-packages/tevr/__init__.py"
    "/usr/bin/tevr-sweep"
    "/usr/share/doc/$package/copyright"
    "/usr/share/doc/$package/changelog.gz"
)
for file in "${expected_files[@]}"; do
    grep -qxF "$file" "$work/contents.txt" || fail "$(basename "$deb"): $file is missing"
done

# The VST3 presets are the build's, one file per factory preset.
build_presets=$(cd "$build_dir/presets/VST3/$TEVR_MAKER/$TEVR_PRODUCT" && ls -1 -- *.vstpreset | sort)
package_presets=$(grep -F "$presets_dir/" "$work/contents.txt" | sed 's|.*/||' | grep . | sort)
[ "$build_presets" = "$package_presets" ] ||
    fail "$(basename "$deb"): the VST3 presets in $presets_dir differ from the build's"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dependency in libc6 libstdc++6 libfreetype6 libasound2; do
    [[ $depends == *"$dependency "* ]] || fail "$(basename "$deb"): Depends lacks $dependency (dpkg-shlibdeps)"
done

# --- lintian -----------------------------------------------------------------------------------
echo "== lintian -I"
lintian -I "$deb" ${dbgsym:+"$dbgsym"} | tee "$work/lintian.txt" || true
! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors (above)"
if grep -q '^TEVR_DEBIAN_BUILD_FLAGS:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    ! grep -q 'hardening-no-' "$work/lintian.txt" || fail "lintian finds hardening missing (above)"
    echo "lintian: no error, no missing hardening"
else
    echo "lintian: no error (this tree is not built with Debian's hardened flags)"
fi

# --- The manual pages cover every option of --help ---------------------------------------------
man_page() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/man/man1/$1.1.gz" | gzip -d | sed 's/\\-/-/g'; }
check_options() {
    local command=$1
    shift
    man_page "$command" >"$work/$command.1"
    for option in $("$@" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" "$work/$command.1" || fail "$command.1: $option (from --help) is not described"
    done
    echo "$command.1 describes every option of --help"
}
check_options tevr-render "$build_dir/tools/render/tevr-render"
check_options tevr-sweep env PYTHONPATH="$build_dir/python" /usr/bin/python3 "$build_dir/python/bin/tevr-sweep"

# --- Installed, in a private root --------------------------------------------------------------
# The folders below /usr the package creates files in.
mapfile -t folders < <(grep -v '/$' "$work/contents.txt" | sed 's|/[^/]*$||' | sort -u)
mkdir -p "$work/installed"
"$here/private-root.sh" "$work/layer" "${folders[@]/#/--writable=}" -- \
    "$here/installed-test.sh" "$deb" "$build_dir" "$host_tests" "$work/installed" "$work/layer"
