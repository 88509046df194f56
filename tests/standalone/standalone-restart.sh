#!/usr/bin/env bash
# The Standalone started three times with one private home folder: the device setup in use, the
# enabled inputs, the feedback-mute choice, the sound and the editor's size survive each quit, by
# SIGTERM (a session manager), SIGINT (a terminal) and the window's close button.
# Usage (under xvfb-run): standalone-restart.sh APP TEVR-RENDER SEND-PROGRAM-CHANGE PYTHON RESULTS
set -euo pipefail
app=$1 render=$2 send=$3 python=$4 results=$5
source "$(dirname "$0")/fixture.sh"

start_jack
"$render" --preset lead --save-state "$work/lead.state" >/dev/null

window_size() { xwininfo -id "$(app_window)" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }

# expect JSON PYTHON-CONDITION MESSAGE: a condition on the saved settings `s` (and `lead`).
expect() {
    "$python" - "$1" "$(check state "$work/lead.state")" "$2" <<'PY' || fail "$3"
import json, sys
s, lead = json.loads(sys.argv[1]), json.loads(sys.argv[2])
sys.exit(not eval(sys.argv[3]))
PY
}

# First start: nothing chosen yet. The device JUCE picks is the one remembered, with the input
# still muted against feedback.
start_app "$results/first.log" "$product:out_1"
first_size=$(window_size)
screenshot first-start
# The settings, with the device JUCE chose, from the button of the muted-input notice (top right,
# under the title bar).
window=$(app_window)
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "x=" $4 } /Absolute upper-left Y/ { print "y=" $4 } /^ *Width:/ { print "w=" $2 }')"
xdotool mousemove $((x + w - 40)) $((y + 42)) click 1
for _ in $(seq 1 20); do
    xwininfo -root -tree | grep -q '"Audio/MIDI Settings"' && break
    sleep 0.25
done
sleep 1
screenshot settings-jack
xwininfo -root -tree | grep -q '"Audio/MIDI Settings"' || fail "the settings did not open"
stop_app TERM
first=$(check settings "$settings_file")
echo "after the first start (SIGTERM): $first"
expect "$first" 's["audioSetup"]["deviceType"] == "JACK" and s["audioSetup"]["audioInputDeviceName"] == "system"' \
    "the device in use was not remembered"
expect "$first" 'float(s["audioSetup"]["audioDeviceRate"]) == 48000 and s["audioSetup"]["audioDeviceInChans"] == "11"' \
    "the rate or the inputs were not remembered"
expect "$first" 's["shouldMuteInput"] == "1" and "state" in s' "the feedback protection or the sound was not kept"

# The player unmutes the input and keeps only input 2 in the settings.
sed -i -e 's/name="shouldMuteInput" val="1"/name="shouldMuteInput" val="0"/' \
    -e 's/audioDeviceInChans="11"/audioDeviceInChans="10"/' "$settings_file"

# Second start: input 2 alone; a foot controller picks Lead, the window is made larger; Ctrl-C.
start_app "$results/second.log" "$product:out_1"
connections=$(jack_lsp -c "$product:in_")
echo "$connections" | grep -q "system:capture_1" && fail "input 1 is connected again"
echo "$connections" | grep -q "system:capture_2" || fail "input 2 is not connected"
"$send" "$product MIDI:midi_in" 5 || fail "could not send the program change"
xdotool windowsize "$(app_window)" 1100 760
sleep 2
second_size=$(window_size)
stop_app INT
second=$(check settings "$settings_file")
echo "after the second start (SIGINT; window $first_size made $second_size): $second"
expect "$second" 's["shouldMuteInput"] == "0" and s["audioSetup"]["audioDeviceInChans"] == "10"' \
    "the unmuted input or input 2 alone was not remembered"
expect "$second" 's["state"]["parameters"] == lead["parameters"]' "the sound (Lead) was not remembered"
expect "$second" 's["state"]["uiWidth"] > lead["uiWidth"]' "the editor's new size was not remembered"
[ "$second_size" != "$first_size" ] || fail "the window did not change size"

# Third start: the same window, the same sound; closed with the window's close button.
start_app "$results/third.log" "$product:out_1"
third_size=$(window_size)
[ "$third_size" = "$second_size" ] || fail "the window opened at $third_size, not $second_size"
window=$(app_window)
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "x=" $4 } /Absolute upper-left Y/ { print "y=" $4 } /^ *Width:/ { print "w=" $2 }')"
xdotool mousemove $((x + w - 12)) $((y + 12)) click 1
for _ in $(seq 1 40); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$app_pid" 2>/dev/null && fail "the close button did not quit"
wait "$app_pid" || true
app_pid=
third=$(check settings "$settings_file")
echo "after the third start (window $third_size, close button): $third"
expect "$third" 's["shouldMuteInput"] == "0" and s["state"]["parameters"] == lead["parameters"]' \
    "the third start lost the settings"
echo "standalone-restart: passed"
