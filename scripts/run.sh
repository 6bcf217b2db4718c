#!/usr/bin/env bash
# Sets up, builds and starts Vellarion.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLARION_BUILD_TESTS=OFF >/dev/null
cmake --build build-app -j "$(nproc)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting Vellarion under Xvfb (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build-app/src/vellarion
fi
exec build-app/src/vellarion
