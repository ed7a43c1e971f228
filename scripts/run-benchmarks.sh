#!/usr/bin/env bash
# Runs every benchmark program of a benchmark build.
# Usage: scripts/run-benchmarks.sh <build-dir> [benchmark-name...]
set -euo pipefail
# bench_startup opens a window: without a display, run everything under a virtual one.
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
build_dir=$1
shift
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for binary in "$build_dir"/bench/bench_*; do
        targets+=("$(basename "$binary" | sed 's/^bench_//')")
    done
fi
for name in "${targets[@]}"; do
    echo "== bench_$name"
    "$build_dir/bench/bench_$name"
done
