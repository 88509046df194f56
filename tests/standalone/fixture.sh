# Sourced by the Standalone tests: a private JACK server (dummy driver), a private home folder,
# the Standalone started and stopped, and everything started killed on exit. Expects app, python
# and results to be set; runs under xvfb-run.

product="TEV-R v1.1"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME" "$results"
settings_file="$HOME/.config/TEV-R v1.settings"
export JACK_DEFAULT_SERVER="tevr-test-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
pids=()
app_pid=
jack_pid=

check() { "$python" "$here/standalone_check.py" "$@"; }
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

stop_pid() {
    local pid=$1 signal=${2:-TERM}
    kill -0 "$pid" 2>/dev/null || return 0
    kill -"$signal" "$pid" 2>/dev/null || true
    for _ in $(seq 1 80); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
        sleep 0.25
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
}

cleanup() {
    local pid
    for pid in ${app_pid:+"$app_pid"} "${pids[@]}" ${jack_pid:+"$jack_pid"}; do
        stop_pid "$pid" || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

start_jack() {
    # Synchronous mode: each cycle waits for every client, so what jack_rec records is what the
    # Standalone received and sent in that cycle, however busy the machine is.
    jackd --no-realtime --sync --timeout 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$results/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 1 80); do
        jack_lsp >/dev/null 2>&1 && return 0
        kill -0 "$jack_pid" 2>/dev/null || break
        sleep 0.25
    done
    cat "$results/jackd.log" >&2
    fail "the JACK server did not start"
}

stop_jack() {
    stop_pid "$jack_pid"
    jack_pid=
}

# The Standalone's top-level window, once it is on screen.
app_window() {
    xwininfo -root -tree 2>/dev/null | awk -v t="\"$product\":" 'index($0, t) { print $1; exit }'
}

# start_app LOG [PORT]: starts the Standalone and waits for its window (and the JACK port, if given).
start_app() {
    local log=$1 port=${2:-}
    "$app" >"$log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 120); do
        kill -0 "$app_pid" 2>/dev/null || { cat "$log" >&2; fail "the Standalone exited at its start"; }
        local window
        window=$(app_window)
        if [ -n "$window" ] && xwininfo -id "$window" | grep -q "IsViewable"; then
            if [ -z "$port" ] || jack_lsp 2>/dev/null | grep -qxF "$port"; then
                sleep 0.5
                return 0
            fi
        fi
        sleep 0.25
    done
    fail "the Standalone showed no window (or no port $port) within 30 s"
}

# stop_app SIGNAL: the way a session manager (TERM) or a terminal (INT) ends it; it must save and exit.
stop_app() {
    stop_pid "$app_pid" "$1" || fail "the Standalone did not exit on SIG$1"
    app_pid=
}

# record FILE SECONDS PORT...: the click from a transport-aware jack_metro, connected to PORT...,
# recorded beside the Standalone's outputs. The click stays silent until the transport starts,
# after jack_rec is running, so the recording holds exactly what the Standalone received.
record() {
    local file=$1 seconds=$2
    shift 2
    jack_metro -n click -b 150 -t >/dev/null 2>&1 &
    local metro=$!
    pids+=("$metro")
    local click=
    for _ in $(seq 1 40); do
        click=$(jack_lsp 2>/dev/null | grep '^click:' | head -1) && [ -n "$click" ] && break
        sleep 0.25
    done
    [ -n "$click" ] || fail "jack_metro registered no port"
    local destination
    for destination in "$@"; do
        jack_connect "$click" "$destination"
    done
    jack_rec -f "$file" -d "$seconds" -b 32 "$click" "$product:out_1" "$product:out_2" >/dev/null 2>&1 &
    local recorder=$!
    sleep 1
    printf 'play\n' | jack_transport >/dev/null 2>&1
    wait "$recorder" || fail "jack_rec failed"
    printf 'stop\nlocate 0\n' | jack_transport >/dev/null 2>&1
    stop_pid "$metro"
}

# compare_with_render RECORDING NAME [render options]: renders the recorded click through
# tevr-render with the same settings and block size, and compares both outputs with it after the
# latency tevr-render reports.
compare_with_render() {
    local recording=$1 name=$2
    shift 2
    check extract "$recording" 0 "$results/$name-click.wav"
    "$render" "$results/$name-click.wav" -o "$results/$name-render.wav" --overwrite --block 256 \
        --format float32 "$@" >"$results/$name-render.log" 2>&1 || { cat "$results/$name-render.log" >&2; fail "tevr-render failed"; }
    local latency
    latency=$(sed -n 's/.*latency \([0-9]*\) samples.*/\1/p' "$results/$name-render.log" | head -1)
    [ -n "$latency" ] || { cat "$results/$name-render.log" >&2; fail "tevr-render reported no latency"; }
    for column in 1 2; do
        echo "$name, out_$column: $(check compare "$recording" "$column" "$results/$name-render.wav" "$latency")"
    done
}

# screenshot NAME: the whole virtual screen, as PNG in the results.
screenshot() {
    xwd -root -silent >"$work/screen.xwd"
    check xwd-to-png "$work/screen.xwd" "$results/$1.png"
}
