#!/usr/bin/env bash
# make windows-installer: the Windows installer, dist/<product>-<version>-win64-setup.exe, made
# with NSIS from what make windows built. The files come from the tree's CMake install rules
# (packaging/CMakeLists.txt), staged with cmake --install; the lists of files to install and to
# remove are generated here from that stage, so that the uninstaller removes exactly what the
# installer put in place. Names and version are the tree's (tevr-product.env).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${WINDOWS_BUILD_DIR:-$root/build-windows}
dist_dir=${DIST_DIR:-$root/dist}

fail() {
    echo "package-windows: $*" >&2
    exit 1
}

command -v makensis >/dev/null || fail "makensis not found; install the Debian package nsis (run: make deps)"
[ -f "$build_dir/tevr-product.env" ] || fail "$build_dir: not configured (run: make windows)"
# shellcheck source=/dev/null
. "$build_dir/tevr-product.env"
product=$TEVR_PRODUCT maker=$TEVR_MAKER version=$TEVR_VERSION

work=$(mktemp -d)
output=
# An interrupted run leaves no half-written installer.
trap 'rm -rf "$work"; [ -z "$output" ] || rm -f "$output.part"' EXIT
files="$work/files.nsh"

# The stage's roots, as the install rules name them, and where the installer puts each.
stage=$work/stage
cmake --install "$build_dir" --prefix "$stage" >"$work/install.log" 2>&1 ||
    fail "cmake --install $build_dir: $(grep -m 1 -i error "$work/install.log" || tail -n 1 "$work/install.log") (run: make windows)"
[ -f "$stage/Program/$product.exe" ] || fail "$stage: the install rules put no $product.exe in Program/"

# The notices of the software built into the binaries: TEV-R with JUCE and its SDKs (the Debian
# package's copyright file covers the same code), then each library linked statically, with the
# licence files scripts/build-windows-deps.sh kept.
licences="$build_dir/deps/prefix/share/licenses"
notices="$work/THIRD-PARTY-NOTICES.txt"
mapfile -t libraries < <(cd "$licences" 2>/dev/null && ls)
[ "${#libraries[@]}" -gt 0 ] || fail "$licences: no licence files (run: make windows)"
rule="=============================================================================="
{
    echo "$product for Windows: the software built into it, and its licences"
    echo
    echo "$product is free software under the GNU General Public License, version 3 or later (LICENSE)."
    echo "Built into its VST3 plug-in and Standalone, each under the licence quoted below:"
    echo "- the JUCE modules and the VST3 SDK (first section);"
    for library in "${libraries[@]}"; do
        echo "- $library $(cat "$licences/$library/VERSION") (Debian's package version)"
    done
    echo
    echo "This software is based in part on the work of the Independent JPEG Group."
    echo "The maths functions of the GNU C Library (LGPL-2.1-or-later) are used under the GNU General"
    echo "Public License, version 3 or later, as the LGPL allows."
    printf '\n%s\n%s\n%s\n' "$rule" "$product, JUCE and the SDKs" "$rule"
    cat "$root/packaging/debian/copyright"
    for library in "${libraries[@]}"; do
        printf '\n%s\n%s\n%s\n' "$rule" "$library" "$rule"
        for file in "$licences/$library"/*; do
            [ "$(basename "$file")" = VERSION ] && continue
            echo
            cat "$file"
        done
    done
} | sed 's/\r$//; s/$/\r/' >"$notices"

# NSIS paths use backslashes; the names here hold no quotes or dollar signs.
windows_path() { printf '%s' "${1//\//\\}"; }

# install_root <staged root> <its folder in NSIS terms>
# Adds every file below the root to both macros; the uninstaller removes the folders below the
# root deepest first, each only if it is empty (a preset a user saved beside the factory ones stays).
install_lines=()
uninstall_lines=()
install_root() {
    local source=$1 destination=$2
    local dir relative

    while IFS= read -r dir; do
        relative=${dir#"$source"}
        install_lines+=("SetOutPath \"$(windows_path "$destination$relative")\"")
        while IFS= read -r file; do
            install_lines+=("File \"/oname=$(basename "$file")\" \"$file\"")
            uninstall_lines+=("Delete \"$(windows_path "$destination$relative/$(basename "$file")")\"")
        done < <(find "$dir" -maxdepth 1 -type f | LC_ALL=C sort)
    done < <(find "$source" -type d | LC_ALL=C sort)

    while IFS= read -r dir; do
        uninstall_lines+=("RMDir \"$(windows_path "$destination${dir#"$source"}")\"")
    done < <(find "$source" -mindepth 1 -type d | LC_ALL=C sort -r)
}

cp "$notices" "$stage/Program/"
install_root "$stage/CommonFiles" "\$COMMONFILES64"
install_root "$stage/ProgramData" "\$APPDATA"
install_root "$stage/Program" "\$INSTDIR"
[ "$(find "$stage" -mindepth 1 -maxdepth 1 | wc -l)" -eq 3 ] ||
    fail "the install rules stage a root this installer does not map: $(ls "$stage")"

{
    echo "!macro TEVR_INSTALL_FILES"
    printf '    %s\n' "${install_lines[@]}"
    echo "!macroend"
    echo "!macro TEVR_UNINSTALL_FILES"
    printf '    %s\n' "${uninstall_lines[@]}"
    echo "!macroend"
} >"$files"

size_kb=$(du -sk "$stage" | cut -f1)
output="$dist_dir/${product%% *}-$version-win64-setup.exe"
mkdir -p "$dist_dir"

# Written beside the target and moved in place only when complete.
makensis -V2 -INPUTCHARSET UTF8 \
    -DPRODUCT="$product" -DMAKER="$maker" -DVERSION="$version" -DOUTFILE="$output.part" -DFILES="$files" -DSIZE_KB="$size_kb" \
    -DLICENSE="$root/LICENSE" "$root/packaging/windows/tev-r.nsi" >"$work/makensis.log" 2>&1 ||
    {
        cat "$work/makensis.log" >&2
        fail "makensis failed"
    }
mv "$output.part" "$output"
echo "package-windows: $output ($(du -h "$output" | cut -f1))"
