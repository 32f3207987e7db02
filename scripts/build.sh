#!/usr/bin/env bash
# Configures and builds into the given folder (default: build).
# Extra arguments go to CMake's configure step. KYV_BUILD_TARGET names one
# target to build (with what it needs) instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
dir=${1:-build}
# Let ccache share its results between clones in different folders (CI builds
# a fresh clone each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
shift || true
stage "configure $dir" cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
stage "build $dir${KYV_BUILD_TARGET:+ ($KYV_BUILD_TARGET)}" \
    cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${KYV_BUILD_TARGET:+--target "$KYV_BUILD_TARGET"}
