#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the protocol peer plays
# the login, game and chat servers and the other players on 127.0.0.1 from
# tests/specs/WorldRoad.peer and serves the server list (tests/fixtures/login)
# over HTTP, and the headless engine host loads the shared and the client
# module (in that order: the client module links the shared one) and lets the
# client's scripted player walk the login road through the login windows into
# the world and the world road through the world's windows, and out again, on
# the sample game folder. Each step of the world road is painted into
# build/gallery/world/. The peer checks every request the client sends
# against its script; the run fails when the road or the peer does. Arguments
# go to the host (e.g. --png world.png writes the world screen with the
# portrait).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The build's progress goes to a log; only a failure shows it.
mkdir -p build
echo "run.sh: building (log: build/build.log)"
if ! bash scripts/build.sh build >build/build.log 2>&1; then
    tail -n 40 build/build.log
    echo "run.sh: the build failed" >&2
    exit 1
fi

# Should the build carry sanitizers, a report ends the run whatever options
# the caller set (the later of two settings of an option counts).
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1}:halt_on_error=1

ports=$(mktemp)
# The peer reports each message it receives ("kyvpeer: ..."), between the
# host's lines.
./build/tests/support/kyvpeer --script tests/specs/WorldRoad.peer --web-folder tests/fixtures/login --seconds 600 \
    --ports-file "$ports" >/dev/null &
peer=$!
trap 'kill "$peer" 2>/dev/null || true; rm -f "$ports"' EXIT

# The peer writes its ports once it listens.
for _ in $(seq 100); do
    [ -s "$ports" ] && grep -q '^web ' "$ports" && break
    sleep 0.05
done
login_port=$(awk '$1 == "login" { print $3 }' "$ports")
web_port=$(awk '$1 == "web" { print $3 }' "$ports")
[ -n "$login_port" ] && [ -n "$web_port" ] || { echo "run.sh: the protocol peer did not start" >&2; exit 1; }

# The game folder is the sample the build writes from data/; the gallery
# starts empty.
gallery=build/gallery/world
rm -rf "$gallery"
status=0
./build/host/kyvhost --module ./build/varnis/libVarnis.so --module ./build/quenlo/libQuenlo.so \
    --game-folder build/generated/data --login-road "$login_port" --server-list "http://127.0.0.1:$web_port/" \
    --world-road --gallery "$gallery" "$@" || status=$?
# The peer reports what did not come as its script says when it stops.
kill "$peer" 2>/dev/null || true
wait "$peer" || status=1
trap 'rm -f "$ports"' EXIT
exit "$status"
