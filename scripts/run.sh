#!/usr/bin/env bash
# Builds Quarnel (Release) when it is missing or stale, then runs it with the arguments given.
# Relative paths mean the working folder: the launcher adds -BaseFromWorkingDir.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"

"$root/scripts/install-deps.sh"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
    >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
cmake --build "$build" --target Quarnel >"$log" 2>&1 || { cat "$log" >&2; exit 1; }

rm -f "$log"
trap - EXIT
exec "$build/tool/Quarnel" "$@" -BaseFromWorkingDir
