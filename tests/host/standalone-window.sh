#!/usr/bin/env bash
# Starts the built Standalone application on the display the test command
# provides (Xvfb), checks that its window appears and that it keeps running,
# then closes it. Exits 77 (skipped) without a display.
set -u
app="$1"
[ -n "${DISPLAY:-}" ] || exit 77
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

HOME="$home" JORVQNT_UI_PREFS_FILE_FOR_TESTS="$home/prefs.json" "$app" > "$home/log" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 60); do
    sleep 0.25
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the Standalone application exited early:"; cat "$home/log"; exit 1
    fi
    if xwininfo -root -tree 2>/dev/null | grep -q '"jorvQNT"'; then
        found=1; break
    fi
done
sleep 1
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ "$found" -ne 1 ]; then echo "no jorvQNT window appeared"; xwininfo -root -tree; exit 1; fi
if [ "$alive" -ne 1 ]; then echo "the Standalone application died after opening"; cat "$home/log"; exit 1; fi
echo "the Standalone window opened and kept running"
