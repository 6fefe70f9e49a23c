#!/usr/bin/env bash
# The long read-back of report exports: a list report of 480 pages (or the
# number given) exported once to every format and read back by independent
# readers, beside the 3-page report the test suite runs; prints the time.
# Under the sanitizers it takes several minutes, too long for the suite.
#   scripts/check-report-readback.sh [pages]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TALLYVOX_BUILD_DIR:-$root/build/asan}"
cmake --build "$build" -j "${TALLYVOX_JOBS:-3}" --target tests_platform_report
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
start=$(date +%s)
TALLYVOX_READBACK_PAGES="${1:-480}" TALLYVOX_TEST_TIMEOUT=3600 QT_QPA_PLATFORM=offscreen \
  LC_ALL="${LC_ALL:-C.UTF-8}" "$build/tests/tests_platform_report" \
  --gtest_filter='*ReportExportReadBackTest*'
echo "read-back of ${1:-480} pages: $(( $(date +%s) - start )) s"
