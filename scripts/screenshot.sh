#!/usr/bin/env bash
# Takes a screenshot of the main window on a demonstration database, under Xvfb.
#   scripts/screenshot.sh OUT.png [BUILD_DIR]
# BUILD_DIR (default: build) must hold app/quindelmar and schema/quindelmar-schema;
# nothing is built here. Exits non-zero when the screenshot is missing, empty or blank.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 OUT.png [BUILD_DIR]" >&2
  exit 2
fi
out=$(realpath -m "$1")
build=$(realpath "${2:-build}")
program="$build/app/quindelmar"
schema_tool="$build/schema/quindelmar-schema"
for f in "$program" "$schema_tool"; do
  [[ -x $f ]] || { echo "screenshot: $f not found (build first)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run not found" >&2; exit 1; }
command -v import >/dev/null || { echo "screenshot: import (imagemagick) not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$schema_tool" create --dir "$work/dados" --demo >/dev/null
printf '[BDados]\nTipo=Standard\nCaminho=%s\n' "$work/dados" >"$work/Brivanta.ini"
rm -f "$out"

# Runs inside the X server: start the program, wait for its window, take the picture.
cat >"$work/inside.sh" <<'INSIDE'
set -u
program=$1 out=$2
"$program" &
pid=$!
for _ in $(seq 1 100); do
  if command -v xdotool >/dev/null && xdotool search --onlyvisible --name Quindelmar >/dev/null 2>&1; then
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1 # let the first paint finish
import -window root "$out"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INSIDE

cd "$work"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" bash "$work/inside.sh" "$program" "$out"

if [[ ! -s $out ]]; then
  echo "screenshot: no picture taken" >&2
  exit 1
fi
if [[ $(identify -format %k "$out") -le 1 ]]; then
  echo "screenshot: the picture is blank" >&2
  exit 1
fi
echo "screenshot: $out"
