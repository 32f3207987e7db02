#!/usr/bin/env bash
# Runs the host's chaos player for seeds, each against a protocol peer of its
# own, on the built tree of BUILD_DIR (build, build-asan, build-tsan ...):
#
#   bash scripts/chaos.sh BUILD_DIR EVENTS SEED...
#
# A seed may be a range (1-50). JOBS (default 1) seeds run at a time. Every
# seed's output goes to BUILD_DIR/chaos/seed-N.log; a failing seed's lines
# about the failure are printed ("chaos: FAILURE ... at seed S event E", the
# events before it, and how to replay it). The status is 0 when every seed
# played all its events. Under the sanitizers a report ends the seed at once.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 3 ]; then
    echo "usage: scripts/chaos.sh BUILD_DIR EVENTS SEED..." >&2
    exit 2
fi
dir=$1
events=$2
shift 2
seeds=()
for arg in "$@"; do
    if [[ $arg =~ ^([0-9]+)-([0-9]+)$ ]]; then
        for ((s = BASH_REMATCH[1]; s <= BASH_REMATCH[2]; ++s)); do seeds+=("$s"); done
    elif [[ $arg =~ ^[0-9]+$ ]]; then
        seeds+=("$arg")
    else
        echo "chaos.sh: not a seed: $arg" >&2
        exit 2
    fi
done
# Whatever options the caller set, a report ends the seed at once (the later
# of two settings of an option counts).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:print_stacktrace=1:halt_on_error=1:abort_on_error=1
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1}:halt_on_error=1
mkdir -p "$dir/chaos"

# One seed: its own peer (with the control listener the player sends its
# server messages through), then the host, on a copy of the sample game of
# the seed's own: the settings a seed's player changes (the client writes
# them beside the game folder) reach neither another seed nor the build's
# sample folder, and a replay starts from the same files.
run_seed() {
    local seed=$1 log="$dir/chaos/seed-$1.log" ports game
    game=$(mktemp -d)
    if ! cp -r "$dir/generated/data" "$game/data"; then
        rm -rf "$game"
        echo "chaos.sh: seed $seed: cannot copy the sample game" | tee "$log"
        return 1
    fi
    ports=$(mktemp)
    "$dir/tests/support/kyvpeer" --script tests/specs/LoginRoad.peer --web-folder tests/fixtures/login \
        --control --ports-file "$ports" >/dev/null 2>&1 &
    local peer=$!
    for _ in $(seq 200); do
        [ -s "$ports" ] && grep -q '^control ' "$ports" && break
        sleep 0.05
    done
    local login web control
    login=$(awk '$1 == "login" { print $3 }' "$ports")
    web=$(awk '$1 == "web" { print $3 }' "$ports")
    control=$(awk '$1 == "control" { print $3 }' "$ports")
    rm -f "$ports"
    if [ -z "$control" ]; then
        kill "$peer" 2>/dev/null
        rm -rf "$game"
        echo "chaos.sh: seed $seed: the protocol peer did not start" | tee "$log"
        return 1
    fi
    "$dir/host/kyvhost" --module "$dir/varnis/libVarnis.so" --module "$dir/quenlo/libQuenlo.so" \
        --game-folder "$game/data" --login-road "$login" --server-list "http://127.0.0.1:$web/" \
        --peer-control "$control" --chaos "$seed" --events "$events" >"$log" 2>&1
    local status=$?
    kill "$peer" 2>/dev/null
    wait "$peer" 2>/dev/null
    rm -rf "$game"
    local pattern="ERROR: (Address|Leak)Sanitizer|runtime error|WARNING: ThreadSanitizer"
    if [ $status -ne 0 ] || ! grep -q "^chaos: seed $seed: .* no failure" "$log" || grep -Eq "$pattern" "$log"; then
        echo "chaos.sh: seed $seed FAILED (status $status, log $log):"
        grep -E "^chaos: (FAILURE|  |replay)|$pattern" "$log" | head -60
        return 1
    fi
    grep "^chaos: seed $seed: " "$log"
    return 0
}

failed=0
running=0
for seed in "${seeds[@]}"; do
    run_seed "$seed" &
    running=$((running + 1))
    if [ "$running" -ge "${JOBS:-1}" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
