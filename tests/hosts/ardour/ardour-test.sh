#!/usr/bin/env bash
# Runs the shipped VST3 and LV2 bundles in Ardour, headless, as a user's session would: one track
# per case, the plug-in's parameters set through Ardour's controls, an export compared sample for
# sample with tevr-render at the same settings, then the saved session exported again by
# ardour7-export (the plug-ins' state restored by the DAW). Factory presets: Ardour's own preset
# list must hold every one, and a preset loaded through it must export as tevr-render --preset.
#
# usage: ardour-test.sh VST3_BUNDLE LV2_BUNDLE VST3_PRESETS_DIR TEVR_RENDER HELPER
set -euo pipefail

vst3_bundle=$(realpath "$1")
lv2_bundle=$(realpath "$2")
vst3_presets=$(realpath "$3")
render=$4
helper=$5
here=$(cd "$(dirname "$0")" && pwd)
plugin_name="TEV-R v1.1"

# Exports are 32-bit float and Ardour adds nothing on this path (the dry case proves it): the
# plug-in's samples must come out exactly as tevr-render computes them.
tolerance=0

# name, channels, format, settings (raw values, as tevr-render --set takes them), or preset=NAME
# (a factory preset loaded through Ardour's own preset list; NAME without spaces), or
# list-presets (Ardour must list the factory presets; the plug-in stays at its defaults).
# hq: latency 5, compensated by Ardour; renderHQ: the render quality in the offline export.
cases=(
    "dry 1 none"
    "lv2-mono-hq 1 LV2 gain=8 mode=2 bass=6 treble=7 presence=4 master=6 outVol=-4 hq=1"
    "lv2-stereo 2 LV2 gain=6.9 mode=0 bass=3 mid=6.5 treble=8 presence=4 bright=1 tsXgain=2.5 master=6 outVol=-2.4 legacyTone=1"
    "vst3-stereo-hq 2 VST3 gain=9 mode=1 tsXgain=4 master=7.9 outVol=-6 hq=1"
    "lv2-renderhq 2 LV2 gain=9.5 mode=0 tsXgain=6 master=8 outVol=-8 hq=1 renderHQ=1"
    "vst3-renderhq 2 VST3 gain=9.5 mode=2 bright=1 master=8 outVol=-8 renderHQ=1"
    "vst3-mono 1 VST3 gain=8 mode=2 master=6 outVol=-4 hq=1"
    "lv2-preset 2 LV2 preset=Crunch"
    "vst3-presets-listed 2 VST3 list-presets"
)

# Known limit of Ardour 7.3 (docs/plugin.md, host notes): it lists the VST3's preset files, but loading
# one hangs it (in its restartComponent, which JUCE's wrapper calls as it restores the state), so
# the VST3 case only checks the list.

# Known limit of Ardour 7.3 (docs/plugin.md, host notes): on a mono track with strict I/O it asks the VST3
# for stereo in and mono out, then passes two channels each way; JUCE's wrapper finds the
# channel counts at odds with the layout and outputs silence. The day this changes, the case
# fails so that it is checked against the renderer and the note is dropped.
known_silent=vst3-mono

work=$(mktemp -d "${TMPDIR:-/tmp}/tevr-ardour.XXXXXX")
# TEVR_ARDOUR_KEEP=1 keeps the session, logs and exports for a look.
[ -n "${TEVR_ARDOUR_KEEP:-}" ] && echo "working in $work" >&2 || trap 'rm -rf "$work"' EXIT

# Ardour's configuration, caches and plug-in folders all inside the temporary folder.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$work/lv2" "$work/vst3" "$work/expected" "$work/export"
ln -s "$lv2_bundle" "$work/lv2/"
ln -s "$vst3_bundle" "$work/vst3/"
# The factory presets' VST3 files where make install-plugins puts them (the LV2's are in its bundle).
if ! compgen -G "$vst3_presets/*/*/*.vstpreset" >/dev/null; then
    echo "$vst3_presets holds no preset files (build TEVR_VST3_Presets)" >&2
    exit 1
fi
mkdir -p "$HOME/.vst3/presets"
cp -R "$vst3_presets"/* "$HOME/.vst3/presets/"
export LV2_PATH=$work/lv2 VST3_PATH=$work/vst3

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$work/vst3/$(basename "$vst3_bundle")"

# A float WAV export preset of our own, on Ardour's 32-bit float format.
cat >"$XDG_CONFIG_HOME/ardour7/export/tevr-float.preset" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="6b0e7d52-2d4a-4a8e-9d53-1b5a3c8f0e11" name="TEV-R test float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path=""/>
    <Field name="label" enabled="1" value="first"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

"$helper" signal "$work"

session_dir=$work/tevr
session_name=tevr
{
    echo "SESSION_DIR = '$session_dir'"
    echo "SESSION_NAME = '$session_name'"
    echo "EXPORT_DIR = '$work/export'"
    echo "EXPORT_PRESET = '6b0e7d52-2d4a-4a8e-9d53-1b5a3c8f0e11'"
    # Every factory preset's name, as the renderer lists them: Ardour must list exactly these.
    echo "FACTORY_PRESETS = {"
    "$render" --list-presets | awk -F '  +' 'NR > 1 { printf "  [\"%s\"] = true,\n", $2 }'
    echo "}"
    echo "CASES = {"
    for line in "${cases[@]}"; do
        read -r name channels format settings <<<"$line"
        preset='' list_presets=false
        [[ "$settings" == preset=* ]] && preset=${settings#preset=} && list_presets=true && settings=
        [ "$settings" = list-presets ] && list_presets=true && settings=
        echo "  { name = '$name', channels = $channels, format = '$format', plugin = '$plugin_name',"
        echo "    list_presets = $list_presets, preset = '$preset', settings = {"
        if [ "$format" != none ] && [ -n "$settings" ]; then
            # LV2 controls take raw values, a VST3's its normalised ones.
            # shellcheck disable=SC2086
            "$helper" normalise $settings | while read -r id index raw normalised label; do
                value=$raw
                [ "$format" = VST3 ] && value=$normalised
                echo "    { '$id', '$label', $value },"
            done
        fi
        echo "  } },"

        input=$work/left-lead-in.wav
        [ "$channels" = 2 ] && input=$work/stereo-lead-in.wav
        set_args=()
        [ -n "$preset" ] && set_args+=(--preset "$preset")
        for setting in $settings; do set_args+=(--set "$setting"); done
        "$render" "$input" -o "$work/expected/$name.wav" --format float32 --block 1024 "${set_args[@]}" >/dev/null
    done
    echo "}"
} >"$work/config.lua"

# Ardour 7.3 is not steady in a headless export, with or without our plug-ins: it sometimes dies
# by a signal (glibc reports heap corruption; one backtrace was in the export graph's own limiter,
# AudioGrapherDSP::Limiter::Upsampler::fini; as frequent in the test's session with every plug-in
# removed) or hangs. A step that crashes or hangs is run again from the session as it was before,
# up to eight times; any other failure, or an eighth, fails.
attempt() {
    local log=$1
    shift
    for try in 1 2 3 4 5 6 7 8; do
        [ -d "$session_dir.before" ] && rm -rf "$session_dir" && cp -a "$session_dir.before" "$session_dir"
        rm -f "$work/export/$(basename "$log" .log)"*
        status=0
        timeout -k 10 90 "$@" >"$log" 2>&1 || status=$?
        if [ "$status" -eq 0 ]; then
            return 0
        fi
        if { [ "$status" -lt 128 ] && [ "$status" -ne 124 ]; } || [ "$try" -eq 8 ]; then
            echo "$* failed (status $status):" >&2
            cat "$log" >&2
            exit 1
        fi
        echo "Ardour crashed or hung (status $status) in $(basename "$log" .log); running the step again" >&2
    done
}

# Compares a step's export with the renderer, track by track; fails if any case differs.
compare_export() {
    local step=$1 file channel=0 differing=0
    file=$(ls "$work/export/$step"*.wav | head -1)
    for line in "${cases[@]}"; do
        read -r name channels _ <<<"$line"
        if [ "$name" = dry ]; then
            "$helper" compare "$file" "$channel" "$work/left.wav" 0 "$step export, $name" || differing=1
        elif [ "$name" = "$known_silent" ]; then
            "$helper" compare "$file" "$channel" silent 0 "$step export, $name (known limit)" || {
                echo "$name is no longer silent in this Ardour: compare it with the renderer and update the host notes in docs/plugin.md"
                differing=1
            }
        else
            "$helper" compare-rendered "$file" "$channel" "$work/expected/$name.wav" "$tolerance" \
                "$step export, $name" || differing=1
        fi
        channel=$((channel + channels))
    done
    return "$differing"
}

# The same heap damage sometimes leaves an export that completes but is damaged: one channel of a
# track far out of alignment or out of range while the track's other channel is exact (the
# plug-in writes the same samples to both), or a tiny error on the track without any plug-in.
# A step whose export differs is run again from the session as it was before, up to five times,
# and every differing export is shown; the step passes only on an export in which every case is
# exact, which no fault of ours could produce by chance. The plug-in's own determinism is proven
# outside Ardour (the identity and render tests).
export_step() {
    local step=$1
    shift
    for round in 1 2 3 4 5; do
        attempt "$work/$step.log" "$@"
        if compare_export "$step" >"$work/$step.compare" 2>&1; then
            cat "$work/$step.compare"
            return 0
        fi
        cat "$work/$step.compare" >&2
        echo "Ardour's $step export differs from the renderer (round $round of 5)" >&2
    done
    echo "no $step export matched the renderer" >&2
    exit 1
}

lua_script() {
    cat "$work/config.lua" "$here/$1" >"$work/$1"
}

lua_script create-session.lua
attempt "$work/create.log" ardour7-lua "$work/create-session.lua"

# The import: each track's files in the session's audio folder, with their sources and regions.
for line in "${cases[@]}"; do
    read -r name channels _ <<<"$line"
    files=("$work/left.wav")
    [ "$channels" = 2 ] && files+=("$work/right.wav")
    "$helper" import "$session_dir/$session_name.ardour" "$name" "${files[@]}"
done

lua_script run-session.lua
cp -a "$session_dir" "$session_dir.before"
export_step first ardour7-lua "$work/run-session.lua"
grep -E '^(io|latency)' "$work/first.log" | tr '\t' ' '

rm -rf "$session_dir.before"
cp -a "$session_dir" "$session_dir.before"
export_step second ardour7-export -b float -o "$work/export/second.wav" "$session_dir" "$session_name"

failures=0

# Back in real-time playback after the export, each plug-in reports the real-time quality's
# latency again: 5 with HQ on, 0 without, whatever Render HQ says.
for line in "${cases[@]}"; do
    read -r name _ format settings <<<"$line"
    [ "$format" = none ] && continue
    expected_latency=0
    [[ " $settings " == *" hq=1 "* ]] && expected_latency=5
    if [[ "$settings" == preset=* ]]; then
        hq=$("$render" --list-params --preset "${settings#preset=}" | awk '$1 == "hq" { print $NF }')
        [ "$hq" = On ] && expected_latency=5
    fi
    seen=$(tr '\t' ' ' <"$work/first.log" | awk -v n="$name" '$1 == "latency-after-playback" && $2 == n { print $3 }')
    if [ "$seen" != "$expected_latency" ]; then
        echo "$name: latency $seen in real-time playback after the export, expected $expected_latency" >&2
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures latency check(s) failed" >&2
    exit 1
fi
