# Sourced by the build and test scripts. `stage NAME COMMAND...` runs COMMAND
# and, when KYV_STAGE_LOG names a file, appends a line "NAME<TAB>SECONDS<TAB>EXIT
# STATUS<TAB>CPU SECONDS" to it, so that CI can print every stage's wall time
# and the processor time it used (user and system, of every process the stage
# waited for) at the end.

# The user and system seconds of this shell's finished children (fields 16
# and 17 of its /proc stat line, in clock ticks).
children_cpu_seconds() {
    local stat
    read -r stat </proc/$$/stat || { echo 0; return; }
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($14 + $15) / hz }' <<<"$stat"
}

stage() {
    local name=$1
    shift
    local start end cpu_start cpu_end status=0
    cpu_start=$(children_cpu_seconds)
    start=$(date +%s.%N)
    "$@" || status=$?
    end=$(date +%s.%N)
    cpu_end=$(children_cpu_seconds)
    if [ -n "${KYV_STAGE_LOG:-}" ]; then
        awk -v n="$name" -v s="$start" -v e="$end" -v r="$status" -v c0="$cpu_start" -v c1="$cpu_end" \
            'BEGIN { printf "%s\t%.1f\t%d\t%.1f\n", n, e - s, r, c1 - c0 }' >>"$KYV_STAGE_LOG"
    fi
    return "$status"
}
