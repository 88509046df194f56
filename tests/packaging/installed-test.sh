#!/usr/bin/env bash
# The package installed by dpkg, as a user gets it, inside the private root of private-root.sh:
# every file in place; lv2ls, the host tests (a DAW's scan of the system folders, the sound and
# presets of the installed bundles), the installed programs and Debian's Python find and run it;
# then removed, after which no file of it is left and the folders are as they were.
# Usage (as root of a private root): installed-test.sh DEB BUILD_DIR HOST_TESTS WORK LAYER
set -euo pipefail

deb=$1
build_dir=$2
host_tests=$3
work=$4
layer=$5
root=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "test-deb: $1" >&2
    exit 1
}

# shellcheck source=/dev/null
. "$build_dir/tevr-product.env"
package=$TEVR_PACKAGE

# Pending triggers (man-db's index) stay pending in the private database: running them would
# write outside /usr.
dpkg_private() { dpkg --log="$work/dpkg.log" --no-triggers "$@"; }

case $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true) in
    "" | not-installed) ;;
    *) fail "$package is installed on this machine: the private root would start from it" ;;
esac

# What the layer holds before: only the folders mirrored for the install.
(cd "$layer/usr" && find . | LC_ALL=C sort) >"$work/layer-before.txt"

echo "== dpkg -i (private root)"
dpkg_private -i "$deb" >"$work/dpkg-i.log" 2>&1 || { cat "$work/dpkg-i.log" >&2; fail "dpkg -i failed (above)"; }

# Every file is in place, except what this machine's dpkg is told to leave out (path-exclude, as
# in slim container images: manual pages, documentation).
excludes=() includes=()
while read -r key pattern; do
    case $key in
        path-exclude) excludes+=("$pattern") ;;
        path-include) includes+=("$pattern") ;;
    esac
done < <(cat /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* 2>/dev/null)
left_out() {
    local pattern
    for pattern in "${includes[@]}"; do [[ $1 == $pattern ]] && return 1; done
    for pattern in "${excludes[@]}"; do [[ $1 == $pattern ]] && return 0; done
    return 1
}
while IFS= read -r file; do
    [ -e "$file" ] || left_out "$file" || fail "installed: $file is missing"
done < <(dpkg -L "$package")

# Hosts run with an empty home folder, so that only the system folders can hold the plug-ins.
home=$work/home
mkdir -p "$home"
with_empty_home() { env -u LV2_PATH -u PYTHONPATH HOME="$home" "$@"; }

with_empty_home lv2ls | grep -qxF "$TEVR_LV2_URI" || fail "lv2ls does not list $TEVR_LV2_URI"
with_empty_home lv2info "$TEVR_LV2_URI" >"$work/lv2info.txt"
grep -qF "file:///usr/lib/lv2/" "$work/lv2info.txt" || fail "lv2info: $TEVR_LV2_URI is not in /usr/lib/lv2"
echo "lv2ls lists $TEVR_LV2_URI, in /usr/lib/lv2"

# The comparisons with the Windows and aarch64 builds share the binary but not the subject.
echo "== the host tests on the installed bundles"
with_empty_home env TEVR_TEST_INSTALLED=1 TEVR_TEST_VST3_BUNDLE="/usr/lib/vst3/$TEVR_PRODUCT.vst3" \
    TEVR_TEST_LV2_BUNDLE="/usr/lib/lv2/$TEVR_PRODUCT.lv2" TEVR_TEST_VST3_PRESETS_DIR=/usr/share/vst3/presets \
    "$host_tests" --gtest_brief=1 --gtest_filter=-WindowsBuildTest.*:Arm64BuildTest.* >"$work/host-tests.log" 2>&1 ||
    { cat "$work/host-tests.log" >&2; fail "the host tests fail on the installed bundles (above)"; }
grep -q "SKIPPED" "$work/host-tests.log" && { cat "$work/host-tests.log" >&2; fail "host tests were skipped"; }
tail -n 2 "$work/host-tests.log"

echo "== the installed programs"
with_empty_home /usr/bin/tevr-render -o "$work/installed" --set gain=8 --set renderHQ=on >/dev/null
with_empty_home "$build_dir/tools/render/tevr-render" -o "$work/built" --set gain=8 --set renderHQ=on >/dev/null
cmp "$work/installed/demo-custom.wav" "$work/built/demo-custom.wav" ||
    fail "/usr/bin/tevr-render renders differently from the build's"
echo "/usr/bin/tevr-render renders exactly as the build's"
if ! left_out /usr/share/man/man1/tevr-render.1.gz; then
    with_empty_home man -w tevr-render | grep -qx /usr/share/man/man1/tevr-render.1.gz || fail "man does not find tevr-render"
fi
xvfb-run -a "$root/tests/editor/standalone-smoke.sh" "/usr/bin/$package" "$TEVR_PRODUCT"

# The Python package: Debian's interpreter imports it; the commands say their version.
with_empty_home /usr/bin/python3 -c "import tevr, sys; sys.exit(tevr.__version__ != '$TEVR_VERSION')" ||
    fail "/usr/bin/python3 cannot import tevr $TEVR_VERSION"
echo "/usr/bin/python3 imports tevr $TEVR_VERSION"
commands=(tevr-render tevr-sweep)
for command in "${commands[@]}"; do
    version=$(with_empty_home "/usr/bin/$command" --version | head -n 1)
    [ "$version" = "$command ($TEVR_PRODUCT) $TEVR_VERSION" ] || fail "$command --version: '$version'"
done
echo "${commands[*]} --version: $TEVR_VERSION"

# --- Removed without a trace ---------------------------------------------------------------------
# A removal (what apt remove does) already takes every file: the package has no configuration.
echo "== dpkg --remove (private root)"
dpkg_private --remove "$package" >"$work/dpkg-r.log" 2>&1 || { cat "$work/dpkg-r.log" >&2; fail "dpkg --remove failed"; }
(cd "$layer/usr" && find . | LC_ALL=C sort) >"$work/layer-after.txt"
diff "$work/layer-before.txt" "$work/layer-after.txt" >&2 ||
    fail "removing the package left files or folders behind in /usr (above)"
# With no configuration files, the removal is already a purge.
case $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true) in
    "" | not-installed) ;;
    *) fail "dpkg still knows $package after its removal" ;;
esac
echo "removed: nothing of it is left in /usr, and dpkg no longer knows $package"
