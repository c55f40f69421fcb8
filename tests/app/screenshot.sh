#!/usr/bin/env bash
# Takes screenshots of the real main window under a virtual X server (xvfb-run, xauth,
# x11-utils, imagemagick):
#   <out>/rk-start.png   rk started with nine arguments (automatic mode off), inputs filled
#   <out>/rk-run.png     the window after a check that found errors and warnings
#   <out>/rk-pane.png    the sample checked, its F32 selected: the record pane with the field marked
#   <out>/rk-filter.png  a generated faulty file checked, the list filtered to one code
# Usage: tests/app/screenshot.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/dev}
build=$(cd "$build" && pwd)  # the window runs from a folder of its own
out=${2:-$root/build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -z "${RK_SCREENSHOT_INNER:-}" ]; then
  exec env RK_SCREENSHOT_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$UID}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A billing file with findings of the record framing: a wrong record number, an unknown record
# type, a foreign record key and no summary record.
sed -e '3s/^\(.\{15\}\)00002/\100009/' -e '5s/^\(.\{20\}\)01/\107/' -e '7s/^199/299/' -e '$d' \
  "$root/examples/abrechnung_2011_3.txt" >"$work/abrechnung mit fehlern.txt"

title="Radevizivizerizevuv - Uzivudaviriz"
shoot() {  # shoot PNG: waits for the window, then grabs it
  local id=
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | grep "\"$title\"" | awk '{print $1}' | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "window did not appear" >&2; return 1; }
  sleep 0.5
  import -window "$id" "$1"
  echo "$1"
}

(cd "$work" && "$build/app/rk" 123456 201103 AM V17 "Graßendorf" "$root/examples/abrechnung_2011_3.txt" \
   "Dr. Müller" "$work/fehler.txt" 0) & app=$!
shoot "$out/rk-start.png"
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true

"$build/tests/app/rk_show_dialog" "$work/abrechnung mit fehlern.txt" 4000 & app=$!
shoot "$out/rk-run.png"
wait "$app" || true

# The window remembers a closed record pane: screenshots start from a settings folder of their own.
export XDG_CONFIG_HOME=$work/config
"$build/tests/app/rk_show_dialog" "$root/examples/abrechnung_2011_3.txt" 4000 2 & app=$!
shoot "$out/rk-pane.png"
wait "$app" || true

"$build/bench/rkgen" --records 3000 --faulty --seed 4 "$work/fehlerhaft.txt"
"$build/tests/app/rk_show_dialog" "$work/fehlerhaft.txt" 4000 1 F33 & app=$!
shoot "$out/rk-filter.png"
wait "$app" || true
