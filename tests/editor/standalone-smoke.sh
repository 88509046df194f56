#!/usr/bin/env bash
# Starts the Standalone on the X server that xvfb-run provides, waits until its window shows at
# least the editor's design size, and stops it again.
# Usage: xvfb-run -a standalone-smoke.sh <app> <window title: the plug-in's name>
set -euo pipefail

app=$1
title=$2

# The Standalone keeps its audio settings in the home folder: give it a throwaway one.
home=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

HOME="$home" "$app" >"$home/out.log" 2>&1 &
pid=$!

info=
for _ in $(seq 1 120); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "standalone-smoke: the Standalone exited before showing a window" >&2
        cat "$home/out.log" >&2
        exit 1
    fi
    window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    if [ -n "$window" ] && info=$(xwininfo -id "$window" 2>/dev/null) && echo "$info" | grep -q "Map State: IsViewable"; then
        break
    fi
    info=
    sleep 0.25
done

if [ -z "$info" ]; then
    echo "standalone-smoke: no window named \"$title\" within 30 s" >&2
    exit 1
fi

width=$(echo "$info" | awk '/^ *Width:/ { print $2 }')
height=$(echo "$info" | awk '/^ *Height:/ { print $2 }')
echo "standalone-smoke: window \"$title\" shows at ${width}x${height}"

if [ "$width" -lt 775 ] || [ "$height" -lt 500 ]; then
    echo "standalone-smoke: the window is smaller than the editor's 775x500" >&2
    exit 1
fi
