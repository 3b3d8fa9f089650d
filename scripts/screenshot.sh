#!/usr/bin/env bash
# Takes docs/screenshot.png: the simulator, built in build/, is started in examples/ on a
# virtual screen and driven through its own menus and dialogs with xdotool, as a user would:
# the predator and prey model, a phase plot and a plot against the step, seven colours, the
# model window and the constants window, one run to its step limit. Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside
fi

repo=$(pwd)
cd examples
"$repo/build/src/zorv" &
zorv=$!
trap 'kill $zorv 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    main=$(xdotool search --name "^New Zorv$" 2>/dev/null | head -1) && [ -n "$main" ] && break
    sleep 0.2
done

# No window manager runs, so the keyboard focus is given back to the main window each time.
focus() { xdotool windowfocus --sync "$main"; }
menu() { focus; xdotool key "alt+$1"; sleep 0.3; xdotool key "$2"; sleep 0.8; }
load() { menu s "$1"; xdotool type "$2"; xdotool key Return; sleep 0.7; }
field() { xdotool key Tab ctrl+a; xdotool type "$1"; }
# The graph parameters dialog: the horizontal axis chosen by a key in the list and its range,
# then the vertical one the same way.
plot() {
    menu s 4
    xdotool key "$1" Tab space; field "$2"; field "$3"
    xdotool key shift+Tab shift+Tab shift+Tab "$4" Tab Tab Tab Tab space; field "$5"; field "$6"
    xdotool key Return; sleep 0.7
}

load 1 predprey.frm
load 2 predprey.val
load 3 predprey.bou
plot Down 0 25 Down 0 12   # Y against X
plot Home 0 500 Down 0 25  # X against the step
menu s c                   # seven colours, ten steps each
xdotool key ctrl+a; xdotool type 7; field 10; xdotool key Return; sleep 0.5
menu s m                   # the model window
menu s n                   # the constants window
menu w t                   # tile
menu r r                   # (re)start the run; it stops at t<=500
sleep 3
# The main window stands 20 pixels in from every edge of the screen.
import -window root -crop 1240x760+20+20 +repage "$repo/docs/screenshot.png"
echo "docs/screenshot.png written"
