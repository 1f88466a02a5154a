#!/usr/bin/env bash
# Draws every screen of the application into PNG files through its snapshot mode: each phase, the
# running screen in every mode and state, the finished screen for every reason, the settings tabs
# with the sample data, the fingerprint sheet in each state, in light and dark.
# Usage: scripts/snapshots.sh [OUTPUT_FOLDER]   (default: build/snapshots)
# It builds the application folder in build/ first. Nothing of the user's files is read or written.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/snapshots}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrel >/dev/null
app=$PWD/build/Tavrel.app/Contents/MacOS/tavrel
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/run" "$work/config"
chmod 700 "$work/home/run"

failed=0
shot() { # NAME VAR=VALUE...
  local name=$1; shift
  for appearance in light dark; do
    if ! env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run" \
      QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ${DISPLAY:+DISPLAY=$DISPLAY} \
      TAVREL_TEST_NO_ADMIN=1 TAVREL_TEST_CONFIG_DIR="$work/config" \
      TAVREL_SNAPSHOT="$out/$name-$appearance.png" TAVREL_SNAPSHOT_APPEARANCE=$appearance \
      TAVREL_SNAPSHOT_DELAY=0.5 TAVREL_SNAPSHOT_TEMP="52, 41, 33" "$@" \
      "$app" 2>/dev/null | grep -E '^(snapshot|status item)'; then
      echo "failed: $name-$appearance" >&2
      failed=1
    fi
  done
}

shot setup
shot setup-samples TAVREL_SNAPSHOT_SAMPLES=1 TAVREL_SNAPSHOT_LID=1 TAVREL_SNAPSHOT_CONDITIONS=1 TAVREL_SNAPSHOT_CHOICE=4
for mode in timer watch infinite; do
  shot "running-$mode" TAVREL_SNAPSHOT_PHASE=running TAVREL_SNAPSHOT_MODE=$mode TAVREL_SNAPSHOT_GRAPH=1
done
shot running-paused TAVREL_SNAPSHOT_PHASE=running TAVREL_SNAPSHOT_PAUSED=1 TAVREL_SNAPSHOT_MENUBAR=1
shot running-waiting TAVREL_SNAPSHOT_PHASE=running TAVREL_SNAPSHOT_WAITING=1 TAVREL_SNAPSHOT_MENUBAR=1
shot running-idle TAVREL_SNAPSHOT_PHASE=running TAVREL_SNAPSHOT_IDLE=95 TAVREL_SNAPSHOT_CONDITIONS=1
shot running-lid TAVREL_SNAPSHOT_PHASE=running TAVREL_SNAPSHOT_LID=1 TAVREL_SNAPSHOT_CLOSED="1800, 71, 45, 36" \
  TAVREL_SNAPSHOT_MENUBAR=1
for reason in timeup watch user idle battery; do
  shot "finished-$reason" TAVREL_SNAPSHOT_PHASE=finished TAVREL_SNAPSHOT_REASON=$reason
done
shot finished-countdown TAVREL_SNAPSHOT_PHASE=finished TAVREL_SNAPSHOT_COUNTDOWN=1 TAVREL_SNAPSHOT_LID=1
shot graph TAVREL_SNAPSHOT_PHASE=graph TAVREL_SNAPSHOT_GRAPH=1
for tab in general notify presets; do
  shot "settings-$tab" TAVREL_SNAPSHOT_PHASE=settings TAVREL_SNAPSHOT_TAB=$tab TAVREL_SNAPSHOT_SAMPLES=1 \
    TAVREL_SNAPSHOT_NOTIFY=on
done
shot changelog TAVREL_SNAPSHOT_PHASE=changelog
shot onboarding TAVREL_SNAPSHOT_PHASE=onboarding TAVREL_SNAPSHOT_NOTIFY=notasked TAVREL_SNAPSHOT_LOGIN=approval
for enable in 1 0; do
  for state in none working error; do
    shot "touchid-$enable-$state" TAVREL_SNAPSHOT_PHASE=touchid TAVREL_SNAPSHOT_TOUCHID_ENABLE=$enable \
      TAVREL_SNAPSHOT_TOUCHID_STATE=$state
  done
done
shot touchid-unavailable TAVREL_SNAPSHOT_PHASE=touchid TAVREL_SNAPSHOT_TOUCHID_ERROR=lid

echo "images in $out"
exit $failed
