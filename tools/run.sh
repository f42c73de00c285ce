#!/usr/bin/env bash
# Builds vibspec and starts it. Without a display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vibspec vibspec-cli
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/vibspec "$@"
fi
echo "No display: starting vibspec under xvfb-run (invisible; use a desktop session to see it)." >&2
exec xvfb-run -a build/app/vibspec "$@"
