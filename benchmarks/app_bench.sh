#!/usr/bin/env bash
# Private memory and CPU time of the real application on the fake desktop, one line each: right
# after start-up (offscreen, and on the fake desktop's X display), after the first run and after
# 100 runs started and stopped through the status menu, and over 60 seconds of an active run with
# the window shown, of one with the window closed to the tray, and of no run with the window closed
# to the tray, each measured once the launch has settled (its update check 10 s in and the
# start-up's pooled threads, which end 30 s after their work, are not costs of a minute of
# waiting). A measurement, not a test: it prints, it does not judge. CPU time is every thread's
# time on a CPU (per-thread schedstat); on a busy machine repeat the CPU figures (BENCH_REPEAT=3)
# and read the smallest. Each round also measures the bare Qt tray program with its one-second timer
# (benchmarks/bare_tray.cpp, when it is built) as the hidden run is measured: what this machine
# costs for a program that only wakes once a second, at that moment.
# Usage: [BENCH_REPEAT=n] benchmarks/app_bench.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app=$(realpath "$build/Tavrel.app/Contents/MacOS/tavrel")
[ -x "$app" ] || { echo "no application at $app: build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inner.sh" <<'INNER'
set -euo pipefail
work=$1 app=$2 repeat=$3 bare=$4
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
export QT_QPA_PLATFORM=offscreen TAVREL_TEST_NO_ADMIN=1 TAVREL_TEST_CONFIG_DIR=$work/config
# The update check asks a closed port on this machine, never the website.
export TAVREL_TEST_UPDATE_URL=http://127.0.0.1:9/version.json
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

anon_kb() { awk '/^RssAnon:/ { print $2 }' "/proc/$1/status"; }
# Nanoseconds on a CPU of every thread over $2 seconds, from each thread's schedstat: exact, where
# the user and system times of /proc/PID/stat are counted in whole clock ticks. The threads are
# looked at every second, so that one that ends meanwhile (a pool's idle thread) still counts.
cpu_ns_over() {
  local pid=$1 seconds=$2 tid value total=0
  declare -A base=() last=()
  for tid in $(ls /proc/"$pid"/task); do
    read -r value _ < /proc/"$pid"/task/"$tid"/schedstat 2>/dev/null && base[$tid]=$value && last[$tid]=$value
  done
  for _ in $(seq "$seconds"); do
    sleep 1
    for tid in $(ls /proc/"$pid"/task 2>/dev/null); do
      read -r value _ < /proc/"$pid"/task/"$tid"/schedstat 2>/dev/null && last[$tid]=$value
    done
  done
  for tid in "${!last[@]}"; do total=$((total + last[$tid] - ${base[$tid]:-0})); done
  echo "$total"
}
# Offscreen unless asked for the fake desktop's X display, which the other runs do not see.
xdisplay=$DISPLAY
unset DISPLAY
launch() {
  if [ "${2:-}" = x ]; then
    TAVREL_TEST_MENU=$1 QT_QPA_PLATFORM=xcb DISPLAY=$xdisplay "$app" >"$work/out" 2>"$work/err" &
  else
    TAVREL_TEST_MENU=$1 "$app" >"$work/out" 2>"$work/err" &
  fi
  pid=$! launched=$SECONDS
}
finish() { kill -TERM "$pid"; wait "$pid" || true; }
wait_lines() { # until the menu script has printed $1 lines, at most $2 seconds
  for _ in $(seq $(($2 * 10))); do
    [ "$(grep -c '^test menu:' "$work/out" || true)" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "the menu script did not finish" >&2; return 1
}
# CPU seconds over 60 s once the script's $1 lines are done and the launch has settled.
settle_seconds=40
cpu_minute() {
  wait_lines "$1" 20
  sleep 2
  local left=$((launched + settle_seconds - SECONDS))
  [ "$left" -gt 0 ] && sleep "$left"
  awk -v ns="$(cpu_ns_over "$pid" 60)" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

launch ""
sleep 3
echo "private memory after start-up: $(anon_kb "$pid") kB"
finish
# On a display server the window's pixels are shared memory (offscreen they are 1.6 MB of the heap).
launch "" x
sleep 3
echo "private memory after start-up on an X display (Xvfb): $(anon_kb "$pid") kB"
finish

script="startDuration:0,stop"
for _ in $(seq 99); do script="$script,startRecent:0,stop"; done
launch "$script"
# The first run builds what every later one reuses (the running screen's fonts and glyphs): growth
# over the cycles is measured against it.
wait_lines 2 20
echo "private memory after the first run: $(anon_kb "$pid") kB"
wait_lines 200 120
sleep 1
echo "private memory after 100 runs: $(anon_kb "$pid") kB"
finish

# Closed to the tray, the window stays hidden between runs only when the tray keeps the application.
mkdir -p -m 700 "$TAVREL_TEST_CONFIG_DIR"
for round in $(seq "$repeat"); do
  [ "$repeat" -gt 1 ] && echo "round $round:"
  launch "startDuration:0"
  echo "CPU seconds over 60 s of a run, window shown: $(cpu_minute 1)"
  finish
  launch "startDuration:0,closeToTray"
  echo "CPU seconds over 60 s of a run, window hidden: $(cpu_minute 2)"
  finish
  if [ -n "$bare" ]; then
    "$bare" --tick >/dev/null 2>&1 &
    pid=$!
    sleep "$settle_seconds"
    echo "  beside it, a bare Qt tray program with a one-second timer: $(awk -v ns="$(cpu_ns_over "$pid" 60)" 'BEGIN { printf "%.4f", ns / 1e9 }')"
    finish
  fi
  printf 'CLOSE_ACTION=menubar\n' > "$TAVREL_TEST_CONFIG_DIR/config" && chmod 600 "$TAVREL_TEST_CONFIG_DIR/config"
  launch "closeToTray"
  echo "CPU seconds over 60 s of no run, window hidden: $(cpu_minute 1)"
  finish
  rm -f "$TAVREL_TEST_CONFIG_DIR/config"
done
INNER

bare=$build/benchmarks/bare_tray
[ -x "$bare" ] && bare=$(realpath "$bare") || bare=""
tests/fake-desktop/fake-desktop --xvfb -- bash "$work/inner.sh" "$work" "$app" "${BENCH_REPEAT:-1}" "$bare"
