#!/bin/sh
# Fails when clang-format, with the project's .clang-format, would change a C or C++ file that git
# tracks under src/, tests/, benchmarks/ or tools/. The style is that of clang-format 14; CLANG_FORMAT
# names another program. Usage: check-format.sh [source root]
set -eu
root=${1:-$(dirname "$0")/..}
format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
    format=clang-format
    command -v clang-format-14 >/dev/null 2>&1 && format=clang-format-14
fi
if ! command -v "$format" >/dev/null 2>&1; then
    echo "check-format: no $format (scripts/setup.sh installs clang-format)" >&2
    exit 2
fi
if [ ! -f "$root/.clang-format" ]; then
    echo "check-format: no $root/.clang-format" >&2
    exit 2
fi
cd "$root"
list=$(mktemp)
out=$(mktemp)
trap 'rm -f "$list" "$out"' EXIT
if ! git ls-files -z -- src tests benchmarks tools >"$list"; then
    echo "check-format: $root is not a git work tree" >&2
    exit 2
fi

# One run over every file: clang-format names each place it would change.
status=0
tr '\0' '\n' <"$list" | grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$' | tr '\n' '\0' |
    xargs -0 -r "$format" --dry-run --Werror 2>"$out" || status=$?
[ "$status" -eq 0 ] && exit 0
files=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$out" | sort -u)
if [ -z "$files" ]; then
    cat "$out" >&2
    exit 2
fi
echo "check-format: clang-format would change these files (run $format -i on them):" >&2
printf '  %s\n' $files >&2
exit 1
