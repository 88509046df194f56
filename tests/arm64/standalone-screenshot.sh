#!/usr/bin/env bash
# The aarch64 Standalone starts under qemu on a virtual display and its editor draws: its window
# is captured and compared with the x86-64 Standalone's (tests/windows/compare-screenshots.py).
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" standalone-screenshot.sh \
#            <x86-64 Standalone> <aarch64 Standalone> <window title> <output folder>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
native_app=$1
arm64_app=$2
title=$3
out=$4

fail() {
    echo "standalone-screenshot: $*" >&2
    exit 1
}

for tool in xwd xwininfo python3 qemu-aarch64; do
    command -v "$tool" >/dev/null || fail "$tool not found; install it (run: make deps, make arm64)"
done
[ -x "$arm64_app" ] || fail "$arm64_app: missing (run: make arm64)"

rm -rf "$out"
mkdir -p "$out/home"
pid=
stop() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}
trap stop EXIT

# Waits for the window with the title to show, lets the editor paint, and captures it. The
# emulated one starts about five times slower.
capture() {
    local file=$1 window=
    for _ in $(seq 1 480); do
        kill -0 "$pid" 2>/dev/null || fail "the Standalone exited before showing a window (see $out/*.log)"
        window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
        if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then
            break
        fi
        window=
        sleep 0.25
    done
    [ -n "$window" ] || fail "no window named \"$title\" within 120 s"
    sleep 5
    xwd -silent -id "$window" >"$file"
}

# The Standalone keeps its settings in the home folder: a throwaway one for both.
HOME="$out/home" "$native_app" >"$out/x86_64.log" 2>&1 &
pid=$!
capture "$out/x86_64.xwd"
stop

HOME="$out/home" qemu-aarch64 -L / "$arm64_app" >"$out/aarch64.log" 2>&1 &
pid=$!
capture "$out/aarch64.xwd"
stop

python3 "$here/../windows/compare-screenshots.py" "$out/x86_64.xwd" "$out/aarch64.xwd" "$out" aarch64
