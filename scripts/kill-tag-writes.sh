#!/usr/bin/env bash
# Kills tag writes at random moments: for each of a FLAC file and a Monkey's
# Audio file whose tags grow, an MP3 with both ID3 tags and an Ogg Vorbis
# comment, a child process writing the tags is killed at a random moment,
# round after round. Every file must then be byte for byte the old or the
# new version (a FLAC file also passes `flac -t`), and the next write must
# leave no temporary file. Prints the old and new outcomes of each kind.
# Arguments: rounds (default 100) and seconds of audio (default 300).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TALLYVOX_BUILD_DIR:-$root/build/asan}"
cmake --build "$build" -j "${TALLYVOX_JOBS:-3}" --target tests_tags
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
TALLYVOX_TAG_KILL_ROUNDS="${1:-100}" TALLYVOX_TAG_KILL_SECONDS="${2:-300}" \
  QT_QPA_PLATFORM=offscreen LC_ALL="${LC_ALL:-C.UTF-8}" \
  "$build/tests/tests_tags" --gtest_filter='TagWriteKill.*'
