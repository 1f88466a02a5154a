#!/bin/sh
# Copies the layer list and the sources, adds one include at a time and checks what the layering
# check says about it. Usage: upward-include.sh SOURCE_ROOT WORK_DIR
set -eu
source_root=$1
work=$2
check=$source_root/scripts/check-layers.sh

rm -rf "$work"
mkdir -p "$work"
cp "$source_root/CMakeLists.txt" "$work/"
cp -R "$source_root/src" "$work/src"
target=$work/src/model/L.cpp
cp "$target" "$work/L.cpp.orig"

fail() {
    echo "upward-include: $1" >&2
    exit 1
}

# expect WANTED_STATUS INCLUDE: the check's exit status for the copy with INCLUDE added.
expect() {
    cp "$work/L.cpp.orig" "$target"
    [ -z "$2" ] || printf '#include "%s"\n' "$2" >>"$target"
    set +e
    sh "$check" "$work" 2>"$work/out.txt"
    status=$?
    set -e
    [ "$status" -eq "$1" ] || fail "including '$2' from model: status $status, not $1: $(cat "$work/out.txt")"
}

expect 0 ""
expect 0 "platform/LidSensor.h"
expect 0 "model/Fmt.h"
expect 0 "not-a-layer/Anything.h"
expect 1 "engine/AppModel.h"
grep -q "src/model/L.cpp:.*model includes a header of the higher layer engine" "$work/out.txt" ||
    fail "the message does not name the file and the layers: $(cat "$work/out.txt")"
expect 1 "app/Anything.h"
grep -q "higher layer app" "$work/out.txt" || fail "the message does not name app: $(cat "$work/out.txt")"
rm -rf "$work"
