#!/usr/bin/env bash
# A look by eye at report exports in the programs users open them with:
# spreadsheets (.xml, .ods, .csv) become CSV and documents (.rtf, .odt,
# .txt) plain text through LibreOffice (soffice --headless --convert-to),
# HTML pages a screenshot of headless Chromium. Neither program is installed
# by setup; a missing one is reported and its files skipped.
#   scripts/check-report-exports.sh [--out folder] file...
set -euo pipefail
out="$(mktemp -d /tmp/report-exports.XXXXXX)"
if [[ "${1:-}" == "--out" ]]; then out="$2"; shift 2; fi
mkdir -p "$out"
office="$(command -v soffice || command -v libreoffice || true)"
browser="$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)"
for file in "$@"; do
  case "${file,,}" in
    *.xml|*.ods|*.csv) kind=csv ;;
    *.rtf|*.odt|*.txt) kind=txt ;;
    *.html|*.htm) kind=html ;;
    *) echo "skipped (no reader): $file"; continue ;;
  esac
  if [[ "$kind" == html ]]; then
    [[ -n "$browser" ]] || { echo "skipped (no Chromium): $file"; continue; }
    shot="$out/$(basename "$file").png"
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
      --window-size=1000,1400 --screenshot="$shot" "file://$(realpath "$file")" 2>/dev/null
    echo "$shot"
  else
    [[ -n "$office" ]] || { echo "skipped (no LibreOffice): $file"; continue; }
    "$office" --headless --convert-to "$kind" --outdir "$out" "$file" >/dev/null
    echo "$out/$(basename "${file%.*}").$kind"
  fi
done
