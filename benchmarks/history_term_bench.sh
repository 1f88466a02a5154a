#!/usr/bin/env bash
# The real program with a large history (250,000 finished runs, about 55 MB, under the size limit)
# on the fake desktop, offscreen: how long it takes from SIGTERM to the process's end, and its exit
# status, when the signal comes at several moments of the start-up and of the history's load, and as
# a run starts over it (the history's first write). The end also waits for the window and the status
# item, so it is an upper bound of the main thread's longest stall at that moment; the stalls of the
# history's own work are measured apart by build/benchmarks/history_load_bench. A measurement, not a
# test: it prints, it does not judge. "at once" is sent as the process begins: while the dynamic loader
# still loads the libraries no code of ours runs yet, so a signal that early can still take its
# default action (status 143); from the first line of main on it is caught. On a busy machine
# repeat it (BENCH_REPEAT=3) and read the smallest figures.
# Usage: [BENCH_REPEAT=n] benchmarks/history_term_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app=$(realpath "$build/Tavrel.app/Contents/MacOS/tavrel")
[ -x "$app" ] || { echo "no application at $app: build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per run, newest first; the program's own indentation would take 82 MB, over the limit.
/usr/bin/python3 - "$work/history.json" <<'PY'
import sys, uuid
with open(sys.argv[1], "w") as out:
    out.write("[\n")
    for i in range(250000):
        out.write(("  " if i == 0 else ",\n  ") + '{"guardedSeconds": %d, "id": "%s", "reason": "user", '
                  '"spec": {"kind": "infinite", "lid": false, "preventDisplay": true, "thenAction": "none"}, '
                  '"startedAt": "2026-03-01T08:30:00Z"}' % (3600 + i, str(uuid.uuid4()).upper()))
    out.write("\n]\n")
PY

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1 app=$2 repeat=$3
export QT_QPA_PLATFORM=offscreen TAVREL_TEST_NO_ADMIN=1
export TAVREL_TEST_UPDATE_URL=http://127.0.0.1:9/version.json
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# $1: the label, $2: the menu script, $3: a line of its output to wait for (empty: none), $4: then ms
measure() {
  local home=$work/run/home config=$work/run/config
  rm -rf "$work/run" && mkdir -p "$home/.config" "$work/run/xdg" "$config" && chmod 700 "$work/run/xdg"
  cp "$work/history.json" "$config/history.json"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$work/run/xdg TAVREL_TEST_CONFIG_DIR=$config \
    TAVREL_TEST_MENU=$2 "$app" --hidden >"$work/run/out" 2>"$work/run/err" &
  local pid=$! started
  started=$(now_ms)
  if [ -n "$3" ]; then
    until grep -q "$3" "$work/run/out" 2>/dev/null; do sleep 0.01; done
  fi
  sleep "$(awk "BEGIN { print $4 / 1000 }")"
  local sent status=0
  sent=$(now_ms)
  kill -TERM "$pid"
  wait "$pid" || status=$?
  local ended entries
  ended=$(now_ms)
  entries=$(grep -c '"id"' "$config/history.json" || true)
  printf '%-40s at %5d ms: ended after %5d ms, status %d, history %d entries%s\n' "$1" $((sent - started)) \
    $((ended - sent)) "$status" "$entries" "$(ls "$config" | grep -q unreadable && echo ', KEPT ASIDE' || true)"
}
for _ in $(seq "$repeat"); do
  measure "at once" togglePause "" 0
  measure "start-up" togglePause "" 100
  for ms in 400 800 1200 1600 2400; do measure "during the load" togglePause "" "$ms"; done
  measure "as a run starts" startDuration:0 "test menu: startDuration" 0
  measure "a run started, 500 ms on" startDuration:0 "test menu: startDuration" 500
  measure "a run started, 3 s on" startDuration:0 "test menu: startDuration" 3000
done
INNER

tests/fake-desktop/fake-desktop -- bash "$work/inner.sh" "$work" "$app" "${BENCH_REPEAT:-1}"
