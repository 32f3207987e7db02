#!/usr/bin/env bash
# Runs libFuzzer targets for a few seconds each, starting from their seeds.
#
#   bash scripts/fuzz.sh BINDIR SEEDWRITER SECONDS [TARGET...]
#
# BINDIR holds the targets (fuzz_messages, fuzz_data, fuzz_attrib, fuzz_hud,
# fuzz_markup, fuzz_sfx, fuzz_fxf, fuzz_chat, fuzz_tip; all of them when none is named), SEEDWRITER is kyvfuzzseeds.
# A target that finds a crash fails the run and its log is printed whole.
set -euo pipefail
bindir=$1
seeder=$2
seconds=$3
shift 3
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_messages fuzz_data fuzz_attrib fuzz_hud fuzz_markup fuzz_sfx fuzz_fxf fuzz_chat fuzz_tip)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$seeder" "$work/seeds"

for target in "${targets[@]}"; do
    case $target in
        fuzz_messages) seeds=messages ;;
        fuzz_data) seeds=data ;;
        fuzz_attrib) seeds=attrib ;;
        fuzz_hud) seeds=hud ;;
        fuzz_markup) seeds=markup ;;
        fuzz_sfx) seeds=sfx ;;
        fuzz_fxf) seeds=fxf ;;
        fuzz_chat) seeds=chat ;;
        fuzz_tip) seeds=tip ;;
        *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
    esac
    corpus="$work/corpus/$target"
    mkdir -p "$corpus"
    cp "$work/seeds/$seeds/"* "$corpus/"
    log="$work/$target.log"
    if "$bindir/$target" -max_total_time="$seconds" -seed=1 -max_len=4096 -rss_limit_mb=1024 \
            -artifact_prefix="$work/" "$corpus" >"$log" 2>&1; then
        echo "$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || echo done)s"
    else
        cat "$log"
        for artifact in "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-*; do
            [ -e "$artifact" ] && echo "input: $(od -An -tx1 "$artifact" | tr -d ' \n' | head -c 512)"
        done
        echo "$target: failed" >&2
        exit 1
    fi
done
