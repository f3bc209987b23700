#!/bin/sh
# Generates the straight-move, arc and subroutine-call programs in a temporary
# folder and prints the interpreter's blocks per second for each.
set -e
bench="@CMAKE_CURRENT_BINARY_DIR@/interp_bench"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --generate "$dir"
for f in straight arcs subs; do
    "$bench" "$dir/$f.tap"
done
