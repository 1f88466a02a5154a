#!/bin/sh
# Runs the format check on a small git copy: a well formatted file, then one badly formatted file at
# a time in each checked folder, untracked, outside those folders, or not C++.
# Usage: badly-formatted.sh SOURCE_ROOT WORK_DIR
set -eu
source_root=$1
work=$2
check=$source_root/scripts/check-format.sh

rm -rf "$work"
mkdir -p "$work/src/model"
cp "$source_root/.clang-format" "$work/"
cp "$source_root/src/model/L.cpp" "$work/src/model/"
git -C "$work" init -q >/dev/null 2>&1
git -C "$work" add .

fail() {
    echo "badly-formatted: $1" >&2
    exit 1
}

# expect WANTED_STATUS: the check's exit status for the copy as it is now.
expect() {
    set +e
    sh "$check" "$work" 2>"$work/out.txt"
    status=$?
    set -e
    [ "$status" -eq "$1" ] || fail "$2: status $status, not $1: $(cat "$work/out.txt")"
}

# bad PATH: writes a badly formatted function to PATH in the copy.
bad() {
    mkdir -p "$(dirname "$work/$1")"
    printf 'int  answer( ){return 42;}\n' >"$work/$1"
}

expect 0 "the well formatted copy"
for path in src/model/Bad.cpp tests/model/Bad.h benchmarks/bad_bench.cpp tools/sign-update/bad.c; do
    bad "$path"
    expect 0 "$path before git tracks it"
    git -C "$work" add "$path"
    expect 1 "$path tracked"
    grep -q "^  $path\$" "$work/out.txt" || fail "the message does not name $path: $(cat "$work/out.txt")"
    git -C "$work" rm -q -f "$path"
done
for path in docs/Bad.cpp src/model/notes.txt; do
    bad "$path"
    git -C "$work" add "$path"
    expect 0 "$path"
done
rm -rf "$work"
