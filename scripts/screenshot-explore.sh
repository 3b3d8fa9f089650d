#!/usr/bin/env bash
# Takes docs/orbit-diagram.png: the simulator, built in build/, is started in examples/ on a
# virtual screen and driven with xdotool: the logistic map, a plot of X against the step and
# the orbit diagram of r from 2.5 to 4; a click in the diagram picks r and restarts the run, so
# the plot shows that r's orbit beside the diagram. Needs xvfb-run, xdotool and ImageMagick's
# import.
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

focus() { xdotool windowfocus --sync "$main"; }
menu() { focus; xdotool key "alt+$1"; sleep 0.3; xdotool key "$2"; sleep 0.8; }
load() { menu s "$1"; xdotool type "$2"; xdotool key Return; sleep 0.7; }
field() { xdotool key Tab ctrl+a; xdotool type "$1"; }

load 1 logistic.frm
load 2 logistic.val
# X against the step (the first 40 steps), X from 0 to 1.
menu s 4
xdotool key Home Tab space; field 0; field 40
xdotool key shift+Tab shift+Tab shift+Tab Down Tab Tab Tab Tab space; field 0; field 1
xdotool key Return; sleep 0.7
menu w t
# The orbit diagram's settings: r from 2.5 to 4, 600 values.
menu s b
dialog=$(xdotool search --name "^Orbit diagram settings$" | head -1)
xdotool windowfocus --sync "$dialog"
field 2.5; field 4; field 600
xdotool key Return; sleep 3
menu w t
sleep 1
# A click in the diagram's period-4 band (r about 3.5) sets r and restarts the run.
# The main window stands 20 pixels in from every edge and the diagram, tiled, fills its left
# half: r = 3.5 lies two thirds across the diagram's drawing.
xdotool mousemove 432 400 click 1
sleep 2
# The run dialog to the bottom right, over the values window.
for dialog in $(xdotool search --name "Calculations" 2>/dev/null || true); do
    xdotool windowmove "$dialog" 990 620 || true
done
sleep 1
import -window root -crop 1240x760+20+20 +repage "$repo/docs/orbit-diagram.png"
echo "docs/orbit-diagram.png written"
