#!/bin/sh
# libdiz.so exports exactly the names of the C interface (diz.map): all of
# them, and nothing else.
# Usage: check_exports.sh path/to/libdiz.so path/to/diz.map
set -eu
lib=$1
map=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed -n 's/^ *\([A-Za-z][A-Za-z0-9_]*\);$/\1/p' "$map" | sort -u >"$tmp/allowed"
nm -D --defined-only "$lib" | awk 'NF >= 3 {print $3}' | sed 's/@.*//' | sort -u >"$tmp/exported"
if [ "$(wc -l <"$tmp/allowed")" -ne 122 ]; then
    echo "the interface list must name 122 functions"
    exit 1
fi
comm -23 "$tmp/exported" "$tmp/allowed" >"$tmp/extra"
if [ -s "$tmp/extra" ]; then
    echo "exported but not part of the interface:"
    cat "$tmp/extra"
    exit 1
fi
comm -13 "$tmp/exported" "$tmp/allowed" >"$tmp/missing"
if [ -s "$tmp/missing" ]; then
    echo "part of the interface but not exported:"
    cat "$tmp/missing"
    exit 1
fi
echo "libdiz.so exports $(wc -l <"$tmp/exported") of the $(wc -l <"$tmp/allowed") interface functions and nothing else"
