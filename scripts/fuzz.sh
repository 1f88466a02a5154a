#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz with libFuzzer, each for a set time, several at once, in a
# build folder of their own (clang, libFuzzer, ASan and UBSan).
# Usage: scripts/fuzz.sh [-t SECONDS] [-j PARALLEL] [-b BUILD_FOLDER] [TARGET...]
#   -t  time per target (default 600), -j  targets at a time (default 6), -b  default build-fuzz;
#   TARGET  names of tests/fuzz/corpus/ (default: all of them).
# The seed corpora in the tree are only read. New inputs go to BUILD_FOLDER/fuzz-corpus/TARGET,
# crashes to BUILD_FOLDER/fuzz-findings/TARGET, each run's log to BUILD_FOLDER/fuzz-logs/TARGET.log.
# Minimise a crash with `fuzz_TARGET -minimize_crash=1 -runs=100000 FILE` before adding it to the
# seed corpus. The exit status is 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
parallel=6
build=build-fuzz
while getopts "t:j:b:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in tests/fuzz/corpus/*/; do
    targets+=("$(basename "$folder")")
  done
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_FUZZ=ON -DTAVREL_SANITIZE=ON >/dev/null
build_targets=()
for target in "${targets[@]}"; do
  build_targets+=("fuzz_$target")
done
cmake --build "$build" -j "$parallel" --target "${build_targets[@]}"

export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# Nothing of the user's: HOME is a fresh folder, and the targets make their temporary folders in it
# (in memory where it can be), so that what a crashed target leaves goes too.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share \
  XDG_CACHE_HOME=$work/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/run"
chmod 700 "$work/run"

run_one() {
  local target=$1
  local corpus=$build/fuzz-corpus/$target findings=$build/fuzz-findings/$target
  mkdir -p "$corpus" "$findings" "$build/fuzz-logs"
  # One worker process that is restarted after a finding, so a target runs its whole time and
  # collects every finding, not only the first.
  "$build/tests/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$findings/" \
    "$corpus" "tests/fuzz/corpus/$target" >"$build/fuzz-logs/$target.log" 2>&1
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $target for $seconds s"
  run_one "$target" &
  running=$((running + 1))
done
wait || true

found=0
for target in "${targets[@]}"; do
  log=$build/fuzz-logs/$target.log
  stats=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  crashes=$(find "$build/fuzz-findings/$target" -type f | wc -l)
  echo "$target: ${stats:-no stats} | findings: $crashes"
  [ "$crashes" -eq 0 ] || found=1
done
exit "$found"
