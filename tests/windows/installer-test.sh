#!/usr/bin/env bash
# The Windows installer under wine, in a fresh prefix: a silent install puts every file in place
# and registers the uninstaller; the Windows host finds the plug-in in the standard folder and
# loads every preset listed there; an installed newer version is never replaced silently; an
# older one is upgraded; the silent uninstall removes everything installed and nothing else (a
# user's own presets stay).
# Usage: installer-test.sh <repository> <Windows build folder> <Windows host .exe> <work folder>
set -euo pipefail

root=$1
build_dir=$2
host=$3
work=$4
product="TEV-R v1.1"
maker="OMBRIVEL [audio]"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TEV-R'

fail() {
    echo "installer-test: $*" >&2
    exit 1
}

command -v wine >/dev/null || fail "wine not found; install the Debian packages wine and wine64 (run: make deps)"

rm -rf "$work"
mkdir -p "$work/home"
DIST_DIR="$work/dist" WINDOWS_BUILD_DIR="$build_dir" "$root/scripts/package-windows.sh"
installer=$(echo "$work"/dist/*-win64-setup.exe)

export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
trap 'wineserver -k 2>/dev/null || true' EXIT

# Runs a program and waits until every process it started has ended (the uninstaller restarts
# itself from a temporary copy); its exit status in $status.
run() {
    status=0
    wine "$@" || status=$?
    wineserver -w
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

run wineboot --init
drive_c="$WINEPREFIX/drive_c"
documents="$drive_c/users/$(id -un)/Documents"
[ -d "$documents" ] || fail "the new prefix has no Documents folder for $(id -un)"
user_presets="$documents/VST3 Presets/$maker/$product"
all_users_presets="$drive_c/ProgramData/VST3 Presets/$maker/$product"
vst3_dir="$drive_c/Program Files/Common Files/VST3/$product.vst3"
app_dir="$drive_c/Program Files/$maker/$product"
factory="$build_dir/presets/VST3/$maker/$product"

# A user's own presets: one in the user's folder, one saved beside the factory presets.
first_factory=$(find "$factory" -name '*.vstpreset' | LC_ALL=C sort | head -1)
mkdir -p "$user_presets" "$all_users_presets"
cp "$first_factory" "$user_presets/My Sound.vstpreset"
cp "$first_factory" "$all_users_presets/My Own.vstpreset"

# Everything in the prefix's drive but Windows' own folder, which wine keeps changing, and the
# temporary folders (where NSIS unpacks its helpers and the uninstaller runs from).
snapshot() { (cd "$drive_c" && find . \( -path ./windows -o -path './users/*/Temp' -o -path '*/AppData/Local/Temp' \) -prune -o -print | LC_ALL=C sort); }
snapshot >"$work/before.txt"

expect_installed() {
    local source destination
    while IFS= read -r source; do
        destination="$vst3_dir/${source#"$build_dir/plugin/TEVR_artefacts/Release/VST3/$product.vst3/"}"
        cmp -s "$source" "$destination" || fail "$destination: not installed as built ($1)"
    done < <(find "$build_dir/plugin/TEVR_artefacts/Release/VST3/$product.vst3" -type f)
    for source in "$factory"/*.vstpreset; do
        cmp -s "$source" "$all_users_presets/$(basename "$source")" || fail "preset $(basename "$source"): not installed ($1)"
    done
    cmp -s "$build_dir/plugin/TEVR_artefacts/Release/Standalone/$product.exe" "$app_dir/$product.exe" ||
        fail "$app_dir/$product.exe: not installed as built ($1)"
    [ -f "$app_dir/Uninstall.exe" ] || fail "no uninstaller ($1)"
    grep -q "Independent JPEG Group" "$app_dir/THIRD-PARTY-NOTICES.txt" 2>/dev/null ||
        fail "$app_dir/THIRD-PARTY-NOTICES.txt: missing or without the libraries' notices ($1)"
    [ -f "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk" ] || fail "no Start-menu entry ($1)"
}

registered_version() {
    wine reg query "$key" /v DisplayVersion /reg:64 2>/dev/null | tr -d '\r' |
        awk '/DisplayVersion/ { print $3 }'
}

set_registered_version() {
    wine reg add "$key" /v DisplayVersion /d "$1" /f /reg:64 >/dev/null
    wineserver -w
}

# --- The silent install.
run "$installer" /S
[ "$status" -eq 0 ] || fail "the silent install exited with $status"
expect_installed "silent install"
version=$(sed -n 's/^project(TEVR VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$(registered_version)" = "$version" ] || fail "the uninstaller is not registered with version $version"
echo "installer-test: silent install: every file in place, registered as $version"

# --- A Windows host finds the plug-in in the standard folder and loads every listed preset.
run "$host" installed "$(windows_path "$work/installed.txt")"
[ "$status" -eq 0 ] || fail "the Windows host exited with $status"
tr -d '\r' <"$work/installed.txt" >"$work/installed.clean.txt"
grep -qF "plug-in: $product | $maker | $version | C:\\Program Files\\Common Files\\VST3\\$product.vst3\\Contents\\x86_64-win\\$product.vst3" \
    "$work/installed.clean.txt" || { cat "$work/installed.clean.txt" >&2; fail "the host did not find the plug-in in Common Files\\VST3"; }
grep -qx "loaded: $product" "$work/installed.clean.txt" || fail "the host did not load the plug-in"
for source in "$factory"/*.vstpreset "$user_presets/My Sound.vstpreset"; do
    grep -F "\\$(basename "$source") | loaded:" "$work/installed.clean.txt" >/dev/null ||
        { cat "$work/installed.clean.txt" >&2; fail "preset $(basename "$source") not listed or not loaded"; }
done
grep -c '^preset:' "$work/installed.clean.txt" | xargs echo "installer-test: the host found the plug-in and loaded presets:"

# --- A newer installed version: the silent installer refuses and changes nothing.
set_registered_version 99.0.0
marker="$(find "$all_users_presets" -name '*.vstpreset' ! -name 'My Own.vstpreset' | head -1)"
rm "$marker"
run "$installer" /S
[ "$status" -ne 0 ] || fail "the silent installer replaced a newer version"
[ ! -e "$marker" ] || fail "the refused install still installed files"
[ "$(registered_version)" = "99.0.0" ] || fail "the refused install changed the registration"
echo "installer-test: newer version installed: the silent installer refused with exit status $status"

# --- An older installed version: upgraded in place.
set_registered_version 1.0.0
run "$installer" /S
[ "$status" -eq 0 ] || fail "the upgrade of an older version exited with $status"
expect_installed "upgrade"
[ "$(registered_version)" = "$version" ] || fail "the upgrade did not register $version"
echo "installer-test: older version installed: upgraded"

# --- The silent uninstall: the drive as before the install, the user's presets included.
run "$app_dir/Uninstall.exe" /S
[ "$status" -eq 0 ] || fail "the silent uninstall exited with $status"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || fail "the uninstall did not leave the drive as it found it"
[ -z "$(registered_version)" ] || fail "the uninstaller is still registered"
[ -f "$user_presets/My Sound.vstpreset" ] && [ -f "$all_users_presets/My Own.vstpreset" ] ||
    fail "the uninstall deleted a user's preset"
echo "installer-test: silent uninstall: everything installed removed, the user's presets kept"

rm -rf "$work"
