#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with mingw-w64 in build/windows and runs the test suites there
# under Wine through ctest. The libraries for Windows come from scripts/windows-deps.sh, built
# once and kept in build/windows-deps.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
deps="$(scripts/windows-deps.sh | tail -n 1)"

echo "== build/windows" >&2
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQUARNEL_WINDOWS_DEPS=$deps" >/dev/null
cmake --build build/windows
# A failed test runs once more: now and then Wine fails to start a test program at all (the test
# ends at once with no output, or CreateProcess reports error 1359), about once in six runs of the
# suite here. A test that really fails fails again, and the Linux suites run without a retry.
ctest --test-dir build/windows --output-on-failure -j "$(nproc)" --repeat until-pass:2
