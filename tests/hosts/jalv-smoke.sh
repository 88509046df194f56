#!/usr/bin/env bash
# Runs the built LV2 bundle in a real LV2 host: Debian's jalv on a JACK server with the dummy
# driver (no sound card needed). The host must instantiate the plug-in with parameters set as
# control ports, start processing and keep running until it is stopped.
set -euo pipefail
bundle=$(realpath "$1")
uri=$2

work=$(mktemp -d)
server="tevr-test-$$"
jackd_pid=""
cleanup() {
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/lv2" "$work/home"
ln -s "$bundle" "$work/lv2/$(basename "$bundle")"
export HOME="$work/home" JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER="$server"

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!

for _ in $(seq 50); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done

# jalv runs until stopped; its console reads commands, so keep its input open. The parameters
# set on its command line are control ports (-c SYMBOL=VALUE); its console lists them.
{ sleep 2; echo controls; sleep 28; } |
    LV2_PATH="$work/lv2" jalv -c gain=9 -c mode=2 -c outVol=-6 -c bright=1 "$uri" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
sleep 3

jack_lsp > "$work/ports.txt" 2>&1 || true
alive=yes
kill -0 "$jalv_pid" 2>/dev/null || alive=no
pkill -P $$ sleep 2>/dev/null || true
kill "$jalv_pid" 2>/dev/null || true
wait "$jalv_pid" 2>/dev/null || true

cat "$work/jalv.log"
cat "$work/ports.txt"

[ "$alive" = yes ] || { echo "jalv stopped by itself"; exit 1; }
grep -q "^Plugin: *$uri" "$work/jalv.log" || { echo "jalv did not load $uri"; exit 1; }
grep -q "^Block length: *256" "$work/jalv.log" || { echo "jalv did not start processing"; exit 1; }
[ "$(grep -c '^TEV-R v1.1:' "$work/ports.txt")" -ge 4 ] || { echo "the plug-in's audio ports are not on the JACK server"; exit 1; }
for control in "gain = 9.0" "mode = 2.0" "outVol = -6.0" "bright = 1.0" "master = 5.0"; do
    grep -q "^$control" "$work/jalv.log" || { echo "jalv does not show the control port value $control"; exit 1; }
done
echo "jalv ran $uri on a JACK dummy server"
