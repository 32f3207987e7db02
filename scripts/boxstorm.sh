#!/usr/bin/env bash
# The box storm on the built tree of BUILD_DIR (build, build-asan ...): the
# world road walked by the host with every box it opens stormed (kyvhost
# --box-storm), against the protocol peer playing tests/specs/WorldRoad.peer
# with its control listener, on a copy of the sample game of its own:
#
#   bash scripts/boxstorm.sh BUILD_DIR [MIN_BOXES [MAX_BOXES]]
#
# MAX_BOXES (default 0: every one) stops the storm after that many boxes;
# the road answers the later ones its own way.
#
# The output goes to BUILD_DIR/boxstorm.log. The status is 0 when the road
# came to its end with every box stormed (each with a row of the storm's
# table), at least MIN_BOXES distinct boxes reached (default 1), the peer saw
# every request the script expects and none the player did not confirm, no
# watchdog found the storm stuck and no sanitizer reported; otherwise the
# lines about the failure are printed.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 3 ] || ! [[ ${2:-1} =~ ^[0-9]+$ ]] || ! [[ ${3:-0} =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/boxstorm.sh BUILD_DIR [MIN_BOXES [MAX_BOXES]]" >&2
    exit 2
fi
dir=$1
min_boxes=${2:-1}
max_boxes=${3:-0}
log="$dir/boxstorm.log"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:print_stacktrace=1:halt_on_error=1:abort_on_error=1

game=$(mktemp -d)
ports=$(mktemp)
peer=
cleanup() {
    [ -n "$peer" ] && kill "$peer" 2>/dev/null
    rm -rf "$game" "$ports"
}
trap cleanup EXIT
if ! cp -r "$dir/generated/data" "$game/data"; then
    echo "boxstorm.sh: cannot copy the sample game" | tee "$log"
    exit 1
fi
# The peer's lines (each request it receives, and its failures) go to the
# log with the host's, in the order they happen: both append.
: >"$log"
"$dir/tests/support/kyvpeer" --script tests/specs/WorldRoad.peer --web-folder tests/fixtures/login \
    --control --ports-file "$ports" >/dev/null 2>>"$log" &
peer=$!
for _ in $(seq 200); do
    [ -s "$ports" ] && grep -q '^control ' "$ports" && break
    sleep 0.05
done
login=$(awk '$1 == "login" { print $3 }' "$ports")
web=$(awk '$1 == "web" { print $3 }' "$ports")
control=$(awk '$1 == "control" { print $3 }' "$ports")
if [ -z "$control" ]; then
    echo "boxstorm.sh: the protocol peer did not start" | tee "$log"
    exit 1
fi
start=$(date +%s)
"$dir/host/kyvhost" --module "$dir/varnis/libVarnis.so" --module "$dir/quenlo/libQuenlo.so" \
    --game-folder "$game/data" --login-road "$login" --server-list "http://127.0.0.1:$web/" \
    --peer-control "$control" --box-storm --box-storm-boxes "$max_boxes" >>"$log" 2>&1
status=$?
kill "$peer" 2>/dev/null
wait "$peer"
peer_status=$?
peer=
seconds=$(($(date +%s) - start))
pattern="ERROR: (Address|Leak)Sanitizer|runtime error|kyvpeer: FAIL|no row in the storm's table"
closing=$(grep -E "^box storm: [0-9]+ distinct boxes reached" "$log" | tail -1)
reached=$(echo "$closing" | awk '{ print $3 }')
if [ $status -ne 0 ] || [ $peer_status -ne 0 ] || [ -z "$closing" ] || [ "${reached:-0}" -lt "$min_boxes" ] ||
    grep -Eq "$pattern" "$log"; then
    echo "boxstorm.sh: FAILED (host status $status, peer status $peer_status, ${reached:-no} distinct boxes of at least $min_boxes, ${seconds} s, log $log):"
    grep -E "^box storm: failed|^world road: .*failed|$pattern|SUMMARY" "$log" | head -60
    exit 1
fi
echo "$closing"
echo "boxstorm.sh: ${seconds} s"
exit 0
