#!/usr/bin/env bash
# Runs a test command in which every "@TMP@" of an argument names a new
# temporary folder (with an empty folder "game" in it, for a game folder
# whose "..\Profiles" stays inside), removed afterwards: what the command
# writes lands there, not in the build folder. The command's exit status is
# the script's.
#
#   in_temp_folder.sh PROGRAM [ARGUMENT...]
set -u
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/game" || exit 1
args=()
for arg in "$@"; do
    args+=("${arg//@TMP@/$tmp}")
done
"${args[@]}"
