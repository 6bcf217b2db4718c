#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded number
# of inputs, starting from its checked-in seed corpus (tests/fuzz/<name>).
# The targets run side by side; a crash, a leak or a broken invariant in any
# of them fails the run, and the input that did it is kept under
# build-fuzz/crashes/. FUZZ_RUNS overrides the number of inputs per target.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RUNS=${FUZZ_RUNS:-250000}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELLARION_FUZZ=ON -DVELLARION_BUILD_APP=OFF -DVELLARION_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets

# name = seed folder, then the target's path in the build folder.
TARGETS=(
  "args src/args_fuzz"
  "media_server src/media_server/media_server_fuzz"
  "asset_scope shell/asset_scope_fuzz"
  "bridge_body shell/bridge_body_fuzz"
  "minisign shell/plugins/updater/minisign_fuzz"
  "update_archive shell/plugins/updater/update_archive_fuzz"
  "project_head src/commands/project_head_fuzz"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/crashes
# Scratch files of the targets in memory where there is a tmpfs; a small
# quarantine keeps AddressSanitizer from touching fresh pages on every input.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=quarantine_size_mb=4:max_malloc_fill_size=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for entry in "${TARGETS[@]}"; do
  read -r name binary <<<"$entry"
  mkdir -p "$work/$name"
  (
    start=$EPOCHREALTIME
    # New inputs go to the scratch corpus (the first folder); the seeds stay as they are.
    if "$ROOT/build-fuzz/$binary" -runs="$RUNS" -artifact_prefix="$ROOT/build-fuzz/crashes/$name-" \
      "$work/$name" "$ROOT/tests/fuzz/$name" >"$work/$name.log" 2>&1; then
      awk -v n="$name" -v r="$RUNS" -v s="$start" -v e="$EPOCHREALTIME" \
        'BEGIN { printf "%s: %d runs in %.1f s\n", n, r, e - s }' >"$work/$name.result"
    else
      printf '%s: FAILED (see build-fuzz/crashes/%s-*)\n' "$name" "$name" >"$work/$name.result"
      tail -n 60 "$work/$name.log" >>"$work/$name.result"
      exit 1
    fi
  ) &
  pids+=($!)
done

status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
cat "$work"/*.result
exit $status
