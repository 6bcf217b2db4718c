#!/usr/bin/env bash
# Sets up, builds and runs every test: C++ (plain and with ASan + UBSan),
# the fuzz targets for a bounded number of inputs, the interface's type
# check, unit tests and formatting, and the end-to-end suite against the real
# app under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

scripts/setup.sh

JOBS=$(nproc)
# Test builds talk to loopback fakes: the Replicate service, the update feed
# that the end-to-end suite serves, the Fal queue and storage (one fake
# server, told apart by path) and the Fal model registry.
TEST_SETTINGS=(-DVELLARION_REPLICATE_API_BASE=http://127.0.0.1:47613/v1
  -DVELLARION_UPDATER_ENDPOINT=http://127.0.0.1:47614/releases/latest.json
  -DVELLARION_FAL_QUEUE_BASE=http://127.0.0.1:47615/queue
  -DVELLARION_FAL_STORAGE_BASE=http://127.0.0.1:47615/storage
  -DVELLARION_FAL_REGISTRY_BASE=http://127.0.0.1:47616/v1/models)

echo "== build (tests + app)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${TEST_SETTINGS[@]}" >/dev/null
# The test build trusts a signing key of its own, made once per build folder
# with our tool; the end-to-end suite signs its archives with the secret half.
cmake --build build --target minisign_tool >/dev/null
UPDATER_KEY=build/updater-test-key
if [[ ! -f $UPDATER_KEY/minisign.key || ! -f $UPDATER_KEY/minisign.pub ]]; then
  build/tests/fakes/minisign_tool keygen "$UPDATER_KEY" >/dev/null
fi
TEST_SETTINGS+=(-DVELLARION_UPDATER_PUBKEY="$(base64 -w0 "$UPDATER_KEY/minisign.pub")")
cmake -S . -B build "${TEST_SETTINGS[@]}" >/dev/null
cmake --build build -j "$JOBS"

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLARION_SANITIZE=ON -DVELLARION_BUILD_APP=OFF \
  "${TEST_SETTINGS[@]}" >/dev/null
cmake --build build-asan -j "$JOBS"

# Every test gets a display (the clipboard) and a private D-Bus session.
with_display() { xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$@"; }

status=0
echo "== C++ tests"
with_display ctest --test-dir build --output-on-failure -j "$JOBS" || status=1
echo "== C++ tests under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  with_display ctest --test-dir build-asan --output-on-failure -j "$JOBS" || status=1

echo "== fuzz targets (bounded runs from the seed corpora)"
scripts/fuzz.sh || status=1

echo "== interface"
(cd interface && npm run --silent typecheck && npm test --silent && npm run --silent format:check) || status=1

echo "== end to end"
# The fakes listen on fixed loopback ports: one end-to-end run at a time on a machine.
(cd tests/e2e && VELLARION_BINARY="$ROOT/build/src/vellarion" \
  flock "${TMPDIR:-/tmp}/vellarion-e2e.lock" \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- npm test --silent) || status=1

exit $status
