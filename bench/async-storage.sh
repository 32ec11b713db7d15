#!/usr/bin/env bash
# Builds the async reader and writer benchmark (Release, build/bench) and runs it: each must
# move 1 GiB at 1 GB/s or more, else the exit code is 1.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
  -DQUARNEL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target AsyncStorageBench >/dev/null
exec "$build/bench/AsyncStorageBench"
