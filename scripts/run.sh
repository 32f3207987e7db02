#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the headless engine host
# loads the shared module and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec ./build/platform/host/kyvhost --module ./build/varnis/libVarnis.so "$@"
