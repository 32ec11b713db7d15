#!/usr/bin/env bash
# Builds Quarnel (Release, build/bench), installs what the comparison needs when it is missing
# (the Python peer's cryptography package, GNU time), and runs file_tool_bench.py: Quarnel against
# cp and a Python peer on data made on the fly. Exit code 1 when a target is missed.
# Usage: bench/file-tool.sh [size in MiB of the large file, default 1024]
# Environment: RUNS (timed runs per figure, default 5), SMALL_FILES (default 10000),
# BENCH_DIR (where the data goes; default a new folder under ${TMPDIR:-/tmp}, removed after).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"

"$root/scripts/install-deps.sh"
extra=()
python3 -c 'import cryptography' 2>/dev/null || extra+=(python3-cryptography)
[ -x /usr/bin/time ] || extra+=(time)
[ ${#extra[@]} -eq 0 ] || "$root/scripts/install-deps.sh" "${extra[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
  -DQUARNEL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target Quarnel >/dev/null

exec python3 "$root/bench/file_tool_bench.py" "$build/tool/Quarnel" "${1:-1024}"
