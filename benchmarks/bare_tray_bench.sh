#!/usr/bin/env bash
# The figures of a bare Qt tray program (benchmarks/bare_tray.cpp) on the fake desktop, measured
# as app_bench.sh measures the application: private memory right after start-up, and CPU seconds
# over 60 s once the launch has settled, without and with a one-second timer. A measurement, not a
# test.
# Usage: benchmarks/bare_tray_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$(realpath "$build/benchmarks/bare_tray")
[ -x "$program" ] || { echo "no program at $program: build the target bare_tray first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1 program=$2
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
for tick in "" --tick; do
  "$program" $tick >/dev/null 2>&1 & pid=$!
  sleep 3
  echo "bare tray program${tick:+ $tick}, private memory after start-up: $(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status") kB"
  sleep 37
  total=0
  unset base; declare -A base=()
  for tid in $(ls /proc/"$pid"/task); do read -r value _ < /proc/"$pid"/task/"$tid"/schedstat && base[$tid]=$value; done
  sleep 60
  for tid in $(ls /proc/"$pid"/task); do
    read -r value _ < /proc/"$pid"/task/"$tid"/schedstat && total=$((total + value - ${base[$tid]:-0}))
done
awk -v ns="$total" -v tick="${tick:+ $tick}" 'BEGIN { printf "bare tray program%s, CPU seconds over 60 s: %.4f\n", tick, ns / 1e9 }'
kill -TERM "$pid"; wait "$pid" || true
done
INNER

tests/fake-desktop/fake-desktop -- bash "$work/inner.sh" "$work" "$program"
