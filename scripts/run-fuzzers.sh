#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, starting from the committed seeds.
# Usage: scripts/run-fuzzers.sh <build-dir> <seconds-per-target> [target-name...]
set -euo pipefail
build_dir=$1
seconds=$2
shift 2
repo=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for binary in "$build_dir"/fuzz/fuzz_*; do
        targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for name in "${targets[@]}"; do
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [[ -d "$repo/fuzz/corpus/$name" ]]; then
        cp -r "$repo/fuzz/corpus/$name/." "$corpus/"
    fi
    echo "== fuzz_$name for ${seconds}s"
    if ! "$build_dir/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$build_dir/fuzz/$name-" 2>"$work/$name.log"; then
        failed=1
        tail -n 60 "$work/$name.log"
    else
        grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$work/$name.log" | tail -n 2
    fi
done
exit $failed
