#!/usr/bin/env bash
# Installs what is missing, builds the application folder in build/ (configured as the first test
# suite is, but without building the tests) and starts the application with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrel
exec build/Tavrel.app/Contents/MacOS/tavrel "$@"
