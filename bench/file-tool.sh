#!/usr/bin/env bash
# Builds Quarnel (Release, build/bench) and the floor decryptor, installs what the comparison
# needs when it is missing (the Python peer's cryptography package, strace, GNU time), and runs
# file_tool_bench.py: Quarnel against cp, cp + sync, the Python peer and the floor decryptor on
# data made on the fly. Exit code 1 when a target is missed.
# Usage: bench/file-tool.sh [an earlier Quarnel binary to time beside this one]
# Environment: RUNS (timed runs per figure, default 5), SIZES_MIB (the single files, default
# "256 1024"), SMALL_FILES (files of 1 KiB, default 10000), MEDIUM_FILES (files of 10 MiB,
# default 100), BENCH_DIR (where the data goes; default a new folder under ${TMPDIR:-/tmp},
# removed after).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"

"$root/scripts/install-deps.sh"
extra=()
python3 -c 'import cryptography' 2>/dev/null || extra+=(python3-cryptography)
command -v strace >/dev/null || extra+=(strace)
[ -x /usr/bin/time ] || extra+=(time)
[ ${#extra[@]} -eq 0 ] || "$root/scripts/install-deps.sh" "${extra[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
  -DQUARNEL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target Quarnel >/dev/null
cc -O2 -Wall -o "$build/floor_decrypt" "$root/bench/floor_decrypt.c" -lcrypto -lpthread

exec python3 "$root/bench/file_tool_bench.py" "$build/tool/Quarnel" "$build/floor_decrypt" "$@"
