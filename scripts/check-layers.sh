#!/bin/sh
# Fails when a file under src/<layer>/ includes a header of a higher layer. The order of the layers
# is the order of the add_subdirectory(src/...) lines of the top CMakeLists.txt, lowest first.
# Usage: check-layers.sh [source root]
set -eu
root=${1:-$(dirname "$0")/..}
cmake_file=$root/CMakeLists.txt
if [ ! -f "$cmake_file" ]; then
    echo "check-layers: no $cmake_file" >&2
    exit 2
fi

layers=$(sed -n 's/^[[:space:]]*add_subdirectory(src\/\([A-Za-z0-9_-]*\))[[:space:]]*$/\1/p' "$cmake_file")
if [ -z "$layers" ]; then
    echo "check-layers: no layers listed in $cmake_file" >&2
    exit 2
fi

# One pass over every source of every layer: a quoted include that names a layer folder must name
# this layer or a lower one.
for layer in $layers; do
    [ -d "$root/src/$layer" ] && find "$root/src/$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \)
done | awk -v root="$root/" -v order="$layers" '
    BEGIN {
        count = split(order, names, /[[:space:]]+/)
        for (i = 1; i <= count; i++) rank[names[i]] = i
        failed = 0
    }
    {
        file = $0
        path = substr(file, length(root) + 1)
        split(path, parts, "/")
        own = parts[2]
        line = 0
        while ((getline text < file) > 0) {
            line++
            if (text !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"\/]+\//) continue
            target = text
            sub(/^[^"]*"/, "", target)
            sub(/\/.*/, "", target)
            if (!(target in rank) || rank[target] <= rank[own]) continue
            printf "%s:%d: %s includes a header of the higher layer %s\n", path, line, own, target > "/dev/stderr"
            failed = 1
        }
        close(file)
    }
    END { exit failed }
'
