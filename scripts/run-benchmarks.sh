#!/usr/bin/env bash
# Runs every benchmark program of a benchmark build.
# Usage: scripts/run-benchmarks.sh <build-dir> [benchmark-name...]
set -euo pipefail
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
