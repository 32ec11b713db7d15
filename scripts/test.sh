#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through ctest: once plain in
# Release, in the build folder scripts/run.sh runs from, so the end-to-end tests run the binary
# users get (and run once more with -jobs 1, the run before having used the default); then again
# under AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its own, then the
# threading tests (ctest label "threads") and the folder stress test under ThreadSanitizer, and
# finally the fuzz targets, each replaying its checked-in corpus and fuzzing for a fixed number of
# runs. After the plain run, scripts/check-package.sh checks the man page and the .deb made from
# that build. Last, scripts/test-windows.sh cross-builds Quarnel.exe and runs its suites under Wine.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
# The end-to-end tests mount a vfat image, where files without a name cannot be made, when they
# can; without dosfstools those rows say so and are skipped.
scripts/install-deps.sh dosfstools || echo "dosfstools did not install: the vfat rows are skipped" >&2

run_suite() {
  local build="$1"
  shift
  echo "== $build" >&2
  cmake -S . -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
}

run_suite build/release -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=ON
# The end-to-end tests again with folders handled one file at a time; the run above used the
# default of one worker per processor.
echo "== build/release, -jobs 1" >&2
QUARNEL_TEST_JOBS=1 build/release/tests/EndToEndTests
scripts/check-package.sh build/release
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=address,undefined

# ThreadSanitizer cannot share a build with the sanitizers above; it needs only the test
# executables that hold the threading tests, and the end-to-end folder stress test, which runs
# the whole tool built with it.
echo "== build/tsan" >&2
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=thread >/dev/null
cmake --build build/tsan --target CoreTests StorageTests ToolTests EndToEndTests
ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" -L threads
ctest --test-dir build/tsan --output-on-failure -R '^QuarnelFolderStressTest\.'

# The fuzz targets build with clang in a folder of their own; scripts/fuzz.sh runs them longer.
run_suite build/fuzz -C fuzz/BuildSettings.cmake

# Quarnel.exe, cross-built with mingw-w64, and its suites under Wine.
scripts/test-windows.sh
