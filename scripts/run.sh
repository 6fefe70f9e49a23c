#!/usr/bin/env bash
# Builds the program (Release) and starts it; arguments are passed on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTALLYVOX_BUILD_TESTS=OFF -DTALLYVOX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target Tallyvox
exec "$build/bin/Tallyvox" "$@"
