#!/usr/bin/env bash
# Runs a command on the current X display with openbox managing its windows (the close button
# needs a window manager to send the close request).
set -euo pipefail
openbox > /dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$@"
