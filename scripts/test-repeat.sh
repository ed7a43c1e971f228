#!/usr/bin/env bash
# Runs the whole test suite N times with two tests at a time while two busy processes load the
# cores, and prints how many runs failed. Usage: scripts/test-repeat.sh N [BUILD_DIR]
set -uo pipefail

runs=${1:?usage: $0 N [BUILD_DIR]}
build=${2:-build}
logs=$(mktemp -d "${TMPDIR:-/tmp}/tessary-repeat.XXXXXX")

# Two processes that keep both cores busy for as long as the runs last.
load=()
for _ in 1 2; do
    (while :; do :; done) &
    load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null' EXIT

failed=0
for ((run = 1; run <= runs; ++run)); do
    if (cd "$build" && ctest -j2 --timeout 600 --output-on-failure) >"$logs/run-$run.log" 2>&1; then
        echo "run $run: passed"
    else
        failed=$((failed + 1))
        echo "run $run: FAILED ($logs/run-$run.log)"
        grep -E '^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' "$logs/run-$run.log" || true
    fi
done

echo "$failed of $runs runs failed"
[[ $failed -eq 0 ]]
