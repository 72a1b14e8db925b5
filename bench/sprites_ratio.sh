#!/bin/sh
# The sprite scene drawn by our engine (sprites_scene) next to the hand-written GL ES 2 loop of the same
# scene (sprites_loop), in one run: ms per frame of each and the ratio ours / loop, at 1,000 and 10,000
# sprites of 4 and 32 pixels. The two programs take turns for ROUNDS rounds and each keeps the median of
# its rounds, so a burst of load on the machine moves one round, not the result. The programs swap
# who goes first every round, and "paired" is the median of the rounds' own ratios: load that drifts
# over the run moves both programs of a round alike, so it shows whether a gap is steady or noise. The
# goal lines say whether 10,000 sprites draw in at most the loop's time with one draw call per frame.
# "GL alone" is the loop drawing the way the engine's GL calls must (its program and vertex layout,
# sprites_loop's "engine-gl") over the plain loop, median of the rounds' own ratios: the part of the
# engine's ratio that no engine code can save; the rest is the engine's own work.
# Usage: sprites_ratio.sh [BINARY_DIR] [FRAMES] [ROUNDS]
BIN=${1:-build/bench/bench}
FRAMES=${2:-200}
ROUNDS=${3:-5}
# The number after "NAME=" in a result line.
field() { sed -n "s|.*$1=\([0-9.]*\).*|\1|p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
goals=""
printf '%-8s %-5s %12s %12s %8s %8s %9s %6s\n' sprites size "ours ms" "loop ms" ratio paired "GL alone" draws
for n in 1000 10000; do
    for size in 4 32; do
        oursAll=""
        loopAll=""
        pairedAll=""
        glAll=""
        draws=""
        round=0
        while [ "$round" -lt "$ROUNDS" ]; do
            if [ $((round % 2)) -eq 0 ]; then
                ours=$("$BIN/sprites_scene" "$n" "$size" "$FRAMES" 2>/dev/null) || exit 1
                loop=$("$BIN/sprites_loop" "$n" "$size" "$FRAMES" 2>/dev/null) || exit 1
            else
                loop=$("$BIN/sprites_loop" "$n" "$size" "$FRAMES" 2>/dev/null) || exit 1
                ours=$("$BIN/sprites_scene" "$n" "$size" "$FRAMES" 2>/dev/null) || exit 1
            fi
            engineGL=$("$BIN/sprites_loop" "$n" "$size" "$FRAMES" engine-gl 2>/dev/null) || exit 1
            oursRound=$(echo "$ours" | field ms/frame)
            loopRound=$(echo "$loop" | field ms/frame)
            glAll="$glAll $(awk "BEGIN { print $(echo "$engineGL" | field ms/frame) / $loopRound }")"
            oursAll="$oursAll $oursRound"
            loopAll="$loopAll $loopRound"
            pairedAll="$pairedAll $(awk "BEGIN { print $oursRound / $loopRound }")"
            draws=$(echo "$ours" | field draws/frame)
            round=$((round + 1))
        done
        oursMs=$(echo "$oursAll" | tr ' ' '\n' | grep . | median)
        loopMs=$(echo "$loopAll" | tr ' ' '\n' | grep . | median)
        ratio=$(awk "BEGIN { printf \"%.2f\", $oursMs / $loopMs }")
        paired=$(echo "$pairedAll" | tr ' ' '\n' | grep . | median | awk '{ printf "%.2f", $1 }')
        glAlone=$(echo "$glAll" | tr ' ' '\n' | grep . | median | awk '{ printf "%.2f", $1 }')
        printf '%-8s %-5s %12s %12s %8s %8s %9s %6s\n' "$n" "$size" "$oursMs" "$loopMs" "$ratio" "$paired" "$glAlone" "$draws"
        if [ "$n" -eq 10000 ]; then
            verdict=$(awk "BEGIN { print ($ratio <= 1.0 && $draws == 1) ? \"holds\" : \"does not hold\" }")
            goals="$goals
goal: 10,000 sprites of $size px at most the loop's time, one draw call: ratio $ratio, $draws draw(s) -> $verdict"
        fi
    done
done
echo "$goals" | grep .
