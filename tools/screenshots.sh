#!/usr/bin/env bash
# Takes a picture of each game's window into docs/screenshots/<game>.png.
# Usage: tools/screenshots.sh [build-dir]   (default build/release; the games must be built)
# Without a display it runs itself under Xvfb with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/release}")"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
        tools/with-window-manager.sh "$0" "$build"
fi

# imagemagick's own convert, by its full path: another convert may come first on PATH.
convert="$(dpkg -L imagemagick-6.q16 | grep -m1 '/bin/convert-im6.q16$')"

shoot() {
    local game="$1" keys="$2" settle="$3"
    "$build/$game/$game" > /dev/null 2>&1 &
    local pid=$! window=""
    for _ in $(seq 100); do
        window="$(xdotool search --name '^Untitled$' 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "$game: no window" >&2; kill "$pid"; return 1; }
    sleep 1
    xdotool windowfocus --sync "$window"
    for key in $keys; do
        xdotool key "$key"
        sleep 0.3
    done
    sleep "$settle"
    xwd -id "$window" -silent | "$convert" xwd:- "docs/screenshots/$game.png"
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    echo "docs/screenshots/$game.png"
}

mkdir -p docs/screenshots
# sticks8: past the rules screen, after the computer's first move.
shoot sticks8 "Return Return" 0.5
# sticks16: the training games run by themselves from the start.
shoot sticks16 "" 3
# noughts: the board of a game against the person.
shoot noughts "1 Return 5 Return Return" 1
