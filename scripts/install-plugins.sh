#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles into the user's ~/.vst3 and ~/.lv2 and the factory
# presets' VST3 files where VST3 hosts on Linux look for them (the LV2 presets travel in the
# bundle), saying what it replaces, then shows what an LV2 host sees of the plug-in.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
artefacts="$build_dir/plugin/TEVR_artefacts/Release"
# shellcheck source=/dev/null
. "$build_dir/tevr-product.env"
name=$TEVR_PRODUCT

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

# The build lays the preset files out as <maker>/<plug-in>/, the folders VST3 hosts expect.
vst3_presets="$build_dir/presets/VST3"
if ! compgen -G "$vst3_presets/*/*/*.vstpreset" >/dev/null; then
    echo "install-plugins: $vst3_presets holds no preset files (build TEVR_VST3_Presets)" >&2
    exit 1
fi

install_bundle "$artefacts/VST3/$name.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/$name.lv2" "$HOME/.lv2"
for folder in "$vst3_presets"/*/*/; do
    install_bundle "${folder%/}" "$HOME/.vst3/presets/$(basename "$(dirname "$folder")")"
done

uri=$(grep -o 'https://[^>]*' "$HOME/.lv2/$name.lv2/manifest.ttl" | head -n 1)
echo
echo "What an LV2 host sees ($uri):"
LV2_PATH="$HOME/.lv2" lv2info "$uri" | sed -n '1,40p'
