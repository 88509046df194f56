#!/usr/bin/env bash
# make windows-installer: the Windows installer, dist/TEV-R-<version>-win64-setup.exe, made with
# NSIS from what make windows built (the VST3 bundle, the Standalone, the VST3 preset files).
# The lists of files to install and to remove are generated here from the build, so that the
# uninstaller removes exactly what the installer put in place.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${WINDOWS_BUILD_DIR:-$root/build-windows}
dist_dir=${DIST_DIR:-$root/dist}
artefacts="$build_dir/plugin/TEVR_artefacts/Release"

fail() {
    echo "package-windows: $*" >&2
    exit 1
}

command -v makensis >/dev/null || fail "makensis not found; install the Debian package nsis (run: make deps)"

version=$(sed -n 's/^project(TEVR VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "$root/CMakeLists.txt: no project version"
# The names the plug-in's build gives it.
product=$(sed -n 's/^ *PRODUCT_NAME "\(.*\)"$/\1/p' "$root/plugin/CMakeLists.txt")
maker=$(sed -n 's/^ *COMPANY_NAME "\(.*\)"$/\1/p' "$root/plugin/CMakeLists.txt")
[ -n "$product" ] && [ -n "$maker" ] || fail "$root/plugin/CMakeLists.txt: no PRODUCT_NAME or COMPANY_NAME"

vst3="$artefacts/VST3/$product.vst3"
standalone="$artefacts/Standalone/$product.exe"
presets="$build_dir/presets/VST3/$maker/$product"
[ -f "$vst3/Contents/x86_64-win/$product.vst3" ] || fail "$vst3: not built (run: make windows)"
[ -f "$standalone" ] || fail "$standalone: not built (run: make windows)"
[ -n "$(find "$presets" -name "*.vstpreset" 2>/dev/null)" ] || fail "$presets: no preset files (run: make windows)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files="$work/files.nsh"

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

# install_tree <source folder> <destination in NSIS terms> <levels to remove above it>
# Adds the source's files to both macros; the uninstaller removes its folders deepest first,
# each only if it is empty, up to <levels> parents of the destination.
install_lines=()
uninstall_lines=()
install_tree() {
    local source=$1 destination=$2 levels=$3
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
        relative=${dir#"$source"}
        uninstall_lines+=("RMDir \"$(windows_path "$destination$relative")\"")
    done < <(find "$source" -mindepth 1 -type d | LC_ALL=C sort -r)

    local path=$destination
    for _ in $(seq 0 "$levels"); do
        uninstall_lines+=("RMDir \"$(windows_path "$path")\"")
        path=${path%\\*}
    done
}

install_tree "$vst3" "\$COMMONFILES64\\VST3\\$product.vst3" 1
install_tree "$presets" "\$APPDATA\\VST3 Presets\\$maker\\$product" 2
install_lines+=("SetOutPath \"\$INSTDIR\"" "File \"/oname=$product.exe\" \"$standalone\""
    "File \"/oname=$(basename "$notices")\" \"$notices\"")
uninstall_lines+=("Delete \"\$INSTDIR\\$product.exe\"" "Delete \"\$INSTDIR\\$(basename "$notices")\"")

{
    echo "!macro TEVR_INSTALL_FILES"
    printf '    %s\n' "${install_lines[@]}"
    echo "!macroend"
    echo "!macro TEVR_UNINSTALL_FILES"
    printf '    %s\n' "${uninstall_lines[@]}"
    echo "!macroend"
} >"$files"

size_kb=$(du -sk "$vst3" "$standalone" "$presets" | awk '{ total += $1 } END { print total }')
output="$dist_dir/TEV-R-$version-win64-setup.exe"
mkdir -p "$dist_dir"

# Written beside the target and moved in place only when complete.
makensis -V2 -INPUTCHARSET UTF8 \
    -DPRODUCT="$product" -DMAKER="$maker" -DVERSION="$version" -DOUTFILE="$output.part" -DFILES="$files" -DSIZE_KB="$size_kb" \
    -DLICENSE="$root/LICENSE" "$root/packaging/windows/tev-r.nsi" >"$work/makensis.log" 2>&1 ||
    {
        cat "$work/makensis.log" >&2
        rm -f "$output.part"
        fail "makensis failed"
    }
mv "$output.part" "$output"
echo "package-windows: $output ($(du -h "$output" | cut -f1))"
