#!/usr/bin/env bash
# The preset menu in the real Standalone on the X server that xvfb-run provides, driven as a player
# would with the mouse and keys: a right-click on the panel opens it, and Shift+F10 once a click has
# given the panel the focus; a factory preset chosen from it changes the panel; "Save preset..."
# writes the file into the user's preset folder, with the bytes tevr-render --save-state writes for
# that preset; after a change, the saved preset chosen from the menu brings the sound back (saved
# again: the same bytes); a damaged preset shows a message and changes nothing. Screenshots go to
# the folder given as the fourth argument (kept), else to a temporary one.
# Usage: xvfb-run -a -s "-screen 0 1280x1024x24" standalone-preset-menu.sh <app> <window title> <tevr-render> [shots]
set -euo pipefail

app=$1
title=$2
render=$3
home=$(mktemp -d)
shots=${4:-$home/shots}
presets="$home/.config/OMBRIVEL [audio]/TEV-R/Presets"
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

# Whether a window other than the Standalone's own shows (the menu, a dialog) within $1 quarter seconds.
menu_shows() {
    for _ in $(seq 1 "$1"); do
        menu=$(viewable | grep -vx "$window" | head -1 || true)
        # Keys reach a menu a moment after it shows.
        [ -n "$menu" ] && sleep 0.3 && return 0
        sleep 0.25
    done
    return 1
}

# Waits until a window other than the Standalone's own shows: the menu.
wait_for_menu() {
    menu_shows 40 || fail "no menu window within 10 s ($1)"
}

wait_for_no_menu() {
    for _ in $(seq 1 40); do
        # The application takes a moment to leave the menu's modal state.
        [ -z "$(viewable | grep -vx "$window" || true)" ] && sleep 0.3 && return 0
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

# Down steps through the items that can be chosen: Clean, Edge of Break-up, Crunch, ...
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
echo "standalone-preset-menu: Shift+F10 opened the menu, Escape closed it"

# Chooses the nth enabled item of the menu opened by a right-click: the eight factory presets, the
# user's presets, "Load preset...", "Save preset...".
pick() {
    # A click that arrives while the application is still busy with what came before may be lost.
    for _ in 1 2 3; do
        xdotool mousemove --window "$window" "$x" "$y" click 3
        menu_shows 12 && break
    done
    [ -n "$menu" ] || fail "no menu on a right-click for item $1"
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
}

choose() {
    pick "$1"
    wait_for_no_menu "after choosing item $1"
}

# "Save preset..." (after the eight factory presets, the user's, and "Load preset..."); the file
# chooser opens in the user's folder, its name the one given or, when none, the one it suggests.
save_as() {
    local count
    count=$( (find "$presets" -maxdepth 1 -name '*.tevrpreset' 2>/dev/null || true) | wc -l)
    pick $((8 + count + 2))
    # The menu closes, the file chooser opens.
    sleep 1
    wait_for_menu "the file chooser"
    shoot "save-dialog-$count" -root
    local width height
    width=$(xwininfo -id "$menu" | awk '/^ *Width:/ { print $2 }')
    height=$(xwininfo -id "$menu" | awk '/^ *Height:/ { print $2 }')
    if [ -n "${1:-}" ]; then
        xdotool mousemove --window "$menu" $((width / 2)) $((height - 63)) click 1
        xdotool key ctrl+a
        xdotool type "$1"
    fi
    # Its "Save" button, bottom right.
    xdotool mousemove --window "$menu" $((width - 55)) $((height - 24)) click 1
    wait_for_no_menu "after saving"
}

wait_for_file() {
    for _ in $(seq 1 20); do
        [ -f "$presets/$1" ] && return 0
        sleep 0.25
    done
    fail "$1 was not saved"
}

save_as
wait_for_file "My Crunch.tevrpreset"
"$render" --preset crunch --save-state "$home/crunch-by-render.tevrpreset" >/dev/null
cmp "$presets/My Crunch.tevrpreset" "$home/crunch-by-render.tevrpreset" ||
    fail "the saved preset differs from tevr-render's state for the same preset"
echo "standalone-preset-menu: Save preset... wrote My Crunch.tevrpreset, the same bytes as tevr-render --preset crunch --save-state"

choose 7 # High Gain
sleep 0.5
[ "$(digest)" != "$after" ] || fail "choosing High Gain did not change the panel"
choose 9 # My Crunch, the one user preset
save_as "After Load"
wait_for_file "After Load.tevrpreset"
cmp "$presets/My Crunch.tevrpreset" "$presets/After Load.tevrpreset" || fail "loading My Crunch did not bring its sound back"
echo "standalone-preset-menu: after High Gain, My Crunch from the menu brought its sound back (saved again: same bytes)"

# A damaged preset among the user's: After Load, Broken, My Crunch.
head -c 300 "$presets/My Crunch.tevrpreset" >"$presets/Broken.tevrpreset"
pick 10
sleep 1
wait_for_menu "the message about the damaged preset"
shoot damaged-message -root
xdotool key Return
wait_for_no_menu "after the message"
save_as "After Broken"
wait_for_file "After Broken.tevrpreset"
cmp "$presets/My Crunch.tevrpreset" "$presets/After Broken.tevrpreset" || fail "the damaged preset changed the sound"
echo "standalone-preset-menu: the damaged preset showed a message and changed nothing; screenshots in $shots"
