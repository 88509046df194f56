#!/usr/bin/env bash
# The Standalone on a JACK server: a click from jack_metro into its input, jack_rec recording its
# outputs, and the recording compared with tevr-render of the recorded click at 1x and HQ; the
# second input alone; a program change over JACK MIDI; no server at the start, and the server
# going away while it plays.
# Usage (under xvfb-run): standalone-jack.sh APP TEVR-RENDER SEND-PROGRAM-CHANGE PYTHON RESULTS
set -euo pipefail
app=$1 render=$2 send=$3 python=$4 results=$5
source "$(dirname "$0")/fixture.sh"

# No server yet, with a setup saved on JACK: the Standalone starts all the same, on whatever else
# there is, and says so; the setup stays the saved one.
jack_setup='<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000"/>'
mkdir -p "$(dirname "$settings_file")"
check write-settings "$settings_file" --mute 0 --setup "$jack_setup"
start_app "$results/no-server.log"
sleep 1
screenshot no-server
stop_app TERM
grep -q "^No JACK server is running" "$results/no-server.log" || fail "the Standalone did not say JACK is missing"
check settings "$settings_file" | grep -q '"deviceType": "JACK"' || fail "the JACK setup was not kept"

start_jack
"$render" --save-state "$work/1x.state" >/dev/null
"$render" --set hq=on --save-state "$work/hq.state" >/dev/null
"$render" --preset crunch --save-state "$work/crunch.state" >/dev/null

# 1x and HQ, on the device JUCE picks by itself (the only one here: JACK's), the input unmuted.
for quality in 1x hq; do
    rm -rf "$HOME/.config"
    mkdir -p "$HOME/.config"
    check write-settings "$settings_file" --state "$work/$quality.state" --mute 0
    start_app "$results/$quality.log" "$product:out_1"
    record "$results/$quality.wav" 3 "$product:in_1"
    compare_with_render "$results/$quality.wav" "$quality" --state "$work/$quality.state"
    stop_app TERM
done

# The second input alone, as for a guitar on an interface's input 2: only in_2 is connected to the
# device's second capture port, and what comes into it is what is processed.
check write-settings "$settings_file" --state "$work/1x.state" --mute 0 \
    --setup '<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000" audioDeviceInChans="10" audioDeviceOutChans="11"/>'
start_app "$results/input2.log" "$product:out_1"
connections=$(jack_lsp -c "$product:in_")
echo "input 2 alone: $(echo "$connections" | tr -s '\n ' ' ')"
echo "$connections" | grep -A1 -x "$product:in_2" | grep -q "system:capture_2" || fail "in_2 is not connected to the second input"
[ "$(echo "$connections" | grep -c "system:capture")" = 1 ] || fail "more than the second input is connected"
record "$results/input2.wav" 3 "$product:in_2"
compare_with_render "$results/input2.wav" input2 --state "$work/1x.state"

# A foot controller: Program Change 8 is the first of the player's own presets, 2 the third
# factory preset; one past every preset changes nothing.
presets="$HOME/.config/OMBRIVEL [audio]/TEV-R/Presets"
mkdir -p "$presets"
"$render" --preset lead --save-state "$presets/My Lead.tevrpreset" >/dev/null
wait_for_line() {
    for _ in $(seq 1 40); do
        grep -q "$1" "$results/input2.log" && return 0
        sleep 0.25
    done
    fail "no \"$1\" from the Standalone"
}
"$send" "$product MIDI:midi_in" 8 || fail "could not send the program change"
wait_for_line "^Program 8: My Lead.tevrpreset"
"$send" "$product MIDI:midi_in" 2 || fail "could not send the program change"
wait_for_line "^Program 2: Crunch"
"$send" "$product MIDI:midi_in" 120 || fail "could not send the program change"
sleep 1
! grep -q "^Program 120" "$results/input2.log" || fail "Program Change 120 selected something"

# The server goes away while the Standalone plays: it keeps its window and says the device stopped.
stop_jack
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the Standalone ended with the JACK server"
[ -n "$(app_window)" ] || fail "the Standalone lost its window with the JACK server"
screenshot server-gone
stop_app TERM

saved=$(check settings "$settings_file")
expected=$(check state "$work/crunch.state")
"$python" - "$saved" "$expected" <<'PY' || fail "the saved sound is not Crunch's"
import json, sys
saved, expected = json.loads(sys.argv[1])["state"]["parameters"], json.loads(sys.argv[2])["parameters"]
print("after Program Change 2:", saved)
sys.exit(saved != expected)
PY
echo "standalone-jack: passed"
