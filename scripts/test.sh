#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# TALLYVOX_BUILD_DIR and TALLYVOX_CMAKE_ARGS may point it at another build
# (the ThreadSanitizer build, for one); TALLYVOX_JOBS caps parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="${TALLYVOX_BUILD_DIR:-$root/build/asan}"
jobs="${TALLYVOX_JOBS:-$(nproc)}"
# clang builds the test programs about twice as fast as g++ (and four times
# with the precompiled test headers g++ gains nothing from); the program's own
# build (scripts/run.sh) stays with g++. A build folder keeps the compiler it
# was first configured with.
if [[ -z "${CXX:-}" ]] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      ${TALLYVOX_CMAKE_ARGS:--DTALLYVOX_SANITIZE=ON} >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
# abort_on_error: the shared test main then names the test that ran into it.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
# Qt is not built with ThreadSanitizer: what the checker's interceptors see Qt
# do (its allocations, copies and frees, handed between Qt's own threads under
# locks the checker cannot see) is left unjudged; our code stays checked.
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$root/scripts/tsan.supp:halt_on_error=1:ignore_noninstrumented_modules=1}"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
