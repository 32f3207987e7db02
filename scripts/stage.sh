# Sourced by the build and test scripts. `stage NAME COMMAND...` runs COMMAND
# and, when KYV_STAGE_LOG names a file, appends a line "NAME<TAB>SECONDS<TAB>EXIT
# STATUS" to it, so that CI can print every stage's wall time at the end.
stage() {
    local name=$1
    shift
    local start end status=0
    start=$(date +%s.%N)
    "$@" || status=$?
    end=$(date +%s.%N)
    if [ -n "${KYV_STAGE_LOG:-}" ]; then
        awk -v n="$name" -v s="$start" -v e="$end" -v r="$status" \
            'BEGIN { printf "%s\t%.1f\t%d\n", n, e - s, r }' >>"$KYV_STAGE_LOG"
    fi
    return "$status"
}
