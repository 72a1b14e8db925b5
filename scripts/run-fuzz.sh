#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzing build for a fixed time, each on a scratch copy of its seeds
# (gzip-packed seeds unpacked), and reports the targets that found a crash, a hang or a memory blow-up.
# Usage: scripts/run-fuzz.sh BUILD_DIR SECONDS_PER_TARGET [TARGET_NAME...]
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for binary in "$build"/fuzz/fuzz_*; do
        [ -x "$binary" ] && [ -f "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
    done
fi

failed=()
for name in "${targets[@]}"; do
    corpus=$(mktemp -d)
    home=$(mktemp -d)
    while IFS= read -r seed; do
        [ -n "$seed" ] || continue
        if [ -d "$seed" ]; then
            cp -r "$seed"/. "$corpus"/
        elif [ -f "$seed" ]; then
            cp "$seed" "$corpus"/
        fi
    done < "$build/fuzz/fuzz_$name.seeds"
    find "$corpus" -name '*.gz' -exec gunzip -f {} \;

    echo "== $name: ${seconds}s"
    mkdir -p "$artifacts/$name"
    if ! env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true \
        VEXHOLD_HOME="$home" LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
        "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -close_fd_mask=1 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$name/" "$corpus" 2>"$artifacts/$name/log.txt"; then
        failed+=("$name")
        tail -n 40 "$artifacts/$name/log.txt"
    else
        grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$artifacts/$name/log.txt" | tr '\n' ' '
        echo
    fi
    rm -rf "$corpus" "$home"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]} (inputs and logs under $artifacts)"
    exit 1
fi
echo "Every fuzz target ran ${seconds}s without a failure."
