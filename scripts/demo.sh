#!/usr/bin/env bash
# The main job: install the plug-ins for this user and show what a host sees of them, then run
# the built-in demo phrase through the same processor with tevr-render and say where it all is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_dir=${BUILD_DIR:-$root/build}
renderer="$build_dir/tools/render/tevr-render"
# shellcheck source=/dev/null
. "$build_dir/tevr-product.env"
name=$TEVR_PRODUCT

"$root/scripts/install-plugins.sh"

if [ ! -x "$renderer" ]; then
    echo "demo: $renderer was not built (run make demo)" >&2
    exit 1
fi

echo
echo "Rendering the demo with $(realpath --relative-to="$root" "$renderer")"
# The demo replaces only its own files (out/demo-*); anything else in out/ is left alone.
if compgen -G "out/demo-*" >/dev/null; then
    echo "Replacing the previous demo files in out/"
fi
"$renderer" -o out --overwrite

echo
echo "Plug-ins installed for this user:"
echo "  VST3: $HOME/.vst3/$name.vst3"
echo "  LV2:  $HOME/.lv2/$name.lv2 (with the factory presets)"
echo "  VST3 factory presets: $HOME/.vst3/presets/*/$name/"
echo "Demo audio and plots: $root/out/"
echo "Render your own DI files: $(realpath --relative-to="$root" "$renderer") take1.wav take2.flac -o renders/ --set gain=7 --set mode=Open"
echo "  or from a factory preset: --preset crunch (all of them: --list-presets)"
