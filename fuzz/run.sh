#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR (default build-fuzz) for SECONDS each
# (default 10), starting from its seed corpus in fuzz/corpus/NAME. What a run
# finds stays out of the repo: new inputs go to BUILD_DIR/fuzz/found/NAME,
# crashes to BUILD_DIR/fuzz/crash-NAME-*. Prints the executions of each run;
# fails when a target fails.
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DXP_FUZZ=ON
#   cmake --build build-fuzz --target fuzz -j"$(nproc)"
#   bash fuzz/run.sh 10 build-fuzz
set -uo pipefail
seconds="${1:-10}"
build="${2:-build-fuzz}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
status=0
for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name="${target##*/fuzz_}"
    found="$build/fuzz/found/$name"
    mkdir -p "$found"
    log="$build/fuzz/$name.log"
    # Every input in a fresh process would be slow; leaks are checked at exit.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/crash-$name-" "$found" "$here/corpus/$name" >"$log" 2>&1
    result=$?
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')
    if [ "$result" -eq 0 ]; then
        printf '%-16s %12s executions in %s s\n' "$name" "${runs:-?}" "$seconds"
    else
        printf '%-16s FAILED (status %s), see %s\n' "$name" "$result" "$log"
        tail -n 30 "$log"
        status=1
    fi
done
exit "$status"
