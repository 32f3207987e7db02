#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test, then every benchmark once
# (each for one iteration, failing on one that reports an error). Extra
# arguments go to CMake's configure step.
#
# With KYV_SANITIZE set (e.g. KYV_SANITIZE=address,undefined), the product and
# the tests are built with those sanitizers into build-asan instead, and the
# tests run under them (leaks reported, stack traces printed): that is what CI
# runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
stage install bash scripts/install-deps.sh
if [ -n "${KYV_SANITIZE:-}" ]; then
    dir=build-asan
    bash scripts/build.sh "$dir" -DKYV_SANITIZE="$KYV_SANITIZE" "$@"
    # Whatever options the caller set, a report ends the program (the later
    # of two settings of an option counts).
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1
    export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1}:halt_on_error=1
else
    dir=build
    bash scripts/build.sh "$dir" "$@"
fi
stage "tests $dir" ctest --test-dir "$dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -LE bench
# Every benchmark once, for one iteration: a check that each runs to its end
# (a benchmark that reports an error fails its program's entry), not a
# measure.
stage "benchmarks once $dir" ctest --test-dir "$dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -L bench
