#!/usr/bin/env bash
# Grabs the windows (main window empty, loaded and after a first start, the report-setting
# dialog, the export question, the Configuration page and its backup
# message, the Reports page with a template's report
# window and the report preview, every settings page, the MySQL dialog and
# the firm dialog's pages, the about box, the what's-new window, the
# update announcement, the data upgrade's questions, the preview player, the
# fade dialog and the fade page over a curve, the media property dialog's
# tabs and its missing-file warning, the profile manager and the profile
# dialog, the report preview's page-setup and print dialogs and a file dialog;
# English and Russian; those of a first start once more at 144 DPI, offscreen)
# on a virtual X server as a user's desktop shows them, into the folder given
# (default: build/asan/screenshots). Look at every picture after a change.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TALLYVOX_BUILD_DIR:-$root/build/asan}"
out="$(realpath -m "${1:-$build/screenshots}")"
cmake --build "$build" -j "${TALLYVOX_JOBS:-3}" --target tests_app tests_reports
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
TALLYVOX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb LC_ALL="${LC_ALL:-C.UTF-8}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/tests_app" --gtest_filter='WindowLook.*:ConfigPageLook.*:FirstStartLook.*:WindowLookAtHighDpi.*'
TALLYVOX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb LC_ALL="${LC_ALL:-C.UTF-8}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/tests_reports" --gtest_filter='ReportEndToEndTest.ReportWindowOnThePage*:ReportsFrameTest.PageAndPicker*'
ls "$out"/*.png
