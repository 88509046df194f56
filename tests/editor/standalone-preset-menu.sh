#!/usr/bin/env bash
# The preset menu in the real Standalone on the X server that xvfb-run provides: a right-click on
# the panel opens it, a factory preset chosen from it with the keyboard changes the panel, and
# Shift+F10 opens it again once a click has given the panel the focus. Screenshots of the window
# and of the open menu go to the folder given as the third argument (kept), else to a temporary one.
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" standalone-preset-menu.sh <app> <window title> [shots]
set -euo pipefail

app=$1
title=$2
home=$(mktemp -d)
shots=${3:-$home/shots}
mkdir -p "$shots"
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
fail() {
    echo "standalone-preset-menu: $*" >&2
    exit 1
}

# The viewable top-level windows, one id a line.
viewable() {
    xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
        if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then echo "$id"; fi
    done
}

# A picture of a window (or the screen: -root), as PNG when netpbm is there to convert it.
shoot() {
    local name=$1
    shift
    xwd -silent "$@" >"$shots/$name.xwd"
    if command -v xwdtopnm >/dev/null && command -v pnmtopng >/dev/null; then
        xwdtopnm "$shots/$name.xwd" 2>/dev/null | pnmtopng >"$shots/$name.png" 2>/dev/null && rm "$shots/$name.xwd"
    fi
}

# What the screen shows, as a checksum. The screen rather than the window: under Xvfb a window's own
# picture may keep what a closed menu covered. (Where a menu was, the repaint may differ from the
# first paint by a few edge pixels, so only a change of sound is checked this way.)
digest() { xwd -silent -root | md5sum | cut -d' ' -f1; }

# Waits until a window other than the Standalone's own shows: the menu.
wait_for_menu() {
    for _ in $(seq 1 40); do
        menu=$(viewable | grep -vx "$window" | head -1 || true)
        [ -n "$menu" ] && return 0
        sleep 0.25
    done
    fail "no menu window within 10 s ($1)"
}

wait_for_no_menu() {
    for _ in $(seq 1 40); do
        [ -z "$(viewable | grep -vx "$window" || true)" ] && return 0
        sleep 0.25
    done
    fail "the menu did not close ($1)"
}

HOME="$home" "$app" >"$home/out.log" 2>&1 &
pid=$!

window=
for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { cat "$home/out.log" >&2; fail "the Standalone exited before showing a window"; }
    window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"; then
        break
    fi
    window=
    sleep 0.25
done
[ -n "$window" ] || fail "no window named \"$title\" within 30 s"

# Other windows the Standalone shows at start (none today) are not menus.
sleep 1
[ -z "$(viewable | grep -vx "$window" || true)" ] || fail "a window besides the Standalone's shows before any click"

# A spot of the panel that no control covers, below whatever bar the Standalone puts on top.
height=$(xwininfo -id "$window" | awk '/^ *Height:/ { print $2 }')
x=300
y=$((height - 500 + 200))

shoot window-before -id "$window"
before=$(digest)

xdotool mousemove --window "$window" "$x" "$y" click 3
wait_for_menu "right-click"
shoot menu-right-click -root
echo "standalone-preset-menu: a right-click on the panel opened the menu ($menu)"

# The items: section header, Clean, Edge of Break-up, Crunch, ...
xdotool key Down Down Down Return
wait_for_no_menu "after choosing Crunch"
sleep 0.5
after=$(digest)
shoot window-crunch -id "$window"
[ "$before" != "$after" ] || fail "choosing a factory preset did not change the panel"
echo "standalone-preset-menu: choosing Crunch with the keyboard changed the panel"

# A left click gives the panel the keyboard focus; Shift+F10 then opens the menu.
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 0.3
xdotool key shift+F10
wait_for_menu "Shift+F10"
shoot menu-keyboard -root
xdotool key Escape
wait_for_no_menu "after Escape"
echo "standalone-preset-menu: Shift+F10 opened the menu, Escape closed it; screenshots in $shots"
