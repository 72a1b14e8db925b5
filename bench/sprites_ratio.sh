#!/bin/sh
# The sprite scene drawn by our engine (sprites_scene) next to the hand-written GL ES 2 loop of the same
# scene (sprites_loop), in one run: ms per frame of each and the ratio ours / loop, at 1,000 and 10,000
# sprites of 4 and 32 pixels. Usage: sprites_ratio.sh [BINARY_DIR] [FRAMES]
BIN=${1:-build/bench/bench}
FRAMES=${2:-200}
# The number after "NAME=" in a result line.
field() { sed -n "s|.*$1=\([0-9.]*\).*|\1|p"; }
printf '%-8s %-5s %12s %12s %8s %6s\n' sprites size "ours ms" "loop ms" ratio draws
for n in 1000 10000; do
    for size in 4 32; do
        ours=$("$BIN/sprites_scene" "$n" "$size" "$FRAMES") || exit 1
        loop=$("$BIN/sprites_loop" "$n" "$size" "$FRAMES") || exit 1
        oursMs=$(echo "$ours" | field ms/frame)
        loopMs=$(echo "$loop" | field ms/frame)
        draws=$(echo "$ours" | field draws/frame)
        ratio=$(awk "BEGIN { printf \"%.2f\", $oursMs / $loopMs }")
        printf '%-8s %-5s %12s %12s %8s %6s\n' "$n" "$size" "$oursMs" "$loopMs" "$ratio" "$draws"
    done
done
