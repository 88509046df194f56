#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles into the user's ~/.vst3 and ~/.lv2, saying what it
# replaces, then shows what an LV2 host sees of the plug-in.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
artefacts="$build_dir/plugin/TEVR_artefacts/Release"
name="TEV-R v1.1"

install_bundle() {
    local source=$1 destination_dir=$2
    local destination="$destination_dir/$(basename "$source")"

    if [ ! -d "$source" ]; then
        echo "install-plugins: $source was not built" >&2
        exit 1
    fi

    mkdir -p "$destination_dir"
    if [ -e "$destination" ]; then
        echo "Replacing $destination"
        rm -rf "$destination"
    fi
    cp -R "$source" "$destination"
    echo "Installed $destination"
}

install_bundle "$artefacts/VST3/$name.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/$name.lv2" "$HOME/.lv2"

uri=$(grep -o 'https://[^>]*' "$HOME/.lv2/$name.lv2/manifest.ttl" | head -n 1)
echo
echo "What an LV2 host sees ($uri):"
LV2_PATH="$HOME/.lv2" lv2info "$uri" | sed -n '1,40p'
